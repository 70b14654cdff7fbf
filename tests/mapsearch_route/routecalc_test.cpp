#include "routefixture.h"

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/directions.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {
// The synthetic city's grid (see the map-data builder).
MapUnit gridX(double i) { return -1904000 + MapUnit(i * 106); }
MapUnit gridY(double j) { return 588800 + MapUnit(j * 87); }
}  // namespace

TEST_F(RouteTest, SyntheticCitySmoke) {
  loadData(SYNTHETIC_DIR);
  routeState().RouteStartX = gridX(3);
  routeState().RouteStartY = gridY(3);
  routeState().RouteFinishX = gridX(20);
  routeState().RouteFinishY = gridY(30);
  RunRoute(RT_Spots | RT_Hatch | RT_Total);
  for (auto& l : window.report) std::printf("R %s\n", l.c_str());
  for (auto& l : window.rows) std::printf("D %s\n", l.c_str());
  for (auto& l : window.status) std::printf("S %s\n", l.c_str());
  EXPECT_TRUE(routeState().RouteSucceeded);
}

TEST_F(RouteTest, WestOaklandSmoke) {
  const std::string folder = routetest::westOaklandDir();
  ASSERT_FALSE(folder.empty());
  loadData(folder);
  auto& s = mapengine::mapSettings();
  std::printf("paths %s %s\n", s.Path_data1.c_str(), s.Path_states.c_str());
  routeState().RouteStartX = routetest::units(-122.3020);
  routeState().RouteStartY = routetest::units(37.8065);
  routeState().RouteFinishX = routetest::units(-122.2987);
  routeState().RouteFinishY = routetest::units(37.8088);
  RunRoute(RT_Spots | RT_Hatch | RT_Total);
  for (auto& l : window.report) std::printf("R %s\n", l.c_str());
  for (auto& l : window.rows) std::printf("D %s\n", l.c_str());
  EXPECT_TRUE(routeState().RouteSucceeded);
}
