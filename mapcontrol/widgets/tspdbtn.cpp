#include "mapcontrol/widgets/tspdbtn.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"

namespace mapcontrol {

Tspdbtn::Tspdbtn(QWidget* parent) : Window(parent), repeat_(*this, kRepeatTimer, [this] { fireSpin(); }) {
  glyph_ = platform::Bitmap::create(1, 1, platform::Bitmap::Format::Rgb32);
  setBackgroundColour(colour_.toQColor());
  resize(24, 24);
}

Tspdbtn::~Tspdbtn() { repeat_.stop(); }

void Tspdbtn::setColor(platform::ColorRef c) {
  colour_ = c;
  setBackgroundColour(c.toQColor());
  repaintNow(*this);
}

void Tspdbtn::setFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  repaintNow(*this);
}

void Tspdbtn::setGlyph(const platform::Bitmap& glyph) {
  glyph_ = glyph.isNull() ? platform::Bitmap::create(1, 1, platform::Bitmap::Format::Rgb32) : glyph.clone();
  repaintNow(*this);
}

void Tspdbtn::setRep(bool on) {
  if (on == rep_) return;
  rep_ = on;
  repaintNow(*this);
}

void Tspdbtn::setCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  repaintNow(*this);
}

void Tspdbtn::setMode(Tspmode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  repaintNow(*this);
}

void Tspdbtn::drawFrame(platform::Dc& dc, platform::Rect r, int kind, bool hoverLook) {
  using namespace syscolours;
  dc.fillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, platform::stockBrush(platform::StockObject::LightGreyBrush));
  const int in = kind == 2 && !hoverLook ? 2 : 1;
  r.right -= in;
  r.bottom -= in;
  static constexpr platform::ColorRef first[3] = {btnShadow, black, white};
  static constexpr platform::ColorRef second[3] = {white, white, btnShadow};
  drawEdges(dc, r.left, r.top, r.right, r.bottom, first[kind], second[kind]);
  if (kind == 0 || kind == 1) {
    drawTopLeftEdge(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, btnShadow);
  } else if (!hoverLook) {
    drawBottomRightEdge(dc, r.left, r.top, r.right + 1, r.bottom + 1, black);
  }
}

void Tspdbtn::onPaint(platform::Dc& dc, const QRegion&) {
  platform::Rect r{0, 0, width(), height()};
  // The hover look stands in for the raised frame only while the button is not held.
  const bool hoverLook = hover_ && !pressed_;
  if (flat_ && pressed_) drawFrame(dc, r, part_ == 1 ? 0 : 2, hoverLook);
  if (!flat_ || hoverLook) drawFrame(dc, r, part_ == 1 || part_ == 2 ? 1 : 2, hoverLook);
  r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (glyph_.isNull() || glyph_.width() <= 1) return;
  const int pictureWidth = mode_ == Tspmode::None ? glyph_.width() : glyph_.width() / 3;
  const int picture = mode_ == Tspmode::None ? 0 : part_;
  const int x = r.left + (r.width() - pictureWidth) / 2, y = r.top + (r.height() - glyph_.height()) / 2;
  platform::PainterDc source;
  source.selectBitmap(glyph_);
  dc.bitBlt(x, y, pictureWidth, glyph_.height(), source, picture * pictureWidth, 0, platform::BlitOp::SrcCopy);
}

void Tspdbtn::fireSpin() {
  if (part_ == 1 && OnUpclick) OnUpclick(this);
  if (part_ == 2 && OnDnclick) OnDnclick(this);
}

void Tspdbtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    if (OnRclick) OnRclick(this);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  pressed_ = true;
  const double x = e->position().x(), y = e->position().y();
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  part_ = 0;
  switch (mode_) {
    case Tspmode::None:
      part_ = 1;
      repaintNow(*this);
      return;
    case Tspmode::Horiz:
      part_ = 2 * ix < width() ? 1 : 2 * ix > width() ? 2 : 0;
      break;
    case Tspmode::Vert:
      part_ = 2 * iy < height() ? 1 : 2 * iy > height() ? 2 : 0;
      break;
    case Tspmode::Diag:
      if (ix > 1 && ix < width()) {
        platform::beep();
        const int h = height() - iy;
        part_ = ix < h ? 1 : ix > h ? 2 : 0;
      }
      break;
  }
  if (part_ == 0) return;
  if (rep_) repeat_.start();
  repaintNow(*this);
  repeat_.pressStep();
}

// Quick second clicks are clicks of their own, never double clicks.
void Tspdbtn::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void Tspdbtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  // Repeats that came due while held go first; nothing ticks once the button is up.
  repeat_.finish();
  part_ = 0;
  pressed_ = false;
  repaintNow(*this);
  if (mode_ == Tspmode::None && OnClick) OnClick(this);
}

void Tspdbtn::onTimer(int id) {
  if (id == kRepeatTimer) repeat_.tick();
}

void Tspdbtn::enterEvent(QEnterEvent* e) {
  Window::enterEvent(e);
  hover_ = true;
  if (flat_) repaintNow(*this);
}

void Tspdbtn::leaveEvent(QEvent* e) {
  Window::leaveEvent(e);
  hover_ = false;
  if (flat_) repaintNow(*this);
}

}  // namespace mapcontrol
