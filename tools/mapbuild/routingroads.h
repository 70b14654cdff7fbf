#pragma once
// What map data needs for driving routes beyond what it draws: ramps whose ends meet the lines
// they join at a shared vertex, so that the road graph connects them.
#include <vector>

#include "syntheticdataset.h"

namespace mapbuild {

// Puts a vertex into a line wherever a ramp ends inside one of its segments, so that the ramp
// and the line meet at a node of the road graph (the line is drawn the same).
void joinRampEnds(MapDataSet& d);

// The highways as a highway network archive holds them: pieces that end at interchanges. A piece
// runs from one interchange (a vertex where a ramp ends, or where two highways cross; the
// crossing becomes a vertex of both) to the next, or to the highway's own end, so that the route
// search's corridor along a coarse route meets piece ends near the route, as real data has them.
std::vector<MapFeature> highwayPieces(const MapDataSet& d);

}  // namespace mapbuild
