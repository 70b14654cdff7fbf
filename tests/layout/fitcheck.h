#pragma once
// Whether a dialog's texts fit their controls, checked on the widgets as built.
//
// Every control under a window that shows a text is measured with its own font and style: the
// size its text needs, with the frame and padding the style adds (the widget's own size hint, or
// the style's size for the text where the hint does not follow the text), against the rectangle the
// control was given. Labels that wrap need the height of their wrapped text at their width and room
// for their longest word; combo boxes need room for their shown text and for the longest entry of
// their list; edits for the text they show (a folder or file name, data of any length, scrolls and
// is not measured); tabs for their captions. A label's text keeps at least a space from the control
// beside it on its row, so that neighbouring texts do not run together. Controls built from a template
// must also not overlap a sibling whose template rectangle they do not overlap, and a control placed
// inside a group box must lie inside the box's frame, below its title.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>

namespace layoutcheck {

struct Problem {
  QString dialog;
  int id = -1;      // the control's id (-1: none, or not built from a template)
  QString kind;     // "label", "button", ...
  QString text;     // the text that does not fit (or the sibling it overlaps)
  QString what;     // "too narrow", "overlaps", ...
  QSize needed;
  QSize given;
};

std::ostream& operator<<(std::ostream& os, const Problem& p);
// One line per problem.
std::string describe(const std::vector<Problem>& problems);

// Checks every control under `root`, naming them after `dialog`.
std::vector<Problem> check(QWidget* root, const QString& dialog);

// A picture of the window as shown, written as <folder>/<name>.png for a person to look at.
QImage saveShot(QWidget* root, const QString& folder, const QString& name);

}  // namespace layoutcheck
