#pragma once
// The nearest named place to a point within a radius, optionally only places above or below a
// population: user city labels first, then the place points (kind 4, feature code 16) of the city
// layer archive "Mcity.zpx" in the data folder 1, whose members it loads for the search.
#include <cstdint>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

inline constexpr uint8_t kPlacePointCode = 16;

struct PlaceSearch {
  MapUnit cx = 0, cy = 0;
  double radius = 0;  // miles
  int32_t pop = 0;
  int test = 0;       // 1: population above pop, -1: below, 0: any
  double best = 0;    // starts at the radius
  ShortStr text;
};

// name, TAB, number, TAB, population, TAB, distance, TAB, "lon,lat" of the nearest qualifying place,
// or "". t = 1: population > pop; t = -1: population < pop; t = 0: any.
ShortStr SearchClosestPlace(int32_t pop, int t, double lon, double lat, double radiusMiles);
// Offers every place point of one loaded map file.
void ScanPlacePoints(int fileIndex, PlaceSearch& search);
// The box of an "Mcity.zpx" member ("M" + column + row + "98") in map units.
void McityTileBox(const ShortStr& name, MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2);

}  // namespace mapsearch
