#include "mapcontrol/engine/draw/stripfill.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mapcontrol/engine/real6.h"

namespace mapengine {
namespace {

using platform::Point;

constexpr int kBins = 500;
constexpr int kStripThreshold = 750;

// The slab clip along one axis; `along` reads and writes the split coordinate of a point, the
// other coordinate is interpolated.
template <bool AlongX>
void clipToSlab(std::vector<Point>& points, int32_t lower, int32_t upper) {
  const size_t n = points.size();
  if (n == 0) return;
  auto axis = [](const Point& p) -> int64_t { return AlongX ? p.x : p.y; };
  auto other = [](const Point& p) -> int64_t { return AlongX ? p.y : p.x; };
  auto make = [](int64_t a, int64_t o) {
    const auto a32 = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
    const auto o32 = static_cast<int32_t>(std::clamp<int64_t>(o, INT32_MIN, INT32_MAX));
    return AlongX ? Point{a32, o32} : Point{o32, a32};
  };
  const int64_t w = int64_t{upper} - lower;
  std::vector<Point> out;
  out.reserve(n + 8);
  auto add = [&](Point p) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  };
  // Crossing of the edge p -> c with the boundary at relative coordinate b.
  auto crossing = [&](const Point& p, const Point& c, int64_t b) {
    const double pa = double(axis(p) - lower), ca = double(axis(c) - lower);
    const double po = double(other(p)), co = double(other(c));
    const double o = po + (co - po) * (double(b) - pa) / (ca - pa);
    return make(b + lower, RoundOrOne(o));
  };
  for (size_t i = 1; i <= n; ++i) {
    const Point& p = points[i - 1];
    const Point& c = points[i % n];
    const int64_t pa = axis(p) - lower, ca = axis(c) - lower;
    if (pa >= 0 && pa <= w) add(p);
    const bool cross0 = (pa < 0 && ca > 0) || (pa > 0 && ca < 0);
    const bool crossW = (pa < w && ca > w) || (pa > w && ca < w);
    if (pa <= ca) {
      if (cross0) add(crossing(p, c, 0));
      if (crossW) add(crossing(p, c, w));
    } else {
      if (crossW) add(crossing(p, c, w));
      if (cross0) add(crossing(p, c, 0));
    }
  }
  if (!out.empty() && !(out.back() == out.front())) out.push_back(out.front());
  points.swap(out);
}

}  // namespace

int32_t RoundOrOne(double v) {
  if (!(std::fabs(v) < 2147483647.0)) return 1;
  return SafeRound(v);
}

void ClipToSlabX(std::vector<Point>& points, int32_t lower, int32_t upper) { clipToSlab<true>(points, lower, upper); }
void ClipToSlabY(std::vector<Point>& points, int32_t lower, int32_t upper) { clipToSlab<false>(points, lower, upper); }

int32_t StripFillPolygon(platform::Dc& dc, const Point* points, int n) {
  if (!points || n < 2) return 0;
  int32_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  const int64_t extentX = int64_t{maxX} - minX, extentY = int64_t{maxY} - minY;
  const bool alongX = extentX > extentY;
  const int64_t extent = alongX ? extentX : extentY;
  const int64_t low = alongX ? minX : minY;
  if (extent == 0) {
    dc.polygon(points, n);
    return n;
  }

  std::array<int32_t, kBins + 1> histogram{};
  for (int i = 0; i < n; ++i) {
    const int64_t c = (alongX ? points[i].x : points[i].y) - low;
    ++histogram[size_t(c * kBins / extent)];
  }
  const int strips = std::max(2, n / kStripThreshold);
  const int perStrip = std::min(kStripThreshold, n / strips);

  // The pieces are filled without a pen; the outline of the whole polygon follows.
  const platform::Pen pen = dc.selectPen(platform::Pen::null());
  std::vector<Point> piece;
  int32_t lastCount = 0;
  int64_t lower = low;
  int bin = 0;
  while (bin <= kBins) {
    int64_t sum = histogram[size_t(bin)];
    int end = bin;
    int next = bin + 1;
    // Bins are added until the strip holds its share, so n points make n div 750 strips (at
    // least 2) of about equal size rather than one more with the remainder.
    while (next <= kBins && sum < perStrip) sum += histogram[size_t(next++)];
    end = next > kBins ? kBins : next - 1;
    const int64_t upper = extent * end / kBins + low;
    if (upper > lower || end == kBins) {
      piece.assign(points, points + n);
      if (alongX) ClipToSlabX(piece, int32_t(lower), int32_t(upper));
      else ClipToSlabY(piece, int32_t(lower), int32_t(upper));
      if (piece.size() >= 3) {
        dc.polygon(piece.data(), int(piece.size()));
        lastCount = int32_t(piece.size());
      }
      lower = upper;
    }
    bin = end + 1;
  }
  dc.selectPen(pen);
  if (!pen.isNull()) {
    const platform::Brush brush = dc.selectBrush(platform::Brush::null());
    dc.polygon(points, n);
    dc.selectBrush(brush);
  }
  return lastCount;
}

}  // namespace mapengine
