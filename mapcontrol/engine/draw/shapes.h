#pragma once
// Filled shapes, small device-context helpers, the text helpers of the list rows and the colour
// routines of the shape layer. The line routines are in lineroutines.h, the geometry tests in
// planegeometry.h.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/draw/dc.h"

namespace mapengine {

// Polygons of this many points and more are filled in strips.
inline constexpr int kPolygonStripThreshold = 750;

// One polygon call below the threshold, the strip fill from it on.
void DrawPolygon(platform::Dc& dc, const platform::Point* points, int n);
// An ellipse in a solid brush of the colour; the previous brush is restored.
void FillEllipse(platform::Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, platform::ColorRef colour);
// The rectangle becomes the context's clip region.
void SetClipRect(platform::Dc& dc, const platform::Rect& rect);
// A raised or sunken frame of `width` pixels inside the rectangle (white and grey pens).
void DrawBevel(platform::Dc& dc, platform::Rect rect, bool raised, int32_t width);
// Text height * 65536 + text width.
int32_t TextExtentOf(platform::Dc& dc, std::string_view text);
// The text, cut and followed by "..." when it is wider than maxWidth; "..." alone when even the
// first character does not fit.
std::string FitText(platform::Dc& dc, std::string_view text, int32_t maxWidth);
// TAB-separated cells in columns of the given widths from rect.left, each fitted to its width
// less 4 and drawn clipped to its column at (x + 4, rect.top). Cells without a width are not drawn.
void DrawTabbedRow(platform::Dc& dc, const platform::Rect& rect, std::string_view text, std::span<const int32_t> widths);

// The drawing colour becomes colour code (code and 63): callers pass 0..15, the basic colours.
void SetPatternColor(int32_t code);
// With on, makes the map palette (a plain colour table of the first 24 fill colours) unless it
// exists; off does nothing.
void SetMapPalette(platform::Dc& dc, bool on);
// The built-in fill and state colours over the configured ones.
void ResetColorTables();

}  // namespace mapengine
