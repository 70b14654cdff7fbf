#pragma once
// View-driven loading: before each draw, the map files that the view needs are loaded from the
// state street archives and the layer archives, and those that left the view or their scale window
// are unloaded. The data is cut into square tiles on one grid per layer; each tile is one member
// of its layer's archive. Also the state tables (boxes on the street grid, codes) and tile names.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

// Grid cell sizes in map units and the origin shifts.
inline constexpr int32_t kGridOriginX = 2812500;
inline constexpr int32_t kHighwayGridShiftY = 1406250;
inline constexpr int32_t kCellY = 5000;      // street tiles of one state
inline constexpr int32_t kCellZ = 20000;     // street archive of FIPS 02
inline constexpr int32_t kCellG = 30000;     // highway network (rows shifted)
inline constexpr int32_t kCellQ = 312500;    // extra layer
inline constexpr int32_t kCellM = 78125;     // thematic layers
inline constexpr int32_t kCellU = 12480;     // landmarks
// Tiles one list (or one state's street walk) holds at most; the rest wait for a closer view.
inline constexpr size_t kTileListMax = 100;

struct ViewLoadState {
  int16_t LayerDivisor = 12;
  ShortStr DataFileExt = ".AEF";  // at most 6 characters
  bool running = false;
  // The renderer's deferred street-label queues, emptied before and flushed after a view load.
  std::function<void()> clearLabelQueues;
  std::function<void()> flushLabelQueues;
  // Counters for tests and the diagnostics dialog.
  int32_t loadAttempts = 0;  // LoadMapFile calls made
  int32_t missesSkipped = 0; // loads not tried because the member or its archive was missing before
  // Archives ("folder/archive") and members ("folder/archive|member") found missing, and the data
  // paths they were found under: they are tried again when the paths change or at the next
  // start-up load.
  std::unordered_set<std::string> missing;
  std::string missingPaths;
};

ViewLoadState& viewLoadState();

// The tile code of a grid: letter, two base-36 digits of the column and two of the row.
ShortStr TileCodeOf(char letter, int32_t column, int32_t row);
// The tiles of a grid that meet a rectangle, at most `max` (further tiles are not listed).
std::vector<ShortStr> ListTiles(char letter, int32_t size, bool shiftedRows, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, size_t max = kTileListMax);

void LoadViewData(double scale);
// Installs the zoom windows of the map file names into the table of map files.
void InstallZoomWindows();
// Forgets the archive members found missing; a view load retries them.
void ForgetMissingTiles();

// State tables.
const std::array<std::string_view, 53>& StateBoxes();
const std::array<std::string_view, 53>& StateCodes();
// The box of a state (edges of its SW and NE cells); false for an unknown code or one without box.
bool StateBox(int fips, MapUnit& west, MapUnit& south, MapUnit& east, MapUnit& north);
bool StateBoxNear(int fips, MapUnit x, MapUnit y, double dx, double dy);
bool StateListHasPoint(int fips, MapUnit x, MapUnit y);
void DecodeTileBox(const ShortStr& code, MapUnit& west, MapUnit& north, MapUnit& east, MapUnit& south);
ShortStr StateAbbrOfFips(const ShortStr& fips);
// The FIPS number of a two-letter state code, 0 when unknown.
int FipsOfStateAbbr(std::string_view abbr);

}  // namespace mapengine
