#include <random>
#include <set>

#include "mapcontrol/search/routenode.h"
#include "routefixture.h"

using namespace mapsearch;

namespace {

class NodeStoreTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { store.UseSplayTree = uint8_t(GetParam()); }
  RouteNodeStore store{100000};
};

std::string schemeName(const ::testing::TestParamInfo<int>& i) { return i.param ? "Splay" : "Grid"; }

}  // namespace

TEST_P(NodeStoreTest, ExactPositionsShareOneNode) {
  struct Case {
    MapUnit x1, y1, x2, y2;
    bool same;
  };
  const Case cases[] = {
      {-1904000, 588800, -1904000, 588800, true},
      {-1904000, 588800, -1903999, 588800, false},  // one unit apart in x
      {-1904000, 588800, -1904000, 588801, false},  // in y
      {100, 200, 100, 200, true},                   // positive and negative in one store
      {0, 0, 0, 0, true},                           // the grid's sentinel position gets a real node
      {-256, 5, 65280, 5, false},                   // agree in bits 8..15: one splay bucket
  };
  for (const Case& c : cases) {
    store.ClearNodeIndex();
    TRouteNode* a = store.FindOrInsertNode(c.x1, c.y1);
    TRouteNode* b = store.FindOrInsertNode(c.x2, c.y2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a == b, c.same) << c.x1 << "," << c.y1 << " / " << c.x2 << "," << c.y2;
    EXPECT_EQ(store.RouteNodeCount(), c.same ? 1 : 2);
    EXPECT_EQ(a->X, c.x1);
    EXPECT_EQ(a->Y, c.y1);
    EXPECT_EQ(a->Number, 1);
  }
}

TEST_P(NodeStoreTest, EveryNodeIsFoundAgainAmongManyNegativeAndPositivePoints) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> wide(-3000000, 3000000), near(-300, 300);
  std::set<std::pair<MapUnit, MapUnit>> points;
  std::vector<std::pair<MapUnit, MapUnit>> order;
  for (int i = 0; i < 30000; ++i) {
    // Clusters of near points (a road's vertices) and scattered ones, both signs.
    const bool cluster = i % 3 != 0;
    const MapUnit x = cluster ? MapUnit(-1904000 + near(rng)) : wide(rng);
    const MapUnit y = cluster ? MapUnit(588800 + near(rng)) : wide(rng);
    order.emplace_back(x, y);
    points.insert({x, y});
    TRouteNode* n = store.FindOrInsertNode(x, y);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->X, x);
    ASSERT_EQ(n->Y, y);
  }
  EXPECT_EQ(store.RouteNodeCount(), int32_t(points.size()));
  for (const auto& [x, y] : order) {
    TRouteNode* n = store.FindOrInsertNode(x, y);
    ASSERT_EQ(n->X, x);
    ASSERT_EQ(n->Y, y);
  }
  EXPECT_EQ(store.RouteNodeCount(), int32_t(points.size()));  // nothing new on the second pass
  for (int32_t i = 1; i <= store.RouteNodeCount(); ++i) ASSERT_EQ(store.RouteNodeAt(i)->Number, i);
}

TEST_P(NodeStoreTest, ClearStartsNumberingAgainAndReusesBlocks) {
  for (int i = 0; i < 1025; ++i) store.FindOrInsertNode(i, 0);
  EXPECT_EQ(store.blocksAllocated(), 2);  // node 1025 is the first of the second block
  const int64_t bytes = store.BytesAllocated();
  store.ClearNodeIndex();
  EXPECT_EQ(store.RouteNodeCount(), 0);
  TRouteNode* again = store.FindOrInsertNode(5, 0);
  EXPECT_EQ(again->Number, 1);
  EXPECT_EQ(again->FirstEdge, nullptr);  // the reused slot is zeroed
  EXPECT_EQ(store.BytesAllocated(), bytes);
  store.ResetNodeStore();
  EXPECT_EQ(store.BytesAllocated(), 0);
  EXPECT_EQ(store.blocksAllocated(), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, NodeStoreTest, ::testing::Values(1, 0), schemeName);

TEST(RouteNodeStore, FindNodeNearPrefersTheLaterNodeAndCountsTheToleranceIn) {
  RouteNodeStore store(1000);
  MapUnit x = 10, y = 10;
  store.SnapToNode(x, y, 3);  // empty store: nothing changes
  EXPECT_EQ(x, 10);
  EXPECT_EQ(store.FindNodeNear(10, 10, 3), nullptr);
  TRouteNode* a = store.FindOrInsertNode(100, 100);
  TRouteNode* b = store.FindOrInsertNode(102, 99);
  struct Case {
    MapUnit x, y;
    int32_t tolerance;
    TRouteNode* want;
  };
  const Case cases[] = {
      {101, 100, 3, b},    // both qualify: the higher number
      {97, 97, 3, a},      // exactly the tolerance in both axes
      {105, 102, 3, b},
      {96, 100, 3, nullptr},  // one unit too far in x
      {100, 104, 3, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(store.FindNodeNear(c.x, c.y, c.tolerance), c.want) << c.x << "," << c.y;
  x = 104;
  y = 101;
  store.SnapToNode(x, y, 3);
  EXPECT_EQ(x, 102);
  EXPECT_EQ(y, 99);
}

TEST(RouteNodeStore, TicksEvery512NodesAndRefusesPastItsCapacity) {
  RouteNodeStore store(1030);
  int ticks = 0;
  store.onTick = [&] { ++ticks; };
  for (int i = 0; i < 1030; ++i) ASSERT_NE(store.FindOrInsertNode(i, i), nullptr);
  EXPECT_EQ(ticks, 3);  // nodes 1, 513 and 1025
  EXPECT_FALSE(store.Full());
  EXPECT_EQ(store.FindOrInsertNode(5000, 5000), nullptr);
  EXPECT_TRUE(store.Full());
  EXPECT_EQ(store.RouteNodeCount(), 1030);
  EXPECT_EQ(store.FindOrInsertNode(7, 7)->Number, 8);  // known points are still found
}
