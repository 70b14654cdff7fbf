// The engine's unit table: every unit of the engine, in start order, registered explicitly from
// the engine itself so that every program that links the engine has the same units in the same
// order (registration from static objects would depend on which object files the linker pulls in).
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/rendererstart.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/vjkloader.h"

namespace mapengine {
namespace {

void startDefaults(Engine& e) {
  e.LayerOn.fill(true);
  e.PrintMargins.fill(*Real6::fromDouble(0.25));
}

void startPolyBuffers(Engine& e) {
  TraceLine("i.y");
  e.AllocPolyBuffers();
}

void stopPolyBuffers(Engine& e) {
  e.FreePolyBuffers();
  TraceLine("f.y");
}

void startMath(Engine& e) { e.trig.build(); }

void startPool(Engine& e) {
  TraceLine("I.em");
  e.pool.EmsInit();
}

void stopPool(Engine& e) {
  TraceLine("f.em");
  e.pool.EmsDone();
}

void startUtilities(Engine& e) {
  e.names = NameTables::builtIn();
  e.stacks = SmallStacks{};
  e.WorkStr.clear();
}

// The rows in start order; the engine stops them in reverse order.
//
// A later engine unit (the drawing core, shapes, user streets, ...) adds ONE row here, at the
// place where it starts, with the UnitOrder of the core unit it follows (for example
// `{UoArchives, "Shapes", ShapesStart, ShapesStop},` after the "Grow" row), and declares its two
// steps, `void(Engine&)`, in its own header, included above. Its start step allocates and resets
// its state and installs its hooks into the engine's tables; its stop step frees what the start
// allocated and drops every pointer into the page pool, which stops after it.
// A unit of a library above the engine (the route search in mapsearch) cannot be a row here:
// that library keeps a table of EngineUnit rows of its own and hands it once to
// `engine().addUnits(...)` from the code that creates the control, before the first control
// attaches; its rows then join after the rows of the same order.
constexpr EngineUnit kEngineUnits[] = {
    {UoTrace, "dbgunit", nullptr, nullptr},
    {UoDefaults, "Teski", startDefaults, nullptr},
    {UoPolyBuffers, "TESKY", startPolyBuffers, stopPolyBuffers},
    {UoMath, "teskm", startMath, nullptr},
    {UoPagePool, "EMSUNIT", startPool, stopPool},
    {UoUtilities, "TESKU", startUtilities, nullptr},
    {UoImplode, "Compasm", nullptr, nullptr},
    {UoViewport, "TeskZ", nullptr, nullptr},
    {UoConfig, "Teskb", ConfigUnitStart, ConfigUnitStop},
    {UoStartup, "Startup", StartupUnitStart, nullptr},
    {UoMapFiles, "DWGUNIT", MapFilesUnitStart, MapFilesUnitStop},
    {UoArchives, "Grow", GrowStart, GrowStop},
    {UoArchives, "Shapes", ShapesUnitStart, ShapesUnitStop},
    {UoArchives, "Overlays", OverlaysUnitStart, OverlaysUnitStop},
    {UoArchives, "Render", RendererStart, RendererStop},
    {UoArchives, "Satunit", SatUnitStart, SatUnitStop},
    {UoArchives, "Extlink", ItemsUnitStart, ItemsUnitStop},
    {UoArchives, "MkStreet", UserStreetsUnitStart, UserStreetsUnitStop},
};

}  // namespace

std::span<const EngineUnit> EngineUnitTable() { return kEngineUnits; }

}  // namespace mapengine
