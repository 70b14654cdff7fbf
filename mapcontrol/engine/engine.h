#pragma once
// The map engine's process-wide state: one object per process, shared by every map control of
// the process and reached through `engine()`. Every table the engine keeps between calls lives in
// this object (the loaded map files, the stream loader and its archive index cache, the view
// loader, the configuration, the feature classes, the name tables, the start-up state), so that
// it starts and stops whole: the engine units start in the order of their table when the first
// control attaches and stop in the reverse order when the last one goes; after a stop nothing
// points into freed pages, and the next start begins from the initial state.
//
// Error conventions: engine routines do not throw. A failure sets EngineError or IoError, a limit
// reached or a case not handled is counted with NoteError, and the routine returns its stated
// default.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/emspool.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/nametables.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/recordstore.h"
#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/tracelog.h"
#include "mapcontrol/engine/trigtables.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {

class Engine;
class MapFiles;
class VjkLoader;
struct ViewLoadState;
struct StartupState;
struct ConfigState;
struct FeatureClasses;
struct NameTableSet;
class RenderState;
class OverlayList;
struct RendererState;
struct UnderlayState;
struct ItemLayer;
struct UserStreetState;

// Places of the engine units in the start order (stop runs in reverse).
enum UnitOrder : int {
  UoTrace = 1,       // dbgunit
  UoDefaults = 2,    // Teski
  UoPolyBuffers = 3, // TESKY
  UoMath = 4,        // teskm
  UoPagePool = 5,    // EMSUNIT
  UoUtilities = 6,   // TESKU
  UoImplode = 7,     // Compasm
  UoViewport = 8,    // TeskZ
  UoConfig = 9,      // Teskb
  UoStartup = 10,    // Startup
  UoMapFiles = 11,   // DWGUNIT
  UoArchives = 12,   // Grow
};

// One row of a unit table: its place, its name and its start and stop steps (either may be
// nullptr). The engine's own table is in engineunits.cpp.
struct EngineUnit {
  int order;
  const char* name;
  void (*startStep)(Engine&);
  void (*stopStep)(Engine&);
};

// The engine's units in start order.
std::span<const EngineUnit> EngineUnitTable();

class Engine {
 public:
  static constexpr int kPolyBufSize = 26400;
  static constexpr int kPolyPointsSize = 26408;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Resets the state to its initial values (all but DebugOn and the trace path) and runs the
  // start steps of every unit in order, once; a second call does nothing.
  void start();
  // Runs the stop steps in reverse order, then resets every table (nothing keeps a pointer into
  // the freed pages); the engine can be started again afterwards.
  void stop();
  bool started() const { return started_; }

  // Units of a library above the engine (a table of its own, passed once by the code that
  // creates the control, before the engine starts) join the start order after the rows of the
  // same order; each start and stop step runs once per engine start. A unit of a name already
  // present is kept once.
  void addUnits(std::span<const EngineUnit> rows);
  void registerUnit(int order, std::string name, std::function<void()> startStep, std::function<void()> stopStep);
  void unregisterUnit(std::string_view name);
  // The names of the units in start order.
  std::vector<std::string> unitNames() const;

  // Map objects: the engine starts when the first attaches and stops when the last detaches;
  // the current map object is the newest one still attached, except while a call to one of them
  // runs (CallerScope).
  void attach(MapHost* host);
  void detach(MapHost* host);
  MapHost* MapObject() const { return caller_ ? caller_ : hosts_.empty() ? nullptr : hosts_.back(); }

  // While a host's caller runs one of its members, that host is the current map object, so that
  // what the engine and the searches report (Result, events) goes to the control that was asked
  // and not to the newest one. Scopes nest; a host that detaches meanwhile is forgotten.
  class CallerScope {
   public:
    CallerScope(Engine& e, MapHost* host);
    ~CallerScope();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;

   private:
    Engine& e_;
    MapHost* saved_;
  };

  // Error flags and the trace (dbgunit).
  bool DebugOn = false;
  bool EngineError = false;
  bool IoError = false;
  int32_t ErrorCount = 0;
  int32_t LastIoResult = 0;
  int32_t PendingIoResult = 0;  // the I/O result of the last file operation, taken by CheckIO
  TraceLog trace;

  // Engine defaults (Teski).
  std::array<bool, 256> LayerOn{};
  std::array<Real6, 4> PrintMargins{};  // left, right, top, bottom in inches

  // Polyline work buffers (TESKY).
  void AllocPolyBuffers();
  void FreePolyBuffers();
  uint8_t* PolyBuf() { return polyBuf_.get(); }
  uint8_t* PolyPoints() { return polyPoints_.get(); }

  TrigTables trig;      // teskm
  EmsPool pool;         // EMSUNIT
  RecordStore records;  // record store of the selected map file
  NameTables names;     // name expansion tables
  CoordState coord;     // notation, decimals, screen pixels per inch
  ViewState view;       // TeskZ

  // Shared helpers' state (TESKU).
  ShortStr WorkStr;
  SmallStacks stacks;

  // The control's data directory, ending with "/". A path: UTF-8 and never cut.
  std::string DataDir;
  // The folder of the control's library, ending with "/"; set by the first control.
  std::string ProgramDir;

  // The tables of the other engine units; each accessor of the same name (mapFiles(),
  // vjkLoader(), ...) reaches the one of the engine of this process.
  MapFiles& files() { return *files_; }
  VjkLoader& loader() { return *loader_; }
  ViewLoadState& viewLoad() { return *viewLoad_; }
  StartupState& startup() { return *startup_; }
  ConfigState& config() { return *config_; }
  FeatureClasses& classes() { return *classes_; }
  NameTableSet& nameTables() { return *nameTables_; }
  RenderState& render() { return *render_; }
  OverlayList& overlays() { return *overlays_; }
  RendererState& renderer() { return *renderer_; }
  UnderlayState& underlay() { return *underlay_; }
  ItemLayer& items() { return *items_; }
  UserStreetState& userStreets() { return *userStreets_; }

 private:
  struct Unit {
    int order;
    std::string name;
    std::function<void()> startStep;
    std::function<void()> stopStep;
  };
  void insertUnit(Unit unit);
  void resetState();

  std::vector<Unit> units_;
  std::vector<MapHost*> hosts_;
  MapHost* caller_ = nullptr;  // the host whose member runs, when not the newest
  bool started_ = false;
  std::unique_ptr<uint8_t[]> polyBuf_;
  std::unique_ptr<uint8_t[]> polyPoints_;
  std::unique_ptr<MapFiles> files_;
  std::unique_ptr<VjkLoader> loader_;
  std::unique_ptr<ViewLoadState> viewLoad_;
  std::unique_ptr<StartupState> startup_;
  std::unique_ptr<ConfigState> config_;
  std::unique_ptr<FeatureClasses> classes_;
  std::unique_ptr<NameTableSet> nameTables_;
  std::unique_ptr<RenderState> render_;
  std::unique_ptr<OverlayList> overlays_;
  std::unique_ptr<RendererState> renderer_;
  std::unique_ptr<UnderlayState> underlay_;
  std::unique_ptr<ItemLayer> items_;
  std::unique_ptr<UserStreetState> userStreets_;
};

// The one engine of the process.
Engine& engine();

// Appends a line to the trace file while DebugOn is set.
void TraceLine(std::string_view line);

// Takes the pending I/O result (taking clears it), stores it in LastIoResult, sets EngineError
// to (code > 0) and returns the code.
int32_t CheckIO();
// Records the I/O result of a file operation for the next CheckIO (0 = success).
void SetIoResult(int32_t code);
// Counts a noted failure (a limit hit, a case not handled).
void NoteError();

// Routines that reach the current map object; each does nothing without one.
void FireFindRte(const ShortStr& text);
void FireFindDir(const ShortStr& text);
// An empty procedure: the engine calls it after dialogs close and during searches.
inline void FlushMessages() {}
bool PumpMessage();

}  // namespace mapengine
