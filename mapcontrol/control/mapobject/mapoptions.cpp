/*
 * Keeps one process-wide option set, made on first use, reset in place.
 */
#include "mapcontrol/control/mapobject/mapoptions.h"

namespace mapcontrol {

MapOptionSettings& mapOptions() {
  static MapOptionSettings s;
  return s;
}

void resetMapOptions() { mapOptions() = MapOptionSettings{}; }

}  // namespace mapcontrol
