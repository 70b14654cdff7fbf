/*
 * Puts the process-wide map engine and routing state into a known condition before each routing
 * test, and builds the map data those tests search. SetUp stops the engine, clears the shared
 * tables and settings, then attaches the fixture's host and window; TearDown unhooks them again.
 * Data comes either from a folder on disk or from a small stream written into the test's scratch
 * folder, and both ways repoint the engine's DataDir.
 */
#include "routefixture.h"

#include <cstdio>
#include <mutex>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/engine/vjkwriter.h"
#include "mapcontrol/search/roadoptions.h"
#include "platform/core/files.h"

namespace routetest {

bool RecordingWindow::hasReport(std::string_view prefix) const {
  for (const std::string& l : report)
    if (std::string_view(l).starts_with(prefix)) return true;
  return false;
}

// Wipes the folder on each call, so a second call with the same name deletes what the first caller
// stored there.
std::filesystem::path scratchDir(const std::string& name) {
  auto cache = platform::userFolder(platform::UserFolder::Cache, "mapsearch_route");
  std::filesystem::path p = (cache ? *cache : std::filesystem::temp_directory_path()) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::string westOaklandDir() {
  static std::once_flag once;
  static std::string folder;
  // The import runs at most once per process; if the extract is absent or the command fails,
  // folder stays empty and later calls return that same empty string without retrying.
  std::call_once(once, [] {
    const std::string source = std::string(PROJECT_TEST_DATA_DIR) + "/West-Oakland.osm.bz2";
    if (!std::filesystem::exists(source)) return;
    const std::filesystem::path out = scratchDir("west-oakland");
    const std::string cmd = "bzip2 -dc '" + source + "' | '" + MAPBUILD_PATH + "' osm - '" + out.string() + "' >/dev/null";
    if (std::system(cmd.c_str()) == 0) folder = out.string();
  });
  return folder;
}

}  // namespace routetest

void RouteTest::SetUp() {
  using namespace mapengine;
  Engine& e = engine();
  e.stop();
  mapsearch::RegisterRoutingUnit();
  ResetConfigSettings();
  mapFiles().clear();
  ForgetMissingTiles();
  viewLoadState() = ViewLoadState{};
  startupState() = StartupState{};
  configState().ConfigDir.clear();
  configState().DataConfigDir.clear();
  configState().extensions.clear();
  dir = routetest::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  mapsearch::routeState().userRoadPath = dir / "Xmap.rte";
  e.attach(&host);  // starts the engine and the routing unit
  InitClassDefaults();
  InitFeatureClasses();
  e.DataDir = dir.string() + "/";
  mapsearch::setRouteWindow(&window);
  mapsearch::routeNodes().setCapacity(mapsearch::RouteNodeStore::kMaxBlocks * mapsearch::RouteNodeStore::kBlockNodes);
  mapsearch::roadGraph().pages().setMaxPages(mapsearch::RoadGraph::kDefaultPages);
}

void RouteTest::TearDown() {
  using namespace mapengine;
  // The window and host are members of the fixture and die with it, so the global state must let
  // go of them here.
  mapsearch::setRouteWindow(nullptr);
  mapFiles().clear();
  vjkLoader().resources = nullptr;
  vjkLoader().featureClass = nullptr;
  engine().detach(&host);
  engine().stop();
}

void RouteTest::loadData(const std::string& folder) {
  using namespace mapengine;
  engine().DataDir = folder + "/";
  InitViewDefaults();
  StartupLoad();
  // A fatal assertion leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  ASSERT_TRUE(ReadConfigFile(folder + "/Geodrel40.cfg"));
}

void RouteTest::flatScale() {
  graph().sx = graph().sy = 0.01;
}

int RouteTest::loadRoads(const std::string& file, const std::vector<TestRoad>& roads, const std::string& place) {
  using namespace mapengine;
  VjkWriter w;
  std::vector<std::string> names;
  for (const TestRoad& r : roads)
    if (!r.name.empty() && std::find(names.begin(), names.end(), r.name) == names.end()) names.push_back(r.name);
  for (const std::string& n : names) w.text(n);
  if (!place.empty()) {
    w.featureCode(6);
    w.label(87, 0, 0, place);
  }
  for (const TestRoad& r : roads) {
    // References count from 1 in the order the texts were written: with names A and B, a road
    // called B refers to 2.
    if (!r.name.empty()) w.nameRef(int32_t(std::find(names.begin(), names.end(), r.name) - names.begin()) + 1);
    w.featureCode(uint8_t(r.code));
    std::vector<std::pair<int32_t, int32_t>> steps;
    // Points after the first are stored as offsets from their predecessor: (0,0), (10,0), (10,5)
    // gives steps (10,0) and (0,5). A road needs at least one point, because points[0] is read
    // unconditionally.
    for (size_t i = 1; i < r.points.size(); ++i)
      steps.emplace_back(r.points[i].first - r.points[i - 1].first, r.points[i].second - r.points[i - 1].second);
    w.polyline(13, VjkAddress{}, true, r.points[0].first, r.points[0].second, steps);
    if (!r.name.empty()) w.separator();
  }
  const auto& bytes = w.bytes();
  EXPECT_TRUE(platform::writeFileAtomic(dir / file, std::span<const uint8_t>(bytes.data(), bytes.size())));
  engine().DataDir = dir.string() + "/";
  vjkLoader().LoadMapFile(0, file, "");
  return mapFiles().FindMapFile(file);
}

void RouteTest::takeAllNear(int32_t span) {
  auto& g = graph();
  g.firstX = g.firstY = g.secondX = g.secondY = 0;
  g.detailSpanX = g.detailSpanY = span;
  flatScale();
}
