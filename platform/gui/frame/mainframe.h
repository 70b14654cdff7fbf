#pragma once
// The main frame of an MDI program: a menu bar, tool bars and a status bar around the area of
// the child frames (documents), with dock areas on its four sides.
//
// Its title is "program - document" for the active document and the program's alone without one.
// Its menu bar shows the default menu while no document is open and the menu of the active
// document's template otherwise, swapping as documents come and go; a pop-up marked as the window
// list ends with the child windows. Commands from menus, tool buttons, accelerators and
// kCommandMessage go along the chain: active view, its document, its child frame, the main frame,
// the application (commands.h); menus and tool buttons take their states from the same chain
// before a menu opens and after each command. Files dropped on the frame open through the
// application. The standard commands it serves: the tool bar and status bar switches, the window
// list and arrangement; the application serves new, open, print set-up, exit and recent files.
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform/gui/frame/bars.h"
#include "platform/gui/frame/commands.h"
#include "platform/gui/frame/dockpane.h"
#include "platform/gui/frame/menu.h"
#include "platform/gui/window.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;

namespace platform {

class ChildFrame;
class Document;
class View;

class MainFrame : public Window, public CommandTarget {
  Q_OBJECT

 public:
  explicit MainFrame(const QString& programTitle = QString());
  ~MainFrame() override;

  QString programTitle() const { return programTitle_; }
  void setProgramTitle(const QString& title);
  void updateTitle();

  // Menus.
  void setDefaultMenu(const MenuTemplate& t);
  Menu& defaultMenu() { return defaultMenu_; }
  Menu* shownMenu() const { return shown_; }
  QMenuBar* menuBar() const { return menuBar_; }
  // Runs the update handlers and puts the marks on the menu bar and the tool bars now.
  void updateCommandUi();
  // A key that runs a command (beside the accelerators written in menu texts).
  void addAccelerator(const QKeySequence& keys, int id);

  // Bars.
  ToolBar& addToolBar(const ToolBarTemplate& t, const QString& caption = QStringLiteral("Toolbar"),
                      DockSide side = DockSide::Top);
  ToolBar* toolBar(int index = 0) const;
  int toolBarCount() const { return int(toolBars_.size()); }
  StatusBar& statusBar() { return *statusBar_; }
  DockArea& dockArea(DockSide side);
  // The status bar's message pane: a text, or the idle message.
  void setMessageText(const QString& text);
  void showIdleMessage();

  // Child frames.
  QMdiArea* mdiArea() const { return mdi_; }
  std::vector<ChildFrame*> childFrames() const;
  ChildFrame* activeChild() const;
  View* activeView() const;
  Document* activeDocument() const;
  void activate(ChildFrame* frame);
  // Places a child frame (hidden until `showChild`).
  void addChild(ChildFrame* frame);
  void showChild(ChildFrame* frame);
  // The rectangle (in the document area's pixels) the next child shown restored gets.
  QRect defaultChildRect() const;

  // Commands.
  std::vector<CommandTarget*> commandChain() const;
  // Runs a command along the chain; false when no target handles it.
  bool routeCommand(int id);
  // The state a menu item or tool button of `id` gets now.
  CommandState commandState(int id) const;

  // Files dropped on the frame (once the program has called setAcceptDrops(true)) open through
  // the application, one after the other.
  void dropFiles(const QStringList& paths);

 protected:
  LResult defaultHandler(unsigned msg, WParam w, LParam l) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  friend class ChildFrame;
  void removeChild(ChildFrame* frame);
  void childActivated(QMdiSubWindow* sub);
  void childStateChanged(ChildFrame* frame);
  void placeChild(ChildFrame* frame);
  void placePendingChildren();
  QMdiSubWindow* maximisedChild(QMdiSubWindow* besides = nullptr) const;
  // Hides the contents of every child but `top` (all of them when `coverTop`); with no `top`,
  // shows them all.
  void coverChildren(QMdiSubWindow* top, bool coverTop = false);
  void takeOverMaximised(ChildFrame* frame);
  void settleCoveringLater();
  bool eventFilter(QObject* watched, QEvent* e) override;
  void syncMenu(bool force);
  bool showsWindowList() const;
  MenuFill menuFill(const MenuItem* popup) const;
  CommandState itemState(const MenuItem& item) const;
  void flyBy(int id);
  void toggleToolBar();
  void toggleStatusBar();

  QString programTitle_;
  Menu defaultMenu_;
  Menu* shown_ = nullptr;
  uint64_t shownRevision_ = 0;
  QMenuBar* menuBar_ = nullptr;
  std::vector<QPointer<QMenu>> builtMenus_;
  QMdiArea* mdi_ = nullptr;
  StatusBar* statusBar_ = nullptr;
  DockArea* areas_[4] = {};
  std::vector<std::unique_ptr<ToolBar>> toolBars_;
  std::vector<ChildFrame*> children_;
  QPointer<ChildFrame> active_;
  int cascade_ = 0;  // placements so far, for the next default child rectangle
  bool settlePending_ = false;
  bool closing_ = false;
};

}  // namespace platform
