#pragma once
// The street-name search: `StreetSearch` walks the display records of one or all loaded street
// map files, matches street names (each stored alternative, split at "/", without spaces, as a
// substring), places each hit on its segment by the house number and keeps up to 1000 hits,
// reduced to one "*A and B" row when a cross street meets the street. `FindStreets` is the
// control's search over the state archives: it loads the county members it needs one at a time
// and reports each hit through DoFind as eight TAB-separated fields (street, city, range, state,
// ZIP, longitude, latitude, distance in miles).
#include <cstdint>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

inline constexpr int kMaxStreetHits = 1000;

struct TStreetHit {
  ShortStr text;  // street, TAB, city, TAB, range, TAB, ZIP; at most 70 characters
  int16_t spare = 0;
  int32_t recordId = 0;
  uint8_t kind = 0;  // 1 first name, 2 cross name
  MapUnit x = 0, y = 0;
  double distance = 0;  // miles from the centre
};

// Searches slot `slot` (0: every loaded map file from slot 2 on that the current view selects) for
// the names; hits are appended to `hits` from `count` on (at most 1000 in all). Returns true.
bool StreetSearch(const ShortStr& first, const ShortStr& second, bool cross, MapUnit centreY, MapUnit centreX,
                  int16_t& count, std::vector<TStreetHit>& hits, int32_t house, int16_t slot);

// The control's street search. A cross name of "?" means none; an empty state code every state;
// radius 0 no radius. A call made while a search runs (from a Find handler) is refused.
void FindStreets(const ShortStr& name, const ShortStr& crossName, int32_t house, double lon, double lat,
                 double radiusMiles, const ShortStr& stateCode);

// The address part of a hit: city (mixed case, with the suffix text), TAB, the house-number
// range, TAB, the ZIP (or a single TAB without numbers). `record` is a street segment.
ShortStr StreetAddressText(const void* record);

}  // namespace mapsearch
