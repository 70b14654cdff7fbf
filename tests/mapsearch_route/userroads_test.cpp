#include <fstream>
#include <sstream>

#include "mapcontrol/search/userroads.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {
TRouteNode* at(MapUnit x, MapUnit y) { return routeNodes().FindNodeNear(x, y, 0); }
const TRouteEdge* edgeTo(const TRouteNode* a, const TRouteNode* b) {
  for (const TRouteEdge* e = a ? a->FirstEdge : nullptr; e; e = e->Next)
    if (e->Target == b) return e;
  return nullptr;
}
}  // namespace

TEST_F(RouteTest, UserRoadEntriesBecomeEdgesInBothDirections) {
  flatScale();
  const auto st = ReadUserRoadsText(
      "junk before the first entry\r\n"
      "Pline 2\r\n100,200\r\n400,600\r\n(NEW RAMP,93)\r\n"
      "Pline  3\r\n0 0\r\n0 100\r\n50 100\r\n(LINK RD,14)\r\n"
      "Pline 2\r\n0 0\r\n0 0\r\n(X,9)\r\n"           // equal points: no edge
      "Pline 2\r\n900,900\r\n950,900\r\nno comma here\r\n",  // keeps the name and class before
      graph());
  EXPECT_EQ(st.entries, 4);
  EXPECT_FALSE(st.stoppedEarly);
  const TRouteEdge* ramp = edgeTo(at(100, 200), at(400, 600));
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(ramp->ClassCode, RcRamp);
  EXPECT_EQ(ramp->Length, 500);
  EXPECT_EQ(graph().names().text(ramp->NameIndex), "NEW RAMP\t");
  EXPECT_NE(edgeTo(at(400, 600), at(100, 200)), nullptr);
  EXPECT_NE(edgeTo(at(0, 100), at(50, 100)), nullptr);
  const TRouteEdge* kept = edgeTo(at(900, 900), at(950, 900));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ClassCode, RcInterstate);  // of the entry before: (X,9)
  EXPECT_EQ(graph().names().text(kept->NameIndex), "X\t");
  EXPECT_EQ(routeNodes().RouteNodeCount(), 7);
}

TEST_F(RouteTest, ABadEntryIsSkippedAndLongEntriesAreRejected) {
  flatScale();
  std::string many = "Pline 101\r\n";
  for (int i = 0; i < 101; ++i) many += std::to_string(i * 10) + ",5000\r\n";
  many += "(TOO LONG,14)\r\n";
  const auto st = ReadUserRoadsText("Pline 2\r\n0,0\r\n10,0\r\n(A ST,14)\r\n" + many +
                                        "Pline 2\r\n20,0\r\n30,0\r\n(B ST,14)\r\n"
                                        "Pline 2\r\n40,0\r\nforty,0\r\n(C ST,14)\r\n"       // a bad vertex
                                        "Pline 2\r\n50,0\r\n60,0\r\n(D ST,14)\r\n"
                                        "Pline 2\r\n70,0\r\n80,0\r\n(MAIN, REAR,14)\r\n"    // a comma in the name
                                        "Pline 3\r\n90,0\r\n100,0\r\n"                      // a vertex short ...
                                        "Pline 2\r\n110,0\r\n120,0\r\n(E ST,10)\r\n"        // ... so this head is kept
                                        "Pline x\r\n130,0\r\n140,0\r\n(F ST,14)\r\n"        // a count that is none
                                        "Pline 2\r\n150,0\r\n160,0\r\n(G ST,nine)\r\n"      // a class that is none
                                        "Pline 2\r\n170,0\r\n180,0\r\n(H ST,14)\r\n"
                                        "Pline 2\r\n190,0\r\n200,0\r\n"                      // no name line ...
                                        "Pline 2\r\n210,0\r\n220,0\r\n(J ST,14)\r\n",       // ... before this head
                                    graph());
  EXPECT_EQ(st.entries, 6);
  EXPECT_EQ(st.rejected, 1);
  EXPECT_EQ(st.skipped, 6);
  EXPECT_FALSE(st.stoppedEarly);
  for (MapUnit x : {0, 20, 50, 110, 170, 210}) EXPECT_NE(edgeTo(at(x, 0), at(x + 10, 0)), nullptr) << x;
  for (MapUnit x : {40, 70, 90, 130, 150, 190}) EXPECT_EQ(at(x, 0), nullptr) << x;
  EXPECT_EQ(at(10, 5000), nullptr);
  EXPECT_EQ(graph().names().text(edgeTo(at(110, 0), at(120, 0))->NameIndex), "E ST\t");
  EXPECT_EQ(edgeTo(at(110, 0), at(120, 0))->ClassCode, 10);
  // The end of the file inside an entry ends the reading.
  for (const char* text : {"Pline 2\r\n0,0\r\n", "Pline 2\r\n0,0\r\n1,1\r\n"}) {
    graph().ResetRouteMemory();
    EXPECT_TRUE(ReadUserRoadsText(text, graph()).stoppedEarly) << text;
    EXPECT_EQ(routeNodes().RouteNodeCount(), 0) << text;
  }
  EXPECT_EQ(ReadUserRoads(dir / "missing.rte", graph()).entries, 0);
}

TEST_F(RouteTest, UserRoadRampsMeetTheRampPassLikeMapRamps) {
  flatScale();
  graph().AddRouteEdge(0, -1000, 0, 0, RcInterstate, 0, 10);
  graph().AddRouteEdge(0, 0, 0, 1000, RcInterstate, 0, 10);
  ReadUserRoadsText("Pline 2\r\n0,0\r\n-1000,0\r\n(LEFT RAMP,93)\r\n", graph());
  graph().MarkRampTransitions();
  EXPECT_TRUE(edgeTo(at(0, 0), at(-1000, 0))->ClassCode & kRejectedBit);
}

TEST_F(RouteTest, SavingKeepsNumberedBackups) {
  const auto file = dir / "Xmap.rte";
  const std::vector<std::string> entries = {UserRoadEntry(1, 2, 3, 4, "NEW RD", 14), UserRoadEntry(5, 6, 7, 8, "RAMP", 93)};
  EXPECT_EQ(entries[0], "Pline 2\t1,2\t3,4\t(NEW RD,14)");
  ASSERT_TRUE(WriteUserRoads(file, entries));
  EXPECT_EQ(*platform::readFileText(file), "Pline 2\r\n1,2\r\n3,4\r\n(NEW RD,14)\r\nPline 2\r\n5,6\r\n7,8\r\n(RAMP,93)\r\n");
  EXPECT_EQ(ReadUserRoadEntries(file), entries);
  ASSERT_TRUE(platform::writeFileAtomic(dir / "Xmap000.rte", "old 0"));
  ASSERT_TRUE(platform::writeFileAtomic(dir / "Xmap001.rte", "old 1"));
  ASSERT_TRUE(WriteUserRoads(file, {entries[0]}));
  EXPECT_TRUE(std::filesystem::exists(dir / "Xmap002.rte"));
  ASSERT_TRUE(WriteUserRoads(file, {entries[1]}));
  EXPECT_EQ(ReadUserRoadEntries(dir / "Xmap003.rte"), std::vector<std::string>{entries[0]});
  EXPECT_EQ(ReadUserRoadEntries(file), std::vector<std::string>{entries[1]});
}

TEST_F(RouteTest, WhenEveryBackupNameIsTakenTheOldestIsReused) {
  const auto file = dir / "Xmap.rte";
  const auto now = std::filesystem::file_time_type::clock::now();
  for (int i = 0; i <= 999; ++i) {
    const auto name = dir / platform::cformat("Xmap%03d.rte", i);
    std::ofstream(name) << i;
    std::filesystem::last_write_time(name, now - std::chrono::hours(i == 417 ? 5000 : 1 + i % 7));
  }
  ASSERT_TRUE(WriteUserRoads(file, {UserRoadEntry(1, 1, 2, 2, "A", 14)}));
  ASSERT_TRUE(WriteUserRoads(file, {UserRoadEntry(3, 3, 4, 4, "B", 14)}));
  EXPECT_EQ(ReadUserRoadEntries(dir / "Xmap417.rte"), std::vector<std::string>{UserRoadEntry(1, 1, 2, 2, "A", 14)});
  EXPECT_EQ(ReadUserRoadEntries(file), std::vector<std::string>{UserRoadEntry(3, 3, 4, 4, "B", 14)});
}
