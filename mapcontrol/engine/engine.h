#pragma once
// The map engine's process-wide state: one object per process, shared by every map control of
// the process and reached through `engine()`. The engine units start in a fixed order when the
// first control attaches and stop in the reverse order when the last one goes.
//
// Error conventions: engine routines do not throw. A failure sets EngineError or IoError, a limit
// reached or a case not handled is counted with NoteError, and the routine returns its stated
// default.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
  // Runs the stop steps in reverse order; the engine can be started again afterwards.
  void stop();
  bool started() const { return started_; }

  // Units of other modules join the start order here (before start()); each start and stop step
  // runs once per engine start. A unit registered twice under the same name is kept once.
  void registerUnit(int order, std::string name, std::function<void()> startStep, std::function<void()> stopStep);
  void unregisterUnit(std::string_view name);

  // Map objects: the engine starts when the first attaches and stops when the last detaches;
  // the current map object is the newest one still attached.
  void attach(MapHost* host);
  void detach(MapHost* host);
  MapHost* MapObject() const { return hosts_.empty() ? nullptr : hosts_.back(); }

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

  // The control's data directory (at most 80 characters, ending with "/").
  ShortStr DataDir;

 private:
  struct Unit {
    int order;
    std::string name;
    std::function<void()> startStep;
    std::function<void()> stopStep;
  };
  void addCoreUnits();
  void resetState();

  std::vector<Unit> units_;
  std::vector<MapHost*> hosts_;
  bool started_ = false;
  std::unique_ptr<uint8_t[]> polyBuf_;
  std::unique_ptr<uint8_t[]> polyPoints_;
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
