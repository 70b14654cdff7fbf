/*
 * Finds the map object at a position and turns its record into the texts of a query display.
 * QueryObjectAt resets the shared query state, hands the position to the renderer's begin, and
 * scans the files in view until the renderer's hit accepts a record. QueryScanFile leaves the
 * place and county it met on the way in the shared search state, and QueryTexts reads them from
 * there, so it must run after that scan and before the next one. GeometricQueryRenderer supplies a
 * begin and hit pair that decides by distance.
 */
#include "mapcontrol/search/objectquery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/segmentaddress.h"

namespace mapsearch {

using namespace mapengine;

QueryState& queryState() {
  static QueryState s;
  return s;
}

ShortStr ZipText(int32_t n) {
  const std::string digits = "00000" + std::to_string(n);
  // More than ten characters means n has at least six digits. 10011234 is padded to 0000010011234,
  // its last nine digits are 010011234, and the result is 01001-1234; 1234 takes the short path
  // and gives 01234.
  if (digits.size() > 10) {
    // ZIP+4: the last nine digits as five, a hyphen and four (built by appending, which gcc 12 does
    // not misread as an overlapping copy).
    const std::string nine = digits.substr(digits.size() - 9);
    ShortStr out(std::string_view(nine).substr(0, 5));
    out += '-';
    out += std::string_view(nine).substr(5);
    return out;
  }
  return ShortStr(digits.substr(digits.size() - 5));
}

// Walks the records in id order, because names, places and counties come as records of their own
// ahead of the objects they apply to. With an empty hit the whole file is walked and null
// returned, leaving the last context found.
const void* QueryScanFile(const std::function<bool(const void*)>& hit, int32_t& nameId) {
  SearchState& st = searchState();
  Engine& e = engine();
  st.CurrentPlaceName.clear();
  st.CurrentCountyName.clear();
  st.ZipTable = nullptr;
  nameId = 0;
  for (int32_t id = 1; id <= e.records.RecordLastId; ++id) {
    e.EngineError = false;
    const auto* rec = static_cast<const uint8_t*>(e.records.RecordById(id));
    if (!rec) continue;
    switch (rec[0]) {
      case RkPoint: case RkPlace: case RkText: continue;
      case RkNameRef: nameId = reinterpret_cast<const TNameRefRecord*>(rec)->textId; continue;
      // Ends the reach of the current name, so that later objects do not inherit it.
      case RkSeparator: case RkBox: nameId = 0; continue;
      case RkValueList: st.ZipTable = reinterpret_cast<const TValueListRecord*>(rec); continue;
      case RkLabel: {
        const auto* l = reinterpret_cast<const TPlaceRecord*>(rec);
        // A label with x of 0 carries context, not a position, and is never offered to hit; other
        // labels go on to the test below.
        if (l->x == 0) {
          if (l->feature == 5) st.CurrentCountyName = l->name().cutTo(40);
          if (l->feature == 6 || l->feature == 7) st.CurrentPlaceName = l->name().cutTo(80);
          continue;
        }
        break;
      }
      default: break;
    }
    if (rec[1] == 30 || rec[1] == 31) continue;
    if (hit && hit(rec)) return rec;
  }
  return nullptr;
}

namespace {

ShortStr featureText(uint8_t code) {
  if (code < 30) return featureClasses().ClassNames[code];
  if (code < 40) return ShortStr("Generic:") + IntToShortStr(code);
  if (code == 40) return "Generic:40";
  return FeatureNameOfCode(code);
}

ShortStr pointText(MapUnit x, MapUnit y) { return FmtCoord(x) + "," + FmtCoord(y); }
ShortStr unitsText(MapUnit x, MapUnit y) { return ShortStr("(") + IntToShortStr(x) + "," + IntToShortStr(y) + ")"; }

}  // namespace

TQueryTexts QueryTexts(const void* record, int32_t nameIdIn, const ShortStr& statesList) {
  TQueryTexts t;
  t.lb7 = statesList;
  if (!record) return t;
  const auto* b = static_cast<const uint8_t*>(record);
  int16_t code16 = 0;
  __builtin_memcpy(&code16, b + 2, 2);
  t.label13 = ShortStr("Layer:") + IntToShortStr(b[1]);
  t.label14 = ShortStr("Type:") + IntToShortStr(b[0]);
  t.label15 = ShortStr("Code:") + IntToShortStr(code16);
  t.label5 = featureText(b[1]);
  MapUnit x1, y1, x2, y2, x, y;
  // Called for the two end points; the interpolated point in x and y is not used.
  InterpolateOnLine(record, x1, y1, x2, y2, 0, x, y);
  t.lbfx = pointText(x1, y1);
  t.lbfy = unitsText(x1, y1);
  t.lbtx = pointText(x2, y2);
  t.lbty = unitsText(x2, y2);
  int32_t lo = 0, hi = 0, zip = 0;
  SegmentAddressRange(record, lo, hi, zip, true);
  if (lo != 0 || hi != 0) {
    // A range that runs downwards is shown ascending with a mark: 199 to 101 reads "101 - 199 *".
    const bool reversed = hi < lo;
    if (reversed) std::swap(lo, hi);
    t.lb2 = IntToShortStr(lo) + " - " + IntToShortStr(hi) + (reversed ? " *" : "");
  }
  if (zip != 0) t.lb3 = ZipText(zip);
  if (nameIdIn != 0) {
    // Widened to 64 bits before the sign is dropped, since the lowest 32-bit value has no positive
    // counterpart.
    const int64_t id = std::llabs(int64_t(nameIdIn));
    t.label7 = ShortStr(" Str:") + ShortStr(std::to_string(id));
    const int32_t last = engine().records.RecordLastId;
    if (id > last) {
      t.lb1 = ShortStr("Error:") + ShortStr(std::to_string(id)) + ": n:" + IntToShortStr(last);
    } else {
      ShortStr name;
      ObjectNameText(int32_t(id), name);
      // PosOf counts from 1 and gives 0 for no match, so in "MAIN ST/HWY 5" it is 8: lb1 takes the
      // seven characters before the slash and lb6 the text after it.
      if (const int slash = PosOf(name, "/")) {
        t.lb6 = ShortStr(name.view().substr(size_t(slash)));
        t.lb1 = ShortStr(name.view().substr(0, size_t(slash - 1)));
      } else {
        t.lb6Visible = false;
        t.lb1 = name;
      }
    }
  }
  const SearchState& st = searchState();
  ShortStr place = st.CurrentPlaceName;
  if (const int c = PosOf(place, ":")) place.cut(c - 1);
  t.lb4 = ProperCase(place);
  ShortStr county = st.CurrentCountyName;
  // The blanks put around the slash lengthen the text by two, hence the second cut to 40.
  if (const int s = PosOf(county, "/"))
    county = (ShortStr(county.view().substr(0, size_t(s - 1))) + " / " + county.view().substr(size_t(s))).cut(40);
  t.lb5 = county;
  return t;
}

QueryRenderer GeometricQueryRenderer(double tolerance) {
  struct Point {
    double x = 0, y = 0;
  };
  // Shared by both lambdas and any copies of the renderer, so the position outlives this call.
  // begin must run before hit, which otherwise measures from 0, 0.
  auto at = std::make_shared<Point>();
  QueryRenderer r;
  r.begin = [at](double lon, double lat) {
    at->x = lon * kUnitsPerDeg;
    at->y = lat * kUnitsPerDeg;
    return true;
  };
  r.hit = [at, tolerance](const void* record) {
    const auto* b = static_cast<const uint8_t*>(record);
    if (b[0] == RkPoint) {
      const auto* p = static_cast<const TPointRecord*>(record);
      return std::hypot(p->x - at->x, p->y - at->y) <= tolerance;
    }
    bool hit = false, first = true;
    double px = 0, py = 0;
    ForEachVertex(record, true, [&](MapUnit x, MapUnit y) {
      if (!first && !hit) {
        const double ux = x - px, uy = y - py, len2 = ux * ux + uy * uy;
        double t = len2 > 0 ? ((at->x - px) * ux + (at->y - py) * uy) / len2 : 0;
        // Limits the foot of the perpendicular to the segment, so past an end the distance is
        // taken to that end point. For a segment from 0, 0 to 10, 0 and the position 13, 4, t
        // falls from 1.3 to 1 and the distance is 5.
        t = std::clamp(t, 0.0, 1.0);
        hit = std::hypot(px + t * ux - at->x, py + t * uy - at->y) <= tolerance;
      }
      first = false;
      px = x, py = y;
    });
    return hit;
  };
  return r;
}

void QueryObjectAt(double lon, double lat) {
  SearchRun run;
  if (run.refused()) return;
  QueryState& q = queryState();
  q.QueryHitObject = nullptr;
  q.QueryNameId = 0;
  q.hitFile = 0;
  q.StatesList.clear();
  const QueryRenderer& r = q.renderer;
  // When begin declines, the cleared state stays and end is not called.
  if (!r.begin || !r.hit || !r.begin(lon, lat)) return;
  MapFiles& files = mapFiles();
  for (int i = 2; i <= files.count(); ++i) {
    if (!files.MapFileInView(i) || !files.SelectMapFile(i)) continue;
    int32_t nameId = 0;
    const void* rec = QueryScanFile(r.hit, nameId);
    if (!rec) continue;
    q.QueryHitObject = rec;
    q.QueryNameId = nameId;
    q.hitFile = i;
    if (r.highlight) r.highlight(rec);
    // The street tiles end in their state's FIPS number.
    const ShortStr& name = files.entry(i).name;
    if (name.size() >= 2) q.StatesList = StateAbbrOfFips(ShortStr(name.view().substr(size_t(name.size() - 2))));
    // Stopping at the first hit keeps this file's records and its place and county current, which
    // QueryTexts needs below; scanning another file would overwrite them.
    break;
  }
  if (r.end) r.end();
  if (q.QueryHitObject && q.show) q.show(QueryTexts(q.QueryHitObject, q.QueryNameId, q.StatesList));
  // The table points into a scanned file's records, so it is dropped once the texts have been
  // built.
  searchState().ZipTable = nullptr;
}

}  // namespace mapsearch
