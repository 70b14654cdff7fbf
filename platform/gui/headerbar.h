#pragma once
// A header of captioned sections above a list that its owner draws column by column. Each
// section has a caption and a width in pixels (0 hides it); the owner reads the left edge of a
// section to place its cells. Dragging a section's right edge resizes it: the owner hears of every
// change (`onSizing` with the section and its new width, and Notify::Changed through a dialog).
//
// In a dialog template it is the control class "Header" (ControlKind::Custom); `HeaderBar::of`
// finds the widget behind such an item.
#include <QHeaderView>

#include <functional>
#include <vector>

#include "platform/gui/dialogitem.h"

class QStandardItemModel;

namespace platform {

class HeaderBar : public QHeaderView {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "Header";

  explicit HeaderBar(QWidget* parent = nullptr);

  // Replaces every section; a missing width is 0.
  void setSections(const std::vector<QString>& captions, const std::vector<int>& widths = {});
  int sectionCount() const;
  QString sectionText(int section) const;
  void setSectionText(int section, const QString& caption);
  int sectionWidth(int section) const;
  void setSectionWidth(int section, int width);
  // The left edge of a section in the header's pixels (past the last section: the total width).
  int sectionLeft(int section) const;

  // A section was resized (by the user or by setSectionWidth).
  std::function<void(int section, int width)> onSizing;

  // Registers "Header" for dialog templates (once; later calls do nothing).
  static void registerClass();
  static HeaderBar* of(const DialogItem& item);

 private:
  QStandardItemModel* model_ = nullptr;
};

}  // namespace platform
