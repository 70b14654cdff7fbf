#pragma once
// The table of loaded map files: each file's page-pool tag, zoom window, extent and a copy of its
// record id table, so that the renderer and the searches can switch between files and the view
// loader can unload files that left the view. Entry 1 is never removed while it is the base map
// that the start-up load registered; a file that became entry 1 otherwise (no usable base map)
// is unloaded like any other.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/recordstore.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

class Engine;

enum MapFileFlags : uint8_t {
  MfUnload = 1,       // marked for unloading
  MfLocked = 2,       // a search holds it; never unloaded
  MfAlwaysInView = 4,
};

struct TMapFileRec {
  ShortStr name;  // upper case, at most 12 characters
  int16_t tag = 0;
  double windowEnd = 0;    // scale at which the file stops being wanted
  double windowStart = 0;  // scale from which the file is shown
  uint8_t flags = 0;
  int16_t blockCount = -1;
  std::array<MapUnit, 4> extent{};  // x1, y1, x2, y2; x2 = y2 = 0: none
  int32_t lastId = 0;
  void* ids = nullptr;  // a copy of the id table in the file's own pages (any alignment)
};

// The layer load switches of the configuration (all on by default).
struct LayerSwitches {
  bool highways = true;    // LHNET
  bool landmarks = true;   // LLAND
  bool counties = true;    // LCNTY
  bool hydrography = true; // LHYDRO
  bool states = true;      // LSTATE
  bool airports = true;    // LAIR
  bool cities = true;      // LCITY
};

class MapFiles {
 public:
  static constexpr int kMaxFiles = 100;

  explicit MapFiles(Engine& engine);

  // Back to the state of a new engine (an empty table, the default settings, no hooks).
  void reset();

  int16_t FindMapFile(std::string_view name) const;
  // Registers a file (cut to 12 characters, upper case); true when it is registered, also when
  // it was already. False when the table is full or the page pool has no room for the file's id
  // table: nothing is registered then and the pool and the other files stay as they were.
  bool AddMapFile(std::string_view name);
  void StoreMapFileResult(std::string_view name, const std::array<MapUnit, 4>& extent);
  bool SelectMapFile(int index);
  bool SelectMapFileByName(std::string_view name);
  bool MapFileInView(int index) const;
  void ViewTestRect(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) const;
  bool ExtentInView(const std::array<MapUnit, 4>& extent) const;
  void LockMapFile(std::string_view name, bool lock);
  void SetMapFileAlwaysInView(std::string_view name, bool on);
  void UnloadMapFile(int index);
  void FreeMapFilePages(int index);
  void MarkMapFileUnload(int index);
  int16_t CompactMapFiles();
  void MapFileZoomWindow(const ShortStr& name, double& start, double& end) const;
  // FreeMapFilePages also empties the record store when it holds the freed file's table.
  // Frees a file's pages and removes its entry, entry 1 included: for a load that failed, whose
  // records must not be used.
  void RemoveFailedMapFile(int index);

  int count() const { return count_; }
  void clear() {  // the start-up load starts an empty table
    count_ = 0;
    baseMap_ = false;
  }

  // The start-up load brackets its load of the base map with these: a file registered into the
  // empty table between them becomes the protected entry 1 and takes tag 1, which only the
  // whole pool's release frees; no other file takes tag 1.
  void BeginBaseMap() { expectBase_ = true; }
  void EndBaseMap() { expectBase_ = false; }
  // Entry 1 is the base map of the start-up load: it is never unloaded.
  bool BaseMapProtected() const { return baseMap_ && count_ >= 1; }
  TMapFileRec& entry(int index) { return entries_[size_t(index - 1)]; }  // 1-based
  const TMapFileRec& entry(int index) const { return entries_[size_t(index - 1)]; }

  // Settings the visibility test reads.
  int16_t TigerMiles = 2;          // "TIGER="
  double StreetDetailScale = 0.5;  // set by the view loader
  LayerSwitches layers;
  bool rotated = false;  // the map is drawn rotated: the view test uses a larger square
  // The zoom window by name; the view loader installs its table. Without one every file is wanted
  // at every scale.
  std::function<void(const ShortStr& name, double& start, double& end)> zoomWindow;

 private:
  Engine& engine_;
  std::array<TMapFileRec, kMaxFiles> entries_{};
  int count_ = 0;
  bool baseMap_ = false;
  bool expectBase_ = false;
};

// The table of the engine of this process.
MapFiles& mapFiles();

// Unit "DWGUNIT": an empty table at start; at stop the table is emptied before the page pool
// goes, so that no entry keeps a pointer into its freed pages.
void MapFilesUnitStart(Engine& e);
void MapFilesUnitStop(Engine& e);

}  // namespace mapengine
