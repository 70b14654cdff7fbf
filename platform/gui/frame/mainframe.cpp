/*
 * Runs the main window: menu bar, dock areas, tool bars, status bar and an MDI area with one
 * sub-window per child frame. active_ is the hub: childActivated and removeChild change it, and
 * the title, menus and command states are then refreshed from it. Menu items, tool buttons,
 * shortcuts and command messages end in routeCommand, which passes the id to the chain from the
 * active view out to the application. addChild adds a child hidden and showChild shows it; while
 * one is maximised, the contents of the others are hidden.
 */
#include "platform/gui/frame/mainframe.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "platform/gui/frame/application.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/frame/view.h"

namespace platform {

// An empty title falls back to the program name, but only when an application exists; otherwise it
// stays empty.
MainFrame::MainFrame(const QString& programTitle)
    : Window(nullptr), programTitle_(programTitle.isEmpty() && Application::instance()
                                         ? Application::instance()->programName()
                                         : programTitle) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  // Keeps the bar inside the window even where the desktop offers a shared system menu bar.
  menuBar_->setNativeMenuBar(false);
  column->setMenuBar(menuBar_);
  areas_[int(DockSide::Top)] = new DockArea(DockSide::Top, this);
  areas_[int(DockSide::Bottom)] = new DockArea(DockSide::Bottom, this);
  areas_[int(DockSide::Left)] = new DockArea(DockSide::Left, this);
  areas_[int(DockSide::Right)] = new DockArea(DockSide::Right, this);
  column->addWidget(areas_[int(DockSide::Top)]);
  auto* middle = new QHBoxLayout();
  middle->setSpacing(0);
  middle->addWidget(areas_[int(DockSide::Left)]);
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  middle->addWidget(mdi_, 1);
  middle->addWidget(areas_[int(DockSide::Right)]);
  column->addLayout(middle, 1);
  column->addWidget(areas_[int(DockSide::Bottom)]);
  statusBar_ = new StatusBar(this);
  column->addWidget(statusBar_);
  if (Application* app = Application::instance()) {
    if (const QString idle = app->string(cmd::kIdleMessageString); !idle.isEmpty()) statusBar_->setIdleMessage(idle);
  }
  statusBar_->showIdleMessage();
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) { childActivated(sub); });
  // Show and Resize events of the area place the children that could not be placed earlier; see
  // eventFilter.
  mdi_->installEventFilter(this);
  mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);  // takeOverMaximised does it

  // This command acts on the first tool bar only and is disabled while there is none.
  addCommand(cmd::kViewToolBar, [this] { toggleToolBar(); }, [this](CommandState& s) {
    s.enabled = !toolBars_.empty();
    s.checked = !toolBars_.empty() && toolBars_.front()->pane().isVisible();
  });
  addCommand(cmd::kViewStatusBar, [this] { toggleStatusBar(); },
             [this](CommandState& s) { s.checked = !statusBar_->isHidden(); });
  addCommand(cmd::kWindowCascade, [this] { mdi_->cascadeSubWindows(); },
             [this](CommandState& s) { s.enabled = !children_.empty(); });
  addCommand(cmd::kWindowTileHorizontal, [this] { mdi_->tileSubWindows(); },
             [this](CommandState& s) { s.enabled = !children_.empty(); });
  addCommand(cmd::kWindowTileVertical, [this] { mdi_->tileSubWindows(); },
             [this](CommandState& s) { s.enabled = !children_.empty(); });
  addCommand(cmd::kWindowArrange, [this] { mdi_->tileSubWindows(); },
             [this](CommandState& s) { s.enabled = !children_.empty(); });
  // The offset of the id is the index into children_: kFirstChildWindow + 2 activates the third
  // child. An id past the end, say from a menu built before a child went, does nothing.
  addCommandRange(cmd::kFirstChildWindow, cmd::kFirstChildWindow + 0xFF, [this](int id) {
    const size_t i = size_t(id - cmd::kFirstChildWindow);
    if (i < children_.size()) activate(children_[i]);
  });
  updateTitle();
  syncMenu(true);
}

MainFrame::~MainFrame() {
  closing_ = true;
  // The area and its windows go after this object's part of the destruction: no more signals here.
  mdi_->removeEventFilter(this);
  disconnect(mdi_, nullptr, this, nullptr);
  for (QMdiSubWindow* sub : mdi_->subWindowList()) disconnect(sub, nullptr, this, nullptr);
  // The child frames are destroyed with the area, after this body, so they must not keep a pointer
  // to the main frame.
  for (ChildFrame* f : children_) f->main_ = nullptr;
  children_.clear();
  toolBars_.clear();
  if (Application* app = Application::instance(); app && app->mainFrame() == this) app->setMainFrame(nullptr);
}

void MainFrame::setProgramTitle(const QString& title) {
  programTitle_ = title;
  updateTitle();
}

// Document::setTitle ends up here for any document, not just the active one, because the window
// list shows the titles of all children.
void MainFrame::updateTitle() {
  Document* doc = activeDocument();
  setWindowTitle(doc && !doc->title().isEmpty() ? programTitle_ + " - " + doc->title() : programTitle_);
  // The window list shows titles.
  if (showsWindowList() && !closing_) syncMenu(true);
}

// Looks at top-level pop-ups only; the flag on a nested pop-up does not count.
bool MainFrame::showsWindowList() const {
  if (!shown_) return false;
  for (const MenuItem& p : shown_->popups()) {
    if (p.isPopup() && (p.flags & kMenuWindowList)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------- menus

void MainFrame::setDefaultMenu(const MenuTemplate& t) {
  defaultMenu_ = Menu(t);
  // Forced, since the new menu sits at the same address as the old one and may have the same
  // revision.
  syncMenu(true);
}

CommandState MainFrame::itemState(const MenuItem& item) const {
  bool byUpdater = false;
  CommandState s = commandStateOf(commandChain(), item.id, &byUpdater);
  // A mark set on the item holds unless an update handler decides.
  if (!byUpdater && (item.flags & kMenuGreyed)) s.enabled = false;
  return s;
}

// States and callbacks are filled in for every caller, window titles only for a pop-up flagged as
// the window list. nullptr is therefore enough when only states are refreshed.
MenuFill MainFrame::menuFill(const MenuItem* popup) const {
  MenuFill fill;
  fill.state = [this](const MenuItem& item) { return itemState(item); };
  if (Application* app = Application::instance(); app && app->recentFiles()) {
    for (int i = 0; i < app->recentFiles()->count(); ++i) fill.recentFiles << app->recentFiles()->menuText(i);
  }
  if (popup && (popup->flags & kMenuWindowList)) {
    for (size_t i = 0; i < children_.size(); ++i) {
      fill.windows << children_[i]->title();
      if (children_[i] == active_) fill.activeWindow = int(i);
    }
  }
  // A callback that outlives the frame finds a null pointer and does nothing. The const_cast is
  // needed because this const method hands out callbacks that run commands.
  QPointer<MainFrame> self(const_cast<MainFrame*>(this));
  fill.triggered = [self](int id) {
    if (self) self->routeCommand(id);
  };
  fill.hovered = [self](int id) {
    if (self) self->flyBy(id);
  };
  return fill;
}

// Picks the menu of the active document's template if it has pop-ups, else the default one, and
// rebuilds the bar from it. Without force nothing happens while the same menu at the same revision
// is shown. Callers force it for changes the revision does not cover, such as titles or the active
// child.
void MainFrame::syncMenu(bool force) {
  Menu* want = &defaultMenu_;
  if (ChildFrame* c = activeChild()) {
    if (Document* d = c->document(); d && d->documentTemplate() && d->documentTemplate()->menu().popupCount() > 0)
      want = &d->documentTemplate()->menu();
  }
  if (!force && want == shown_ && want->structureRevision() == shownRevision_) return;
  shown_ = want;
  shownRevision_ = want->structureRevision();
  menuBar_->clear();
  // Later: the menu whose item runs this command may still be on the stack.
  for (QPointer<QMenu>& m : builtMenus_) {
    if (m) m->deleteLater();
  }
  builtMenus_.clear();
  for (size_t index = 0; index < want->popups().size(); ++index) {
    const MenuItem& popup = want->popups()[index];
    if (!popup.isPopup()) {
      // A command straight on the bar.
      QAction* a = menuBar_->addAction(popup.label());
      a->setData(popup.id);
      QPointer<MainFrame> self(this);
      const int id = popup.id;
      connect(a, &QAction::triggered, this, [self, id] {
        if (self) self->routeCommand(id);
      });
      continue;
    }
    QMenu* m = menuBar_->addMenu(popup.text);
    // Remembered because QMenuBar::clear() removes only the actions; the pop-up itself stays a
    // child of the bar until it is deleted.
    builtMenus_.push_back(m);
    const MenuFill fill = menuFill(&popup);
    fillMenu(*m, popup.items, fill);
    // Records what the pop-up was filled from, so that its next opening can tell whether to refill
    // it or only refresh the states.
    m->setProperty("revision", QVariant::fromValue<qulonglong>(shownRevision_));
    m->setProperty("recent", fill.recentFiles);
    // Captures the index and not the item, because the list of pop-ups may have changed by the
    // time the menu opens.
    connect(m, &QMenu::aboutToShow, this, [this, m, index] {
      if (!shown_ || index >= shown_->popups().size()) return;
      const MenuItem& current = shown_->popups()[index];
      const MenuFill now = menuFill(&current);
      // The recent-file list also changes while no window comes or goes (a file opened without a
      // window of its own goes on it); its entries are items of the pop-up.
      if (m->property("revision").toULongLong() != shown_->structureRevision() ||
          m->property("recent").toStringList() != now.recentFiles) {
        // Items were added or removed since the bar was built: this pop-up is filled afresh.
        for (QMenu* sub : m->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
        // QMenu::clear() does not delete submenus, which is why they are scheduled for deletion
        // first.
        m->clear();
        fillMenu(*m, current.items, now);
        m->setProperty("revision", QVariant::fromValue<qulonglong>(shown_->structureRevision()));
        m->setProperty("recent", now.recentFiles);
        return;
      }
      // The window list needs no refresh here: updateTitle and childActivated rebuild the whole
      // bar when a title or the active child changes.
      refreshMenuStates(*m, current.items, menuFill(nullptr));
    });
    connect(m, &QMenu::aboutToHide, this, [this] { showIdleMessage(); });
  }
}

// The bar holds one action per top-level item, in the same order, so both lists are walked in
// step. syncMenu has to run first to make them match.
void MainFrame::updateCommandUi() {
  syncMenu(false);
  if (shown_) {
    const QList<QAction*> top = menuBar_->actions();
    int i = 0;
    for (const MenuItem& popup : shown_->popups()) {
      if (i >= top.size()) break;
      QAction* a = top[i++];
      if (popup.isPopup() && a->menu()) refreshMenuStates(*a->menu(), popup.items, menuFill(nullptr));
    }
  }
  // Comes after syncMenu, because commandState looks the ids up in the menu now shown.
  for (auto& bar : toolBars_) bar->updateStates([this](int id) { return commandState(id); });
}

// The action belongs to the frame and not to a menu, so the shortcut works whichever menu is
// shown, as long as this window is active.
void MainFrame::addAccelerator(const QKeySequence& keys, int id) {
  auto* a = new QAction(this);
  a->setShortcut(keys);
  a->setShortcutContext(Qt::WindowShortcut);
  a->setData(id);
  addAction(a);
  connect(a, &QAction::triggered, this, [this, id] { routeCommand(id); });
}

// Id 0 and an id without text both bring back the idle message, so the hint of the previous item
// does not linger.
void MainFrame::flyBy(int id) {
  Application* app = Application::instance();
  const QString text = id && app ? app->flyByText(id) : QString();
  if (text.isEmpty()) showIdleMessage();
  else setMessageText(text);
}

// ---------------------------------------------------------------------------------- bars

ToolBar& MainFrame::addToolBar(const ToolBarTemplate& t, const QString& caption, DockSide side) {
  auto bar = std::make_unique<ToolBar>(t, caption, this);
  // Stays valid after the move into toolBars_, because only the owning pointer moves, not the bar.
  ToolBar& b = *bar;
  if (Application* app = Application::instance()) {
    for (int id : t.buttons) {
      if (id != 0) b.setTexts(id, app->flyByText(id), app->toolTipText(id));
    }
  }
  QPointer<MainFrame> self(this);
  b.triggered = [self](int id) {
    if (self) self->routeCommand(id);
  };
  b.hovered = [self](int id) {
    if (self) self->flyBy(id);
  };
  for (DockArea* a : areas_) b.pane().addDockTarget(a);
  b.pane().dock(dockArea(side));
  toolBars_.push_back(std::move(bar));
  b.updateStates([this](int id) { return commandState(id); });
  return b;
}

// A negative or too large index gives nullptr. The bar stays owned by toolBars_.
ToolBar* MainFrame::toolBar(int index) const {
  return index >= 0 && index < int(toolBars_.size()) ? toolBars_[size_t(index)].get() : nullptr;
}

DockArea& MainFrame::dockArea(DockSide side) { return *areas_[int(side)]; }

void MainFrame::setMessageText(const QString& text) { statusBar_->setMessage(text); }
void MainFrame::showIdleMessage() { statusBar_->showIdleMessage(); }

void MainFrame::toggleToolBar() {
  if (toolBars_.empty()) return;
  DockPane& pane = toolBars_.front()->pane();
  pane.setVisible(!pane.isVisible());
}

// isHidden() is the bar's own state; isVisible() would also be false while the main window is
// hidden.
void MainFrame::toggleStatusBar() { statusBar_->setVisible(statusBar_->isHidden()); }

// ---------------------------------------------------------------------------------- children

std::vector<ChildFrame*> MainFrame::childFrames() const { return children_; }

// A child that has started closing no longer counts, so titles, menus and commands stop using it
// even before removeChild runs.
ChildFrame* MainFrame::activeChild() const {
  ChildFrame* a = active_.data();
  return a && !a->isClosing() ? a : nullptr;
}

View* MainFrame::activeView() const {
  ChildFrame* c = activeChild();
  return c ? c->view() : nullptr;
}

Document* MainFrame::activeDocument() const {
  ChildFrame* c = activeChild();
  return c ? c->document() : nullptr;
}

void MainFrame::addChild(ChildFrame* frame) {
  frame->main_ = this;
  // Added through the area: a window that is only its child never lays out its contents again
  // after its first show while restored.
  auto* sub = new QMdiSubWindow();
  sub->setWidget(frame);
  mdi_->addSubWindow(sub);
  // With this off, closing the sub-window does not delete it and the frame inside it.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowIcon(frame->icon());
  frame->sub_ = sub;
  children_.push_back(frame);
  // Hidden until showChild, so the view is created and the file read before the window appears.
  sub->hide();
  QPointer<ChildFrame> child(frame);
  // Minimising, maximising and restoring all lead to childStateChanged. The guarded pointer covers
  // a frame that goes before its sub-window.
  connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, child] {
    if (child) childStateChanged(child);
  });
  // Sent before the active window changes, while the old one is still maximised; takeOverMaximised
  // relies on that.
  connect(sub, &QMdiSubWindow::aboutToActivate, this, [this, child] {
    if (child) takeOverMaximised(child);
  });
}

void MainFrame::showChild(ChildFrame* frame) {
  QMdiSubWindow* sub = frame->subWindow();
  if (!sub) return;
  frame->updateTitle();
  // A child that opens maximised is not placed here; it gets its rectangle when first restored,
  // through childStateChanged.
  if (frame->maximizedOnCreate()) {
    frame->show();
    sub->showMaximized();
  } else {
    placeChild(frame);  // now, or when the area first shows
    frame->show();
    sub->show();
  }
  activate(frame);
}

// Three quarters of the area, at least 160 by 120, shifted one step for each child placed. In an
// area of 1000 by 800 with a step of 25 the size is 750 by 600, and min(250 / 25, 200 / 25) + 1
// gives 9 places: the third child sits at (50, 50), the tenth is back at (0, 0). In an area
// smaller than the window the number of places is held at 1, so the modulo never divides by zero.
QRect MainFrame::defaultChildRect() const {
  const QSize area = mdi_->viewport()->size();
  // The step is a divisor below, so the floor of 8 also keeps it from being zero.
  const int step = std::max(8, mdi_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdi_));
  const QSize size(std::max(area.width() * 3 / 4, 160), std::max(area.height() * 3 / 4, 120));
  // As many steps as keep the window inside the area, then back to the corner.
  const int fit = std::max(1, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
  const int k = cascade_ % fit;
  return QRect(QPoint(k * step, k * step), size);
}

// Placing comes first, so a child restored for the first time gets its rectangle. A maximised
// child covers the others at once; after any other change the covering is settled later.
void MainFrame::childStateChanged(ChildFrame* frame) {
  placeChild(frame);
  QMdiSubWindow* sub = frame->subWindow();
  if (sub && sub->isMaximized() && !frame->isClosing()) coverChildren(sub);
  else settleCoveringLater();
}

void MainFrame::placeChild(ChildFrame* frame) {
  QMdiSubWindow* sub = frame->subWindow();
  // A child is placed at most once; later moves and sizes are left alone.
  if (!sub || frame->placed_ || frame->isClosing()) return;
  // A child restored for the first time has no rectangle of its own: Qt would give it back the
  // size it had before it was ever laid out (a caption without a client area).
  if (sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  if (!mdi_->isVisible()) return;  // the area has no size yet
  sub->setGeometry(defaultChildRect());
  ++cascade_;
  // Set only after the early returns, so a child that could not be placed is tried again on its
  // next state change or when the area is shown or resized.
  frame->placed_ = true;
}

// Hidden children are left out; showChild deals with them when they are shown.
void MainFrame::placePendingChildren() {
  for (ChildFrame* f : children_) {
    if (f->subWindow() && !f->subWindow()->isHidden()) placeChild(f);
  }
}

// Gives the first match in the order of adding, or nullptr. Passing a window as besides asks
// whether some other child is maximised.
QMdiSubWindow* MainFrame::maximisedChild(QMdiSubWindow* besides) const {
  for (ChildFrame* f : children_) {
    QMdiSubWindow* sub = f->subWindow();
    if (sub && sub != besides && !f->isClosing() && !sub->isHidden() && sub->isMaximized()) return sub;
  }
  return nullptr;
}

// Covering hides the frame inside a sub-window, not the sub-window itself. With children A, B and
// C and top A, B and C are covered and A is shown; with coverTop all three are covered; with a
// null top none is.
void MainFrame::coverChildren(QMdiSubWindow* top, bool coverTop) {
  QPointer<QMdiSubWindow> active = mdi_->activeSubWindow();
  for (ChildFrame* f : children_) {
    if (f->isClosing() || !f->subWindow()) continue;
    const bool covered = top && (f->subWindow() != top || coverTop);
    if (covered != f->isHidden()) f->setVisible(!covered);
  }
  // Contents shown again activate their window: the active one stays so, on top.
  if (active && mdi_->activeSubWindow() != active) mdi_->setActiveSubWindow(active);
}

// The order matters: cover everything, restore the old window, maximise the new one. The last step
// leads through childStateChanged to coverChildren, which shows the new child's contents again.
void MainFrame::takeOverMaximised(ChildFrame* frame) {
  QMdiSubWindow* sub = frame->subWindow();
  QMdiSubWindow* was = sub && !frame->isClosing() ? maximisedChild(sub) : nullptr;
  if (!was) return;
  // Qt is told not to do this itself: it would restore the other window first, with its contents
  // shown, and this one would show its contents at their restored size before they fill the area.
  coverChildren(sub, true);
  was->showNormal();
  sub->showMaximized();  // shows its contents (childStateChanged)
}

void MainFrame::settleCoveringLater() {
  // A window restored while another is being maximised (Qt's order when the active window
  // changes) stays covered: what covers what is decided once the change is over.
  if (settlePending_) return;
  // Several state changes in a row share one pass, run when control is back in the event loop.
  settlePending_ = true;
  QPointer<MainFrame> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || self->closing_) return;
    // Cleared before the pass, so that state changes it causes can ask for another one.
    self->settlePending_ = false;
    self->coverChildren(self->maximisedChild());
  });
}

// Only watches the event; whether it goes on to the area is left to the base class.
bool MainFrame::eventFilter(QObject* watched, QEvent* e) {
  if (watched == mdi_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize)) placePendingChildren();
  return Window::eventFilter(watched, e);
}

void MainFrame::activate(ChildFrame* frame) {
  if (!frame || !frame->subWindow()) return;
  if (frame->subWindow()->isHidden()) frame->subWindow()->show();
  // This may already call childActivated through the signal; the direct call below then finds the
  // child active and only updates the title.
  mdi_->setActiveSubWindow(frame->subWindow());
  // Offscreen and before the first show Qt may not report the activation: do it here.
  childActivated(frame->subWindow());
}

// Makes the child of the given sub-window the active one and refreshes what depends on it. A
// sub-window without an open child leaves no child active, unlike a null one, which keeps the
// current child if it is still open.
void MainFrame::childActivated(QMdiSubWindow* sub) {
  ChildFrame* now = nullptr;
  if (sub) {
    for (ChildFrame* f : children_) {
      if (f->subWindow() == sub && !f->isClosing()) now = f;
    }
  }
  // Qt says "none" when the whole frame loses the focus: the active document stays.
  if (!now && !sub && active_ && !active_->isClosing()) return;
  if (now == active_.data()) {
    updateTitle();
    return;
  }
  ChildFrame* before = active_.data();
  // Changed before the views are told, so a handler asking for the active view already gets the
  // new one. The old view is told first, then the new.
  active_ = now;
  if (before && !before->isClosing() && before->view()) before->view()->onActivateView(false);
  if (now && now->view()) now->view()->onActivateView(true);
  updateTitle();
  syncMenu(true);
  updateCommandUi();
}

void MainFrame::removeChild(ChildFrame* frame) {
  auto it = std::find(children_.begin(), children_.end(), frame);
  if (it == children_.end()) return;
  // Taken out first, so the searches below and in maximisedChild do not meet it. A second call for
  // the same frame returns above.
  children_.erase(it);
  const bool wasMaximised = frame->subWindow() && frame->subWindow()->isMaximized();
  if (active_ == frame) {
    active_ = nullptr;
    // The most recently shown child takes over.
    for (auto r = children_.rbegin(); r != children_.rend(); ++r) {
      // children_ keeps the order of adding, so walking backwards picks the latest added child
      // that is open and not hidden.
      if (!(*r)->isClosing() && (*r)->subWindow() && !(*r)->subWindow()->isHidden()) {
        active_ = *r;
        break;
      }
    }
    if (active_ && active_->view()) active_->view()->onActivateView(true);
  }
  // While the whole frame is closing a successor is still chosen, but windows, title and menus are
  // left alone.
  if (closing_) return;
  if (active_) {
    // The window that comes forward in place of a maximised one is maximised in its turn.
    if (wasMaximised) active_->subWindow()->showMaximized();
    mdi_->setActiveSubWindow(active_->subWindow());
  }
  // With the child gone, contents it covered may have to be shown again.
  settleCoveringLater();
  updateTitle();
  syncMenu(true);
  updateCommandUi();
}

// ---------------------------------------------------------------------------------- commands

std::vector<CommandTarget*> MainFrame::commandChain() const {
  // Innermost first: view, document, child frame, main frame, application. Without an active child
  // the chain starts at the main frame.
  std::vector<CommandTarget*> chain;
  if (ChildFrame* c = activeChild()) {
    if (View* v = c->view()) chain.push_back(v);
    if (Document* d = c->document()) chain.push_back(d);
    chain.push_back(c);
  }
  chain.push_back(const_cast<MainFrame*>(this));
  if (Application* app = Application::instance()) chain.push_back(app);
  return chain;
}

bool MainFrame::routeCommand(int id) {
  // The command may close and destroy this frame, so self is tested before any member is read
  // again.
  QPointer<MainFrame> self(this);
  const bool handled = platform::routeCommand(commandChain(), id);
  if (self && !closing_) updateCommandUi();
  return handled;
}

// An id found in the shown menu goes through itemState, so a tool button follows the greyed mark
// of its menu item. Other ids get the chain's answer alone.
CommandState MainFrame::commandState(int id) const {
  if (shown_) {
    if (const MenuItem* item = shown_->find(id)) return itemState(*item);
  }
  return commandStateOf(commandChain(), id);
}

LResult MainFrame::defaultHandler(unsigned msg, WParam w, LParam l) {
  if (msg == kCommandMessage) {
    // Only the low 16 bits are the id: 0x00018003 routes 0x8003. The message counts as handled
    // whether or not a target took the command.
    routeCommand(int(w & 0xFFFF));
    return 0;
  }
  return Window::defaultHandler(msg, w, l);
}

void MainFrame::closeEvent(QCloseEvent* e) {
  Application* app = Application::instance();
  // Only the application's registered main frame asks the documents; if closeAllDocuments returns
  // false the window stays open.
  if (app && app->mainFrame() == this && !app->closeAllDocuments()) {
    e->ignore();
    return;
  }
  // Set only once the close is certain, because from here on removeChild, routeCommand and the
  // settling timer skip their refreshes.
  closing_ = true;
  for (auto& bar : toolBars_) {
    if (QWidget* w = bar->pane().floatingWindow()) w->close();
  }
  e->accept();
  destroyWindow();
}

// ---------------------------------------------------------------------------------- dropping

void MainFrame::dragEnterEvent(QDragEnterEvent* e) {
  // One local file is enough to accept the drag; dropEvent picks out the local ones, so a mixed
  // drop still opens them.
  if (e->mimeData()->hasUrls()) {
    for (const QUrl& u : e->mimeData()->urls()) {
      if (u.isLocalFile()) {
        e->acceptProposedAction();
        return;
      }
    }
  }
  Window::dragEnterEvent(e);
}

void MainFrame::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls()) {
    if (u.isLocalFile()) paths << u.toLocalFile();
  }
  if (paths.isEmpty()) return Window::dropEvent(e);
  e->acceptProposedAction();
  dropFiles(paths);
}

void MainFrame::dropFiles(const QStringList& paths) {
  Application* app = Application::instance();
  if (!app) return;
  activateWindow();
  QPointer<MainFrame> self(this);
  for (const QString& p : paths) {
    // Opening a file may run a dialog or end the frame, so the frame is checked before each one. A
    // file that fails does not stop the rest, as the result is not looked at.
    if (!self) return;
    app->openDocumentFile(QFileInfo(p).absoluteFilePath());
  }
}

}  // namespace platform
