#include "routingroads.h"

#include <algorithm>

namespace mapbuild {
namespace {

constexpr int kRamp = 93;

// p strictly inside segment a-b and on it.
bool inside(const MapPoint& p, const MapPoint& a, const MapPoint& b) {
  const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x);
  if (cross != 0 || p == a || p == b) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

void insertInto(std::vector<MapFeature>& lines, const MapPoint& p) {
  for (MapFeature& f : lines) {
    if (f.code == kRamp) continue;
    for (size_t i = 0; i + 1 < f.points.size(); ++i) {
      if (inside(p, f.points[i], f.points[i + 1])) {
        f.points.insert(f.points.begin() + std::ptrdiff_t(i + 1), p);
        break;
      }
    }
  }
}

}  // namespace

void joinRampEnds(MapDataSet& d) {
  std::vector<MapPoint> ends;
  for (const MapFeature& f : d.streets)
    if (f.code == kRamp && f.points.size() >= 2) {
      ends.push_back(f.points.front());
      ends.push_back(f.points.back());
    }
  for (const MapPoint& p : ends) {
    insertInto(d.highways, p);
    insertInto(d.streets, p);
  }
}

}  // namespace mapbuild
