#pragma once
// The base map made from public boundary data: the text that scripts/basemap/export.mjs writes
// (sea, land, lakes and state areas as closed rings, the borders between states and the country's
// outline as open lines, a label point for each state's name; longitude and latitude in degrees),
// read into the shapes of the base map "VEXEL.ZIP" in the order they are drawn.
//
//   water|land|state FIPS N x1 y1 ... xN yN   a closed ring (its first point repeated at its end)
//   border|coast 0 N x1 y1 ... xN yN          an open line
//   label FIPS X Y NAME                       a state's name
//   # ...                                     a comment
//
// Sea and lakes become "Ocean Blocks" areas (drawn in water colour at every scale), land
// "Major Islands" areas, a state's ring a "State Interior" area carrying its state code (its
// colour in the state colour table), borders and outline "State Bdry" lines, and a state's name
// a state text ("CA\CALIFORNIA": the short form at a distance, the name spelled out close by).
// Puerto Rico and the Virgin Islands take their codes of the state table (43, 52); the other
// territories, which have none, are left out.
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "syntheticdataset.h"

namespace mapbuild {

struct BaseMap {
  std::vector<MapFeature> areas;  // in drawing order: sea, land, lakes, states
  std::vector<MapFeature> lines;  // borders and the country's outline
  std::vector<MapLabel> names;    // the states' names
};

// Reads the text; an error names the line that could not be read.
platform::Result<BaseMap> readBaseMap(std::string_view text);

}  // namespace mapbuild
