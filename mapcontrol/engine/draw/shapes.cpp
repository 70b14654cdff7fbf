#include "mapcontrol/engine/draw/shapes.h"

#include <algorithm>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/stripfill.h"
#include "mapcontrol/engine/mapconfig.h"

namespace mapengine {

using platform::Dc;

void DrawPolygon(Dc& dc, const platform::Point* points, int n) {
  if (!points || n < 2) return;
  if (n < kPolygonStripThreshold) dc.polygon(points, n);
  else StripFillPolygon(dc, points, n);
}

void FillEllipse(Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, platform::ColorRef colour) {
  const platform::Brush old = dc.selectBrush(platform::Brush::solid(colour));
  dc.ellipse(left, top, right, bottom);
  dc.selectBrush(old);
}

void SetClipRect(Dc& dc, const platform::Rect& rect) {
  dc.removeClip();
  dc.intersectClipRect(rect);
}

void DrawBevel(Dc& dc, platform::Rect r, bool raised, int32_t width) {
  r.right -= 1;
  r.bottom -= 1;
  const platform::Pen white(platform::PenStyle::Solid, 0, platform::colors::white);
  const platform::Pen grey(platform::PenStyle::Solid, 0, platform::colors::grey);
  const platform::Pen& light = raised ? white : grey;
  const platform::Pen& dark = raised ? grey : white;
  const platform::Pen old = dc.pen();
  for (int32_t i = 0; i < width; ++i) {
    dc.selectPen(light);
    dc.moveTo(r.left, r.bottom);
    dc.lineTo(r.left, r.top);
    dc.lineTo(r.right, r.top);
    dc.selectPen(dark);
    dc.lineTo(r.right, r.bottom);
    dc.lineTo(r.left, r.bottom);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  dc.selectPen(old);
}

int32_t TextExtentOf(Dc& dc, std::string_view text) {
  const platform::Size s = dc.textExtent(text);
  return int32_t(uint32_t(s.height) << 16) + s.width;
}

namespace {

// Drops the last character; a UTF-8 sequence goes as a whole.
void dropLastCharacter(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

std::string FitText(Dc& dc, std::string_view text, int32_t maxWidth) {
  std::string s(text);
  int32_t width = dc.textExtent(s).width;
  bool cut = false;
  while (width > maxWidth && !s.empty()) {
    dropLastCharacter(s);
    cut = true;
    width = dc.textExtent(s + "...").width;
  }
  return cut ? s + "..." : s;
}

void DrawTabbedRow(Dc& dc, const platform::Rect& rect, std::string_view text, std::span<const int32_t> widths) {
  int32_t x = rect.left;
  size_t cell = 0;
  size_t start = 0;
  while (start <= text.size() && cell < widths.size()) {
    const size_t tab = text.find('\t', start);
    const std::string_view part = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    const int32_t w = widths[cell];
    const std::string shown = FitText(dc, part, w - 4);
    const int level = dc.save();
    dc.intersectClipRect({x, rect.top, x + w, rect.bottom});
    dc.textOut(x + 4, rect.top, shown);
    dc.restore(level);
    x += w;
    ++cell;
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
}

void SetPatternColor(int32_t code) {
  // The colour tables follow one another, so codes beyond 15 reach the fill and state colours.
  renderState().PatternColor = ColorOfCode(code & 63);
}

void SetMapPalette(Dc&, bool on) {
  RenderState& rs = renderState();
  if (!on || !rs.MapPalette.empty()) return;
  for (int32_t i = 0; i < 24; ++i) rs.MapPalette.push_back(FillColor(i));
}

void ResetColorTables() {
  const MapSettings defaults;
  MapSettings& s = mapSettings();
  s.Palette = defaults.Palette;
  s.StateColors = defaults.StateColors;
}

}  // namespace mapengine
