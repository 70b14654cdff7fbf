/*
 * Checks how numbered option codes and configuration text change the shared route settings, and
 * that out-of-range input is clamped or ignored. The settings outlive each call, so the tests
 * reset them before steps that depend on default values. The second test also writes the settings
 * out as text and reads them back.
 */
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/roadoptions.h"
#include "routefixture.h"

using namespace mapsearch;

TEST_F(RouteTest, RoadOptionCodes) {
  struct Case {
    // The high hex digit of n picks the table, 0 for speed and 1 for priority, and the low digit
    // picks the road index: 0x12 with value 2 sets priority 2 of index 2 and leaves its speed at
    // the default 50.
    int32_t n, value;
    int index;
    int32_t speed, priority;
  };
  const Case cases[] = {
      {0x15, 9, 5, 5, 5},    // priorities clamp to 0..5
      {0x15, -1, 5, 5, 0},
      {0x12, 2, 2, 50, 2},
      {0x03, 55, 3, 55, 3},
      {0x01, 0, 1, 1, 5},    // a speed of 0 or below would divide by zero: 1 at least
      {0x04, -5, 4, 1, 3},
      {0x06, 250, 6, 100, 1},
  };
  for (const Case& c : cases) {
    ResetRouteSettings();
    RoadOption(c.n, c.value);
    EXPECT_EQ(routeSettings().RoadSpeed[size_t(c.index)], c.speed) << std::hex << c.n;
    EXPECT_EQ(routeSettings().RoadPriority[size_t(c.index)], c.priority) << std::hex << c.n;
  }
  ResetRouteSettings();
  const RouteSettings before = routeSettings();
  // Codes whose low digit is 0 or 7, or that belong to no table, must change nothing.
  for (int32_t n : {0x07, 0x00, 0x17, 0x21, 0x26, 0x32, 0x40, -1}) RoadOption(n, 30);
  EXPECT_EQ(routeSettings().RoadSpeed, before.RoadSpeed);
  EXPECT_EQ(routeSettings().RoadPriority, before.RoadPriority);
  EXPECT_EQ(routeSettings().HighlightType, before.HighlightType);
  RoadOption(0x30, 0x0000FF);
  RoadOption(0x31, 3);
  EXPECT_EQ(routeSettings().HighlightColor, 0x0000FFu);
  EXPECT_EQ(routeSettings().HighlightType, 3);
}

TEST_F(RouteTest, RouteKeysRoundTripThroughTheConfigurationFile) {
  using namespace mapengine;
  const std::string initial = ConfigFileText();
  EXPECT_NE(initial.find("\r\n\r\n[Route]\r\nPRIOR=1,65,5\r\nPRIOR=2,50,4\r\nPRIOR=3,45,3\r\nPRIOR=4,35,3\r\n"
                         "PRIOR=5,5,1\r\nHTYPE=2\r\nHCLR=65535\r\nTFACTOR=5\r\n"),
            std::string::npos);
  EXPECT_EQ(initial.rfind("[Route]"), initial.find("[Route]"));  // once, after every engine section
  EXPECT_GT(initial.find("[Route]"), initial.find("PALSHD="));
  RoadOption(0x02, 55);
  RoadOption(0x14, 0);
  routeSettings().TurnFactor = 8;
  RoadOption(0x30, 0x123456);
  const std::string changed = ConfigFileText();
  // Without this reset the values set above would still be in memory, and the checks would pass
  // even if nothing were read.
  ResetRouteSettings();
  ReadConfigText(changed);
  EXPECT_EQ(routeSettings().RoadSpeed[2], 55);
  EXPECT_EQ(routeSettings().RoadPriority[4], 0);
  EXPECT_EQ(routeSettings().TurnFactor, 8);
  EXPECT_EQ(routeSettings().HighlightColor, 0x123456u);
  const auto section = [](const std::string& t) { return t.substr(t.find("[Route]")); };
  EXPECT_EQ(section(ConfigFileText()), section(changed));
  // Lines that would write outside the tables or divide by zero.
  ResetRouteSettings();
  // Indexes 9, 0 and -3 are dropped, while 7 is accepted here although option code 0x07 is
  // ignored. HTYPE=12 ends as 3, not the default 2.
  ReadConfigText("PRIOR=9,10,2\r\nPRIOR=0,10,2\r\nPRIOR=-3,10,2\r\nPRIOR=2,0,7\r\nPRIOR=7,40,4\r\nHTYPE=12\r\n");
  EXPECT_EQ(routeSettings().RoadSpeed[2], 1);
  EXPECT_EQ(routeSettings().RoadPriority[2], 5);
  EXPECT_EQ(routeSettings().RoadSpeed[7], 40);
  EXPECT_EQ(routeSettings().RoadPriority[7], 4);
  EXPECT_EQ(routeSettings().RoadSpeed[1], 65);
  EXPECT_EQ(routeSettings().HighlightType, 3);
  // NET= and PGR= stay the engine's flags.
  ReadConfigText("NET=TRUE\r\nPGR=TRUE\r\n");
  EXPECT_TRUE(mapSettings().NetworkDisplay);
  EXPECT_TRUE(mapSettings().RouteDumpFile);
}
