#include "mapcontrol/widgets/widgetsupport.h"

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

void drawEdges(platform::Dc& dc, int left, int top, int right, int bottom, platform::ColorRef topLeft,
               platform::ColorRef bottomRight) {
  drawTopLeftEdge(dc, left, top, right, bottom, topLeft);
  drawBottomRightEdge(dc, left, top, right, bottom, bottomRight);
}

namespace {

// The shown text and the byte range of the underlined character (empty when none).
std::string splitMnemonic(const std::string& text, size_t* underlineFrom, size_t* underlineTo) {
  std::string shown;
  *underlineFrom = *underlineTo = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && *underlineFrom == std::string::npos) {
        *underlineFrom = shown.size();
        size_t n = 1;  // the whole UTF-8 character
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        shown.append(text, i, n);
        *underlineTo = shown.size();
        i += n - 1;
        continue;
      }
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace

std::string withoutMnemonic(const std::string& text) {
  size_t from = 0, to = 0;
  return splitMnemonic(text, &from, &to);
}

void drawMnemonicText(platform::Dc& dc, int x, int y, const std::string& text, int align) {
  size_t from = 0, to = 0;
  const std::string shown = splitMnemonic(text, &from, &to);
  const int width = dc.textExtent(shown).width;
  const int horizontal = align & platform::textalign::Centre;
  const int left = horizontal == platform::textalign::Centre ? x - width / 2
                   : horizontal == platform::textalign::Right ? x - width
                                                               : x;
  const int previous = dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(left, y, shown);
  dc.setTextAlign(previous);
  if (from == std::string::npos) return;
  const int start = left + dc.textExtent(shown.substr(0, from)).width;
  const int end = left + dc.textExtent(shown.substr(0, to)).width;
  const int baseline = y + dc.textMetrics().ascent + 1;
  drawLine(dc, start, baseline, end, baseline, dc.textColour());
}

void repaintNow(platform::Window& window) {
  window.invalidate(QRect(), true);
  window.updateWindow();
}

platform::Rect clientRectOf(const QWidget& widget) { return {0, 0, widget.width(), widget.height()}; }

}  // namespace mapcontrol
