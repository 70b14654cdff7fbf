/*
 * Supports the search tests with a fresh engine and scratch folder for each test, parsers for the
 * tabbed results and the CSV files, and the paths of the built data. SetUp points all data paths
 * at the scratch folder; a test that needs real streets calls openData next, and then viewAt or
 * loadAllStreets.
 */
#include "searchfixture.h"

#include "searchengine.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/statearchives.h"
#include "platform/core/files.h"

namespace searchtest {

std::filesystem::path scratchDir(const std::string& name) { return testsupport::scratchDir("mapsearch", name); }

std::vector<std::string> splitTabs(const std::string& row) {
  // Starting with one field keeps empty ones: a row with n tabs gives n + 1 fields, and an empty
  // row gives one, so index 0 is valid.
  std::vector<std::string> f(1);
  for (char c : row) {
    if (c == '\t') f.emplace_back();
    else f.back() += c;
  }
  return f;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    if (!l.empty()) out.push_back(l);
  return out;
}

std::vector<std::vector<std::string>> realCsvRows(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(realCsv() + file);
  std::string line;
  // The heading is read and dropped.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f(1);
    bool q = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // A doubled quote inside quotes is taken before the single one, which opens or closes a
      // field. So "a ""b"", c",d gives the fields a "b", c and d. A field cannot run over a line
      // end.
      if (c == '"' && q && i + 1 < line.size() && line[i + 1] == '"') f.back() += '"', ++i;
      else if (c == '"') q = !q;
      else if (c == ',' && !q) f.emplace_back();
      else f.back() += c;
    }
    rows.push_back(f);
  }
  return rows;
}

// The closing slash of these folders is needed, because callers append file names directly.
std::string syntheticData() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic/"; }
std::string syntheticIndex() { return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic-index/"; }
std::string oaklandData() { return std::string(PROJECT_BINARY_DIR) + "/mapsearch-fixtures/oakland/"; }
std::string oaklandIndex() { return std::string(PROJECT_BINARY_DIR) + "/mapsearch-fixtures/oakland-index/"; }
std::string realIndex() { return std::string(PROJECT_BINARY_DIR) + "/mapsearch-fixtures/indexdata/index/"; }
std::string realCsv() { return std::string(PROJECT_BINARY_DIR) + "/mapsearch-fixtures/indexdata/csv/"; }

}  // namespace searchtest

void SearchTest::SetUp() {
  // The start resets the settings, so the paths are set after it.
  searchtest::startSearchEngine(&host);
  dir = searchtest::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  mapengine::MapSettings& s = mapengine::mapSettings();
  s.Path_states = s.Path_data1 = s.Path_data2 = s.Path_data3 = dir.string() + "/";
}

void SearchTest::TearDown() { searchtest::stopSearchEngine(&host); }

void SearchTest::openData(const std::string& data, const std::string& index) {
  // A failed assertion leaves just this helper; the calling test goes on unless it checks for the
  // failure.
  ASSERT_TRUE(searchtest::openSearchData(data, index)) << "the base map of " << data << " did not load";
}

void SearchTest::loadAllStreets(const std::string& data) {
  using namespace mapengine;
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    const std::string f = e.path().filename().string();
    // State archives have a two-character name and the extension, six characters in all; other
    // files are skipped.
    if (f.size() != 6 || f.substr(2) != ".AEF") continue;
    std::vector<ShortStr> members;
    ASSERT_TRUE(mapsearch::ReadArchiveMembers(e.path().string(), members));
    for (const ShortStr& m : members) {
      engine().DataDir = data;
      vjkLoader().LoadMapFile(9, f, m.view());
      ASSERT_NE(mapFiles().FindMapFile(m.view()), 0) << m.str();
    }
  }
}

void SearchTest::viewAt(mapengine::MapUnit x, mapengine::MapUnit y, double miles) {
  using namespace mapengine;
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = 800;
  v.DrawHeight = v.WindowHeight = 600;
  v.Aspect = 1;
  // The edges below divide by the scale, so it must be set first. At 0.5 pixels per unit, 400
  // pixels reach 800 units to each side and 300 pixels reach 600 up and down.
  v.ScaleX = v.ScaleY = ScaleForMiles(miles);
  v.Left = x - MapUnit(400 / v.ScaleX);
  v.Bottom = y - MapUnit(300 / v.ScaleY);
  v.Right = x + MapUnit(400 / v.ScaleX);
  v.Top = y + MapUnit(300 / v.ScaleY);
}
