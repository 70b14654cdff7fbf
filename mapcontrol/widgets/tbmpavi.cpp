/*
 * Plays a vertical strip of equally high frames, numbered from 1. A control advances either on its
 * own frame timer, run by `setEnabled` and `setSpeed`, or on the animator timer, which one control
 * at a time holds through `g_animated`. Both timers end in `advance`, which steps the frame and
 * repaints; `onPaint` copies the frame, fills the rest and then calls `OnFrame`.
 */
#include "mapcontrol/widgets/tbmpavi.h"

#include <QMouseEvent>

#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

// The one control the module's animator runs (user-interface thread only).
TBmpAVI* g_animated = nullptr;

// The animator's shortest period: a frame time of 0 would otherwise keep the thread busy.
constexpr int kAnimatorMinimumMs = 10;

}  // namespace

TBmpAVI::TBmpAVI(QWidget* parent) : Window(parent) {
  // A strip one pixel wide stands for no picture: `onPaint` copies a strip only when it is wider.
  strip_ = platform::Bitmap::create(1, 1, platform::Bitmap::Format::Rgb32);
  setMouseTracking(true);  // OnMouseMove with no button held too
  resize(67, 86);
}

TBmpAVI::~TBmpAVI() {
  // Clears `g_animated` before it would dangle. The test matters because `StopFrameThread` stops
  // whichever control is animated, not just this one.
  if (g_animated == this) StopFrameThread();
}

void TBmpAVI::setAVI(const platform::Bitmap& strip) {
  strip_ = strip.isNull() ? platform::Bitmap::create(1, 1, platform::Bitmap::Format::Rgb32) : strip.clone();
  repaintNow(*this);
}

void TBmpAVI::setFrames(int frames) {
  frames_ = frames < 1 ? 1 : frames;
  repaintNow(*this);
}

void TBmpAVI::setSpeed(int ms) {
  speed_ = ms < 0 ? 0 : ms;
  updateFrameTimer();
  if (g_animated == this) setTimer(kAnimatorTimer, std::max(speed_, kAnimatorMinimumMs));
  repaintNow(*this);
}

void TBmpAVI::setCurframe(int frame) {
  // `inCurframe_` stops an `OnFrame` handler that sets the frame from starting another repaint
  // inside this one. The number is not checked here; a frame outside 1 to `frames_` paints as bare
  // background.
  if (frame == curframe_ || inCurframe_) return;
  inCurframe_ = true;
  curframe_ = frame;
  repaintNow(*this);
  inCurframe_ = false;
}

void TBmpAVI::setEnabled(bool on) {
  enabled_ = on;
  updateFrameTimer();
}

void TBmpAVI::setBorder(TBstyle border) {
  border_ = border;
  repaintNow(*this);
}

void TBmpAVI::updateFrameTimer() {
  if (enabled_ && speed_ > 0) {
    setTimer(kFrameTimer, speed_);
  } else {
    stopTimer(kFrameTimer);
  }
}

void TBmpAVI::StartFrameThread() {
  enabled_ = false;
  // The control's own timer goes off first, so that it does not advance the frame alongside the
  // animator. When another control holds the animator, this one therefore stands still.
  stopTimer(kFrameTimer);
  if (g_animated) return;
  g_animated = this;
  setTimer(kAnimatorTimer, std::max(speed_, kAnimatorMinimumMs));
}

void TBmpAVI::StopFrameThread() {
  if (!g_animated) return;
  g_animated->stopTimer(kAnimatorTimer);
  g_animated = nullptr;
}

TBmpAVI* TBmpAVI::animated() { return g_animated; }

void TBmpAVI::advance() {
  // After the last frame comes 1, not 0. A hidden control keeps counting and only skips the
  // repaint.
  curframe_ = curframe_ >= frames_ ? 1 : curframe_ + 1;
  if (isVisible()) repaintNow(*this);
}

void TBmpAVI::onTimer(int id) {
  if (id == kFrameTimer || (id == kAnimatorTimer && g_animated == this)) advance();
}

void TBmpAVI::onPaint(platform::Dc& dc, const QRegion&) {
  const int w = width(), h = height();
  lastClient_ = {0, 0, w, h};
  platform::ColorRef background = syscolours::btnFace;
  if (strip_.width() > 1) {
    // `setFrames` keeps the divisor at 1 or more. A strip 4300 high with 50 frames gives 86, so
    // frame 3 is copied from row 172.
    const int fh = strip_.height() / frames_;
    const int sw = strip_.width();
    const int x = (w - sw) / 2, y = (h - fh) / 2;
    if (curframe_ >= 1 && curframe_ <= frames_ && fh > 0) {
      platform::PainterDc source;
      source.selectBitmap(strip_);
      dc.bitBlt(x, y, sw, fh, source, 0, (curframe_ - 1) * fh, platform::BlitOp::SrcCopy);
      // Takes the copied frame out of the clip region, so the fills and border lines below cannot
      // paint over it.
      dc.excludeClipRect({x, y, x + sw, y + fh});
    }
    background = strip_.pixel(0, 0);
  }
  dc.selectBrush(platform::Brush::solid(background));
  switch (border_) {
    case TBstyle::BsNone:
      dc.fillRect({0, 0, w, h}, platform::Brush::solid(background));
      break;
    case TBstyle::BsFrame:
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
      dc.rectangle(0, 0, w + 1, h + 1);
      break;
    case TBstyle::BsRaised:
    case TBstyle::BsLowered: {
      const bool raised = border_ == TBstyle::BsRaised;
      const platform::ColorRef light = raised ? syscolours::white : syscolours::btnShadow;
      const platform::ColorRef dark = raised ? syscolours::btnShadow : syscolours::white;
      const int r = w - 2, b = h - 2;  // the last pixels inside the black shadow
      drawLine(dc, 0, b, 0, 0, light);
      drawLine(dc, 0, 0, r, 0, light);
      drawLine(dc, r, 0, r, b, dark);
      drawLine(dc, r, b, -1, b, dark);
      drawLine(dc, 0, h - 1, w, h - 1, syscolours::black);
      drawLine(dc, w - 1, 0, w - 1, h, syscolours::black);
      // Starts at 1 and stops short of `r` and `b`, which leaves the edge lines just drawn intact.
      dc.fillRect({1, 1, r, b}, platform::Brush::solid(background));
      break;
    }
  }
  if (OnFrame) OnFrame(this);
}

void TBmpAVI::mousePressEvent(QMouseEvent* e) {
  if (Onmousedown) Onmousedown(this, e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TBmpAVI::mouseReleaseEvent(QMouseEvent* e) {
  if (OnmouseUp) OnmouseUp(this, e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TBmpAVI::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) {
    OnMouseMove(this, Qt::NoButton, e->modifiers(), int(e->position().x()), int(e->position().y()));
  }
}

}  // namespace mapcontrol
