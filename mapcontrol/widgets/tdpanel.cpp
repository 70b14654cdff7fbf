/*
 * Paints a tool bar grip: a face fill, an optional raised border and two small bars, with the
 * contents margins kept clear of it. The test for the orientation, width greater than height,
 * stands in both ClientRect and onPaint; change them together, or the bars land in the client
 * area.
 */
#include "mapcontrol/widgets/tdpanel.h"

namespace mapcontrol {

TDPanel::TDPanel(QWidget* parent) : Window(parent) {
  setBackgroundColour(syscolours::btnFace.toQColor());
  resize(24, 23);
}

TDPanel::~TDPanel() = default;

void TDPanel::setBevelOuter(TBevel bevel) {
  bevel_ = bevel;
  repaintNow(*this);
}

platform::Rect TDPanel::ClientRect() const {
  if (width() > height()) return {8, 0, width(), height()};
  return {0, 8, width(), height()};
}

void TDPanel::onSize(const QSize&) {
  // Right and bottom equal the panel's size, so only one margin is set: 100 by 23 gives a left
  // margin of 8.
  const platform::Rect r = ClientRect();
  setContentsMargins(r.left, r.top, 0, 0);
}

void TDPanel::onPaint(platform::Dc& dc, const QRegion&) {
  using namespace syscolours;
  const int w = width(), h = height();
  dc.fillRect({0, 0, w, h}, platform::Brush::solid(btnFace));
  if (bevel_ == TBevel::bvRaised) {
    drawLine(dc, 0, h - 1, 0, 0, white);
    drawLine(dc, 0, 0, w, 0, white);
    drawLine(dc, w - 1, 0, w - 1, h, btnShadow);
    drawLine(dc, 0, h - 1, w, h - 1, btnShadow);
  }
  platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, white));
  for (int a : {3, 6}) {
    if (w > h) {
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, white));
      dc.moveTo(a, h - 3);
      dc.lineTo(a, 1);
      dc.lineTo(a + 2, 1);
      // The shadow pen carries on from the current point, closing the shape the white pen began.
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, btnShadow));
      dc.lineTo(a + 2, h - 2);
      dc.lineTo(a - 1, h - 2);
    } else {
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, white));
      dc.moveTo(2, a + 2);
      dc.lineTo(2, a);
      dc.lineTo(w - 3, a);
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, btnShadow));
      dc.lineTo(w - 3, a + 2);
      dc.lineTo(2, a + 2);
    }
  }
  dc.selectPen(old);
}

}  // namespace mapcontrol
