#pragma once
// A deterministic synthetic state: one dense city on a street grid with names, address ranges,
// ZIP codes and places; an interstate with ramps, highways with route numbers; a park, a lake
// and a river; county and state outlines.
#include "syntheticdataset.h"

namespace mapbuild {

struct SyntheticCity {
  static constexpr int kStreetsEastWest = 50;   // numbered streets, south to north
  static constexpr int kStreetsNorthSouth = 50; // named avenues, west to east
  static constexpr int32_t kBlockX = 106;       // map units between avenues
  static constexpr int32_t kBlockY = 87;        // map units between streets
  static constexpr int32_t kWest = -1904000;    // south-west corner of the grid
  static constexpr int32_t kSouth = 588800;
};

// How the highway network archives (the route search's highway map and the highway layer) hold
// the highways: as pieces between interchanges, as real data does, or whole, one polyline a
// highway (the data sets before the pieces, kept so that they can be made again).
enum class HighwayNetwork { Pieces, Whole };

// The city with `blocks` blocks per side: blocks + 1 numbered streets and as many avenues over the
// same extent (49 blocks, the default, is the city above). Everything but the street grid stays
// where it is.
MapDataSet syntheticState(int blocks = SyntheticCity::kStreetsEastWest - 1,
                          HighwayNetwork network = HighwayNetwork::Pieces);

}  // namespace mapbuild
