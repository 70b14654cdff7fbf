/*
 * Finds street segments by name in loaded map files and turns them into hits or report rows.
 * FindStreets picks the archives and members near the centre and hands the slot of one member at a
 * time to StreetSearch, where scanFile walks the records and addHit stores what matches. After the
 * scan, intersect may replace the hits by a single crossing. Place name, ZIP table and radius pass
 * through the shared searchState(), so the radius has to be set before a search starts.
 */
#include "mapcontrol/search/streetsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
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

// Both ends of a matched segment. A hit keeps only one point, so intersect needs these to see
// whether two streets touch.
struct SegmentEnds {
  int hit = 0;  // index into the hit buffer
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The working state of one StreetSearch call. `count` and `hits` point at the caller's own; `ends`
// is indexed by kind - 1, first name then cross name.
struct Scan {
  ShortStr first, second;
  bool cross = false;
  MapUnit cx = 0, cy = 0;
  int16_t* count = nullptr;
  std::vector<TStreetHit>* hits = nullptr;
  int32_t house = 0;
  std::vector<SegmentEnds> ends[2];
};

// The place name as the rows show it: "NAME:SUFFIX" gives NAME, "123:NAME" gives NAME.
ShortStr cleanPlace(ShortStr p) {
  // PosOf counts from 1, so substr(c) starts just after the colon and cut(c - 1) ends just before
  // it. Each pass removes a colon: "12:AVON:X" becomes "AVON:X", then "AVON".
  while (int c = PosOf(p, ":")) {
    if (p[0] >= '0' && p[0] <= '9') p = ShortStr(p.view().substr(size_t(c)));
    else p.cut(c - 1);
  }
  return p;
}

ShortStr withoutSpaces(ShortStr s) {
  UpperStr(s);
  return WithoutSpaces(s);
}

// Fills the slot first and gives it back when the point lies outside the radius, so `hits` can be
// longer than `count`; only the first `count` entries are valid.
void addHit(Scan& s, const ShortStr& text, int32_t id, uint8_t kind, MapUnit x, MapUnit y, MapUnit ex1, MapUnit ey1,
            MapUnit ex2, MapUnit ey2) {
  int16_t& count = *s.count;
  if (count >= kMaxStreetHits) return;
  std::vector<TStreetHit>& hits = *s.hits;
  if (int(hits.size()) < count + 1) hits.resize(size_t(count + 1));
  TStreetHit& h = hits[size_t(count)];
  ++count;
  h.text = text.cutTo(70);
  h.spare = int16_t(count);
  h.recordId = id;
  h.kind = kind;
  h.x = x;
  h.y = y;
  h.distance = SphereDistance(x, y, s.cx, s.cy);
  const double radius = searchState().SearchRadius;
  if (radius != 0 && h.distance > radius) {
    --count;
    return;
  }
  if ((count & 15) == 1) SearchStatus(ShortStr("Found Match: ") + IntToShortStr(count));
  auto& list = s.ends[kind - 1];
  if (list.size() < size_t(kMaxStreetHits)) list.push_back({count - 1, ex1, ey1, ex2, ey2});
}

ShortStr cityText() {
  const SearchState& st = searchState();
  return ProperCase(cleanPlace(st.CurrentPlaceName)) + st.CitySuffix;
}

// The lower number comes first whichever way the segment runs: 120 and 100 give "100 - 120". With
// both numbers zero the ZIP is left out too.
ShortStr numbersText(const void* record) {
  int32_t from = 0, to = 0, zip = 0;
  SegmentAddressRange(record, from, to, zip, true);
  ShortStr numbers;
  if (from != 0 || to != 0) {
    const int32_t lo = std::min(from, to), hi = std::max(from, to);
    numbers = HouseNumToStr(lo);
    if (hi != lo) numbers += ShortStr(" - ") + HouseNumToStr(hi);
    numbers += '\t';
    if (zip != 0) numbers += ZeroPad5(zip);
  } else {
    numbers = "\t";
  }
  return numbers;
}

// One pass in id order, since a segment takes its meaning from the records before it: labels set
// county and place, a value list the ZIP table, a name reference the street. ZipTable points into
// the records, so one left from another file is cleared first.
void scanFile(Scan& s) {
  SearchState& st = searchState();
  RecordStore& r = engine().records;
  st.CurrentPlaceName.clear();
  st.ZipTable = nullptr;
  ShortStr street, shownName;
  ShortStr placeSeen = "\x01", city;  // the city text of the place name last seen
  bool matched = false;  // the current street's name was tested
  uint8_t kind = 0;
  const int32_t last = r.RecordLastId;
  for (int32_t id = 1; id <= last && *s.count < kMaxStreetHits; ++id) {
    const auto* rec = static_cast<const uint8_t*>(r.RecordById(id));
    if (!rec) continue;
    const uint8_t type = rec[0];
    if (type == RkText) continue;
    if (type == RkSeparator || type == RkBox) {
      street.clear();
      matched = false;
      continue;
    }
    if (type == RkLabel) {
      const auto* l = reinterpret_cast<const TPlaceRecord*>(rec);
      const uint8_t code = l->feature;
      if ((code == 5 || code == 6 || code == 7) && l->x == 0) {
        ShortStr name = l->name();
        if (code == 5) {
          st.CurrentCountyName = name.cut(40);
        } else {
          // The first suffix in this order that occurs is cut with all that follows, and no second
          // one: "Avon Township" already matches " Town" and leaves "Avon"; "King City Town"
          // leaves "King City".
          for (const char* cut : {" Town", " City", " Township"})
            if (const int p = PosOf(name, cut)) {
              name.cut(p - 1);
              break;
            }
          st.CurrentPlaceName = name.cut(80);
        }
      }
      continue;
    }
    if (type == RkValueList) {
      st.ZipTable = reinterpret_cast<const TValueListRecord*>(rec);
      continue;
    }
    if (type == RkNameRef) {
      ObjectNameText(reinterpret_cast<const TNameRefRecord*>(rec)->textId, street);
      matched = false;
      continue;
    }
    if (street.empty() || rec[1] <= 7) continue;
    // A segment of the current street: the first stored alternative holding either name decides,
    // once per street (the outcome depends on the name alone).
    if (!matched) {
      matched = true;
      kind = 0;
      const std::string_view whole = street.view();
      size_t from = 0;
      while (from <= whole.size()) {
        const size_t slash = whole.find('/', from);
        const std::string_view alt = whole.substr(from, slash == std::string_view::npos ? whole.size() - from : slash - from);
        char buf[ShortStr::kMax];
        size_t n = 0;
        for (char c : alt)
          if (c != ' ') buf[n++] = UpperChar(c);
        const std::string_view bare(buf, n);
        // The first name is tried before the cross name, so an alternative holding both is kind 1.
        // An empty first name is found in every alternative and so matches every street.
        if (bare.find(s.first.view()) != std::string_view::npos) kind = 1;
        else if (!s.second.empty() && bare.find(s.second.view()) != std::string_view::npos) kind = 2;
        if (kind) {
          shownName = ProperCase(ShortStr(alt));
          break;
        }
        if (slash == std::string_view::npos) break;
        from = slash + 1;
      }
    }
    if (!kind) {
      street.clear();  // the rest of this street's segments need no test
      continue;
    }
    double fraction = 0.5;
    int32_t lo = 0, hi = 0, zip = 0;
    SegmentAddressRange(rec, lo, hi, zip, true);
    // The house number filters only segments that have a low number; one without a range stays a
    // hit with the fraction 0.5.
    if (s.house != 0 && lo != 0) {
      fraction = HouseFraction(s.house, lo, hi);
      if (fraction < 0 || fraction > 1) continue;
    }
    if (!(placeSeen == st.CurrentPlaceName)) {
      placeSeen = st.CurrentPlaceName;
      city = cityText();
    }
    ShortStr text = shownName + "\t" + city + "\t" + numbersText(rec);
    text.cut(80);
    // Set after the house test, so the number still filters. In a cross search a hit sits at its
    // segment's start until intersect moves it to the crossing.
    if (s.cross) fraction = 0;
    MapUnit x1, y1, x2, y2, x, y;
    InterpolateOnLine(rec, x1, y1, x2, y2, fraction, x, y, false);
    addHit(s, text, id, kind, x, y, x1, y1, x2, y2);
  }
}

// Ends count as one point when they differ by at most 1 unit on each axis. The 64-bit widening
// keeps the subtraction from overflowing.
bool near2(MapUnit ax, MapUnit ay, MapUnit bx, MapUnit by) {
  return std::llabs(int64_t(ax) - bx) < 2 && std::llabs(int64_t(ay) - by) < 2;
}

// Where a cross street meets the street: the whole result becomes one "*A and B" hit.
void intersect(Scan& s) {
  if (s.second.empty() || s.ends[0].empty()) return;
  std::vector<TStreetHit>& hits = *s.hits;
  for (const SegmentEnds& a : s.ends[0]) {
    for (const SegmentEnds& b : s.ends[1]) {
      // The first letter is the end of cross segment b, the second that of segment a: `se` means
      // b's start touches a's end.
      const bool ss = near2(b.x1, b.y1, a.x1, a.y1), se = near2(b.x1, b.y1, a.x2, a.y2);
      const bool es = near2(b.x2, b.y2, a.x1, a.y1), ee = near2(b.x2, b.y2, a.x2, a.y2);
      if (ss && es) continue;
      if (!(ss || se || es || ee)) continue;
      const bool atEnd = se || ee;
      const ShortStr& ta = hits[size_t(a.hit)].text;
      const ShortStr& tb = hits[size_t(b.hit)].text;
      const int tabA = PosOf(ta, "\t"), tabB = PosOf(tb, "\t");
      const ShortStr nameA = tabA ? ShortStr(ta.view().substr(0, size_t(tabA - 1))) : ta;
      const ShortStr nameB = tabB ? ShortStr(tb.view().substr(0, size_t(tabB - 1))) : tb;
      // The rest of the first street's text, with the house-number range (third field) as "N/A".
      ShortStr rest = tabA ? ShortStr(ta.view().substr(size_t(tabA - 1))) : ShortStr();
      // `rest` begins with the TAB before the city. TAB "Avon" TAB "100 - 120" TAB "06001" is kept
      // through its second TAB and from its third on, which gives TAB "Avon" TAB "N/A" TAB
      // "06001".
      const int t2 = NthTabPos(rest, 2), t3 = NthTabPos(rest, 3);
      if (t2 > 0) {
        const std::string_view v = rest.view();
        rest = ShortStr(v.substr(0, size_t(t2))) + "N/A" + (t3 > 0 ? v.substr(size_t(t3 - 1)) : std::string_view());
      }
      // A copy, because the assign below replaces the vector contents that ta and tb refer to.
      TStreetHit h = hits[size_t(a.hit)];
      h.text = (ShortStr("*") + nameA + " and " + nameB + rest).cut(70);
      h.x = atEnd ? a.x2 : a.x1;
      h.y = atEnd ? a.y2 : a.y1;
      h.distance = SphereDistance(h.x, h.y, s.cx, s.cy);
      hits.assign(1, h);
      *s.count = 1;
      return;
    }
  }
}

}  // namespace

// The city comes from the current place name in searchState(), not from the record, so that name
// must already be the one that belongs to this record.
ShortStr StreetAddressText(const void* record) { return cityText() + "\t" + numbersText(record); }

// Takes the centre as Y before X. A slot outside the loaded files scans nothing and still returns
// true, so `count` alone tells whether anything was found.
bool StreetSearch(const ShortStr& first, const ShortStr& second, bool cross, MapUnit centreY, MapUnit centreX,
                  int16_t& count, std::vector<TStreetHit>& hits, int32_t house, int16_t slot) {
  Scan s;
  s.first = withoutSpaces(first.cutTo(80));
  s.second = withoutSpaces(second.cutTo(80));
  s.cross = cross;
  s.cx = centreX;
  s.cy = centreY;
  s.count = &count;
  s.hits = &hits;
  s.house = house;
  MapFiles& files = mapFiles();
  if (slot != 0) {
    // The base map (slot 1) holds no streets and is never scanned.
    if (slot >= 2 && slot <= files.count()) {
      files.SelectMapFile(slot);
      scanFile(s);
    }
  } else {
    SearchStatus(ShortStr("SEARCHING...") + first);
    for (int i = 2; i <= files.count() && count < kMaxStreetHits; ++i)
      if (files.SelectMapFile(i)) scanFile(s);
  }
  // Runs after the last file, so a street in one file can meet a cross street in another.
  intersect(s);
  searchState().ZipTable = nullptr;
  SearchStatus("");
  return true;
}

void FindStreets(const ShortStr& name, const ShortStr& crossName, int32_t house, double lon, double lat,
                 double radiusMiles, const ShortStr& stateCode) {
  SearchRun run;
  if (run.refused()) return;
  const SearchWaitCursor hourglass;
  SearchState& st = searchState();
  std::vector<TStreetHit> hits;
  hits.reserve(kMaxStreetHits);
  const MapUnit cx = SafeRound(lon * kUnitsPerDeg), cy = SafeRound(lat * kUnitsPerDeg);
  const bool cross = !(crossName == "?");
  st.SearchRadius = radiusMiles;
  double sx = 0, sy = 0;
  // When no box can be worked out, no state or member is ruled out beforehand, and addHit's
  // distance test alone applies the radius.
  const bool boxed = radiusMiles != 0 && RadiusToSpans(cx, cy, radiusMiles, sx, sy);
  const std::string folder = mapSettings().Path_states;
  for (int state = 1; state <= 56; ++state) {
    const ShortStr& code = StateCodeTable()[size_t(state)];
    if (!stateCode.empty() && !(code == stateCode)) continue;
    if (boxed && !StateNear(state, cx, cy, sx, sy)) continue;
    std::vector<ShortStr> members;
    const std::string path = StateArchivePath(state);
    if (!ReadArchiveMembers(path, members)) continue;
    const std::string archive = path.substr(path.find_last_of(kPathSep) + 1);
    for (const ShortStr& member : members) {
      if (boxed && !MemberNear(member, cx, cy, sx, sy)) continue;
      HeldMember held(folder, archive, member, false);
      const int slot = held.slot();
      if (!slot) continue;
      // Starts again for each member, so the limit of 1000 hits and the search for a crossing
      // apply to one member at a time.
      int16_t count = 0;
      hits.clear();
      StreetSearch(name, cross ? crossName : ShortStr(), cross, cy, cx, count, hits, house, int16_t(slot));
      for (int i = 0; i < count; ++i) {
        TStreetHit& h = hits[size_t(i)];
        h.distance = SphereDistance(h.x, h.y, cx, cy);
        ShortStr text = h.text;
        if (const int t3 = NthTabPos(text, 3))
          text = (ShortStr(text.view().substr(0, size_t(t3 - 1))) + "\t" + code + text.view().substr(size_t(t3 - 1))).cut(70);
        ShortStr row = text + "\t" + DecText(h.x * kDegPerUnit, 6) + "\t" + DecText(h.y * kDegPerUnit, 6) + "\t" +
                       DecText(h.distance, 6);
        ReportStreet(row);
      }
    }
  }
  // Called once after the last row, with or without hits, but not when the run was refused.
  if (const auto& hook = st.findUserStreets) hook(name);
}

}  // namespace mapsearch
