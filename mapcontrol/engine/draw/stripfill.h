#pragma once
// Filling of large polygons in strips. A polygon of many points is cut into parallel slabs along
// its longer side, each holding about the same number of vertices (a histogram of the vertices
// places the cuts), and each slab's clipped piece is filled with its own polygon call. The
// pieces are filled without a pen and the original polygon is outlined once afterwards, so the
// cuts never show as seams; consecutive slabs share their boundary, so no pixel is left out or
// filled twice.
#include <cstdint>
#include <vector>

#include "platform/draw/dc.h"

namespace mapengine {

// Fills the polygon with the context's brush and outlines it with its pen; returns the point
// count of the last piece filled.
int32_t StripFillPolygon(platform::Dc& dc, const platform::Point* points, int n);

// Clip a closed polygon to lower <= x <= upper (or y) in one pass; the result is closed (its last
// point repeats the first) and holds no two equal consecutive points.
void ClipToSlabX(std::vector<platform::Point>& points, int32_t lower, int32_t upper);
void ClipToSlabY(std::vector<platform::Point>& points, int32_t lower, int32_t upper);

// The rounded value, or 1 when |v| is not below 2147483647 (or v is not a number).
int32_t RoundOrOne(double v);

}  // namespace mapengine
