/*
 * Implements pixel sets on an immutable QRegion: the set operations compute a new one and wrap it
 * through fromQRegion, so copies of a Region can share theirs without seeing later changes. The
 * default constructor allocates an empty QRegion, which is why the operations dereference the
 * pointer without a test. Rectangles are converted on the way in and out between exclusive right
 * and bottom edges and QRect, whose right() and bottom() name the last pixel inside.
 */
#include "platform/draw/gdiregion.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <utility>

namespace platform {

namespace {
QRect toQRect(const Rect& r) {
  // Swapped edges are ordered first, because Qt treats a QRect of negative size as invalid. Left
  // 10 and right 4 thus cover columns 4 to 9.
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

// Between two neighbouring edges the set of covering rectangles cannot change, so one list of
// column runs describes the whole band. For (0,0,10,10) and (5,5,15,15) the edges are 0, 5, 10 and
// 15, and the three bands hold the columns 0 to 10, 0 to 15 and 5 to 15, right ends excluded.
Region Region::unionOf(const std::vector<Rect>& rects) {
  // Rectangles by top edge; the band edges are every top and bottom.
  std::vector<Rect> byTop;
  std::vector<int> edges;
  for (const Rect& given : rects) {
    const Rect r = given.normalized();
    // An empty rectangle covers nothing and would just add edges that split bands.
    if (r.left >= r.right || r.top >= r.bottom) continue;
    byTop.push_back(r);
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  if (byTop.empty()) return Region();
  std::sort(byTop.begin(), byTop.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // Bands of rows, each with its runs of columns sorted and apart; a band whose runs are those of
  // the band just above it joins that one, as QRegion keeps them.
  std::vector<QRect> out;
  // These pointers lead into byTop, so it must not grow or be sorted again from here on.
  std::vector<const Rect*> active;
  std::vector<std::pair<int, int>> runs, above;
  size_t next = 0, aboveFirst = 0;
  int aboveBottom = 0;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int y0 = edges[k], y1 = edges[k + 1];
    // The bottom edge is exclusive, so a rectangle ending at y0 has no rows in this band.
    std::erase_if(active, [&](const Rect* r) { return r->bottom <= y0; });
    while (next < byTop.size() && byTop[next].top <= y0) active.push_back(&byTop[next++]);
    runs.clear();
    for (const Rect* r : active) runs.emplace_back(r->left, r->right);
    std::sort(runs.begin(), runs.end());
    size_t kept = 0;
    for (const auto& run : runs) {
      // Runs that merely touch are joined too: 0 to 5 and 5 to 9 become 0 to 9. The write position
      // never passes the read position, so merging in place loses no run.
      if (kept > 0 && run.first <= runs[kept - 1].second) runs[kept - 1].second = std::max(runs[kept - 1].second, run.second);
      else runs[kept++] = run;
    }
    runs.resize(kept);
    if (runs.empty()) {
      above.clear();
      continue;
    }
    if (!above.empty() && aboveBottom == y0 && runs == above) {
      // The band above occupies out from aboveFirst to the end, so lengthening those rectangles
      // covers this band without adding new ones.
      for (size_t i = aboveFirst; i < out.size(); ++i) out[i].setBottom(y1 - 1);
    } else {
      aboveFirst = out.size();
      for (const auto& run : runs) out.emplace_back(QPoint(run.first, y0), QPoint(run.second - 1, y1 - 1));
      above = runs;
    }
    aboveBottom = y1;
  }
  QRegion region;
  // setRects needs rectangles that do not overlap, sorted by top and then left, with equal top and
  // height within a band. The sweep produces them in that form.
  region.setRects(out.data(), int(out.size()));
  return fromQRegion(region);
}

Region Region::rect(const Rect& r) { return fromQRegion(QRegion(toQRect(r))); }

Region Region::ellipse(const Rect& bounds) { return fromQRegion(QRegion(toQRect(bounds), QRegion::Ellipse)); }

Region Region::polygon(const Point* points, int count, FillMode mode) {
  // Fewer than three points enclose no area.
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
    // After a negative count the start of the next ring is unknown, so the loop stops and keeps
    // the rings combined so far.
    if (counts[i] < 0) break;
    Region ring = polygon(points + offset, counts[i], mode);
    // For a small square inside a large one, Alternate leaves a hole and Winding gives the full
    // large square.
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
  // Left plus width gives the exclusive edge; QRect::right() would be one less.
  return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  for (const QRect& r : *region_) out.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return out;
}

// Compares the pixel sets and not the pointers, so regions built separately can be equal.
bool operator==(const Region& a, const Region& b) { return *a.region_ == *b.region_; }

}  // namespace platform
