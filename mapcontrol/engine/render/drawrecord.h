#pragma once
// Drawing and hit-testing one display record of the selected map file with the style of its
// feature class, and the shape drawing that line and area records share: screen points clamped to
// the drawing window, the class pens, polygon clipping and filling, area shading by codes and the
// queue of cased (two-pass) road lines that the render pass draws after all layers.
//
// In hit-test mode (`renderState().HitTestMode`, set by the hit tests with line routine 2) the
// same geometry goes through the hit-test line routine: nothing is painted, no pen is created, no
// shape is filled, no name is looked up and no label is offered.
#include <cstdint>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Draws one record; nothing for nullptr, an invisible class or a type without drawing.
void DrawDisplayRecord(platform::Dc& dc, const void* record);

// Empties the point buffer and selects the class pen.
void BeginShape(platform::Dc& dc);
// Clamps the map point into the drawing window, converts it and appends it to the point buffer.
void AddScreenPoint(MapUnit x, MapUnit y);
// Draws the buffered shape by the class rules.
void DrawShape(platform::Dc& dc);
void DrawShapeLine(platform::Dc& dc, int count);
void FillShape(platform::Dc& dc, platform::ColorRef fill);
void DrawFilledPolygon(platform::Dc& dc, int count, platform::ColorRef fill);

// A solid pen of the width of a line style code in the pattern colour, unless the cached pen is the
// same; nothing in hit-test mode.
void SelectPen(platform::Dc& dc, int32_t code);
// A new one-pixel pen of a style (1 dash, 2 dot) in the pattern colour.
void SelectStyledPen(platform::Dc& dc, int32_t style);
// Selects the pen that was current before the cache's first pen back.
void ReleasePenCache(platform::Dc& dc);
// Forgets the cached pen without selecting anything (the start of a pass).
void ForgetPenCache();

// The point lies in DrawView (edges included).
bool InDrawView(MapUnit x, MapUnit y);
// The polyline's extent (anchor +- rx, ry) lies wholly outside DrawView.
bool RecordOutsideView(const void* polyline);
inline int32_t ClampCoord(int32_t v) { return v < -30000 ? -30000 : v > 30000 ? 30000 : v; }

// A polyline in map units (user streets) with the style of the class of feature code `code`; its
// name is offered along its longest step.
void DrawStreetShape(platform::Dc& dc, const ShortStr& name, const MapUnit (*points)[2], int32_t code, int n);

// The cased-line queue: a line of at least two points is kept until the render pass draws the
// queue (a full queue draws the line at once in both passes).
void QueueCasedLine(platform::Dc& dc, const platform::Point* points, int count, int32_t cls, int32_t lineStyleCode,
                    int32_t colourWord);
// Both passes over the queue in class order, then the queue is empty.
void DrawCasedLines(platform::Dc& dc);
void ClearCasedLines();

}  // namespace mapengine
