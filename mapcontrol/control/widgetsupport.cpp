/*
 * Drawing helpers for the controls: the edge functions draw borders as two L-shaped strokes, and
 * each line routine puts the caller's pen back before it returns.
 */
#include "mapcontrol/control/widgetsupport.h"

#include <QWidget>

#include "platform/gui/window.h"

namespace mapcontrol {

platform::Font controlFont() {
  platform::Font f;
  f.height = -11;
  f.face = "MS Sans Serif";
  return f;
}

void drawLine(platform::Dc& dc, int x1, int y1, int x2, int y2, platform::ColorRef colour) {
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, colour));
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
  dc.selectPen(old);
}

void drawTopLeftEdge(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef colour) {
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, colour));
  dc.moveTo(left, bottom);
  dc.lineTo(left, top);
  dc.lineTo(right, top);
  dc.selectPen(old);
}

void drawBottomRightEdge(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef colour) {
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, colour));
  dc.moveTo(left, bottom);
  dc.lineTo(right, bottom);
  dc.lineTo(right, top);
  dc.selectPen(old);
}

// The bottom-right stroke comes second, so the bottom-left corner, where both strokes start, takes
// its colour.
void drawEdges(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef topLeft,
               platform::ColorRef bottomRight) {
  drawTopLeftEdge(dc, left, top, right, bottom, topLeft);
  drawBottomRightEdge(dc, left, top, right, bottom, bottomRight);
}

// The area must be marked invalid first, since updateWindow paints what is already pending.
void repaintNow(platform::Window& window) {
  window.invalidate(QRect(), true);
  window.updateWindow();
}

// The origin is the widget's own corner, not its place in the parent: a 100 by 20 widget gives {0,
// 0, 100, 20}.
platform::Rect clientRectOf(const QWidget& widget) { return {0, 0, widget.width(), widget.height()}; }

}  // namespace mapcontrol
