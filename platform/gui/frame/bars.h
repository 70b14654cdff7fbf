#pragma once
// The tool bar and the status bar of a frame.
//
// A `ToolBar` is built from a template: command ids in order with separators, and one 16 by 16
// glyph per button taken from a strip (the program's own drawings). Each button shows its tool tip
// and, while the mouse is over it, its fly-by help in the frame's status bar. The bar lives in a
// `DockPane`, so it docks on any side of its frame or floats; docked on the left or right it runs
// down.
//
// A `StatusBar` has a message pane that takes the room left and panes as wide as a sizing text
// (the programs give n blanks), in the bar's font.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QToolBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/frame/commands.h"
#include "platform/gui/frame/dockpane.h"

class QAction;
class QLabel;

namespace platform {

struct ToolBarTemplate {
  int resourceId = 0;
  QSize buttonSize = QSize(16, 16);
  std::vector<int> buttons;  // command ids, left to right; 0 is a separator
  QImage glyphs;             // one glyph per button (separators have none), side by side
};

class ToolBar : public QObject {
  Q_OBJECT

 public:
  ToolBar(const ToolBarTemplate& t, const QString& caption, QWidget* owner);
  ~ToolBar() override;

  int resourceId() const { return resourceId_; }
  DockPane& pane() { return *pane_; }
  QToolBar* widget() const { return bar_; }
  // The ids as shown, left to right, with 0 for each separator.
  std::vector<int> layout() const;
  QAction* action(int id) const;
  QImage glyph(int id) const;
  QString toolTip(int id) const;

  // Texts of a button: fly-by help and tool tip.
  void setTexts(int id, const QString& flyBy, const QString& tip);
  QString flyBy(int id) const;
  // Enables and checks the buttons as `state` says.
  void updateStates(const std::function<CommandState(int id)>& state);

  std::function<void(int id)> triggered;
  std::function<void(int id)> hovered;  // id 0: the mouse left the bar

 private:
  void orient(Qt::Orientation o);

  int resourceId_;
  QPointer<QToolBar> bar_;
  QPointer<DockPane> pane_;  // a child of the owner
  std::vector<int> ids_;
  QHash<int, QAction*> actions_;
  QHash<int, QImage> glyphs_;
  QHash<int, QString> flyBy_;
};

struct StatusPane {
  int id = 0;
  QString sizingText;  // the pane is as wide as this text
  static StatusPane blanks(int id, int count) { return {id, QString(count, ' ')}; }
};

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  // The panes after the message pane, left to right.
  void setPanes(const std::vector<StatusPane>& panes);
  // Pane 0 is the message pane; panes 1.. are those set.
  int paneCount() const { return int(labels_.size()) + 1; }
  int paneId(int index) const;
  int indexOf(int id) const;
  QString paneText(int index) const;
  void setPaneText(int index, const QString& text);
  // The width of a pane's text room in pixels (the sizing text's width in the bar's font).
  int paneWidth(int index) const;
  QLabel* paneLabel(int index) const;

  void setMessage(const QString& text);
  QString message() const;
  void setIdleMessage(const QString& text) { idle_ = text; }
  QString idleMessage() const { return idle_; }
  void showIdleMessage() { setMessage(idle_); }

 private:
  QLabel* message_ = nullptr;
  std::vector<QLabel*> labels_;
  std::vector<int> ids_;
  std::vector<int> widths_;
  QString idle_ = QStringLiteral("Ready");
};

}  // namespace platform
