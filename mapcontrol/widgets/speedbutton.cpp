/*
 * Keeps two states apart: `held_` and `inside_` follow the mouse during a press, `down_` is the
 * lasting state of a grouped button. The mouse handlers change them and repaint, `onPaint` derives
 * the sunken look from all three, and the release decides whether `down_` changes before `OnClick`
 * is called.
 */
#include "mapcontrol/widgets/speedbutton.h"

#include <QMouseEvent>

#include "platform/draw/dcpainter.h"

namespace mapcontrol {

SpeedButton::SpeedButton(QWidget* parent) : Window(parent) {
  setBackgroundColour(syscolours::btnFace.toQColor());
  resize(16, 14);
}

SpeedButton::~SpeedButton() = default;

void SpeedButton::setGlyph(const platform::Bitmap& glyph) {
  glyph_ = glyph.isNull() ? glyph : glyph.clone();
  repaintNow(*this);
}

void SpeedButton::setDown(bool down) {
  if (down == down_) return;
  down_ = down;
  // Only a button going down releases its siblings, so the nested `setDown(false)` calls end at
  // once. Group 0 means no group.
  if (down_ && group_ != 0 && parentWidget()) {
    for (auto* other : parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->group_ == group_) other->setDown(false);
    }
  }
  repaintNow(*this);
}

void SpeedButton::onPaint(platform::Dc& dc, const QRegion&) {
  using namespace syscolours;
  const int w = width(), h = height();
  const bool sunken = down_ || (held_ && inside_);
  dc.fillRect({0, 0, w, h}, platform::Brush::solid(btnFace));
  if (sunken) {
    drawEdges(dc, 0, 0, w - 1, h - 1, btnShadow, white);
    drawTopLeftEdge(dc, 1, 1, w - 2, h - 2, black);
  } else {
    drawEdges(dc, 0, 0, w - 1, h - 1, white, black);
    drawBottomRightEdge(dc, 1, 1, w - 2, h - 2, btnShadow);
  }
  if (glyph_.isNull() || glyph_.width() <= 1) return;
  const int shift = sunken ? 1 : 0;
  // Centred, then moved with the sunken face: a 10 by 10 glyph on the default 16 by 14 button goes
  // to (3, 2), or to (4, 3) when sunken.
  const int x = (w - glyph_.width()) / 2 + shift, y = (h - glyph_.height()) / 2 + shift;
  platform::PainterDc source;
  source.selectBitmap(glyph_);
  dc.transparentBlt(x, y, glyph_.width(), glyph_.height(), source, 0, 0, glyph_.width(), glyph_.height(),
                    glyph_.pixel(0, glyph_.height() - 1));
}

void SpeedButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  held_ = true;
  inside_ = true;
  repaintNow(*this);
}

void SpeedButton::mouseMoveEvent(QMouseEvent* e) {
  if (!held_) return;
  const bool inside = rect().contains(e->position().toPoint());
  if (inside != inside_) {
    inside_ = inside;
    repaintNow(*this);
  }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  const bool inside = rect().contains(e->position().toPoint());
  if (inside && group_ != 0) {
    // A click on a button that is already down changes nothing without `allowAllUp_`, yet
    // `OnClick` still fires.
    if (!down_) {
      setDown(true);
    } else if (allowAllUp_) {
      setDown(false);
    }
  }
  // Needed even after `setDown`, which returns without painting when the state stays the same.
  repaintNow(*this);
  if (inside && OnClick) OnClick(this);
}

}  // namespace mapcontrol
