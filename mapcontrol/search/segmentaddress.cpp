/*
 * Reads raw display records, telling them apart by their first byte, and works out address ranges,
 * names and points along a line. HouseFraction puts a house number on the scale that
 * InterpolateOnLine takes as its fraction. Two results depend on the shared search state: ZIP
 * codes come from its ZipTable, which must belong to the same file as the record, and line lengths
 * follow its approxMileFactors hook.
 */
#include "mapcontrol/search/segmentaddress.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/search/searchstate.h"

namespace mapsearch {

void SegmentAddressRange(const void* record, int32_t& from, int32_t& to, int32_t& zip, bool mapZip) {
  from = to = zip = 0;
  if (!record) return;
  const auto* b = static_cast<const uint8_t*>(record);
  int32_t start = 0;
  int64_t delta = 0;
  uint8_t index = 0;
  switch (b[0]) {
    case mapengine::RkSegmentAddr: {
      const auto* r = static_cast<const mapengine::TSegmentAddrRecord*>(record);
      start = r->addrStart, delta = r->span, index = r->addrFlags;
      break;
    }
    case mapengine::RkShortSegment: {
      const auto* r = static_cast<const mapengine::TShortSegmentRecord*>(record);
      start = r->addrStart, delta = r->span, index = r->addrFlags;
      break;
    }
    case 12: case 13: case 14: case 15: {
      const auto* r = static_cast<const mapengine::TPolylineHeader*>(record);
      start = r->addrStart, delta = r->span, index = r->addrFlags;
      break;
    }
    default: return;
  }
  // A negative start leaves the range at 0 to 0, yet the ZIP lookup below still runs.
  if (start >= 0) {
    from = start;
    if (std::llabs(delta) == std::numeric_limits<int32_t>::max()) {
      to = 0;
    } else {
      // Added in 64 bits and then clamped: start 100 with span -150 gives -50, stored as 0.
      const int64_t t = int64_t(start) + delta;
      to = t < 0 ? 0 : int32_t(std::min<int64_t>(t, std::numeric_limits<int32_t>::max()));
    }
  }
  // The index is 1-based, with 0 for none: index 1 reads value(0).
  const mapengine::TValueListRecord* table = searchState().ZipTable;
  // An index beyond the table names no ZIP code.
  if (mapZip && index != 0 && table && index <= table->count) zip = table->value(index - 1);
}

void ObjectNameText(int32_t id, ShortStr& text) {
  text.clear();
  const mapengine::RecordStore& r = mapengine::engine().records;
  // Widened first, because the absolute value of the smallest 32-bit number does not fit in 32
  // bits.
  const int64_t a = std::llabs(int64_t(id));
  if (a == 0 || a > r.RecordLastId) return;
  const void* rec = r.RecordById(int32_t(a));
  if (!rec || static_cast<const uint8_t*>(rec)[0] != mapengine::RkText) return;
  // The stored length is clamped on a copy: the loaded record is shared and must not change.
  const auto* t = static_cast<const mapengine::TTextRecord*>(rec);
  ShortStr name = mapengine::ShortStr::fromBytes(t->text, 1u + std::min<uint8_t>(t->text[0], 40));
  name = mapengine::ExpandName(name);
  mapengine::ExpandNameCodes(name);
  text = mapengine::ExpandDirPrefix(name);
}

// Works for falling ranges too: house 150 in 200..100 is -50 / -100 = 0.5. A house outside the
// range gives a value below 0 or above 1, for which InterpolateOnLine finds no point.
double HouseFraction(int32_t h, int32_t f, int32_t t) {
  if (t == f) return h == f ? 0.5 : -1;
  return (double(h) - f) / (double(t) - f);
}

double InterpolateOnLine(const void* record, MapUnit& firstX, MapUnit& firstY, MapUnit& lastX, MapUnit& lastY,
                         double fraction, MapUnit& x, MapUnit& y) {
  return InterpolateOnLine(record, firstX, firstY, lastX, lastY, fraction, x, y, true);
}

// Measures the whole line first, then walks it again to find the segment holding the target. For
// (0, 0), (30, 0), (30, 10) the planar length is 40, so fraction 0.5 aims at 20 and gives (20, 0).
double InterpolateOnLine(const void* record, MapUnit& firstX, MapUnit& firstY, MapUnit& lastX, MapUnit& lastY,
                         double fraction, MapUnit& x, MapUnit& y, bool wantMiles) {
  x = y = 0;
  firstX = firstY = lastX = lastY = 0;
  std::vector<std::pair<int32_t, int32_t>> v;
  const bool any = ForEachVertex(record, false, [&](int32_t px, int32_t py) { v.emplace_back(px, py); });
  if (!any || v.empty()) {
    const auto* b = static_cast<const uint8_t*>(record);
    const uint8_t kind = b ? b[0] : 255;
    // Point, place, label and box records carry a position at +13/+17.
    if (kind == mapengine::RkPlace || kind == mapengine::RkLabel || kind == mapengine::RkPoint ||
        kind == mapengine::RkBox) {
      firstX = lastX = detail::rd32(b + 13);
      firstY = lastY = detail::rd32(b + 17);
    }
    return 0;
  }
  firstX = v.front().first, firstY = v.front().second;
  lastX = v.back().first, lastY = v.back().second;
  const SearchState& st = searchState();
  double fx = 0, fy = 0;
  const bool approx = st.approxMileFactors && st.approxMileFactors(fx, fy);
  double planar = 0, miles = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    const double dx = double(v[i].first) - v[i - 1].first, dy = double(v[i].second) - v[i - 1].second;
    planar += std::hypot(dx, dy);
    if (wantMiles)
      miles += approx ? std::hypot(dx * fx, dy * fy)
                    : mapengine::SphereDistance(v[i - 1].first, v[i - 1].second, v[i].first, v[i].second);
  }
  if (planar > 0) {
    const double target = fraction * planar;
    double before = 0;
    for (size_t i = 1; i < v.size(); ++i) {
      const double dx = double(v[i].first) - v[i - 1].first, dy = double(v[i].second) - v[i - 1].second;
      const double len = std::hypot(dx, dy);
      // Both ends are inclusive and the loop runs on, so a target on an inner vertex matches two
      // segments, and both yield that vertex. At fraction 1, before + len repeats the first pass's
      // sums and reaches the target exactly.
      if (before <= target && before + len >= target) {
        const double t = len > 0 ? (target - before) / len : 0;
        x = detail::wrapAdd(mapengine::SafeRound(t * dx), v[i - 1].first);
        y = detail::wrapAdd(mapengine::SafeRound(t * dy), v[i - 1].second);
      }
      before += len;
    }
  }
  return miles * 100;
}

}  // namespace mapsearch
