/*
 * Turns pointer positions in the map window into edits of user streets: collecting points,
 * snapping them, finding and moving vertices, and showing feedback. Points are kept in map units,
 * so input passes through WindowToWorld and drawing through WorldToWindow. For a snap, segments
 * from map files and then from the user's own streets are offered to one SnapSearch, which keeps
 * the nearest point. The rubber band, snap circle and blinking street are XOR drawings: repeating
 * one removes it, so the shared UserStreetState remembers what is on screen and must change in
 * step with the drawing.
 */
#include "mapcontrol/engine/userdata/streetedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/rawfields.h"
#include "mapcontrol/engine/render/hittest.h"
#include "mapcontrol/engine/userdata/userdraw.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"

namespace mapengine {
namespace {

using platform::Point;

constexpr int kSnapBoxPixels = 50;
// Counted as horizontal plus vertical window pixels, whereas the two constants below it are in map
// units and so cover more or fewer pixels as the scale changes.
constexpr int kSnapReachPixels = 10;
constexpr int kSnapEndUnits = 10;
constexpr int kVertexUnits = 8;
constexpr int kSnapRadius = 8;

UserStreetState& st() { return userStreetState(); }

// Street numbers are 1-based; 0 or a number past the end gives null. The pointer goes into the
// vector, so it must not be kept across adding or removing streets.
const TUserStreet* street(int i) {
  auto& streets = st().streets;
  return i >= 1 && i <= int(streets.size()) ? &streets[size_t(i - 1)] : nullptr;
}

MapPoint worldPoint(int32_t sx, int32_t sy) {
  double x = 0, y = 0;
  WindowToWorld(sx, sy, x, y);
  return {SafeRound(x), SafeRound(y)};
}

std::vector<Point> windowPoints(const TUserStreet& s) {
  std::vector<Point> pts(s.points.size());
  for (size_t k = 0; k < s.points.size(); ++k) WorldToWindow(s.points[k].x, s.points[k].y, pts[k].x, pts[k].y);
  return pts;
}

// Without a given context the host's window context is used, and `own` keeps it alive until the
// line is drawn. Pen and raster operation are put back because the caller may go on drawing with
// the same context.
void xorLine(platform::Dc* given, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::unique_ptr<platform::Dc> own;
  if (!given) {
    MapHost* host = engine().MapObject();
    if (host) own = host->windowDc();
    given = own.get();
  }
  if (!given) return;
  platform::Dc& dc = *given;
  const platform::Pen pen = dc.selectStockPen(platform::StockObject::WhitePen);
  const platform::Rop2 rop = dc.setRop2(platform::Rop2::XorPen);
  dc.moveTo(x1, y1);
  dc.lineTo(x2, y2);
  dc.setRop2(rop);
  dc.selectPen(pen);
}

// Adds modulo 2^32 through unsigned arithmetic, since signed overflow would be undefined for
// coordinates near the end of the range.
MapUnit wrapAdd(MapUnit a, int64_t d) { return MapUnit(uint32_t(a) + uint32_t(int32_t(d))); }

// Offers the segments of one street record of a map file.
void offerRecord(SnapSearch& s, const uint8_t* r) {
  const uint8_t type = r[0];
  if (type & 0x10) return;
  const uint8_t code = r[1];
  // Codes up to 40 are already the class; higher ones are looked up in the table. Only classes 9
  // to 14 can be snapped to.
  const int cls = code > 40 ? featureClasses().FeatureClass[code] : code;
  if (cls < 9 || cls > 14) return;
  // Masks out bits 0x20 and 0x40, so records differing only in those compare as the same kind.
  const int kind = type & 0x9F;
  if (kind == RkSegmentAddr || kind == RkSegment || kind == RkShortSegment) {
    const MapPoint a{rd32(r + 2), rd32(r + 6)};
    const bool small = kind == RkShortSegment;
    // The end point is stored as an offset from the start: two 16-bit values in a short segment,
    // two 32-bit values otherwise, which is why dy sits at 12 or at 14.
    const int32_t dx = small ? rd16(r + 10) : rd32(r + 10), dy = small ? rd16(r + 12) : rd32(r + 14);
    s.offer(a, MapPoint{wrapAdd(a.x, dx), wrapAdd(a.y, dy)});
    return;
  }
  const int plain = kind & 0x1F;
  if (plain < RkPolyline32 || plain > RkPolyline8b) return;
  const auto* h = reinterpret_cast<const TPolylineHeader*>(r);
  // A polyline whose extent is known and misses the box offers nothing.
  if (h->rx > 0 && h->ry > 0 &&
      (int64_t(h->anchorX) + h->rx < s.boxX1 || int64_t(h->anchorX) - h->rx > s.boxX2 ||
       int64_t(h->anchorY) + h->ry < s.boxY1 || int64_t(h->anchorY) - h->ry > s.boxY2))
    return;
  const int n = std::min<int>(h->count, 3300);
  const int scale = (type & RkScaledFlag) ? 32 : 1;
  const uint8_t* p = h->steps();
  MapPoint prev{h->anchorX, h->anchorY};
  // Steps are relative, so every one must be taken in order, even those far from the box: skipping
  // one would shift the rest of the line.
  auto step = [&](int64_t dx, int64_t dy) {
    const MapPoint next{wrapAdd(prev.x, dx * scale), wrapAdd(prev.y, dy * scale)};
    s.offer(prev, next);
    prev = next;
  };
  if (plain == RkPolyline8b) {
    if (n < 1) return;
    // The first byte pair is a base shared by all steps, so n pairs give n - 1 segments. A base
    // byte of 120 means -7, and a following byte of 10 then makes a step of 3.
    const int bx = int(p[0]) - 127, by = int(p[1]) - 127;
    for (int i = 1; i < n; ++i) step(bx + p[2 * i], by + p[2 * i + 1]);
    return;
  }
  for (int i = 0; i < n; ++i) {
    switch (plain) {
      case RkPolyline32: step(rd32(p + 8 * i), rd32(p + 8 * i + 4)); break;
      case RkPolyline16: step(rd16(p + 4 * i), rd16(p + 4 * i + 2)); break;
      default: step(int(p[2 * i]) - 127, int(p[2 * i + 1]) - 127); break;
    }
  }
}

// The street-level map files shown at this scale, record by record; the selected file is
// selected again afterwards.
void offerMapStreets(SnapSearch& s) {
  Engine& e = engine();
  MapFiles& files = mapFiles();
  // Selecting a file changes which records the ids lead to. The id table and pool tag are saved
  // here and restored together after the loop, so the caller finds its own file still selected.
  const RecordStore::IdTable saved = e.records.saveIds();
  const int16_t tag = e.pool.CurrentTag;
  for (int i = 1; i <= files.count(); ++i) {
    if (files.entry(i).name.at1(1) != 'Y' || !files.SelectMapFile(i)) continue;
    const int32_t last = e.records.RecordLastId;
    for (int32_t id = 1; id <= last; ++id)
      if (const void* r = e.records.RecordById(id)) offerRecord(s, static_cast<const uint8_t*>(r));
  }
  e.records.restoreIds(saved);
  e.pool.CurrentTag = tag;
}

// Each call toggles the selected street on screen. The early returns leave blinkShown untouched,
// so the flag flips only when something was actually drawn.
void blinkDraw() {
  MapHost* host = engine().MapObject();
  UserStreetState& u = st();
  if (!host || !street(u.SelectedUserStreet)) return;
  std::unique_ptr<platform::Dc> dc = host->windowDc();
  if (!dc) return;
  dc->selectPen(platform::Pen(platform::PenStyle::Solid, 10, platform::colors::white));
  dc->setRop2(platform::Rop2::XorPen);
  DrawUserStreetLine(*dc, u.SelectedUserStreet);
  u.blinkShown = !u.blinkShown;
}

}  // namespace

void WindowToWorld(int32_t sx, int32_t sy, double& x, double& y) {
  int32_t ux = 0, uy = 0;
  // The map's turn is undone first, because the two scale conversions treat x and y separately and
  // that holds only for the unturned view.
  UnrotateScreenPoint(sx, sy, ux, uy);
  x = ScreenToWorldXR(ux);
  y = ScreenToWorldYR(uy);
}

void WorldToWindow(MapUnit x, MapUnit y, int32_t& sx, int32_t& sy) { WorldToScreen(x, y, sx, sy); }

void AddStreetPoint(int32_t sx, int32_t sy) {
  StreetEditBuffer& b = st().edit;
  if (b.count >= StreetEditBuffer::kMaxPoints) return;
  b.points[size_t(b.count++)] = worldPoint(sx, sy);
}

// Works in map units, so the segment runs along a map axis even when the view is turned. The
// larger offset is kept, a tie keeping y: from a last point (100, 100), a pointer at (130, 110)
// becomes (130, 100).
void OrthoSnap(int32_t& sx, int32_t& sy) {
  const UserStreetState& u = st();
  if (!u.OrthoMode || u.edit.count <= 0) return;
  const MapPoint last = u.edit.points[size_t(u.edit.count - 1)];
  double x = 0, y = 0;
  WindowToWorld(sx, sy, x, y);
  if (std::fabs(y - last.y) >= std::fabs(x - last.x)) x = last.x;
  else y = last.y;
  WorldToWindow(SafeRound(x), SafeRound(y), sx, sy);
}

// Approximates the straight-line distance without a square root: offsets -80 and 16 give 80 + 16 /
// 8 = 82.
int64_t OctagonalDistance(int64_t dx, int64_t dy) {
  dx = std::llabs(dx);
  dy = std::llabs(dy);
  return std::max(dx, dy) + std::min(dx, dy) / 8;
}

void SnapSearch::offer(MapPoint a, MapPoint b) {
  if (std::max(a.x, b.x) < boxX1 || std::min(a.x, b.x) > boxX2 || std::max(a.y, b.y) < boxY1 ||
      std::min(a.y, b.y) > boxY2)
    return;
  // An end point this close wins over a nearer point along the segment, so that streets join
  // exactly at their ends.
  auto near = [&](MapPoint q) { return std::llabs(int64_t(px) - q.x) + std::llabs(int64_t(py) - q.y) <= kSnapEndUnits; };
  MapPoint c;
  if (near(a)) {
    c = a;
  } else if (near(b)) {
    c = b;
  } else {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    if (dx == 0 && dy == 0) {
      c = a;
    } else if (std::llabs(dy) < std::llabs(dx)) {
      // Follows the longer axis, which keeps the divisor from being zero. The pointer's x is
      // clamped to the segment and y computed from it, not the perpendicular foot: for (0, 0) to
      // (100, 50) and a pointer at (40, 60) the result is (40, 20).
      const int64_t x = std::clamp<int64_t>(px, std::min(a.x, b.x), std::max(a.x, b.x));
      c = {MapUnit(x), MapUnit(a.y + (x - a.x) * dy / dx)};
    } else {
      const int64_t y = std::clamp<int64_t>(py, std::min(a.y, b.y), std::max(a.y, b.y));
      c = {MapUnit(a.x + (y - a.y) * dx / dy), MapUnit(y)};
    }
  }
  const int64_t d = OctagonalDistance(int64_t(c.x) - px, int64_t(c.y) - py);
  // On equal distance the later offer wins, so a user street beats a map street.
  if (!found || d <= bestDistance) {
    found = true;
    best = c;
    bestDistance = d;
  }
}

void SnapToStreet(platform::Dc* dc, int32_t& sx, int32_t& sy) {
  if (!st().SnapToStreets) return;
  SnapSearch s;
  const MapPoint p = worldPoint(sx, sy);
  s.px = p.x;
  s.py = p.y;
  // The box of 50 pixels around the pointer, as it lies on the map.
  bool first = true;
  // All four corners are converted because in a turned view any of them may hold the smallest or
  // largest x or y.
  for (int cx : {-kSnapBoxPixels, kSnapBoxPixels})
    for (int cy : {-kSnapBoxPixels, kSnapBoxPixels}) {
      const MapPoint c = worldPoint(sx + cx, sy + cy);
      s.boxX1 = first ? c.x : std::min(s.boxX1, c.x);
      s.boxX2 = first ? c.x : std::max(s.boxX2, c.x);
      s.boxY1 = first ? c.y : std::min(s.boxY1, c.y);
      s.boxY2 = first ? c.y : std::max(s.boxY2, c.y);
      first = false;
    }
  offerMapStreets(s);
  for (const TUserStreet& u : st().streets)
    for (size_t k = 1; k < u.points.size(); ++k) s.offer(u.points[k - 1], u.points[k]);
  if (!s.found) {
    // No street near: the circle of an earlier snap goes.
    DrawSnapCursor(dc, -1, -1);
    return;
  }
  int32_t cx = 0, cy = 0;
  WorldToWindow(s.best.x, s.best.y, cx, cy);
  DrawSnapCursor(dc, cx, cy);
  // The circle marks the nearest street point even when it is out of reach; the pointer moves only
  // within 10 pixels. Offsets of 7 and 4 add up to 11 and leave it where it was.
  if (std::llabs(int64_t(cx) - sx) + std::llabs(int64_t(cy) - sy) <= kSnapReachPixels) {
    sx = cx;
    sy = cy;
  }
}

void RubberBandTo(int32_t sx, int32_t sy, platform::Dc* dc) {
  UserStreetState& u = st();
  if (u.edit.count <= 0) {
    u.bandX = sx;
    u.bandY = sy;
    return;
  }
  const MapPoint last = u.edit.points[size_t(u.edit.count - 1)];
  int32_t px = 0, py = 0;
  WorldToWindow(last.x, last.y, px, py);
  // Drawing the old line again erases it, which works only while bandX and bandY still hold its
  // end; they are updated afterwards.
  xorLine(dc, px, py, u.bandX, u.bandY);
  u.bandX = sx;
  u.bandY = sy;
  if (sx != 0 || sy != 0) xorLine(dc, px, py, sx, sy);
}

void DrawSnapCursor(platform::Dc* dc, int32_t sx, int32_t sy) {
  if (!dc) return;
  UserStreetState& u = st();
  const platform::Rop2 rop = dc->setRop2(platform::Rop2::XorPen);
  // A stored position of (-1, -1) means no circle is on screen. Otherwise the old circle is erased
  // first, and passing (-1, -1) erases without drawing a new one.
  if (u.snapX != -1 || u.snapY != -1)
    dc->ellipse(u.snapX - kSnapRadius, u.snapY - kSnapRadius, u.snapX + kSnapRadius, u.snapY + kSnapRadius);
  if (sx != -1 || sy != -1) dc->ellipse(sx - kSnapRadius, sy - kSnapRadius, sx + kSnapRadius, sy + kSnapRadius);
  u.snapX = sx;
  u.snapY = sy;
  dc->setRop2(rop);
}

// Finds a street by drawing each one in view to a memory context in hit-test mode and checking
// HitFound after each. The first hit in list order wins; its 1-based number is returned and
// HitName set, while 0 leaves HitName alone.
int FindUserStreetAt(int32_t sx, int32_t sy) {
  RenderState& rs = renderState();
  BeginHitTest(sx, sy);
  std::unique_ptr<platform::Dc> dc = platform::createMemoryDc();
  int found = 0;
  const auto& streets = st().streets;
  for (size_t i = 0; i < streets.size() && !found; ++i) {
    if (!UserStreetInView(streets[i])) continue;
    DrawUserStreetShape(*dc, streets[i]);
    if (rs.HitFound) {
      found = int(i + 1);
      st().HitName = streets[i].name;
    }
  }
  EndHitTest(*dc);
  return found;
}

// Tests a square of 8 map units either side of each vertex and returns the first match, 1-based,
// or 0 for none.
int FindStreetVertex(int i, int32_t sx, int32_t sy) {
  const TUserStreet* s = street(i);
  if (!s) return 0;
  double x = 0, y = 0;
  WindowToWorld(sx, sy, x, y);
  for (size_t k = 0; k < s->points.size(); ++k)
    if (std::fabs(s->points[k].x - x) <= kVertexUnits && std::fabs(s->points[k].y - y) <= kVertexUnits)
      return int(k + 1);
  return 0;
}

void MoveStreetVertex(int i, int v, int32_t sx, int32_t sy) {
  UserStreetState& u = st();
  if (!street(i)) return;
  TUserStreet& s = u.streets[size_t(i - 1)];
  if (v < 1 || v > int(s.points.size())) return;
  s.points[size_t(v - 1)] = worldPoint(sx, sy);
  // The bounds are rebuilt from all points, since moving an outermost vertex inwards must shrink
  // them. The range check above guarantees that there is a first point.
  s.minX = s.maxX = s.points[0].x;
  s.minY = s.maxY = s.points[0].y;
  for (const MapPoint& p : s.points) {
    s.minX = std::min(s.minX, p.x);
    s.maxX = std::max(s.maxX, p.x);
    s.minY = std::min(s.minY, p.y);
    s.maxY = std::max(s.maxY, p.y);
  }
  u.UserStreetsModified = true;
}

void XorDrawUserStreet(platform::Dc& dc, int i) {
  const platform::Pen pen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 3, platform::colors::white));
  const platform::Rop2 rop = dc.setRop2(platform::Rop2::XorPen);
  DrawUserStreetLine(dc, i);
  dc.setRop2(rop);
  dc.selectPen(pen);
}

// Uses whatever pen and raster operation the context holds, so callers select them first.
void DrawUserStreetLine(platform::Dc& dc, int i) {
  const TUserStreet* s = street(i);
  if (!s) return;
  const std::vector<Point> pts = windowPoints(*s);
  DrawPolyline(dc, pts.data(), int(pts.size()));
}

void StartBlink() {
  UserStreetState& u = st();
  MapHost* host = engine().MapObject();
  // A second start would reset blinkShown while the street may be on screen, and the toggling
  // would then run out of step.
  if (u.blinking || !host) return;
  u.blinking = true;
  u.blinkShown = false;
  blinkDraw();
  host->setTimer(kBlinkTimerId, kBlinkMilliseconds, [] { blinkDraw(); });
}

void StopBlink() {
  UserStreetState& u = st();
  if (!u.blinking) return;
  if (MapHost* host = engine().MapObject()) host->killTimer(kBlinkTimerId);
  // One more toggle erases a street left showing. It draws the currently selected street, so
  // blinking has to stop before the selection changes.
  if (u.blinkShown) blinkDraw();
  u.blinking = false;
  u.blinkShown = false;
}

}  // namespace mapengine
