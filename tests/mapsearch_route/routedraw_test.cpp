#include <QImage>
#include <map>
#include <regex>

#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routedraw.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/recordingdc.h"
#include "routefixture.h"
#include "tests/support/engineview.h"

using namespace mapsearch;
using mapengine::MapUnit;
using platform::ColorRef;

namespace {

constexpr QRgb kGround = 0xFF808080;  // the "map" under the band

QImage ground(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kGround);
  return img;
}

ColorRef at(const QImage& img, int x, int y) { return ColorRef::fromArgb(img.pixel(x, y)); }

}  // namespace

// The band lets the map show through the clear bits of its pattern: 10, 25, 50 percent, and the
// solid type merges the colour over everything.
TEST_F(RouteTest, BandPatternsShowTheMapThroughTheirClearBits) {
  struct Case {
    int type;
    int setPerBlock;  // of 64 pixels
  };
  const Case cases[] = {{0, 8}, {1, 16}, {2, 32}, {3, 64}};
  for (const Case& c : cases) {
    RoadOption(0x31, c.type);
    RoadOption(0x30, 0x00FFFF);  // yellow
    MakeHighlightPatterns();
    QImage img = ground(64, 48);
    {
      platform::PainterDc dc(img);
      DrawRouteSegment(dc, {0, 24}, {64, 24}, 20);
    }
    // A 64 x 16 block inside the band (rows 16..31 lie within 9 pixels of the centre line).
    std::map<uint32_t, int> colours;
    for (int y = 16; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ++colours[at(img, x, y).value()];
    const uint32_t yellow = 0x00FFFF, grey = 0x808080, merged = 0x80FFFF;
    if (c.type == 3) {
      EXPECT_EQ(colours[merged], 64 * 16) << "solid: the colour merged over the map";
    } else {
      EXPECT_EQ(colours[yellow], c.setPerBlock * 16) << c.type;
      EXPECT_EQ(colours[grey], (64 - c.setPerBlock) * 16) << c.type;
    }
    EXPECT_EQ(at(img, 10, 5).value(), grey) << "outside the band";
    EXPECT_EQ(at(img, 10, 42).value(), grey);
  }
}

TEST_F(RouteTest, MarkerShapes) {
  QImage img = ground(200, 40);
  {
    platform::PainterDc dc(img);
    for (int shape = 1; shape <= 8; ++shape) DrawMarkerAt(dc, 20 * shape, 20, shape, ColorRef(0x0000FF));
  }
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {20, 20, 0x0000FF},  {20 - 7, 20, 0xFFFFFF}, {20 - 10, 20, 0x808080},  // circle: red in white
      {40, 20, 0x0000FF},  {40 - 7, 20 - 7, 0xFFFFFF}, {40 + 8, 20 + 8, 0},    // square, black rim
      {60, 20, 0x0000FF},  {60 - 7, 20, 0xFFFFFF}, {60 - 6, 20 - 6, 0x808080},  // diamond
      {80, 20 + 1, 0x0000FF}, {80, 20 - 6, 0xFFFFFF},                          // triangle
      {100 + 14, 20, 0x0000FF}, {100 + 21, 20 + 5, 0xFFFFFF}, {100 - 4, 20, 0x808080},  // arrow left
      {120 - 14, 20, 0x0000FF}, {140, 20 + 14, 0x0000FF}, {140, 20 - 5, 0x808080},  // right, up
      {160, 20 - 14, 0x0000FF}, {160, 20 + 5, 0x808080},                          // down
  };
  for (const Probe& p : probes) EXPECT_EQ(at(img, p.x, p.y).value(), p.colour) << p.x << "," << p.y;
}

// Arrowheads keep their spacing across segment ends: heads every 20 pixels along a polyline of
// short pieces, wherever the pieces end.
TEST_F(RouteTest, ArrowheadsKeepTheirSpacingAcrossSegments) {
  platform::RecordingDc dc;
  routeDrawState().ArrowPhase = 0;
  const platform::Point pts[] = {{0, 0}, {7, 0}, {19, 0}, {26, 0}, {60, 0}, {61, 0}, {100, 0}};
  for (size_t i = 1; i < std::size(pts); ++i) ArrowLine(dc, pts[i - 1], pts[i], 20);
  std::vector<int> tips;
  const std::regex polygon("Polygon 3: (-?\\d+),(-?\\d+) (-?\\d+),(-?\\d+)");
  for (const std::string& line : dc.lines()) {
    std::smatch m;
    if (std::regex_search(line, m, polygon)) tips.push_back(std::stoi(m[3]));  // the tip point
  }
  EXPECT_EQ(tips, (std::vector<int>{6, 26, 46, 66, 86}));  // heads at 0, 20, 40, 60, 80 plus the tip
  EXPECT_DOUBLE_EQ(routeDrawState().ArrowPhase, 0);  // the next head falls at 100: the end
  // A segment of no length draws nothing and leaves the phase.
  dc.clear();
  ArrowLine(dc, {5, 5}, {5, 5}, 20);
  EXPECT_TRUE(dc.lines().empty());
}

TEST_F(RouteTest, RouteFontsAndPatternBitmaps) {
  const platform::Font f = RouteFont("Arial", 12, 1 | 4, true);
  EXPECT_EQ(f.height, -12);
  EXPECT_EQ(f.weight, 700);
  EXPECT_FALSE(f.italic);
  EXPECT_TRUE(f.underline);
  EXPECT_EQ(f.escapement, 1);
  EXPECT_EQ(RouteFont("Arial", -9, 2, false).weight, 400);
  RoadOption(0x31, 0);
  RoadOption(0x30, 0x0000FF);
  MakeHighlightPatterns();
  // "10": rows 0x88, 0, 0x22, 0, ...: bit j of row byte i.
  const auto& st = routeDrawState();
  EXPECT_EQ(st.pattern, (std::array<uint8_t, 8>{0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}));
  EXPECT_EQ(st.colourBitmap.pixel(3, 0).value(), 0x0000FFu);
  EXPECT_EQ(st.colourBitmap.pixel(2, 0).value(), 0u);
  EXPECT_EQ(st.maskBitmap.pixel(7, 0).value(), 0u);
  EXPECT_EQ(st.maskBitmap.pixel(1, 2).value(), 0u);
  EXPECT_EQ(st.maskBitmap.pixel(1, 1).value(), 0xFFFFFFu);
  RoadOption(0x31, 3);
  MakeHighlightPatterns();
  EXPECT_EQ(st.maskBitmap.pixel(4, 4).value(), 0x808080u);
}

// ---- the overlay over a small route, checked as pictures with ImageMagick's compare ----------

namespace {

// The number of pixels ImageMagick's compare finds different; -1 when it could not compare.
long differingPixels(const std::string& a, const std::string& b) {
  const std::string cmd = "compare -metric AE '" + a + "' '" + b + "' null: 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[256] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  buf[n] = 0;
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  return end == buf ? -1 : long(v);
}

}  // namespace

class RouteDrawing : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    flatScale();
    // A street grid of 10-unit blocks with an interstate along x = 45 and a ramp onto it.
    auto& g = graph();
    const int32_t elm = g.RoadNameIndex("ELM ST\t");
    for (MapUnit x = 5; x <= 35; x += 10)
      for (MapUnit y = 5; y <= 35; y += 10) {
        if (x + 10 <= 35) g.AddRouteEdge(x, y, x + 10, y, RcStreet, elm, 10);
        if (y + 10 <= 35) g.AddRouteEdge(x, y, x, y + 10, RcStreet, elm, 10);
      }
    g.AddRouteEdge(45, 0, 45, 20, RcInterstate, 0, 20);
    g.AddRouteEdge(45, 20, 45, 40, RcInterstate, 0, 20);
    g.AddRouteEdge(35, 15, 45, 20, RcRamp, 0, 11);
    routeSettings().RouteType = 4;
    search().AStarSearch(at(5, 5), at(35, 35));
    search().BuildRoutePath(at(35, 35));
    RouteState& rs = routeState();
    rs.startNode = at(5, 5);
    rs.finishNode = at(35, 35);
    rs.RouteStartX = 2;
    rs.RouteStartY = 2;
    rs.RouteFinishX = 38;
    rs.RouteFinishY = 38;
    testsupport::setEngineView(0, 0, 4, 200, 160);
  }
  static TRouteNode* at(MapUnit x, MapUnit y) { return routeNodes().FindNodeNear(x, y, 0); }

  // Draws the overlay on a map-grey picture and compares it with the golden one.
  void expectPicture(const std::string& name) {
    QImage img = ground(200, 160);
    {
      platform::PainterDc dc(img);
      DrawRouteOverlay(dc);
    }
    const std::string golden = std::string(PROJECT_SOURCE_DIR) + "/tests/mapsearch_route/golden/" + name + ".png";
    const std::string actual = (dir / (name + ".png")).string();
    ASSERT_TRUE(img.save(QString::fromStdString(actual)));
    if (std::getenv("UPDATE_GOLDEN")) {
      ASSERT_TRUE(img.save(QString::fromStdString(golden)));
      return;
    }
    EXPECT_EQ(differingPixels(actual, golden), 0) << name << ": " << actual << " against " << golden;
  }
};

TEST_F(RouteDrawing, BandOfEachType) {
  routeState().RouteFlags = RT_Hatch;
  for (int type = 0; type <= 3; ++type) {
    RoadOption(0x31, type);
    expectPicture("band" + std::to_string(type));
  }
}

TEST_F(RouteDrawing, ConnectorsMarkersAndArrows) {
  routeState().RouteFlags = RT_Hatch | RT_Spots;
  mapengine::mapSettings().RouteDumpFile = true;  // arrowheads over the band
  expectPicture("overlay");
  // Without a path nothing is drawn, markers included.
  search().ClearRoutePath();
  QImage img = ground(200, 160);
  {
    platform::PainterDc dc(img);
    DrawRouteOverlay(dc);
  }
  EXPECT_EQ(img, ground(200, 160));
}

TEST_F(RouteDrawing, NetworkWithSearchState) {
  routeState().RouteFlags = RT_Spots;
  mapengine::mapSettings().NetworkDisplay = true;
  expectPicture("network");
  // A node the search never reached gets no box: the interstate's far end.
  EXPECT_EQ(at(45, 40)->State, NodeState::Unreached);
}

TEST_F(RouteDrawing, APrintRequestIsCarriedOutOnce) {
  routeState().RouteFlags = RT_Spots | RT_PrtMap | RT_PrtDir;
  platform::RecordingDc dc({200, 160});
  DrawRouteOverlay(dc);
  DrawRouteOverlay(dc);
  EXPECT_EQ(window.prints, (std::vector<std::pair<bool, bool>>{{true, true}}));
  EXPECT_EQ(routeState().RouteFlags, RT_Spots);
}

TEST_F(RouteDrawing, HostMarkersAtMapPoints) {
  platform::RecordingDc dc({200, 160});
  DrawObjectMarker(dc, 0, 0, 1, ColorRef(0x0000FF));  // the point (0, 0) is no point
  EXPECT_TRUE(dc.lines().empty());
  DrawObjectMarker(dc, 10, 10, 1, ColorRef(0x0000FF));
  DrawObjectMarker(dc, 10, 10, 9, ColorRef(0x0000FF));  // no such type
  int ellipses = 0;
  for (const std::string& l : dc.lines()) ellipses += l.rfind("Ellipse", 0) == 0;
  EXPECT_EQ(ellipses, 2);  // outer and inner circle at screen (40, 120)
  EXPECT_NE(dc.text().find("Ellipse 32,112,49,129"), std::string::npos) << dc.text();
}
