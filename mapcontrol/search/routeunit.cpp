#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/routecalc.h"

namespace mapsearch {

// The routing unit starts after the engine's own units (map files and archives are up by then)
// and stops before them.
inline constexpr int kRoutingUnitOrder = 40;

void RegisterRoutingUnit() {
  mapengine::engine().registerUnit(kRoutingUnitOrder, "routedlg", StartRoutingUnit, StopRoutingUnit);
}

}  // namespace mapsearch
