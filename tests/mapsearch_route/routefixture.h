#pragma once
// A started engine with the routing unit, a recording routing window and map object, and helpers
// to load the synthetic city or the West Oakland import and to build small graphs by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/astar.h"
#include "mapcontrol/search/roadgraph.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routewindow.h"
#include "mapengine_core/fakemaphost.h"

namespace routetest {

// Records everything the calculation and the directions report.
class RecordingWindow : public mapsearch::RouteWindow {
 public:
  void routeReport(std::string_view line) override { report.emplace_back(line); }
  void routeStatus(std::string_view a, std::string_view b) override { status.push_back(std::string(a) + "|" + std::string(b)); }
  void dialogStatus(std::string_view text, uint32_t colour) override {
    dialog.emplace_back(text);
    dialogColours.push_back(colour);
  }
  void tickProgress(std::string_view) override { ++ticks; }
  void clearDirections() override { rows.clear(); }
  void addDirectionsRow(std::string_view row) override { rows.emplace_back(row); }
  void showTotals() override { ++totals; }
  void beep() override { ++beeps; }
  void printRoute(bool maps, bool directions) override { prints.push_back({maps, directions}); }

  std::vector<std::string> report, status, dialog, rows;
  std::vector<uint32_t> dialogColours;
  std::vector<std::pair<bool, bool>> prints;
  int ticks = 0, totals = 0, beeps = 0;
  bool hasReport(std::string_view prefix) const;
};

std::filesystem::path scratchDir(const std::string& name);
// The West Oakland extract imported once per test program; empty when the shared data is absent.
std::string westOaklandDir();

// Degrees to map units.
inline mapengine::MapUnit units(double degrees) { return mapengine::MapUnit(std::llround(degrees * 15625.0)); }

}  // namespace routetest

// A road of a hand-made map stream.
struct TestRoad {
  std::string name;  // stored form; empty: no name
  int code = 78;
  std::vector<std::pair<int32_t, int32_t>> points;
};

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads a data folder the way the control does (base map, configuration, paths).
  void loadData(const std::string& folder);
  // Writes the roads (and a place label) as a map stream in the scratch folder and loads it as a
  // map file; its index in the table of map files.
  int loadRoads(const std::string& file, const std::vector<TestRoad>& roads, const std::string& place = "");
  // Detail mode takes everything near (0, 0).
  void takeAllNear(int32_t span = 1000000);
  // A small graph scale: 1 map unit = 0.01 mile in both axes.
  void flatScale();
  mapsearch::RoadGraph& graph() { return mapsearch::roadGraph(); }
  mapsearch::RouteSearch& search() { return mapsearch::routeSearch(); }

  routetest::RecordingWindow window;
  mapengine::test::FakeMapHost host;
  std::filesystem::path dir;
};
