#pragma once
// How one user street reaches the renderer: the view test and the drawing of a street as its road
// type (in hit-test mode, the test of the pointer against it).
#include "mapcontrol/engine/userdata/userstreets.h"
#include "platform/draw/dc.h"

namespace mapengine {

// Whether the street's box meets the view (on a turned map, the square around the turned view).
bool UserStreetInView(const TUserStreet& s);
// The street as a street of its road type.
void DrawUserStreetShape(platform::Dc& dc, const TUserStreet& s);

}  // namespace mapengine
