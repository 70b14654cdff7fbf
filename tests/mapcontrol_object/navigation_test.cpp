// View navigation and coordinate conversion of the map object.
#include <cmath>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapobjectfixture.h"

using namespace mapobjecttest;
using mapcontrol::TVxObject;
using mapengine::CurView;
using mapengine::engine;
using mapengine::TViewRec;

namespace {

// A control zoomed in around the middle of the synthetic city (nothing clamps a pan there).
class NavigationTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    c = makeControl(300, 200);
    c->setMagnitude(12);  // one mile per inch
    log.attach(*c);
  }
  void TearDown() override {
    c.reset();
    MapObjectTest::TearDown();
  }
  size_t passes() const { return log.mapViews.size(); }

  std::unique_ptr<TVxObject> c;
  PaintLog log;
};

double pixelDegrees() { return 1.0 / CurView().ScaleX * 6.4e-5; }

}  // namespace

TEST_F(NavigationTest, MagnitudeSelectsTheTableEntryAndReadsItBack) {
  for (int v = 0; v < 16; ++v) {
    c->setMagnitude(v);
    const double miles = mapengine::ViewScaleForMiles(CurView().ScaleX);
    EXPECT_NEAR(miles / mapcontrol::kMagnitudeMiles[v], 1.0, 1e-3) << v;
    EXPECT_EQ(c->Magnitude(), v);
  }
  // Out of the range: nothing.
  const TViewRec view = CurView();
  const size_t before = passes();
  c->setMagnitude(16);
  c->setMagnitude(-1);
  EXPECT_EQ(CurView(), view);
  EXPECT_EQ(passes(), before);
}

TEST_F(NavigationTest, MagnitudeAndScaleWritesAreComparedWithTheView) {
  c->setMagnitude(10);
  const TViewRec shown = CurView();
  const size_t before = passes();
  c->setMagnitude(10);
  EXPECT_EQ(CurView(), shown) << "the same value again does nothing";
  EXPECT_EQ(passes(), before);
  // After the user zoomed, the same value brings its scale back.
  c->ZoomIn();
  ASSERT_NE(CurView().ScaleX, shown.ScaleX);
  c->setMagnitude(10);
  EXPECT_NEAR(CurView().ScaleX / shown.ScaleX, 1.0, 1e-5);

  const double s = CurView().ScaleX * 1.5;
  c->setScale(s);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, s);
  EXPECT_NEAR(c->Scale(), s, 5e-7);
  c->ZoomOut();
  ASSERT_NE(CurView().ScaleX, s);
  c->setScale(s);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, s) << "written again after a zoom, the scale applies";
  // A scale write only invalidates: the layers are not drawn again until the view changes.
  const size_t drawn = passes();
  widgettest::pumpFor(30);
  EXPECT_EQ(passes(), drawn);
  // The engine's limits apply.
  c->setScale(1e9);
  EXPECT_LE(CurView().ScaleX, mapengine::ScaleForMiles(0.025));
}

TEST_F(MapObjectTest, MagnitudeWrittenBeforeTheFirstPaintIsIgnored) {
  TVxObject c;
  const TViewRec view = CurView();
  c.setMagnitude(3);
  c.setMiles(2);
  EXPECT_EQ(CurView(), view);
}

// Pixels per map unit at which one screen inch shows `miles` at `latitude` (a sphere of radius
// 3960 miles); the same formula turns a scale back into miles per inch.
double scaleFor(double miles, double latitude) {
  const double ppi = engine().coord.ScreenPPI;
  return ppi * 0.000064 / (57.2957795 / (3960 * std::cos(latitude * M_PI / 180)) * miles);
}

TEST_F(NavigationTest, MilesAreCutToHundredths) {
  const TViewRec before = CurView();
  c->setMiles(2.567);
  EXPECT_TRUE(c->ViewChanged()) << "the view is marked for the next paint";
  EXPECT_EQ(engine().view.slot(mapengine::VsPrevious), before) << "the view it replaced is the previous view";
  // The value is cut to 2.56, not rounded to 2.57, and set at the engine's fixed latitude of 40 degrees.
  EXPECT_NEAR(CurView().ScaleX / scaleFor(2.56, 40), 1.0, 1e-6);
  EXPECT_NEAR((double(CurView().Left) + CurView().Right) / 2, (double(before.Left) + before.Right) / 2, 1);
  // Read back at the view centre's latitude, cut toward zero.
  const double lat = double((int64_t(CurView().Bottom) + CurView().Top) / 2) * 6.4e-5;
  const double miles = scaleFor(CurView().ScaleX, lat);
  EXPECT_NEAR(c->Miles(), std::trunc(miles * 100) / 100, 1e-9);
  EXPECT_NEAR(c->Kms(), std::trunc(miles * 1.609344 * 100) / 100, 1e-9);
  EXPECT_LE(c->Miles(), miles);
  c->setKms(10);
  EXPECT_NEAR(CurView().ScaleX / scaleFor(6.21, 40), 1.0, 1e-6) << "10 km is 6.2137 miles, cut to 6.21";
}

TEST_F(NavigationTest, ZoomPanMovesThreeQuartersOfTheView) {
  struct Case {
    int i;
    int sx, sy;
  } cases[] = {{3, 1, 0}, {12, 0, -1}, {5, -1, 1}, {10, 1, -1}, {0, 0, 0}, {4, 0, 1}, {1, -1, 0}};
  for (const Case& k : cases) {
    const TViewRec v = CurView();
    const size_t before = passes();
    c->ZoomPan(k.i);
    const int64_t dx = std::llround((double(v.Right) - v.Left) * 0.75);
    const int64_t dy = std::llround((double(v.Top) - v.Bottom) * 0.75);
    EXPECT_EQ(CurView().Left, v.Left + k.sx * dx) << k.i;
    EXPECT_EQ(CurView().Bottom, v.Bottom + k.sy * dy) << k.i;
    EXPECT_EQ(passes(), before + 1) << "every pan repaints, 0 included";
    if (k.i != 0) EXPECT_EQ(engine().view.slot(mapengine::VsPrevious), v);
  }
}

TEST_F(NavigationTest, ZoomsFitsAndTurns) {
  const TViewRec start = CurView();
  c->ZoomIn();
  EXPECT_NEAR(CurView().ScaleX / start.ScaleX, 2.0, 0.01);
  c->ZoomLast();
  EXPECT_EQ(CurView().Left, start.Left);
  c->ZoomOut();
  EXPECT_NEAR(start.ScaleX / CurView().ScaleX, 2.0, 0.01);
  c->ZoomWindow(-122.4, 37.7, -122.2, 37.9);
  EXPECT_LE(c->LonLeft(), -122.4 + 1e-3);
  EXPECT_GE(c->LonRight(), -122.2 - 1e-3);
  c->ZoomAll();
  EXPECT_NEAR(c->LonLeft(), -130, 5);
  // Fitting to the window's pixels: the 100 by 100 pixel square fits the 300 by 200 window by its
  // height, so the scale doubles around the square's centre.
  const TViewRec all = CurView();
  const double px = 6.4e-5 / all.ScaleX, py = 6.4e-5 / all.ScaleY;
  const double west = c->LonLeft() + 50 * px, east = c->LonLeft() + 150 * px;
  const double north = c->LatTop() - 40 * py, south = c->LatTop() - 140 * py;
  const size_t fitted = passes();
  c->ZoomIWindow(50, 40, 150, 140);
  EXPECT_NEAR(CurView().ScaleX / all.ScaleX, 2.0, 0.02);
  EXPECT_LE(c->LonLeft(), west + px);
  EXPECT_GE(c->LonRight(), east - px);
  EXPECT_NEAR(c->LatTop(), north, 2 * py);
  EXPECT_NEAR(c->LatBottom(), south, 2 * py);
  EXPECT_NEAR((c->LonLeft() + c->LonRight()) / 2, (west + east) / 2, 2 * px);
  EXPECT_EQ(engine().view.slot(mapengine::VsPrevious), all);
  EXPECT_EQ(passes(), fitted + 1);
  // No underlay: no fit and no repaint.
  const size_t before = passes();
  const TViewRec view = CurView();
  c->ZoomUnderlay();
  EXPECT_EQ(passes(), before);
  EXPECT_EQ(CurView(), view);
  // Turning keeps the previous view.
  const TViewRec prev = engine().view.slot(mapengine::VsPrevious);
  c->Rotate(90);
  EXPECT_NEAR(mapengine::renderState().options.RotationAngle, M_PI / 2, 1e-12);
  EXPECT_EQ(engine().view.slot(mapengine::VsPrevious), prev);
  c->Rotate(0.4);  // rounds to 0 whole degrees: drawn unturned
  EXPECT_FALSE(mapengine::CurrentTransform().MapRotated);
  c->Rotate(0);
  // ResizeCtl: the scale at which the old extent fits the size.
  const TViewRec old = CurView();
  c->ResizeCtl(600, 400);
  EXPECT_NEAR(CurView().ScaleX / old.ScaleX, 2.0, 0.02);
}

// A turn by any number of degrees shows what the same angle within one turn shows: the angle is
// taken modulo 360 (3e9 degrees once overflowed the street labels' whole degrees). The view is
// close enough in the synthetic city for street labels.
TEST_F(NavigationTest, TurnsAreTakenWithinOneTurnAndNonFiniteAnglesAreRefused) {
  c->ZoomWindow(-121.76, 37.89, -121.74, 37.91);
  c->Rotate(120);
  const QImage turned = c->surfaceImage();
  struct Case {
    double degrees;
    int whole;
  } cases[] = {{3e9, 120}, {-3e9, -120}, {360 * 1e12 + 120, 120}, {-240, -240}, {720, 0}};
  for (const Case& k : cases) {
    c->Rotate(k.degrees);
    EXPECT_EQ(mapengine::CurrentTransform().RotationDegrees, k.whole) << k.degrees;
    EXPECT_NEAR(mapengine::renderState().options.RotationAngle, k.whole * M_PI / 180, 1e-9) << k.degrees;
  }
  c->Rotate(3e9);
  EXPECT_EQ(c->surfaceImage(), turned) << "3e9 degrees draw as 120";
  for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    c->Rotate(bad);
    EXPECT_NEAR(mapengine::renderState().options.RotationAngle, 120 * M_PI / 180, 1e-9) << bad;
  }
  // An angle set on the engine directly is turned into whole degrees within one turn as well.
  mapengine::renderState().options.RotationAngle = 3e9 * M_PI / 180;
  EXPECT_EQ(mapengine::CurrentTransform().RotationDegrees, 120);
  c->RepaintNow();
  c->Rotate(0);
}

TEST_F(NavigationTest, ScreenAspectSetsTheVerticalScaleAtOnce) {
  c->setScreen_Aspect(2.0);
  EXPECT_DOUBLE_EQ(CurView().ScaleY, CurView().ScaleX / 2.0);
  c->RepaintNow();
  EXPECT_DOUBLE_EQ(CurView().ScaleY, CurView().ScaleX / 2.0) << "the paint keeps it";
  EXPECT_DOUBLE_EQ(c->Screen_Aspect(), 2.0);
  c->setScreen_Aspect(0);
  EXPECT_DOUBLE_EQ(c->Screen_Aspect(), 2.0) << "no aspect of 0";
  c->setScreen_Aspect(1.0);
}

TEST_F(NavigationTest, ConversionsStayWithinAPixelAndSaturateOffTheScreen) {
  for (double f : {0.05, 0.3, 0.5, 0.77, 0.98}) {
    const double lon = c->LonLeft() + f * (c->LonRight() - c->LonLeft());
    const double lat = c->LatBottom() + f * (c->LatTop() - c->LatBottom());
    EXPECT_NEAR(c->Int2Lon(c->Lon2Int(lon)), lon, pixelDegrees()) << f;
    EXPECT_NEAR(c->Int2Lat(c->Lat2Int(lat)), lat, pixelDegrees() / CurView().ScaleY * CurView().ScaleX) << f;
    const int32_t packed = c->LL2int(lon, lat);
    EXPECT_EQ(int16_t(packed >> 16), c->Lon2Int(lon)) << f;
    EXPECT_EQ(int16_t(packed & 0xFFFF), c->Lat2Int(lat)) << f;
  }
  // Far outside the view the screen values saturate instead of wrapping onto the screen.
  EXPECT_EQ(c->Lat2Int(89), -32767);
  EXPECT_EQ(c->Lat2Int(-89), 32767);
  EXPECT_EQ(c->Lon2Int(-179), -32767);
  EXPECT_EQ(c->Lon2Int(179), 32767);
  const int32_t far = c->LL2int(179, -89);
  EXPECT_GE(int16_t(far >> 16), 32767);
  EXPECT_GE(int16_t(far & 0xFFFF), 32767);
}

TEST_F(NavigationTest, HeadingsDistancesAndTexts) {
  struct Case {
    double x2, y2;
    int heading;
  } cases[] = {{1, 0, 90}, {0, 1, 0}, {-1, 0, 270}, {0, -1, 180}, {1, 1, 45}};
  for (const Case& k : cases) EXPECT_EQ(c->HeadsUp(0, 0, k.x2, k.y2), k.heading) << k.x2 << "," << k.y2;
  // One degree along the equator on a sphere of 3960 miles, in thousandths of a mile.
  EXPECT_NEAR(c->Distance(0, 0, 1, 0), 69115, 2);
  const std::string lonLat = c->LonLatStr(-122.5, 37.25).str();
  c->setCoords(mapcontrol::TCoord::CdLatLon);
  const std::string latLon = c->LonLatStr(-122.5, 37.25).str();
  const auto comma = lonLat.find(',');
  ASSERT_NE(comma, std::string::npos);
  EXPECT_EQ(latLon, lonLat.substr(comma + 1) + "," + lonLat.substr(0, comma));
  EXPECT_EQ(c->DMS(-122.5).str(), "-122\xB0" "30' 00\"");
}
