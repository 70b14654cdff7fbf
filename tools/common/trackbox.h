#pragma once
// A synthetic drive kept inside a box, one rule for every tool that makes tracks (pointgen's point
// files, recsim's ground truth): a heading that would carry the next step over a wall turns back as
// off that wall, the north and south walls and the east and west walls apart, and a step that is
// still over an edge after the turn ends on it.
#include <algorithm>

namespace trackbox {

// Degrees; west < east, south < north.
struct Box {
  double west = 0, south = 0, east = 0, north = 0;
};

struct Position {
  double latitude = 0, longitude = 0;
};

// `step(heading)` gives the position one step on at a heading, in whichever unit the caller counts
// it (`halfTurn` is 180 for degrees, pi for radians). Turns `heading` off the walls the step would
// cross and gives where the step then ends, inside the box.
template <class Step>
Position stepInside(const Box& box, double& heading, double halfTurn, Step&& step) {
  if (const double lat = step(heading).latitude; lat > box.north || lat < box.south) heading = halfTurn - heading;
  if (const double lon = step(heading).longitude; lon > box.east || lon < box.west) heading = -heading;
  Position next = step(heading);
  next.latitude = std::clamp(next.latitude, box.south, box.north);
  next.longitude = std::clamp(next.longitude, box.west, box.east);
  return next;
}

}  // namespace trackbox
