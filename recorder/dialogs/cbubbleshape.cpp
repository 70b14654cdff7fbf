/*
 * Draws a callout whose tip sits at a given point, sized from its text and the device resolution.
 * Attach supplies the context and window and must come before Draw, which does nothing without a
 * context. One scale value sets the height and tail, a second the width, and outline, fill and
 * text positions follow from these two.
 */
#include "recorder/dialogs/cbubbleshape.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/draw/dc.h"

namespace recorder {

// Stores the pointers without taking ownership; window and context must stay alive for as long as
// Draw is called.
void CBubbleShape::Attach(QWidget* window, platform::Dc* dc, const void* parameters) {
  window_ = window;
  dc_ = dc;
  parameters_ = parameters;
}

void CBubbleShape::Draw(const std::string& text, int x, int y, int highlighted) {
  if (!dc_ || text.empty()) return;
  platform::Dc& dc = *dc_;
  platform::Font font;
  font.face = "Arial";
  font.height = platform::pointFontHeight(dc, 80);
  // Selected before measuring, since the extents must be those of the font the text is drawn in.
  const platform::Font oldFont = dc.selectFont(font);

  // Lines are cut at each CR (the LF after it is skipped); only lines ended by a CR count.
  std::vector<std::string> lines;
  const bool broken = text.find('\r') != std::string::npos;
  if (!broken) {
    lines.push_back(text);
  } else {
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
      lines.push_back(text.substr(start, cr - start));
      start = cr + 1;
      if (start < text.size() && text[start] == '\n') ++start;
    }
  }
  std::vector<int> heights;
  int w = 0, h = 0;
  for (const std::string& line : lines) {
    const platform::Size e = dc.textExtent(line);
    w = std::max(w, e.width);
    heights.push_back(e.height);
    h += e.height;
  }
  const int n = static_cast<int>(lines.size());
  // s is the height above the tip and grows with the line count. At 96 dpi one line gives 28.8; a
  // text 60 wide and 14 high then gives u = 61.7 and reach = 76. The factor 1.3 is the least width
  // for short texts and avoids a division by a zero height.
  const double s = dc.logPixelsX() * n * 0.3;
  const double u = s * std::max(1.3, h > 0 ? 0.5 * w / h : 1.3);
  const int reach = static_cast<int>(std::trunc(0.5 * s + u));
  const int clientRight = window_ ? window_->width() : dc.pixelSize().width;
  // With reach 76 and a window 800 wide, a tip at x 724 still opens to the right, one at 725 to
  // the left.
  const bool left = x + reach > clientRight;
  const double side = left ? -1.0 : 1.0;
  auto px = [&](double f) { return static_cast<int>(std::trunc(x + side * f)); };
  auto py = [&](double f) { return static_cast<int>(std::trunc(y - f)); };
  // The body lies between 0.5 s and s above the tip; the tail joins its lower edge between 0.3 s
  // and 0.55 s.
  const platform::Point shape[6] = {{x, y},
                                    {px(s * 0.3), py(s * 0.5)},
                                    {px(s * 0.3), py(s)},
                                    {static_cast<int>(x + side * reach), py(s)},
                                    {static_cast<int>(x + side * reach), py(s * 0.5)},
                                    {px(s * 0.55), py(s * 0.5)}};

  const platform::Pen oldPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, highlighted ? 3 : 2, platform::colors::black));
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::null());
  dc.polygon(shape, 6);
  // The region is built in device coordinates, so the corners are converted first. The text must
  // follow this fill, which would otherwise cover it.
  platform::Point device[6];
  for (int i = 0; i < 6; ++i) device[i] = dc.toDevice(shape[i]);
  dc.fillRegion(platform::Region::polygon(device, 6), platform::Brush::solid(platform::colors::white));

  const platform::ColorRef oldColour = dc.setTextColour(platform::colors::black);
  const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const int oldAlign = dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  const int ts = static_cast<int>(std::trunc(s));
  if (broken) {
    int ty = y - ts + static_cast<int>(std::trunc(0.03 * s));
    // On both sides the lines start 0.05 s inside the body's left edge, which lies 0.5 s + u left
    // of the tip or 0.3 s right of it.
    const int tx = left ? x - static_cast<int>(std::trunc(0.45 * s + u)) : x + static_cast<int>(std::trunc(0.35 * s));
    for (size_t k = 0; k < lines.size(); ++k) {
      dc.textOut(tx, ty, lines[k]);
      ty += heights[k];
    }
  } else {
    const int ty = y - ts + static_cast<int>(std::trunc(0.05 * s));
    // On the right the line is centred in the body: with the numbers above, x + 8 + (67 - 60) / 2
    // gives x + 11. On the left it starts 0.1 s inside the outer edge.
    const int tx = left ? x - static_cast<int>(std::trunc(u + 0.4 * s))
                        : x + static_cast<int>(std::trunc(0.3 * s)) + (static_cast<int>(std::trunc(0.2 * s + u)) - w) / 2;
    dc.textOut(tx, ty, lines.front());
  }
  // The context belongs to the caller, so everything selected above is put back.
  dc.setTextAlign(oldAlign);
  dc.setBackgroundMode(oldMode);
  dc.setTextColour(oldColour);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  dc.selectFont(oldFont);
}

}  // namespace recorder
