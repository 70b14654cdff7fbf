/*
 * Moves one content widget between a frame inside a dock area and a floating window, building a
 * new frame or window for each move. dock and floatAt both call detach first, which frees the
 * content from its old holder, and end in setState, which tells listeners. A drag runs from a
 * strip's mouse events through beginDrag, dragTo and endDrag; only the rubber band moves until the
 * release, when a policy picks the drop. Hiding keeps the holder, so that setVisible can show it
 * again.
 */
#include "platform/gui/frame/dockpane.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kSnapPixels = 20;   // a band this close to a dock target's edge docks
constexpr int kDragThreshold = 4;  // a shorter drag changes nothing
constexpr int kGripThickness = 8;

// The strip a pane is dragged by: the gripper of a docked pane, the title strip of a floating one.
class DragStrip : public QFrame {
 public:
  DragStrip(DockPane* pane, QWidget* parent) : QFrame(parent), pane_(pane) { setCursor(Qt::SizeAllCursor); }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
    pane_->beginDrag(e->globalPosition().toPoint());
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!pane_->dragging()) return QFrame::mouseMoveEvent(e);
    pane_->dragTo(e->globalPosition().toPoint());
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!pane_->dragging() || e->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(e);
    // The drop may replace the frame or window this strip sits in. detach removes those with
    // deleteLater, so the strip still exists when the event is accepted below.
    pane_->endDrag(e->globalPosition().toPoint());
    e->accept();
  }

 private:
  DockPane* pane_;
};

// Two raised lines, as a gripper is drawn.
class Gripper : public DragStrip {
 public:
  // along is the direction the pane runs in, so the gripper lies across it: a horizontal pane gets
  // a narrow upright strip in front of its content.
  Gripper(DockPane* pane, Qt::Orientation along, QWidget* parent) : DragStrip(pane, parent), along_(along) {
    if (along_ == Qt::Horizontal) setFixedWidth(kGripThickness);
    else setFixedHeight(kGripThickness);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    for (int i = 0; i < 2; ++i) {
      if (along_ == Qt::Horizontal) {
        // Gives light lines at 2 and 5 with dark ones at 3 and 6, which fits the thickness of 8.
        const int x = 2 + i * 3;
        p.setPen(light);
        p.drawLine(x, 3, x, height() - 4);
        p.setPen(dark);
        p.drawLine(x + 1, 3, x + 1, height() - 4);
      } else {
        const int y = 2 + i * 3;
        p.setPen(light);
        p.drawLine(3, y, width() - 4, y);
        p.setPen(dark);
        p.drawLine(3, y + 1, width() - 4, y + 1);
      }
    }
  }

 private:
  Qt::Orientation along_;
};

}  // namespace

DockArea::DockArea(DockSide side, QWidget* parent) : QWidget(parent), side_(side) {
  const bool row = side == DockSide::Top || side == DockSide::Bottom;
  layout_ = new QBoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(2);
  // The stretch stays the last item and takes up the spare room, which keeps the panes packed at
  // the start of the area.
  layout_->addStretch(1);
  setSizePolicy(row ? QSizePolicy::Preferred : QSizePolicy::Fixed, row ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

Qt::Orientation DockArea::orientation() const {
  return side_ == DockSide::Top || side_ == DockSide::Bottom ? Qt::Horizontal : Qt::Vertical;
}

std::vector<DockPane*> DockArea::panes() const { return panes_; }

void DockArea::insert(DockPane* pane, QWidget* frame, int index) {
  const int n = int(panes_.size());
  // An index below 0 or past the end means the end of panes_: with two panes, -1 and 5 both give
  // 2.
  const int at = index < 0 || index > n ? n : index;
  panes_.insert(panes_.begin() + at, pane);
  layout_->insertWidget(at, frame);  // before the closing stretch
  frame->show();
  updateGeometry();
}

// Only the list changes here. The pane itself hides and deletes the frame, and Qt drops a deleted
// widget from its layout.
void DockArea::take(DockPane* pane) {
  panes_.erase(std::remove(panes_.begin(), panes_.end(), pane), panes_.end());
  updateGeometry();
}

DockPane::DockPane(const QString& caption, QWidget* content, QWidget* owner)
    : QObject(owner), caption_(caption), content_(content), owner_(owner) {
  if (content_) content_->hide();
}

DockPane::~DockPane() {
  // The area holds a plain pointer to this pane, so it must forget the pane first. The holders are
  // QPointers: one that Qt has already destroyed along with its parent reads as null, and deleting
  // null does nothing.
  if (area_) area_->take(this);
  delete docked_.data();
  delete floating_.data();
}

Qt::Orientation DockPane::orientation() const {
  return state_ == State::Docked && area_ ? area_->orientation() : Qt::Horizontal;
}

QWidget* DockPane::makeDockedFrame() {
  auto* frame = new QFrame();
  frame->setFrameShape(QFrame::NoFrame);
  // Asks the area directly, because dock calls this before the state becomes Docked and
  // orientation() would still answer horizontal.
  const Qt::Orientation o = area_ ? area_->orientation() : Qt::Horizontal;
  auto* box = new QBoxLayout(o == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, frame);
  box->setContentsMargins(1, 1, 1, 1);
  box->setSpacing(1);
  box->addWidget(new Gripper(this, o, frame));
  // Adding the content to the layout makes the frame its parent, so detach has to take it out
  // before the frame is deleted.
  box->addWidget(content_);
  return frame;
}

QWidget* DockPane::makeFloatingWindow() {
  auto* window = new QFrame(owner_, Qt::Tool | Qt::FramelessWindowHint);
  window->setFrameShape(QFrame::Box);
  window->setLineWidth(1);
  window->setWindowTitle(caption_);
  auto* box = new QVBoxLayout(window);
  box->setContentsMargins(2, 2, 2, 2);
  box->setSpacing(1);
  auto* title = new DragStrip(this, window);
  title->setAutoFillBackground(true);
  QPalette pal = title->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
  title->setPalette(pal);
  auto* row = new QHBoxLayout(title);
  row->setContentsMargins(3, 0, 1, 0);
  auto* label = new QLabel(caption_, title);
  label->setPalette(pal);
  // Lets presses on the caption through to the strip below, so that the pane can be dragged by its
  // text too.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(label, 1);
  auto* close = new QToolButton(title);
  close->setText(QStringLiteral("\u00D7"));
  close->setAutoRaise(true);
  close->setFixedSize(14, 14);
  // Closing only hides the pane; the window is kept and shown again by setVisible(true).
  QObject::connect(close, &QToolButton::clicked, this, [this] { setVisible(false); });
  row->addWidget(close);
  title->setFixedHeight(16);
  box->addWidget(title);
  box->addWidget(content_);
  return window;
}

void DockPane::detach() {
  if (content_) {
    content_->hide();
    // Without a parent the content survives the deletion of its old frame or window.
    content_->setParent(nullptr);
  }
  if (docked_) {
    if (area_) area_->take(this);
    docked_->deleteLater();
    docked_->hide();
    docked_ = nullptr;
  }
  if (floating_) {
    // Read before the window goes, so that floatingGeometry and a later showing still know the
    // place.
    lastFloating_ = floating_->geometry();
    floating_->hide();
    floating_->deleteLater();
    floating_ = nullptr;
  }
}

void DockPane::setState(State s) {
  state_ = s;
  // Hidden is not recorded, so shownState_ keeps naming the last visible state, which setVisible
  // returns to.
  if (s != State::Hidden) shownState_ = s;
  emit stateChanged(s);
}

void DockPane::dock(DockArea& area, int index) {
  if (!content_) return;
  // A pane already shown in this area stays where it is, whatever index is given.
  if (state_ == State::Docked && area_ == &area && docked_) return;
  detach();
  // Set between the two calls on purpose: detach must still see the old area to leave it, and
  // makeDockedFrame needs the new one for its direction.
  area_ = &area;
  docked_ = makeDockedFrame();
  area.insert(this, docked_, index);
  content_->show();
  setState(State::Docked);
}

void DockPane::floatAt(const QPoint& globalTopLeft, const QSize& size) {
  if (!content_) return;
  detach();
  floating_ = makeFloatingWindow();
  content_->show();  // a hidden widget adds nothing to its window's natural size
  floating_->adjustSize();
  const QSize natural = floating_->sizeHint();
  // A given size is raised to the window's minimum in each direction: 50 by 20 with a minimum of
  // 80 by 44 gives 80 by 44. An invalid or empty size, such as that of a lastFloating_ never set,
  // gives the natural size.
  const QSize s = size.isValid() && !size.isEmpty() ? size.expandedTo(floating_->minimumSizeHint()) : natural;
  floating_->setGeometry(QRect(globalTopLeft, s));
  floating_->show();
  floating_->raise();
  lastFloating_ = floating_->geometry();
  setState(State::Floating);
}

QRect DockPane::floatingGeometry() const { return floating_ ? floating_->geometry() : lastFloating_; }

QRect DockPane::globalGeometry() const {
  if (state_ == State::Floating && floating_) return floating_->geometry();
  // The frame's own geometry is relative to its area, so its corner is mapped to the screen.
  if (state_ == State::Docked && docked_) return QRect(docked_->mapToGlobal(QPoint(0, 0)), docked_->size());
  return {};
}

void DockPane::setVisible(bool on) {
  if (on == isVisible()) return;
  if (!on) {
    // Ends a drag in progress, so that no rubber band is left on the screen for a hidden pane.
    cancelDrag();
    if (docked_) docked_->hide();
    if (floating_) {
      lastFloating_ = floating_->geometry();
      floating_->hide();
    }
    state_ = State::Hidden;
    emit stateChanged(State::Hidden);
    return;
  }
  if (shownState_ == State::Floating) {
    if (floating_) {
      floating_->show();
      setState(State::Floating);
    } else {
      floatAt(lastFloating_.topLeft(), lastFloating_.size());
    }
  } else if (docked_) {
    docked_->show();
    setState(State::Docked);
  } else if (area_) {
    // Reached when the pane has an area but no docked frame. With no area either, the pane stays
    // hidden.
    dock(*area_);
  }
}

void DockPane::addDockTarget(DockArea* area) {
  // Null and repeated areas are ignored. The order of adding counts, since defaultDrop takes the
  // first area that matches.
  if (area && std::find(targets_.begin(), targets_.end(), area) == targets_.end()) targets_.push_back(area);
}

DockPane::Drop DockPane::defaultDrop(const DockPane& pane, const QRect& band, const QRect& start) {
  Drop d;
  // Both directions must be below the threshold for the pane to stay: 3 across and 3 down changes
  // nothing, 4 across and 0 down is a move.
  if (std::abs(band.left() - start.left()) < kDragThreshold && std::abs(band.top() - start.top()) < kDragThreshold)
    return d;
  for (const QPointer<DockArea>& target : pane.dockTargets()) {
    if (!target) continue;
    const QRect r(target->mapToGlobal(QPoint(0, 0)), target->size());
    // The area is grown by 20 pixels on each side, and a corner inside it counts as well. An area
    // 800 by 30 at (0, 0) takes corners from (-20, -20) to (819, 49); one of height 0 can still be
    // hit.
    if (r.adjusted(-kSnapPixels, -kSnapPixels, kSnapPixels, kSnapPixels).contains(band.topLeft())) {
      d.kind = Drop::Kind::Dock;
      d.area = target;
      return d;
    }
  }
  d.kind = Drop::Kind::Float;
  d.rect = band;
  return d;
}

void DockPane::beginDrag(const QPoint& globalPos) {
  if (state_ == State::Hidden) return;
  dragging_ = true;
  grab_ = globalPos;
  start_ = globalGeometry();
  band_ = start_;
  // Made without a parent, the band is a window of its own and takes global coordinates. It is
  // kept for later drags.
  if (!rubber_) rubber_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
  rubber_->setGeometry(band_);
  rubber_->show();
}

void DockPane::dragTo(const QPoint& globalPos) {
  if (!dragging_) return;
  // Measured from the start of the drag, not from the last move, so no error adds up: a grab at
  // (100, 50) and a mouse at (130, 45) shift the starting rectangle by (30, -5).
  band_ = start_.translated(globalPos - grab_);
  if (rubber_) rubber_->setGeometry(band_);
}

void DockPane::cancelDrag() {
  dragging_ = false;
  if (rubber_) rubber_->hide();
}

void DockPane::endDrag(const QPoint& globalPos) {
  if (!dragging_) return;
  // Brings the band to the point of release, which may differ from the last move. cancelDrag then
  // ends the drag before the policy and the rebuilding run; it leaves band_ and start_ as they are
  // for the policy.
  dragTo(globalPos);
  cancelDrag();
  const Drop d = policy_ ? policy_(*this, band_, start_) : defaultDrop(*this, band_, start_);
  switch (d.kind) {
    case Drop::Kind::Stay: break;
    case Drop::Kind::Dock:
      if (d.area) dock(*d.area);
      break;
    case Drop::Kind::Float: floatAt(d.rect.topLeft(), d.rect.size()); break;
  }
}

}  // namespace platform
