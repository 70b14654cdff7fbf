#pragma once
// The lists of the ZIP code, area code and place dialogs, apart from their windows: each dialog
// keeps its own list read straight from its index file (ZIP.BIN, FON.BIN, Cities.bin) through the
// index files' readers, one row a struct.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;

// A stored position (1/10000 degree, the longitude counted west) in map units.
MapUnit StoredX(uint32_t west);
MapUnit StoredY(uint32_t lat);

// ---- ZIP codes: up to 21 codes of the ZIP's block before it and up to 20 at and after it.
struct ZipListEntry {
  int32_t zip = 0;
  std::string place;  // up to 20 characters
  int state = 0;      // block's state index
  int areaCode = 0;
  uint32_t west = 0, lat = 0;
};
struct ZipList {
  std::vector<ZipListEntry> entries;
  int target = -1;  // the first entry at or above the ZIP, -1 when none
  bool exact = false;
};
inline constexpr int kZipListKept = 41;
ZipList BuildZipList(int32_t zip);
// "Zip", "City", "State", "Area Code" cells; states beyond 1..56 read "??".
std::vector<std::string> ZipListCells(const ZipListEntry& e);

// ---- Area codes: the exchanges of the area (and of the following areas while the state stays).
struct AreaCodeRow {
  int exchange = 0;
  std::string place;  // mixed case, "(ddd)*" for a place ending in digits
  std::string state;  // two letters
  int32_t zip = 0;
  uint32_t west = 0, lat = 0;
};
struct AreaCodeList {
  std::vector<AreaCodeRow> rows;
  int target = -1;
  bool exact = false;
};
// `query`: the area code padded to three characters, then the exchange.
AreaCodeList BuildAreaCodeList(const std::string& query);
std::vector<std::string> AreaCodeCells(const AreaCodeRow& r);

// ---- Places: a window of 100 records of Cities.bin around the name looked for.
struct PlaceRecord {
  int state = 0;
  MapUnit x = 0, y = 0;
  std::string name;  // expanded, direction spelled out
};

class PlaceWindow {
 public:
  static constexpr int kWindow = 100;

  // Looks the text "name" or "name,ST" up and loads the window around it; false when the file is
  // missing or unreadable (the list stays empty).
  bool find(const mapengine::ShortStr& text);
  // "+" (towards the start) and "-" (towards the end): the window moves 50 records.
  bool pageUp();
  bool pageDown();

  const std::vector<PlaceRecord>& records() const { return records_; }
  int first() const { return first_; }          // record number of the first row
  int found() const { return found_; }          // row of the record found, -1 after paging
  int regionCount() const { return int(regions_.size()); }
  int firstOrdinary() const { return int(regions_.size()) + 1; }
  int count() const { return count_; }
  // The state text of a record: the state code (or the index) with fewer than two regions, else
  // the region's name ("?" past the table).
  std::string stateText(int state) const;
  std::string rowText(int row) const;  // name (mixed case), TAB, state text

 private:
  bool load(int start);
  std::vector<PlaceRecord> records_;
  std::vector<std::string> regions_;
  int first_ = 0, found_ = -1, count_ = 0;
};

// The direction abbreviations "N.", "S.", "E.", "W." of a place name spelled out.
std::string SpellDirection(const std::string& name);

}  // namespace mapsearch
