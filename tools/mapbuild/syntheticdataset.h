#pragma once
// Map data as plain geometry, before it is cut into tiles and written as archives: what the
// synthetic city generator and the OpenStreetMap importer produce and the data-folder writer
// consumes. Coordinates are map units (1/15625 degree, west negative).
#include <cstdint>
#include <string>
#include <vector>

namespace mapbuild {

struct MapPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

struct MapFeature {
  int code = 0;          // feature code: a renderer class 1..40 or a census code 41..231
  std::string name;      // stored form (upper case, route words as codes); may be empty
  std::vector<MapPoint> points;
  int32_t fromAddr = 0;  // house numbers; both 0 when the feature has none
  int32_t toAddr = 0;
  int32_t zip = 0;       // five-digit ZIP code, 0 when none
};

struct MapLabel {
  int code = 0;       // feature code of the label
  std::string name;
  MapPoint at;
};

struct MapDataSet {
  std::string title;        // a line for the manifest
  int fips = 0;             // the state of the street data
  std::string county;       // county name of the street tiles
  std::string place;        // place (city) name of the street tiles
  std::vector<MapFeature> streets;    // every road, street, ramp, trail and rail line
  std::vector<MapFeature> highways;   // named interstates and highways (drawn and in the street tiles)
  // The highway network archives' own form of the highways (the route search's highway map and
  // the highway layer); empty: the highways as they stand.
  std::vector<MapFeature> highwayNetwork;
  std::vector<MapFeature> water;      // lakes and rivers
  std::vector<MapFeature> parks;      // parks and other land areas
  std::vector<MapFeature> airports;   // airfields
  std::vector<MapFeature> counties;   // county outlines
  std::vector<MapFeature> states;     // state outlines
  std::vector<MapLabel> cities;       // city names
  std::vector<MapLabel> landmarks;    // landmark points; the name's first byte is the landmark type
  MapPoint viewMin, viewMax;          // the view the configuration file remembers
};

}  // namespace mapbuild
