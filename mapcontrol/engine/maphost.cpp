/*
 * Gives the default view edges in degrees, computed from the current view on each call: an edge at
 * 15625 map units is 1 degree.
 */
#include "mapcontrol/engine/maphost.h"

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {

double MapHost::lonLeft() const { return CurView().Left * kDegPerUnit; }
double MapHost::lonRight() const { return CurView().Right * kDegPerUnit; }
double MapHost::latBottom() const { return CurView().Bottom * kDegPerUnit; }
double MapHost::latTop() const { return CurView().Top * kDegPerUnit; }

}  // namespace mapengine
