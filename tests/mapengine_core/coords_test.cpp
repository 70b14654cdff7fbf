// Coordinate texts in every notation, typed pairs, georeference lines, distances (checked
// against GeographicLib's GeodSolve on a sphere of 3960 miles), scales and compass directions.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/textutil.h"

namespace mapengine::test {
namespace {

constexpr double kMetresPerMile = 1609.344;

class CoordTest : public EngineTest {};

TEST_F(CoordTest, TextsOfTheExamples) {
  eng().coord.CoordDecimals = 3;
  const double v = -87.5 * 15625;
  EXPECT_EQ(CoordToText(CmDegMinSec, v), "- 87\xB0" "30' 00\"");
  EXPECT_EQ(CoordToText(CmDecimal, v), "-87.5");
  EXPECT_EQ(CoordToText(CmDegDecMin, v), "- 87 30.00'");
  EXPECT_EQ(CoordToText(CmMapUnits, v), "-1367187.5000");
  EXPECT_EQ(CoordToText(CmDecimal, 41.25 * 15625), " 41.25");
  EXPECT_EQ(CoordToText(CmDecimal, 0), " 0");
  EXPECT_EQ(CoordToText(CmDecimal, 15625 * 10), " 10");
  EXPECT_EQ(CoordToText(CmDegDecMin, 15625 * 5.1), "   5 6.00'");
  EXPECT_EQ(CoordToText(CmDegDecMin, 15625 * 5.001), "   5 0.06'");
  EXPECT_EQ(CoordToText(4, v), "-<>");
  EXPECT_EQ(CoordToText(-1, 5), " <>");
  eng().coord.CoordDecimals = 2;
  EXPECT_EQ(CoordToText(CmDegMinSec, v), "- 87\xB0" "30' ");
  eng().coord.CoordDecimals = 1;
  EXPECT_EQ(CoordToText(CmDegMinSec, 15625 * 3.75), "   3\xB0 ");
  eng().coord.CoordDecimals = 3;
  EXPECT_EQ(CoordToText(CmDegMinSec, 15625 * 3.75), "   3\xB0" "45' 00\"");
  eng().coord.CoordMode = CmDecimal;
  EXPECT_EQ(FmtCoord(v), "-87.5");
  EXPECT_EQ(CoordPairToText(-1367188, 644531, CdLonLat), "-87.500032, 41.249984");
  EXPECT_EQ(CoordPairToText(-1367188, 644531, CdLatLon), " 41.249984,-87.500032");
  EXPECT_EQ(UnitsPairToText(-1367188, 644531), "-87.50003,41.24998");
  EXPECT_EQ(eng().coord.CoordDecimals, 3) << "restored after the call";
}

// Reads a text of any notation back into map units, through the typed-pair reader where the
// notation allows it.
double readBack(int mode, const ShortStr& text) {
  std::string t = text.str();
  const bool neg = t[0] == '-';
  t = t.substr(1);
  MapUnit x = 0, y = 0;
  switch (mode) {
    case CmDegMinSec: {
      for (char& c : t)
        if (c == '\xB0' || c == '\'') c = ':';
      std::erase(t, '"');
      std::erase(t, ' ');
      EXPECT_TRUE(ParseCoordPair(ShortStr(t + ",0"), x, y)) << t;
      break;
    }
    case CmDegDecMin: {
      const size_t sp = t.find_last_of(' ');
      std::string d = t.substr(0, sp), m = t.substr(sp + 1);
      m.pop_back();  // the minute sign
      EXPECT_TRUE(ParseCoordPair(ShortStr(d + ":" + m + ",0"), x, y)) << t;
      break;
    }
    case CmDecimal:
      EXPECT_TRUE(ParseCoordPair(ShortStr(t + ",0"), x, y)) << t;
      break;
    case CmMapUnits:
      return (neg ? -1 : 1) * std::stod(t);
  }
  return neg ? -double(x) : double(x);
}

TEST_F(CoordTest, EveryNotationWrittenAndReadBack) {
  eng().coord.CoordDecimals = 3;
  const double values[] = {0,        1,          -1,        7812,       -7812,      1367188,  -1367188,
                           644531,   -2812500,   2812500,   1406250,    -1406250,   123456,   -987654,
                           15625,    15624,      234375,    -2734375,   1328125,    5,        -3};
  // Greatest error of each notation in map units: whole seconds are truncated; the decimal
  // notation keeps 6 decimals; decimal minutes keep 2 decimals.
  const double tolerance[] = {15625.0 / 3600.0, 0.0, 1e-4, 15625.0 * 0.005 / 60.0};
  for (int mode = 0; mode <= 3; ++mode)
    for (double v : values) {
      const ShortStr text = CoordToText(mode, v);
      SCOPED_TRACE(text.str());
      const double back = readBack(mode, text);
      if (mode == CmDegMinSec) {
        EXPECT_LE(std::fabs(v) - std::fabs(back), tolerance[mode] + 0.5);
        EXPECT_GE(std::fabs(v) - std::fabs(back), -0.5);
      } else {
        EXPECT_LE(std::fabs(back - v), tolerance[mode] + 1e-9);
      }
    }
}

TEST_F(CoordTest, ParseCoordPairCases) {
  struct Case {
    const char* text;
    bool ok;
    MapUnit x, y;
  };
  const Case cases[] = {
      {"-87.5 , 41.25", true, -1367188, 644531},
      {"12:30,45", true, 195312, 703125},
      {"-0:30,0", true, 7812, 0},  // the sign comes from the degrees alone
      {"-12:30:36,1", true, -195469, 15625},
      {"+1.5,-2", true, 23438, -31250},
      {" 1 , 2 ", true, 15625, 31250},
      {"180,-90", true, 2812500, -1406250},
      {"-180:0:0,90:0", true, -2812500, 1406250},
      {"1e3,2", false, 0, 0},  // beyond 180 degrees of longitude
      {"180.00001,0", false, 0, 0},
      {"-180.00001,0", false, 0, 0},
      {"0,90.00001", false, 0, 0},
      {"0,-90.00001", false, 0, 0},
      {"179:60:1,0", false, 0, 0},
      {"0,-89:59:60.1", false, 0, 0},
      {"0,180", false, 0, 0},  // a longitude's range is no latitude's
      {"12.5", false, 0, 0},
      {"", false, 0, 0},
      {",1", false, 0, 0},
      {"1,", false, 0, 0},
      {"abc,1", false, 0, 0},
      {"1,abc", false, 0, 0},
      {"1,2,3", false, 0, 0},
      {"1:,2", false, 0, 0},
      {"1:2:3:4,5", false, 0, 0},
      {"1:2,3:x", false, 0, 0},
      {"200000,1", false, 0, 0},  // beyond 32-bit map units
      {"1,-200000", false, 0, 0},
      {"1,nan", false, 0, 0},
      {"1,inf", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MapUnit x = 111, y = 222;
    EXPECT_EQ(ParseCoordPair(c.text, x, y), c.ok);
    if (c.ok) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    } else {
      // A failure stores nothing, also when only the second value is wrong.
      EXPECT_EQ(x, 111);
      EXPECT_EQ(y, 222);
    }
  }
}

TEST_F(CoordTest, GeoreferenceTexts) {
  EXPECT_DOUBLE_EQ(ParseDMSText("N 41:15:00"), 41.25);
  EXPECT_DOUBLE_EQ(ParseDMSText("-87:30"), -87.5);
  EXPECT_DOUBLE_EQ(ParseDMSText("12.5abc"), 12.5);
  EXPECT_DOUBLE_EQ(ParseDMSText("1.2.3"), 0.0);
  EXPECT_DOUBLE_EQ(ParseDMSText("10:30:36:99"), 10.51);
  EXPECT_DOUBLE_EQ(ParseDMSText(""), 0.0);
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ParseExtentText("-122,37.5,-122.5,38", x1, y1, x2, y2);
  EXPECT_EQ(x1, -1914062);  // -1914062.5 to even
  EXPECT_EQ(y1, 593750);
  EXPECT_EQ(x2, -1906250);
  EXPECT_EQ(y2, 585938);  // 585937.5 to even
  ParseExtentText("*-122,37.5,-122.5,38", x1, y1, x2, y2);
  EXPECT_EQ(x1, -1906250);
  EXPECT_EQ(y1, 585938);
  EXPECT_EQ(x2, -1914062);
  EXPECT_EQ(y2, 593750);
  ParseExtentText("-122:30:00,37:30", x1, y1, x2, y2);
  EXPECT_EQ(x1, -1914062);
}

struct Pair {
  double lat1, lon1, lat2, lon2;
};

// Runs GeodSolve on a sphere of 3960 miles; distances in miles.
std::vector<double> geodSolveMiles(const std::vector<Pair>& pairs) {
  namespace fs = std::filesystem;
  const fs::path in = fs::path(PROJECT_BINARY_DIR) / "testhome" / "geodsolve-input.txt";
  fs::create_directories(in.parent_path());
  {
    std::ofstream f(in);
    f.precision(12);
    for (const Pair& p : pairs) f << p.lat1 << ' ' << p.lon1 << ' ' << p.lat2 << ' ' << p.lon2 << '\n';
  }
  const std::string cmd = "GeodSolve -i -e " + std::to_string(3960.0 * kMetresPerMile) + " 0 -p 9 < '" +
                          in.string() + "'";
  std::vector<double> out;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::istringstream ss(line);
    double azi1 = 0, azi2 = 0, s12 = 0;
    if (ss >> azi1 >> azi2 >> s12) out.push_back(s12 / kMetresPerMile);
  }
  ::pclose(f);
  return out;
}

TEST_F(CoordTest, SphereDistanceAgreesWithGeodSolve) {
  const std::vector<Pair> pairs = {
      {0, 0, 0, 1},                 // one degree of the equator
      {37.8044, -122.2712, 40.7128, -74.006},  // Oakland to New York
      {41.25, -87.5, 41.25, -87.4},
      {25.76, -80.19, 61.22, -149.9},   // Miami to Anchorage
      {45, -100, 45.5, -100},
      {10, -170, -10, 170},
      {0, 0, 0, 179},
      {60, -150, 60, -30},
      {37.80, -122.27, 37.81, -122.26},  // about a mile
      {-33.9, 18.4, 51.5, -0.1},
  };
  const std::vector<double> expected = geodSolveMiles(pairs);
  ASSERT_EQ(expected.size(), pairs.size()) << "GeodSolve (Debian geographiclib-tools) must be installed";
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    const double d = SphereDistance(p.lon1 * 15625, p.lat1 * 15625, p.lon2 * 15625, p.lat2 * 15625);
    // The cosine rule held in six-byte reals loses a few metres on short distances.
    EXPECT_NEAR(d, expected[i], 0.02 + expected[i] * 1e-6) << "pair " << i;
    EXPECT_NEAR(eng().coord.CentralAngle * kEarthRadiusMiles, d, 1e-6);
  }
  EXPECT_NEAR(SphereDistance(0, 0, 15625, 0), 3960 * std::numbers::pi / 180, 1e-3);
  EXPECT_EQ(SphereDistance(123456, 654321, 123456, 654321), 0.0);
}

TEST_F(CoordTest, RadiusToSpans) {
  double dx = 0, dy = 0;
  ASSERT_TRUE(RadiusToSpans(-1367188, 644531, 10, dx, dy));
  const double milesPerDeg = 3960 * std::numbers::pi / 180;
  EXPECT_NEAR(dy, 10 / milesPerDeg * 15625, 2);
  EXPECT_NEAR(dx, 10 / (milesPerDeg * std::cos(41.25 * std::numbers::pi / 180)) * 15625, 3);
  dx = dy = -1;
  EXPECT_FALSE(RadiusToSpans(0, 1406250, 10, dx, dy));  // at a pole the x span has no length
  EXPECT_TRUE(eng().EngineError);
  EXPECT_EQ(dx, -1);
}

TEST_F(CoordTest, ScalesInMilesPerInch) {
  EXPECT_NEAR(ScaleForMiles(500), 6.777e-4, 1e-7);
  EXPECT_EQ(ScaleForMiles(0), 1.0);
  eng().coord.ScreenPPI = 200;
  EXPECT_NEAR(ScaleForMiles(500), 2 * 6.777e-4, 2e-7);
  eng().coord.ScreenPPI = 100;
  TViewRec& v = CurView();
  v.Bottom = 40 * 15625 - 1000;
  v.Top = 40 * 15625 + 1000;
  EXPECT_DOUBLE_EQ(ViewScaleForMiles(25), ScaleForMiles(25));
  EXPECT_DOUBLE_EQ(CenterScaleForMiles(25), ScaleForMiles(25));
  EXPECT_EQ(ViewScaleForMiles(0), 1.0);
  EXPECT_EQ(CenterScaleForMiles(0), 1.0);
  v.Bottom = -1406250;
  v.Top = -1406250;
  EXPECT_TRUE(std::isfinite(CenterScaleForMiles(25)));
  v.Bottom = 0;
  v.Top = 0;
  // A mile spans more longitude at 40 degrees than at the equator, so the equator's scale is 1 / cos 40 times as large.
  EXPECT_NEAR(ViewScaleForMiles(500) / ScaleForMiles(500), 1 / std::cos(40 * std::numbers::pi / 180), 1e-9);
}

TEST_F(CoordTest, AngleOfQuadrants) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    double x, y, a;
  };
  const Case cases[] = {{1, 0, 0},           {1, 1, pi / 4},      {0, 1, pi / 2},  {-1, 1, 3 * pi / 4},
                        {-1, 0, pi},         {-1, -1, 5 * pi / 4}, {0, -1, 3 * pi / 2},
                        {1, -1, 7 * pi / 4}, {0, 0, 3 * pi / 2}};
  for (const auto& c : cases) EXPECT_NEAR(AngleOf(c.x, c.y), c.a, 1e-12) << c.x << "," << c.y;
}

TEST_F(CoordTest, CompassDirections) {
  struct Case {
    MapUnit dx, dy;
    const char *abbrev, *word, *degrees;
  };
  // Each word covers the 45 degrees centred on its direction.
  const Case cases[] = {
      {10, 9, "NE", "Northeast", "42"},  {10, 11, "NE", "Northeast", "48"}, {1, 1, "NE", "Northeast", "45"},
      {10, 4, "E ", "East", "22"},       {10, 5, "NE", "Northeast", "26"},  {0, 5, "N ", "North", "90"},
      {-1, 1, "NW", "Northwest", "135"}, {-10, 9, "NW", "Northwest", "138"}, {-5, 0, "W ", "West", "180"},
      {-1, -1, "SW", "Southwest", "225"}, {-10, -11, "SW", "Southwest", "228"}, {1, -1, "SE", "Southeast", "315"},
      {10, -9, "SE", "Southeast", "318"}, {0, 0, "S ", "South", "270"},  {1, -1000000, "S ", "South", "270"},
      {1000, -1, "E ", "East", "360"},   {10, -4, "E ", "East", "338"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_EQ(CompassDir(100, 200, 100 + c.dx, 200 + c.dy, 1), c.abbrev);
    EXPECT_EQ(CompassDir(100, 200, 100 + c.dx, 200 + c.dy, 2), c.word);
    EXPECT_EQ(CompassDir(100, 200, 100 + c.dx, 200 + c.dy, 0), c.degrees);
  }
  // Far corners of the 32-bit range do not overflow.
  EXPECT_EQ(CompassDir(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1), "NE");
}

TEST_F(CoordTest, DegreesAndUnits) {
  EXPECT_DOUBLE_EQ(UnitsToDeg(15625), 1.0);
  EXPECT_DOUBLE_EQ(UnitsToDeg(-1367188), -87.500032);
  EXPECT_EQ(DegToUnits(-87.5), -1367188);
  EXPECT_EQ(DegToUnits(41.25), 644531);
  EXPECT_EQ(DegToUnits(1e6), 2147483647);
  EXPECT_EQ(DegToUnits(-1e6), -2147483647);
}

}  // namespace
}  // namespace mapengine::test
