#pragma once
// Street-level primitives over display records: the house-number range and ZIP code of a street
// segment, the display text of a referenced name, the vertices of a line record, the point at a
// fraction of a line's length, and the fraction of a house number in a range. Used by the street
// search, the closest-street search, the object query and the hover hint.
#include <cstdint>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

// From-number, to-number and ZIP of a street record; all 0 for a null record and records without
// addresses. With mapZip the ZIP index is resolved through the current file's ZIP table.
void SegmentAddressRange(const void* record, int32_t& from, int32_t& to, int32_t& zip, bool mapZip);

// The display text of the name record `id` (its absolute value) of the selected map file, "" for
// 0, an id beyond the file's last id or a record that is no text.
void ObjectNameText(int32_t id, ShortStr& text);

inline constexpr int kMaxPackedVertices = 3300;

// Calls each(x, y) for every vertex of a line record, in order; false when the record has no
// vertices. `lowBits` selects the geometry by the low five bits of the type (scaled polylines
// read as stored, type bit 0x10 none), as the closest-street scan does; otherwise by the whole
// type byte (1, 2, 129, 130 and 12..15 only), as the address routines do.
template <typename F>
bool ForEachVertex(const void* record, bool lowBits, F&& each);

// The point at `fraction` of the line's planar length in (x, y), its first and last vertex, and
// its length in hundredths of a mile. A record without vertices gives the point at +13/+17 of
// records that have one there as both ends and (0, 0) as the point.
double InterpolateOnLine(const void* record, MapUnit& firstX, MapUnit& firstY, MapUnit& lastX, MapUnit& lastY,
                         double fraction, MapUnit& x, MapUnit& y);
// The same; without wantMiles the length is not measured (0 is returned), for callers that only
// place a point.
double InterpolateOnLine(const void* record, MapUnit& firstX, MapUnit& firstY, MapUnit& lastX, MapUnit& lastY,
                         double fraction, MapUnit& x, MapUnit& y, bool wantMiles);

// Where house h lies in the range f..t: (h - f) / (t - f); for a one-number range 0.5 when h is
// that number, else -1.
double HouseFraction(int32_t h, int32_t f, int32_t t);

// ---------------------------------------------------------------- template implementation

namespace detail {
inline int32_t rd32(const uint8_t* p) {
  int32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}
inline int16_t rd16(const uint8_t* p) {
  int16_t v;
  __builtin_memcpy(&v, p, 2);
  return v;
}
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
}  // namespace detail

template <typename F>
bool ForEachVertex(const void* record, bool lowBits, F&& each) {
  if (!record) return false;
  const auto* b = static_cast<const uint8_t*>(record);
  const uint8_t type = b[0];
  const int kind = lowBits ? (type & 31) : type;
  const bool small = type & 0x80;
  if (kind == 1 || kind == 2 || (!lowBits && (type == 129 || type == 130))) {
    const int32_t x = detail::rd32(b + 2), y = detail::rd32(b + 6);
    const int32_t dx = small ? detail::rd16(b + 10) : detail::rd32(b + 10);
    const int32_t dy = small ? detail::rd16(b + 12) : detail::rd32(b + 14);
    each(x, y);
    each(detail::wrapAdd(x, dx), detail::wrapAdd(y, dy));
    return true;
  }
  if (kind < 12 || kind > 15) return false;
  const auto* h = static_cast<const mapengine::TPolylineHeader*>(record);
  const int n = h->count;
  if (n < 0 || ((kind == 14 || kind == 15) && n > kMaxPackedVertices)) return false;
  const uint8_t* s = h->steps();
  int32_t x = h->anchorX, y = h->anchorY;
  each(x, y);
  if (kind == 15) {
    if (n < 1) return true;
    const int bx = int(s[0]) - 127, by = int(s[1]) - 127;
    for (int i = 1; i < n; ++i) {
      x = detail::wrapAdd(x, bx + s[2 * i]);
      y = detail::wrapAdd(y, by + s[2 * i + 1]);
      each(x, y);
    }
    return true;
  }
  for (int i = 0; i < n; ++i) {
    int32_t dx, dy;
    switch (kind) {
      case 12: dx = detail::rd32(s + 8 * i); dy = detail::rd32(s + 8 * i + 4); break;
      case 13: dx = detail::rd16(s + 4 * i); dy = detail::rd16(s + 4 * i + 2); break;
      default: dx = int(s[2 * i]) - 127; dy = int(s[2 * i + 1]) - 127; break;
    }
    x = detail::wrapAdd(x, dx);
    y = detail::wrapAdd(y, dy);
    each(x, y);
  }
  return true;
}

}  // namespace mapsearch
