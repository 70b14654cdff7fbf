#pragma once
// Map furniture: the scale bar, the north arrow, the callout flags of a marked point and of the
// host, and the latitude/longitude grid with its labels; with the small device-context helpers
// the renderer's passes share.
#include <cstdint>
#include <string_view>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Text height * 65536 + text width of an engine text.
int32_t TextSizeOf(platform::Dc& dc, const ShortStr& text);
void MovePenTo(platform::Dc& dc, int32_t x, int32_t y);
// The normalised rectangle painted with the brush (the context's brush is left as it was).
void FillRectBrush(platform::Dc& dc, const platform::Rect& rect, const platform::Brush& brush);
// The drawing colour becomes basic colour (code and 15).
void SetPenColorCode(int32_t code);

// The pixel width of a round distance near one screen inch and that distance (miles, or
// kilometres with UNIT=2), the steps 10, 5, 3, 2 times a power of ten from 100 down to 0.0001
// whose ratio to an inch is at most 1.25 and nearest to 1. One inch (ScreenPPI pixels) with the
// distance untouched when the view has no scale.
int32_t ScaleBarMiles(double& distance);

// The scale bar with its top left at (x, y): miles or kilometres, below one mile feet rounded to
// a feet step, below one kilometre metres rounded to 100 or 500. Nothing without a scale.
void DrawScaleBar(platform::Dc& dc, int32_t x, int32_t y);

// The north arrow centred on (x, y), pointing to the map's north (down on a half-turned map).
void DrawNorthArrow(platform::Dc& dc, int32_t x, int32_t y);

// A callout flag whose tip is (x, y) with the text; keeps its close box point (right - 16,
// y - 36) for the control (renderState().CalloutCloseX/Y).
void DrawCallout(platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y);
// The callout of the marked point (MarkX, MarkY) with the last street searched; nothing while
// MarkX is 0.
void DrawMarkCallout(platform::Dc& dc);

// The round grid step in degrees for a view of that many degrees across: the first step of the
// table (decimal degrees, or degree-minute-second steps) below a fifth of it, times the nearest
// whole count of it. `tableStep` gets the step of the table.
double GridStep(double widthDegrees, bool decimal, double& tableStep);

// The latitude/longitude grid over a drawing area of width x height pixels, labelled where its
// lines leave the area; the left edge's labels start right of a docked panel of `panelWidth`
// pixels at the map area's `left` edge. Only while the grid option is on.
void DrawLatLonGrid(platform::Dc& dc, int32_t width, int32_t height, int32_t panelWidth = 0, int32_t left = 0);

}  // namespace mapengine
