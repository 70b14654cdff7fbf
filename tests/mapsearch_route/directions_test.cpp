/*
 * Checks how a route's path becomes a list of driving directions, first through the helpers that
 * word times, distances, turns and road names, then through BuildDirections on whole paths. Those
 * paths are laid out by hand, so no search runs. BuildDirections leaves its output in shared
 * state: rows in `window`, a second form in `host`, and the summary texts in directionsResult().
 * Piece lengths are hundredths of a mile and positions are 1/15625 degree, so a y of 200 prints as
 * 0.01280.
 */
#include "mapcontrol/search/directions.h"
#include "routefixture.h"

using namespace mapsearch;
using mapengine::MapUnit;

TEST_F(RouteTest, TimeAndDistanceTexts) {
  struct Hms {
    double s;
    bool hours;
    const char* text;
  };
  // With `hours` set the seconds are cut off: 3725 s is 1 h 2 min 5 s and gives 01:02. The hour
  // field grows to three digits rather than wrapping into days.
  const Hms hms[] = {
      {0, false, "00:00:00"},     {59.4, false, "00:00:59"}, {59.6, false, "00:01:00"},  // rounded first
      {3599.5, false, "01:00:00"}, {3725, false, "01:02:05"}, {3725, true, "01:02"},
      {360000, false, "100:00:00"},
  };
  for (const Hms& c : hms) EXPECT_EQ(FormatHMS(c.s, c.hours), c.text) << c.s;
  struct Text {
    double v;
    const char* text;
  };
  // Beside an hour, zero minutes or seconds are left out, but 59.6 s rounds to 60 and keeps its "0
  // Sec". Texts without an hour begin with a space.
  const Text durations[] = {{3720, "1 Hour 2 Min"}, {125, " 2 Min 5 Sec"}, {30, " 30 Sec"}, {3600, "1 Hour"},
                            {59.6, " 1 Min 0 Sec"}};
  for (const Text& c : durations) EXPECT_EQ(FormatDuration(c.v), c.text) << c.v;
  const Text times[] = {{2, "less than 5 secs"}, {3, "about 5 secs"},  {30, "about 30 secs"},
                        {31, "about 1 mins"},     {3600, "about 60 mins"}, {3960, "1.1 hrs"}};
  for (const Text& c : times) EXPECT_EQ(TimeText(c.v), c.text) << c.v;
  EXPECT_EQ(DistanceText(10), "10.0 miles");
  EXPECT_EQ(DistanceText(12), "12 miles");
  EXPECT_EQ(DistanceText(0.25), "0.2 miles");  // halves to even, like every engine number
  EXPECT_EQ(DistanceText(1, true), "1.6 km ");
  EXPECT_EQ(mapengine::engine().coord.CoordDecimals, 3);  // restored
}

// Positive angles mean left here, the reverse of TurnAngle, where right is positive. A limit
// belongs to the milder verb: 15 still continues, 45 still bears, and 120 is still a plain turn.
TEST_F(RouteTest, TurnWordsHaveStrictThresholds) {
  struct Case {
    double a;
    const char* verb;
    const char* side;
  };
  const Case cases[] = {
      {0, "Continue", ""},       {15, "Continue", ""},   {-15, "Continue", ""},      {15.5, "Bear", " Left"},
      {-30, "Bear", " Right"},  {45, "Bear", " Left"},  {46, "Turn", " Left"},      {-120, "Turn", " Right"},
      {121, "Turn and head", " Left"}, {-179, "Turn and head", " Right"},
  };
  for (const Case& c : cases) {
    std::string verb, side;
    TurnWords(c.a, verb, side);
    EXPECT_EQ(verb, c.verb) << c.a;
    EXPECT_EQ(side, c.side) << c.a;
  }
}

TEST_F(RouteTest, RoadTypeCodesAndNames) {
  const std::pair<int, const char*> codes[] = {{9, "A10"},  {10, "A20"}, {11, "A30"}, {12, "A35"}, {13, "A40"},
                                               {14, "A40"}, {20, "A99"}, {40, ""},    {41, "A00"}, {55, "A15"},
                                               {78, "A41"}, {93, "A63"}, {99, "A73"}, {100, "B00"}};
  for (const auto& [code, text] : codes) EXPECT_EQ(RoadTypeCode(code), text) << code;
  // Without AltNames one name survives, and the tab before the place becomes a line break, or
  // vanishes when no place follows.
  EXPECT_EQ(NamePreference("US 6/I-80"), "I-80");
  EXPECT_EQ(NamePreference("MAIN ST/SH 24/US 6\tNORTHGATE"), "US 6\r\nNORTHGATE");
  EXPECT_EQ(NamePreference("ELM ST\t"), "ELM ST");
  // With AltNames every name stays and only the order changes.
  routeSettings().AltNames = true;
  EXPECT_EQ(NamePreference("US 6/I-80"), "I-80/US 6");
  EXPECT_EQ(NamePreference("MAIN ST/CH 3/ELM ST"), "CH 3/ELM ST/MAIN ST");
  // Whole names are compared, so "I-8" is not found inside "I-80".
  EXPECT_TRUE(NameListContains("I-80", "US 6/I-80"));
  EXPECT_FALSE(NameListContains("I-8", "US 6/I-80"));
}

// A path made by hand: node positions and the road piece that ends at each.
class DirectionsTest : public RouteTest {
 protected:
  void path(const std::vector<std::tuple<MapUnit, MapUnit, std::string, int32_t, int32_t>>& steps) {
    // Sized before the loop because `p` keeps pointers into `nodes`; growing the vector later
    // could leave them dangling.
    nodes.resize(steps.size());
    p.clear();
    for (size_t i = 0; i < steps.size(); ++i) {
      const auto& [x, y, name, code, length] = steps[i];
      nodes[i].X = x;
      nodes[i].Y = y;
      // An empty name becomes index 0, meaning no name, since RoadNameIndex numbers real names
      // from 1.
      p.push_back({&nodes[i], uint8_t(code), name.empty() ? 0 : graph().RoadNameIndex(mapengine::ShortStr(name)), length});
    }
  }
  std::vector<TRouteNode> nodes;
  std::vector<RoutePathStep> p;
};

TEST_F(DirectionsTest, OneStreetGivesOneRowWithBothLines) {
  // 1.2 miles north on one street at 35 mph (123.4 s), in two pieces.
  path({{0, 0, "", 14, 0}, {0, 100, "ELM ST\t", 14, 60}, {0, 200, "ELM ST\t", 14, 60}});
  BuildDirections(p, DirectionSwitches{});
  const std::vector<std::string> want = {
      "1\t\tStart\t\t0\t0\t\t\t0.00000,0.00000\t",
      "2\tA40\tStarting on ELM ST head North\r\nDrive North for 1.2 miles (about 3 mins) \tELM ST\t00:02:03\t1.2\t35\tN "
      "\t0.00000,0.00000",
      "3\t\tFinish\t\t00:02:03\t1.2\t\t\t0.00000,0.01280",
  };
  EXPECT_EQ(window.rows, want);
  EXPECT_EQ(host.directions, (std::vector<std::string>{"ELM ST\t0.00000,0.00000\tContinue\t\t0.0 miles",
                                                       "ELM ST\t0.00000,0.01280\tContinue\t\t1.2 miles"}));
  ASSERT_EQ(host.routeRows.size(), 4u);  // the start, one per piece, the finish
  // The double space comes from the duration text, which starts with a space when there is no
  // hour.
  EXPECT_EQ(directionsResult().RouteSummaryText, "1.2 mi,  2 Min 3 Sec");
  EXPECT_EQ(window.status.back(), "Total:1.2 mi,  2 Min 3 Sec|");
}

TEST_F(DirectionsTest, TurnsStartNewRowsAndShortConnectorsDoNot) {
  // North on ELM, a 3-unit connector of another name, on along ELM, then right onto OAK.
  path({{0, 0, "", 14, 0},
        {0, 100, "ELM ST\t", 14, 50},
        {0, 103, "CONNECTOR\t", 14, 1},
        {0, 200, "ELM ST\t", 14, 50},
        {100, 200, "OAK AVE\t", 13, 10}});
  BuildDirections(p, DirectionSwitches{});
  // Start, ELM, OAK and finish: the connector gets no row and does not break ELM in two.
  ASSERT_EQ(window.rows.size(), 4u);
  EXPECT_NE(window.rows[1].find("Starting on ELM ST head North"), std::string::npos);
  EXPECT_NE(window.rows[2].find("\tA40\tTurn Right onto OAK AVE\r\nDrive East for 0.1 miles (about 2 mins) \tOAK AVE\t"),
            std::string::npos)
      << window.rows[2];
  EXPECT_EQ(host.directions[1].substr(0, 19), "OAK AVE\t0.00000,0.0");
  // The 1.0 miles is what was driven before the turn (50 + 1 + 50 hundredths), while the row above
  // gives OAK's own 0.1.
  EXPECT_NE(host.directions[1].find("\tTurn\t Right\t1.0 miles"), std::string::npos) << host.directions[1];
}

TEST_F(DirectionsTest, AStreetSignedWithTwoNamesGoesOn) {
  // The middle piece shares only one of its two names with its neighbours, and that is enough to
  // link all three.
  path({{0, 0, "", 9, 0}, {0, 100, "I-80\t", 9, 100}, {0, 200, "US 6/I-80\t", 9, 100}, {0, 300, "I-80\t", 9, 100}});
  BuildDirections(p, DirectionSwitches{});
  ASSERT_EQ(window.rows.size(), 3u);  // start, one I-80 row, finish
  EXPECT_NE(window.rows[1].find("Starting on I-80 head North\r\nDrive North for 3.0 miles"), std::string::npos)
      << window.rows[1];
}

TEST_F(DirectionsTest, OneRowPerPieceWithoutLinkingAndLegValuesWithoutTotals) {
  routeSettings().LinkSameName = false;
  path({{0, 0, "", 14, 0}, {0, 100, "ELM ST\t", 14, 70}, {0, 200, "ELM ST\t", 14, 70}});
  DirectionSwitches sw;
  sw.totals = false;
  sw.km = true;
  BuildDirections(p, sw);
  ASSERT_EQ(window.rows.size(), 4u);
  // Each row shows its own leg: 0.7 miles at 35 mph takes 72 s, and converts to 1.1 km at 56 km/h.
  EXPECT_EQ(window.rows[1], "2\tA40\t%\tELM ST\t00:01:12\t1.1\t56\tN \t0.00000,0.00000");
  EXPECT_EQ(window.rows[2], "3\tA40\t%\tELM ST\t00:01:12\t1.1\t56\tN \t0.00000,0.00640");
  // The total is converted from the full 1.4 miles (2.25 km), not added up from the rounded legs,
  // which would give 2.2.
  EXPECT_EQ(directionsResult().RouteDistanceText, "2.3 km");
}

TEST_F(DirectionsTest, AnEmptyPathGivesTheFailureRows) {
  BuildDirections({}, DirectionSwitches{});
  EXPECT_EQ(window.rows, std::vector<std::string>{"\t\tFailure: Roadway Disconnected!\t\t\t\t\t\t"});
  window.rows.clear();
  // Index 4 is the street class. A class with priority 0 stays out of the graph, which can itself
  // disconnect a route, hence the extra hint row.
  routeSettings().RoadPriority[4] = 0;
  BuildDirections({}, DirectionSwitches{});
  EXPECT_EQ(window.rows, (std::vector<std::string>{"\t\tFailure: Roadway Disconnected!\t\t\t\t\t\t",
                                                    "\t\tSome Priorities May be Zero!"}));
}
