#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/routecalc.h"

namespace mapsearch {
namespace {

void startRouting(mapengine::Engine&) { StartRoutingUnit(); }
void stopRouting(mapengine::Engine&) { StopRoutingUnit(); }

// The routing unit starts after the engine's own units (map files and archives are up by then)
// and stops before them.
constexpr mapengine::EngineUnit kRoutingUnits[] = {
    {mapengine::UoArchives, "routedlg", startRouting, stopRouting},
};

}  // namespace

std::span<const mapengine::EngineUnit> RoutingUnits() { return kRoutingUnits; }

void RegisterRoutingUnit() { mapengine::engine().addUnits(RoutingUnits()); }

}  // namespace mapsearch
