/*
 * Builds a tool bar from a template's button ids and glyph strip, and a status bar with a message
 * area and fixed-width panes. Button clicks and hovering leave the tool bar through the triggered
 * and hovered callbacks, carrying the command id; id 0 reports that the mouse has left. State
 * flows the other way through updateStates, which asks its caller about each command. Status panes
 * are numbered from 1, with index 0 standing for the message.
 */
#include "platform/gui/frame/bars.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolBar>

namespace platform {

namespace {

// Tells the tool bar when the mouse leaves it, so the status bar goes back to its idle message.
class LeaveWatcher : public QObject {
 public:
  LeaveWatcher(std::function<void()> left, QObject* parent) : QObject(parent), left_(std::move(left)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Leave && left_) left_();
    // The base class returns false, so the watched bar still receives the event.
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> left_;
};

}  // namespace

ToolBar::ToolBar(const ToolBarTemplate& t, const QString& caption, QWidget* owner)
    : QObject(owner), resourceId_(t.resourceId), ids_(t.buttons) {
  bar_ = new QToolBar(caption);
  bar_->setMovable(false);
  bar_->setFloatable(false);
  bar_->setIconSize(t.buttonSize);
  bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Counts buttons only, as separators take no place in the glyph strip. For ids 100, 0, 101 and
  // buttons 16 pixels wide, the glyph of 101 starts at x 16.
  int glyphIndex = 0;
  for (int id : ids_) {
    if (id == 0) {
      bar_->addSeparator();
      continue;
    }
    QImage g;
    if (!t.glyphs.isNull()) {
      g = t.glyphs.copy(glyphIndex * t.buttonSize.width(), 0, t.buttonSize.width(), t.buttonSize.height());
    }
    ++glyphIndex;
    glyphs_.insert(id, g);
    QAction* a = bar_->addAction(QIcon(QPixmap::fromImage(g)), QString());
    a->setData(id);
    actions_.insert(id, a);
    // The callback is tested when the action fires, so it may be set or replaced after
    // construction.
    connect(a, &QAction::triggered, this, [this, id] {
      if (triggered) triggered(id);
    });
    connect(a, &QAction::hovered, this, [this, id] {
      if (hovered) hovered(id);
    });
  }
  bar_->installEventFilter(new LeaveWatcher(
      [this] {
        if (hovered) hovered(0);
      },
      this));
  pane_ = new DockPane(caption, bar_, owner);
  // Keeps the bar's direction in step with the pane each time the pane's state changes.
  connect(pane_.data(), &DockPane::stateChanged, this, [this] { orient(pane_->orientation()); });
}

ToolBar::~ToolBar() {
  delete pane_.data();  // and with it the frame that holds the bar
  // The pointer is already null if the bar went with the pane, and deleting null does nothing.
  delete bar_.data();
}

void ToolBar::orient(Qt::Orientation o) {
  if (bar_ && bar_->orientation() != o) bar_->setOrientation(o);
}

// Reads the ids back from the bar itself, with 0 for a separator as in the template; empty once
// the bar is gone.
std::vector<int> ToolBar::layout() const {
  std::vector<int> out;
  if (!bar_) return out;
  for (QAction* a : bar_->actions()) out.push_back(a->isSeparator() ? 0 : a->data().toInt());
  return out;
}

QAction* ToolBar::action(int id) const { return actions_.value(id, nullptr); }
QImage ToolBar::glyph(int id) const { return glyphs_.value(id); }

QString ToolBar::toolTip(int id) const {
  QAction* a = action(id);
  return a ? a->toolTip() : QString();
}

void ToolBar::setTexts(int id, const QString& fly, const QString& tip) {
  QAction* a = action(id);
  if (!a) return;
  a->setText(tip);
  a->setToolTip(tip);
  a->setStatusTip(fly);
  flyBy_.insert(id, fly);
}

QString ToolBar::flyBy(int id) const { return flyBy_.value(id); }

void ToolBar::updateStates(const std::function<CommandState(int id)>& state) {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) {
    const CommandState s = state(it.key());
    it.value()->setEnabled(s.enabled);
    // A command that reports no check state keeps its action's present one. setChecked emits
    // toggled but not triggered, so refreshing the states does not run the command.
    if (s.checked) {
      it.value()->setCheckable(true);
      it.value()->setChecked(*s.checked);
    }
  }
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);
  message_ = new QLabel(this);
  message_->setFrameStyle(QFrame::NoFrame);
  // Lets the label shrink below its text, so a long message does not force the window wider.
  message_->setMinimumWidth(1);
  row->addWidget(message_, 1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Replaces all panes. Labels obtained earlier from paneLabel are deleted here and must not be used
// afterwards.
void StatusBar::setPanes(const std::vector<StatusPane>& panes) {
  for (QLabel* l : labels_) delete l;
  labels_.clear();
  ids_.clear();
  widths_.clear();
  const QFontMetrics metrics(font());
  for (const StatusPane& p : panes) {
    auto* l = new QLabel(this);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int w = metrics.horizontalAdvance(p.sizingText);
    // Adds the frame and margin on both sides and 2 spare pixels. A text 40 wide with frame width
    // 1 and no margin gives a label of 44, while paneWidth goes on reporting 40.
    l->setFixedWidth(w + 2 * l->frameWidth() + 2 * l->margin() + 2);
    layout()->addWidget(l);
    labels_.push_back(l);
    ids_.push_back(p.id);
    widths_.push_back(w);
  }
}

// Returns 0 for the message area and for an index out of range.
int StatusBar::paneId(int index) const {
  return index >= 1 && index <= int(ids_.size()) ? ids_[size_t(index - 1)] : 0;
}

// Gives the index the other pane methods take: the first pane with this id, or -1 when there is
// none.
int StatusBar::indexOf(int id) const {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return int(i) + 1;
  }
  return -1;
}

QLabel* StatusBar::paneLabel(int index) const {
  if (index == 0) return message_;
  return index >= 1 && index <= int(labels_.size()) ? labels_[size_t(index - 1)] : nullptr;
}

QString StatusBar::paneText(int index) const {
  QLabel* l = paneLabel(index);
  return l ? l->text() : QString();
}

void StatusBar::setPaneText(int index, const QString& text) {
  if (QLabel* l = paneLabel(index)) l->setText(text);
}

int StatusBar::paneWidth(int index) const {
  // The message area stretches, so its present width is read from the label; the panes report the
  // text width stored by setPanes.
  if (index == 0) return message_->width();
  return index >= 1 && index <= int(widths_.size()) ? widths_[size_t(index - 1)] : 0;
}

void StatusBar::setMessage(const QString& text) { message_->setText(text); }
QString StatusBar::message() const { return message_->text(); }

}  // namespace platform
