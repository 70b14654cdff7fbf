#pragma once
// What the index builder reads: the CSV files that scripts/indexdata/export.js writes, or a map
// data folder (its state street archive and city layer). Both become one list of ZIP codes, one
// of places and one of area-code centres, in degrees and single-byte text.
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace mapindex {

struct ZipIn {
  int zip = 0;
  std::string place;  // UTF-8 as read
  std::string state;  // two letters
  double lat = 0, lon = 0;
};

struct PlaceIn {
  std::string name;  // UTF-8 as read
  std::string state;
  double lat = 0, lon = 0;
  long long population = 0;
};

struct AreaIn {
  int code = 0;
  std::string state;
  double lat = 0, lon = 0;
};

struct Sources {
  std::vector<ZipIn> zips;
  std::vector<PlaceIn> places;
  std::vector<AreaIn> areas;
  std::vector<std::string> problems;  // rows that could not be read
  bool utf8 = true;                    // names are UTF-8 (else already single-byte)
};

// One CSV line into fields (double quotes, "" inside quotes).
std::vector<std::string> splitCsv(const std::string& line);
platform::Result<Sources> readCsvFolder(const std::string& folder);
// A map data folder: ZIP centres and places of its street data; every ZIP gets `areaCode`.
platform::Result<Sources> readDataFolder(const std::string& folder, int areaCode);

// UTF-8 to the map data's single-byte text (ISO 8859-1); false when a character has none.
bool toLatin1(const std::string& utf8, std::string& out);

}  // namespace mapindex
