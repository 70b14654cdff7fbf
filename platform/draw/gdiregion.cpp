#include "platform/draw/gdiregion.h"

#include <QPolygon>
#include <QRegion>

namespace platform {

namespace {
QRect toQRect(const Rect& r) {
  const Rect n = r.normalized();
  return QRect(n.left, n.top, n.width(), n.height());
}
}  // namespace

Region::Region() : region_(std::make_shared<QRegion>()) {}

Region Region::fromQRegion(const QRegion& region) {
  Region r;
  r.region_ = std::make_shared<QRegion>(region);
  return r;
}

Region Region::rect(const Rect& r) { return fromQRegion(QRegion(toQRect(r))); }

Region Region::ellipse(const Rect& bounds) { return fromQRegion(QRegion(toQRect(bounds), QRegion::Ellipse)); }

Region Region::polygon(const Point* points, int count, FillMode mode) {
  if (!points || count < 3) return Region();
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly.append(QPoint(points[i].x, points[i].y));
  return fromQRegion(QRegion(poly, mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill));
}

Region Region::polyPolygon(const Point* points, const int* counts, int rings, FillMode mode) {
  if (!points || !counts) return Region();
  // Rings overlap by the alternate rule: each ring toggles the pixels it covers.
  QRegion out;
  int offset = 0;
  for (int i = 0; i < rings; ++i) {
    if (counts[i] < 0) break;
    Region ring = polygon(points + offset, counts[i], mode);
    out = mode == FillMode::Winding ? out.united(ring.qregion()) : out.xored(ring.qregion());
    offset += counts[i];
  }
  return fromQRegion(out);
}

Region Region::united(const Region& o) const { return fromQRegion(region_->united(*o.region_)); }
Region Region::intersected(const Region& o) const { return fromQRegion(region_->intersected(*o.region_)); }
Region Region::subtracted(const Region& o) const { return fromQRegion(region_->subtracted(*o.region_)); }
Region Region::xored(const Region& o) const { return fromQRegion(region_->xored(*o.region_)); }
Region Region::translated(int dx, int dy) const { return fromQRegion(region_->translated(dx, dy)); }

bool Region::isEmpty() const { return region_->isEmpty(); }
bool Region::contains(int x, int y) const { return region_->contains(QPoint(x, y)); }

Rect Region::boundingBox() const {
  const QRect b = region_->boundingRect();
  if (b.isEmpty()) return {};
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  for (const QRect& r : *region_) out.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return out;
}

bool operator==(const Region& a, const Region& b) { return *a.region_ == *b.region_; }

}  // namespace platform
