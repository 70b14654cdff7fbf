#pragma once
// The line routines of map drawing. Every straight segment that the renderer, the overlays, the
// route and the user streets put on the screen goes, as two screen points, through the current
// line routine (`renderState().LineRoutine`, chosen by `SetLineMode`): plain or ticked drawing,
// a hit test that draws nothing, or a highlight. Around it: clipping to the drawing area (screen
// pixels) and to the view rectangle (map units), the polyline pipeline that clips, simplifies
// and batches points into runs, pixel-pattern lines and the quadratic curve.
//
// The drawing area is 0 <= x <= drawing width, 0 <= y <= drawing height of the current view.
// Coordinates handed to the device context stay inside it, so huge map coordinates never reach
// the painter; pixel lines only visit the pixels of the area.
#include <cstdint>

#include "mapcontrol/engine/real6.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Selects the line routine: 1 ScreenLine, 2 HitTestSegment, 3 HighlightLine, any other number
// DrawClippedLine. The number is kept in `LineMode`.
void SetLineMode(int32_t mode);
// Hands a segment to the current line routine.
void CallLineRoutine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The line routines.
void DrawClippedLine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Clipped drawing, or ticks along the segment while `LineStyleCode` is 15 or more.
void ScreenLine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Draws nothing; sets `HitFound` when the segment passes within 4 pixels across x and 3 across y
// of (HitX, HitY). Never clears it. Products are formed in 64 bits.
void HitTestSegment(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Every other pixel of the segment in white, whatever the raster operation.
void HighlightLine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The segment, then ticks every `TickSpacing` pixels (carrying `TickPhase` to the next call),
// each `TickHalfLength` pixels to either side.
void TickLine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Clips a segment in map units to the view rectangle in place; false when nothing of it lies in
// the view.
bool ClipLineToView(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2);
// A map-unit segment clipped to the view and drawn with the context's pen.
void DrawWorldLine(platform::Dc& dc, MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2);
void DrawSegment(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MoveToPoint(platform::Dc& dc, int32_t x, int32_t y);

// A screen polyline clipped to the drawing area, drawn in runs of at most about 700 points
// (consecutive runs share their end point); the part outside draws nothing and no line joins an
// exit to the next entry. Nothing for n < 2.
void DrawPolyline(platform::Dc& dc, const platform::Point* points, int n);
// Draws a run with the context's pen: solid pens in one polyline call, styled pens pixel by pixel
// (style 2: 4 pixels off, 4 on, continuing from the previous call; other styles every other pixel).
// A null pen draws nothing.
void PatternPolyline(platform::Dc& dc, const platform::Point* points, int n);
void PatternLine(platform::Dc& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, platform::ColorRef colour);

// The four sides through the line routine: top, right, bottom, left.
void DrawRectOutline(platform::Dc& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// A quadratic curve in map units from P0 to P0 + (ex, ey) with the control point P0 + (cx, cy),
// as 10 chords through the line routine.
void DrawCurve(platform::Dc& dc, double x0, double y0, double ex, double ey, double cx, double cy);

// Liang-Barsky clip of a segment to 0..width x 0..height: false when rejected, else the entering
// and leaving parameters.
bool ClipSegmentToArea(double x1, double y1, double x2, double y2, double width, double height, double& tEnter,
                       double& tLeave);

}  // namespace mapengine
