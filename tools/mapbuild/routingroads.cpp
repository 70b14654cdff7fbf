#include "routingroads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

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

// Where segments a-b and c-d cross (inside both, not at a shared end), rounded to map units.
bool crossing(const MapPoint& a, const MapPoint& b, const MapPoint& c, const MapPoint& d, MapPoint& at) {
  const double rx = double(b.x) - a.x, ry = double(b.y) - a.y, sx = double(d.x) - c.x, sy = double(d.y) - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;  // parallel: no single crossing
  const double qx = double(c.x) - a.x, qy = double(c.y) - a.y;
  const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return false;
  at = {int32_t(std::lround(a.x + t * rx)), int32_t(std::lround(a.y + t * ry))};
  return true;
}

struct PointOrder {
  bool operator()(const MapPoint& p, const MapPoint& q) const { return p.x != q.x ? p.x < q.x : p.y < q.y; }
};

}  // namespace

std::vector<MapFeature> highwayPieces(const MapDataSet& d) {
  std::vector<MapFeature> lines = d.highways;
  std::set<MapPoint, PointOrder> interchanges;
  for (const MapFeature& f : d.streets)
    if (f.code == kRamp && f.points.size() >= 2) {
      interchanges.insert(f.points.front());
      interchanges.insert(f.points.back());
    }
  // Crossings of two highways, found on the lines as given, then put into both as a vertex
  // (highway, segment) -> the points to insert into that segment.
  std::map<std::pair<size_t, size_t>, std::vector<MapPoint>> inserts;
  for (size_t h = 0; h < lines.size(); ++h)
    for (size_t k = h + 1; k < lines.size(); ++k)
      for (size_t i = 0; i + 1 < lines[h].points.size(); ++i)
        for (size_t j = 0; j + 1 < lines[k].points.size(); ++j) {
          MapPoint at;
          if (!crossing(lines[h].points[i], lines[h].points[i + 1], lines[k].points[j], lines[k].points[j + 1], at))
            continue;
          interchanges.insert(at);
          inserts[{h, i}].push_back(at);
          inserts[{k, j}].push_back(at);
        }
  // Back to front, so that the segment numbers of a line stay valid while it grows.
  for (auto it = inserts.rbegin(); it != inserts.rend(); ++it) {
    const size_t h = it->first.first, i = it->first.second;
    std::vector<MapPoint> pts = it->second;
    const MapPoint from = lines[h].points[i];
    auto dist = [&](const MapPoint& p) { return std::hypot(double(p.x) - from.x, double(p.y) - from.y); };
    std::sort(pts.begin(), pts.end(), [&](const MapPoint& p, const MapPoint& q) { return dist(p) < dist(q); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    std::erase_if(pts, [&](const MapPoint& p) { return p == from || p == lines[h].points[i + 1]; });
    lines[h].points.insert(lines[h].points.begin() + std::ptrdiff_t(i + 1), pts.begin(), pts.end());
  }
  std::vector<MapFeature> pieces;
  for (const MapFeature& f : lines) {
    size_t first = 0;
    for (size_t i = 1; i < f.points.size(); ++i) {
      if (i + 1 < f.points.size() && !interchanges.count(f.points[i])) continue;
      MapFeature piece = f;
      piece.points.assign(f.points.begin() + std::ptrdiff_t(first), f.points.begin() + std::ptrdiff_t(i + 1));
      pieces.push_back(std::move(piece));
      first = i;
    }
  }
  return pieces;
}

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
