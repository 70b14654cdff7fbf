#pragma once
// A region: a set of pixels built from rectangles, ellipses and polygons and combined with set
// operations. Coordinates are device pixels when a region is used for clipping.

#include "platform/draw/gdigeometry.h"

#include <memory>
#include <vector>

class QRegion;

namespace platform {

class Region {
public:
  enum class FillMode { Alternate, Winding };

  Region();  // empty
  static Region rect(const Rect& r);
  static Region ellipse(const Rect& bounds);
  static Region polygon(const Point* points, int count, FillMode mode = FillMode::Alternate);
  static Region polyPolygon(const Point* points, const int* counts, int rings, FillMode mode = FillMode::Alternate);
  static Region fromQRegion(const QRegion& region);
  // The union of many rectangles in one sweep down their edges, in place of uniting them one by one.
  static Region unionOf(const std::vector<Rect>& rects);

  Region united(const Region& other) const;
  Region intersected(const Region& other) const;
  Region subtracted(const Region& other) const;
  Region xored(const Region& other) const;
  Region translated(int dx, int dy) const;

  bool isEmpty() const;
  bool contains(int x, int y) const;
  Rect boundingBox() const;
  std::vector<Rect> rects() const;

  const QRegion& qregion() const { return *region_; }
  friend bool operator==(const Region& a, const Region& b);

private:
  std::shared_ptr<const QRegion> region_;
};

}  // namespace platform
