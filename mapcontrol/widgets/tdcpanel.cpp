/*
 * Fills a flat coloured panel, adds the separator lines, then lends the device context to the
 * owner's callback; the setters store their value and ask for a repaint.
 */
#include "mapcontrol/widgets/tdcpanel.h"

namespace mapcontrol {

TDcPanel::TDcPanel(QWidget* parent) : Window(parent) {
  setBackgroundColour(colour_.toQColor());
  resize(40, 24);
}

TDcPanel::~TDcPanel() = default;

void TDcPanel::setEdge(Tedge edge) {
  if (edge == edge_) return;
  edge_ = edge;
  repaintNow(*this);
}

void TDcPanel::setColor(platform::ColorRef c) {
  colour_ = c;
  setBackgroundColour(c.toQColor());
  repaintNow(*this);
}

void TDcPanel::onPaint(platform::Dc& dc, const QRegion&) {
  dc.fillRect({0, 0, width(), height()}, platform::Brush::solid(colour_));
  if (edge_ == Tedge::edright) {
    drawLine(dc, width() - 2, 0, width() - 2, height(), syscolours::btnShadow);
    drawLine(dc, width() - 1, 0, width() - 1, height(), syscolours::white);
  }
  if (Onpaint) {
    // Going back to the saved level undoes whatever pens, colours or clipping the callback
    // selected.
    const int level = dc.save();
    Onpaint(this, dc);
    dc.restore(level);
  }
}

}  // namespace mapcontrol
