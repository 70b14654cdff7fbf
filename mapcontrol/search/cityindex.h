#pragma once
// Cities.bin, the place index: a u32 count, a table of count u32 file offsets (place i at
// 4 + 4 (i - 1)), and per place its state index (u8), x and y in map units (i32 each), the length
// of its compressed name (u8) and the name. Places are sorted by their entry key: the upper-case
// name padded or cut to 30 characters, ",", the state index as two digits.
//
// Readers: `ListCities` and `FindCityEntry`, reporting through DoFindPlace. Offsets come through a
// window of 256 table entries kept between calls (dropped when the file changes). A damaged file
// gives no row or the rows read before the damage. Writer: `BuildCityIndex`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"

namespace mapsearch {

inline constexpr int kCityWindow = 256;
inline constexpr int kCityNameMax = 40;
inline constexpr int kCityKeyName = 30;

// Every place (user city labels first) whose name and state match "NAME" or "NAME,ST" with "?"
// and "*"; one DoFindPlace per match.
void ListCities(const mapengine::ShortStr& pattern);
// The place "NAME" or "NAME,ST", or the first one after where it would stand; one DoFindPlace.
// A call made while one runs (from a FindPlace handler) does nothing.
void FindCityEntry(const mapengine::ShortStr& query);

// The window's first table entry (0-based) after the last call, -1 before any; for tests.
int CityWindowStart();
// Forgets the window (the next call reads the table again).
void ResetCityWindow();

// Random access to the places of Cities.bin in file order (the place dialog pages through them
// itself). Names are expanded as stored (not mixed case); a damaged record reads as false.
class CityFile {
 public:
  explicit CityFile(const std::string& path);
  ~CityFile();
  CityFile(const CityFile&) = delete;
  CityFile& operator=(const CityFile&) = delete;
  bool isOpen() const;
  int count() const { return count_; }
  // Place i, 1-based.
  bool read(int i, int& state, mapengine::MapUnit& x, mapengine::MapUnit& y, mapengine::ShortStr& name);

 private:
  struct File;
  std::unique_ptr<File> file_;
  int count_ = 0;
};

struct CityEntry {
  std::string name;  // single-byte text as shown (the reader gives it mixed case)
  int state = 0;     // StateCodeTable index 1..72
  mapengine::MapUnit x = 0, y = 0;
};

// The entry key the file is sorted by.
std::string CityEntryKey(const std::string& name, int state);
// Why a place cannot be written ("" when it can).
std::string CityEntryProblem(const CityEntry& e);
platform::Result<std::string> BuildCityIndex(std::vector<CityEntry> entries);

}  // namespace mapsearch
