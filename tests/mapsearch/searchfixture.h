#pragma once
// A started engine with a recording map object, default settings, an empty table of map files and
// a private scratch folder; helpers to write index files byte by byte and to open a data folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/real6.h"
#include "tests/mapengine_core/fakemaphost.h"
#include "tests/support/shortstrprint.h"
#include "tests/support/testfiles.h"

namespace searchtest {

// Little-endian bytes, written by hand from the file formats.
struct Bytes {
  std::string b;
  Bytes& u8(uint32_t v) { b += char(v & 0xFF); return *this; }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u24(uint32_t v) { return u16(v).u8(v >> 16); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& text(const std::string& s) { b += s; return *this; }
  Bytes& pstr(const std::string& s) { return u8(uint32_t(s.size())).text(s); }
  size_t size() const { return b.size(); }
};

// An empty folder `name` in the tests' cache.
std::filesystem::path scratchDir(const std::string& name);
using testsupport::readText;
using testsupport::run;
using testsupport::writeText;
std::vector<std::string> splitTabs(const std::string& row);
std::vector<std::string> lines(const std::string& text);

// Folders made by the build and by the test fixtures.
std::string syntheticData();   // the synthetic map data folder
std::string syntheticIndex();  // its search-data folder (mapindex data --area-code 916)
std::string oaklandData();     // the West Oakland import
std::string oaklandIndex();
std::string realIndex();       // the index files of the exported public place data
std::string realCsv();         // the exported CSV files
// The rows of one of the exported CSV files after its heading, split at commas outside quotes
// ("" in a quoted field is one quote).
std::vector<std::vector<std::string>> realCsvRows(const std::string& file);

}  // namespace searchtest

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the control's data on a map data folder (base map in slot 1) and sets the four data
  // paths: streets and layers from `data`, the search-data folder and the city layer's place
  // points from `index`.
  void openData(const std::string& data, const std::string& index);
  // Loads every member of the data folder's state archives (they then stay loaded).
  void loadAllStreets(const std::string& data);
  // Sets the view to `miles` per inch around a point (800 by 600 pixels).
  void viewAt(mapengine::MapUnit x, mapengine::MapUnit y, double miles);

  mapengine::test::FakeMapHost host;
  std::filesystem::path dir;
};
