#pragma once
// What map data needs for driving routes beyond what it draws: ramps whose ends meet the lines
// they join at a shared vertex, so that the road graph connects them.
#include <vector>

#include "syntheticdataset.h"

namespace mapbuild {

// Puts a vertex into a line wherever a ramp ends inside one of its segments, so that the ramp
// and the line meet at a node of the road graph (the line is drawn the same).
void joinRampEnds(MapDataSet& d);

}  // namespace mapbuild
