#pragma once
// The controls of one dialog or page: built from templates onto a parent widget, found by id,
// and wired so that each tells its owner what happened to it (clicked, changed, ...).
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "platform/gui/dialogitem.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/dialogunits.h"

class QButtonGroup;
class QLabel;

namespace platform {

// Properties every built control carries: its id and the rectangle (in pixels of its parent) its
// template gave it, which the widget's geometry may differ from (a combo box is one line high).
inline constexpr char kControlIdProperty[] = "controlId";
inline constexpr char kTemplateRectProperty[] = "templateRect";

// A control class a template names for ControlKind::Custom: makes the widget on `parent`;
// `notify` tells the dialog what happened to it (a click, a change, ...).
using ControlFactory = std::function<QWidget*(QWidget* parent, std::function<void(Notify)> notify)>;
// Registers (or replaces) a control class for every dialog of the process.
void registerControlClass(const QString& name, ControlFactory factory);
bool isControlClassRegistered(const QString& name);

class ControlSet {
 public:
  using Sink = std::function<void(int id, Notify code)>;

  // Builds every control of `controls` (rectangles in dialog units of `units`).
  void build(QWidget* parent, const std::vector<ControlTemplate>& controls, const DialogUnits& units,
             const QFont& font, const Sink& sink);
  // Adds one control at a rectangle in pixels. Whichever way controls are made, a label's "&"
  // marks the key that takes the focus to the next control made that can take it (a label, frame
  // or icon cannot), and is not shown itself.
  DialogItem add(QWidget* parent, const ControlTemplate& control, const QRect& pixels, const QFont& font,
                 const Sink& sink);

  DialogItem item(int id) const;
  bool has(int id) const { return byId_.count(id) != 0; }
  std::vector<int> ids() const;
  void clear();

  int defaultButton() const { return defaultButton_; }
  void setDefaultButton(int id);

 private:
  void linkLabels(const ControlTemplate& c, QWidget* w);

  struct Entry {
    ControlKind kind;
    QPointer<QWidget> widget;
  };
  std::map<int, Entry> byId_;
  std::vector<QPointer<QWidget>> unnamed_;
  QButtonGroup* radioGroup_ = nullptr;
  bool lastWasRadio_ = false;
  int defaultButton_ = 0;
  std::vector<QPointer<QLabel>> waitingLabels_;  // labels with a key, waiting for their control
};

}  // namespace platform
