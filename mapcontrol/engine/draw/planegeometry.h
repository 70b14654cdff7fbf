#pragma once
// Plane geometry of the map drawing: lines through two points, line intersections, sides of a
// line, crossing segments and the point-in-polygon test. Nothing here draws. Integer tests form
// their products in 64 bits, so any 32-bit coordinates are safe.
#include <cstdint>

#include "platform/draw/gdigeometry.h"

namespace mapengine {

// Slope and intercept of the line through two points; a vertical line (or a slope steeper than
// 1e8) gives slope 1e8 and intercept 1.
void LineThrough(double& slope, double& intercept, double x1, double y1, double x2, double y2);

// The intersection of the line through (x1, y1), (x2, y2) with the line through (x3, y3),
// (x4, y4), rounded; false with (-1, -1) for parallel lines (both vertical included).
bool IntersectLines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                    int32_t& x, int32_t& y);

// Whether A and B lie strictly on opposite sides of the line through P and Q.
bool OppositeSides(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py, int32_t qx, int32_t qy);
// Whether segments AB and PQ cross; touching or collinear segments do not.
bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py, int32_t qx, int32_t qy);

// Crossing count of the closed polygon's edges with the horizontal through the point, at or left
// of it (edges of zero length skipped; a vertex on the horizontal counts as above it); a point on
// a non-horizontal edge counts that edge as crossed.
bool PointInPolygon(const platform::Point* points, int n, int32_t x, int32_t y);

}  // namespace mapengine
