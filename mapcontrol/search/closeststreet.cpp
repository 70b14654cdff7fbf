/*
 * Finds the streets nearest to a point by measuring the road records of the counties around it.
 * Both entry points set up a ClosestScan with spansAt and go through walkCounties, which loads
 * each nearby county member and passes on its slot. ScanStreetsOfFile then reads the records in
 * order, because labels, value lists and name references set the context for the roads after them.
 * NearestOnObject measures a road in scaled map units, and AddClosestCandidate files it by its
 * sphere distance. FindClosestStreet keeps one result line, ClosestStreets a list.
 */
#include "mapcontrol/search/closeststreet.h"

#include <algorithm>
#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/indexfile.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/segmentaddress.h"
#include "mapcontrol/search/statearchives.h"

namespace mapsearch {
namespace {

using namespace mapengine;

// Stands for "no distance": NearestOnObject returns it when no point was offered, and a road
// measured at this value or more is passed over.
constexpr double kNoPoint = 1000000;

// Each turn removes at least the colon, so the loop ends. A part that starts with a digit gives
// way to what follows it, otherwise the text before the colon stays: "12:Elm" and "Elm:12" both
// become "Elm".
ShortStr cleanPlace(ShortStr p) {
  while (int c = PosOf(p, ":")) {
    if (p[0] >= '0' && p[0] <= '9') p = ShortStr(p.view().substr(size_t(c)));
    else p.cut(c - 1);
  }
  return p;
}

bool isRoad(uint8_t code) {
  // Codes up to 40 are classes already; only higher ones are looked up in the class table.
  const int cls = code > 40 ? featureClasses().FeatureClass[code] : code;
  return cls >= 9 && cls <= 14;
}

ShortStr streetNameOf(int32_t id) {
  const void* rec = engine().records.RecordById(id);
  if (!rec || static_cast<const uint8_t*>(rec)[0] != RkText) return {};
  const auto* t = static_cast<const TTextRecord*>(rec);
  // At most 41 bytes are read, the length byte and 40 characters, whatever length the record
  // claims.
  ShortStr name = ExpandName(ShortStr::fromBytes(t->text, 1u + std::min<uint8_t>(t->text[0], 40)));
  ExpandNameCodes(name);
  return name;
}

ShortStr streetOf(const ShortStr& text) {
  const int tab = PosOf(text, "\t");
  return tab ? ShortStr(text.view().substr(0, size_t(tab - 1))) : text;
}

// The line of a hit: its text with the state code inserted before the third TAB, then the point
// and the distance with six decimals.
ShortStr closestLine(const TClosestHit& h, int state) {
  ShortStr text = h.text;
  // The third TAB stands before the zip, so the code lands between house numbers and zip. A text
  // with fewer TABs passes unchanged.
  if (const int t3 = NthTabPos(text, 3))
    text = ShortStr(text.view().substr(0, size_t(t3 - 1))) + "\t" + StateCodeTable()[size_t(state)] +
           text.view().substr(size_t(t3 - 1));
  return text + "\t" + DecText(h.x * kDegPerUnit, 6) + "\t" + DecText(h.y * kDegPerUnit, 6) + "\t" +
         DecText(h.distance, 6);
}

struct Walk {
  const ClosestScan* scan;
  bool any = false;  // a point was offered for the current object
  double best2 = 0;  // squared scaled distance of the best point
  double reach = kNoPoint;  // segments whose box lies farther than this along an axis are skipped
  MapUnit bx = 0, by = 0;
};

void offer(Walk& w, double px, double py, MapUnit x, MapUnit y) {
  const ClosestScan& s = *w.scan;
  // The x difference is scaled to the vertical unit, so both axes and the threshold can be
  // compared directly.
  const double dx = (px - s.cx) * s.xScale, dy = py - s.cy;
  const double d2 = dx * dx + dy * dy;  // doubles: no overflow for any two map points
  // On equal distance the later point wins. The first point is taken whatever best2 holds, and
  // reach only ever shrinks.
  if (!w.any || d2 <= w.best2) {
    w.best2 = d2;
    w.bx = x;
    w.by = y;
    w.reach = std::min(w.reach, std::sqrt(d2));
  }
  w.any = true;
}

void nearestOnSegment(Walk& w, MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2) {
  const ClosestScan& s = *w.scan;
  const double k = s.xScale;
  // A segment whose box lies farther than the best so far (or than the threshold, which a farther
  // object cannot pass) along an axis cannot come nearer.
  const double bx1 = std::min(x1, x2), bx2 = std::max(x1, x2), by1 = std::min(y1, y2), by2 = std::max(y1, y2);
  if ((bx1 - s.cx) * k > w.reach || (s.cx - bx2) * k > w.reach || by1 - s.cy > w.reach || s.cy - by2 > w.reach) return;
  const double ux = (double(x2) - x1) * k, uy = double(y2) - y1;
  const double hx = (double(s.cx) - x1) * k, hy = double(s.cy) - y1;
  const double len2 = ux * ux + uy * uy;
  // t is the foot of the perpendicular as a fraction of the segment. For the centre (5,3), the
  // segment (0,0) to (10,0) and scale 1 it is 50 / 100 = 0.5, so the foot is (5,0) at distance 3.
  // A segment without length gets -1 and falls through to its end points.
  const double t = len2 > 0 ? (hx * ux + hy * uy) / len2 : -1;
  if (std::isfinite(t) && t >= 0 && t <= 1) {
    const MapUnit fx = SafeRound(x1 + t * (double(x2) - x1)), fy = SafeRound(y1 + t * (double(y2) - y1));
    offer(w, fx, fy, fx, fy);
    return;
  }
  // The start point is the previous segment's end and was weighed there, so it is offered only
  // while nothing else has been.
  if (!w.any) offer(w, x1, y1, x1, y1);
  offer(w, x2, y2, x2, y2);
}

}  // namespace

double NearestOnObject(const void* record, const ClosestScan& scan, MapUnit& x, MapUnit& y) {
  Walk w{&scan};
  // Starting from the threshold lets whole roads be skipped that could not pass it anyway; such a
  // road comes back as kNoPoint with x and y untouched.
  w.reach = scan.acceptAll ? kNoPoint : scan.threshold;
  bool havePrev = false;
  MapUnit px = 0, py = 0;
  ForEachVertex(record, true, [&](MapUnit vx, MapUnit vy) {
    if (havePrev) nearestOnSegment(w, px, py, vx, vy);
    px = vx, py = vy;
    havePrev = true;
  });
  if (!w.any) return kNoPoint;
  x = w.bx;
  y = w.by;
  return std::sqrt(w.best2);
}

ShortStr BuildAddressText(const void* record) {
  int32_t lo = 0, hi = 0, zip = 0;
  SegmentAddressRange(record, lo, hi, zip, true);
  ShortStr numbers;
  if (lo != 0 || hi != 0) {
    if (hi < lo) std::swap(lo, hi);
    numbers = IntToShortStr(lo);
    if (hi != lo) numbers += ShortStr(" - ") + IntToShortStr(hi);
    numbers += "\t";
    numbers += zip != 0 ? ZeroPad5(zip) : ShortStr("N/A");
  } else {
    // Two fields are written here as well, so the TAB count stays the same for closestLine.
    numbers = "N/A\tN/A";
  }
  return cleanPlace(searchState().CurrentPlaceName) + "\t" + numbers;
}

void AddClosestCandidate(ClosestScan& scan, const ShortStr& textIn, MapUnit x, MapUnit y, double planar) {
  TClosestHit h;
  h.text = textIn.cutTo(70);
  h.x = x;
  h.y = y;
  h.distance = SphereDistance(x, y, scan.cx, scan.cy);
  h.planar = planar;
  auto& v = scan.hits;
  // The list is always in ascending distance. Comparing the doubles for equality works for
  // corners, because streets meeting there share the same point and so get the same computed
  // distance.
  auto at = std::lower_bound(v.begin(), v.end(), h.distance,
                             [](const TClosestHit& a, double d) { return a.distance < d; });
  // Two streets at a corner lie at the same distance: both are listed, one street twice is not
  // (its nearer point stays).
  for (auto same = at; same != v.end() && same->distance == h.distance; ++same) {
    if (!(streetOf(same->text) == streetOf(h.text))) continue;
    if (same->planar <= h.planar) return;
    v.erase(same);
    break;
  }
  while (at != v.end() && at->distance == h.distance && at->planar <= h.planar) ++at;
  v.insert(at, h);
  // Beyond kClosestKept entries the farthest drop off.
  if (v.size() > size_t(kClosestKept)) v.resize(kClosestKept);
}

void ScanStreetsOfFile(int fileIndex, ClosestScan& scan) {
  if (fileIndex <= 1) return;
  SearchState& st = searchState();
  RecordStore& r = engine().records;
  st.CurrentPlaceName.clear();
  st.ZipTable = nullptr;
  ShortStr street;
  int32_t streetId = 0;  // the name record of the current street, expanded when first needed
  int32_t remembered = -1;
  bool anyPoint = false;
  // Until a road has been measured, the centre stands in as the position for an error entry.
  MapUnit lastX = scan.cx, lastY = scan.cy;
  const int32_t last = r.RecordLastId;
  for (int32_t id = 1; id <= last && !scan.error; ++id) {
    const auto* rec = static_cast<const uint8_t*>(r.RecordById(id));
    if (!rec) continue;
    const uint8_t kind = rec[0];
    switch (kind) {
      case RkText: continue;
      case RkSeparator:
        street.clear();
        streetId = 0;
        remembered = -1;  // a repeated reference after a separator names its street again
        continue;
      case RkBox: {
        const auto* b = reinterpret_cast<const TBoxRecord*>(rec);
        // The loop's own step adds the last one: a box at id 10 with count 5 moves id to 14, and
        // the scan goes on at 15.
        if (b->style == 0 && b->count > 0) id += b->count - 1;
        street.clear();
        streetId = 0;
        remembered = -1;
        continue;
      }
      case RkValueList: st.ZipTable = reinterpret_cast<const TValueListRecord*>(rec); continue;
      case RkLabel: {
        const auto* l = reinterpret_cast<const TPlaceRecord*>(rec);
        if (l->x != 0) continue;
        if (l->feature == 5) st.CurrentCountyName = l->name().cutTo(40);
        if (l->feature == 6 || l->feature == 7) st.CurrentPlaceName = l->name().cutTo(80);
        continue;
      }
      case RkNameRef: {
        const int32_t v = reinterpret_cast<const TNameRefRecord*>(rec)->textId;
        if (v == remembered) continue;
        // The sign is dropped in 64 bits, so the lowest 32-bit value cannot overflow. A reference
        // of 0 or past the last record leaves the roads after it without a street name.
        const int64_t a = v < 0 ? -int64_t(v) : v;
        street.clear();
        streetId = 0;
        if (a == 0 || a > last) continue;
        remembered = v;
        streetId = int32_t(a);
        continue;
      }
      default: break;
    }
    if (!isRoad(rec[1])) continue;
    // A polyline whose point count cannot be right is a record that cannot be read.
    if ((kind & 31) >= 12 && (kind & 31) <= 15 && reinterpret_cast<const TPolylineHeader*>(rec)->count < 0) {
      scan.error = true;
      break;
    }
    MapUnit x = 0, y = 0;
    const double d = NearestOnObject(rec, scan, x, y);
    if (d >= kNoPoint) continue;  // no point to name
    anyPoint = true;
    lastX = x, lastY = y;
    // Equal distance passes, so both streets of a corner get in.
    if (d > scan.threshold && !scan.acceptAll) continue;
    // Names are expanded only for a road that is accepted, and once per reference; later roads
    // reuse the text.
    if (streetId) {
      street = streetNameOf(streetId);
      streetId = 0;
    }
    AddClosestCandidate(scan, street + "\t" + BuildAddressText(rec), x, y, d);
    // Each accepted road tightens the limit for the following ones, also in the next file, as the
    // scan is shared. With acceptAll the limit has no effect.
    scan.threshold = d;
  }
  // The pointer leads into the records of this file, so it must not outlast the scan.
  st.ZipTable = nullptr;
  if (scan.error) AddClosestCandidate(scan, "*Search Error*", anyPoint ? lastX : scan.cx, anyPoint ? lastY : scan.cy);
}

bool ScanMapFileForStreets(int fileIndex, ClosestScan& scan) {
  // The file has to be selected first, because the scan reads whatever records the engine
  // currently holds. The outcome is in scan, not in the return value.
  mapFiles().SelectMapFile(fileIndex);
  ScanStreetsOfFile(fileIndex, scan);
  return true;
}

namespace {

// Walks the county members around the centre; `each` gets the held member's slot and the state
// and returns false to end the search.
template <typename F>
void walkCounties(MapUnit cx, MapUnit cy, double sx, double sy, bool trace, const std::function<bool()>& stop,
                  F&& each) {
  const std::string folder = mapSettings().Path_states;
  for (int state = 1; state <= 56; ++state) {
    if (!StateNear(state, cx, cy, sx, sy)) continue;
    std::vector<ShortStr> members;
    const std::string path = StateArchivePath(state);
    if (!ReadArchiveMembers(path, members)) continue;
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string archive = path.substr(path.find_last_of(kPathSep) + 1);
    for (const ShortStr& member : members) {
      // The stop request is checked before each member, so a member already being scanned is
      // finished first.
      if (stop && stop()) return;
      if (!MemberNear(member, cx, cy, sx, sy)) continue;
      HeldMember held(folder, archive, member, trace);
      const int slot = held.slot();
      if (!slot) continue;
      FlushMessages();
      if (!each(slot, state)) return;
    }
  }
}

bool spansAt(MapUnit x, MapUnit y, double miles, ClosestScan& scan, double& sx, double& sy) {
  // Zero spans and values that are not numbers are refused here, since sx is a divisor below.
  if (!RadiusToSpans(x, y, miles, sx, sy) || !(sx > 0) || !(sy > 0)) return false;
  scan.cx = x;
  scan.cy = y;
  // With sx = 400 and sy = 300 the scale is 0.75, so a point 400 units to the side counts as 300,
  // which is exactly the threshold.
  scan.xScale = sy / sx;
  scan.threshold = sy;
  return true;
}

}  // namespace

void FindClosestStreet(double lon, double lat, double radiusMiles) {
  SearchRun run;
  if (run.refused()) return;
  SetResult("");
  const MapUnit x = SafeRound(lon * kUnitsPerDeg), y = SafeRound(lat * kUnitsPerDeg);
  ClosestScan scan;
  double sx = 0, sy = 0;
  if (!spansAt(x, y, radiusMiles, scan, sx, sy)) return;
  if (engine().DebugOn)
    TraceLine("Radius:" + RealToDecStr(searchState().SearchRadius).str() + ":" + RealToDecStr(radiusMiles).str());
  walkCounties(x, y, sx, sy, true, {}, [&](int slot, int state) {
    // Hits are cleared per county but the threshold stays, so a later county yields a hit only if
    // it is at least as near, and its line may replace the earlier result.
    scan.hits.clear();
    ScanMapFileForStreets(slot, scan);
    // An error ends the search, and a line set by an earlier county remains the result.
    if (scan.error) return false;
    if (!scan.hits.empty()) SetResult(closestLine(scan.hits.front(), state));
    return true;
  });
}

bool ClosestStreets(MapUnit cx, MapUnit cy, std::vector<TClosestHit>& hits, const std::function<bool()>& stop) {
  hits.clear();
  SearchRun run;
  if (run.refused()) return true;
  ClosestScan scan;
  // Every measurable road in the loaded counties competes for the list, even beyond the radius,
  // which here only selects the counties.
  scan.acceptAll = true;
  double sx = 0, sy = 0;
  if (!spansAt(cx, cy, searchState().SearchRadius, scan, sx, sy)) return true;
  walkCounties(cx, cy, sx, sy, false, stop, [&](int slot, int) {
    ScanMapFileForStreets(slot, scan);
    return !scan.error;
  });
  hits = scan.hits;
  // False means a damaged record. A refused run, an unusable radius or a stop gives true, with an
  // empty or partial list.
  return !scan.error;
}

}  // namespace mapsearch
