// The viewport: scale limits, origin clamping, fits, zooms, centring, stored views and the
// default views, for a drawing of 1000 x 700 pixels and for the hidden 2 x 2 control.
#include <cmath>
#include <string>

#include "enginefixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine::test {
namespace {

class ViewTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetRegionBounds();
    size(1000, 700);
  }
  void size(int w, int h) {
    TViewRec& v = CurView();
    v.DrawWidth = v.WindowWidth = w;
    v.DrawHeight = v.WindowHeight = h;
  }
  TViewRec& v() { return CurView(); }
  TViewRec& slot(int n) { return eng().view.slot(n); }
  static double centreX(const TViewRec& r) { return (double(r.Left) + r.Right) / 2; }
  static double centreY(const TViewRec& r) { return (double(r.Bottom) + r.Top) / 2; }
};

TEST_F(ViewTest, ScaleLimits) {
  ViewSetScale(100);
  EXPECT_EQ(v().ScaleX, 10);
  EXPECT_EQ(v().ScaleY, 10);
  ViewSetScale(0);
  EXPECT_NEAR(v().ScaleX, 1000 * 6.4e-5 / 127, 1e-15);  // 127 degrees across the drawing
  ViewSetScale(1e-9);
  EXPECT_NEAR(v().ScaleX, 1000 * 6.4e-5 / 127, 1e-15);
  ViewSetScale(0.01);
  EXPECT_EQ(v().ScaleX, 0.01);
  v().Aspect = 2;
  ViewSetScale(0.01);
  EXPECT_EQ(v().ScaleY, 0.005);
  size(2, 2);
  ViewSetScale(0);
  EXPECT_NEAR(v().ScaleX, 2 * 6.4e-5 / 127, 1e-17);
}

TEST_F(ViewTest, OriginIsClampedToTheRegionAndTheLastRuleWins) {
  v().ScaleX = v().ScaleY = 0.01;
  ViewSetOrigin(-2000000, 600000);
  EXPECT_EQ(v().Left, -2000000);
  EXPECT_EQ(v().Right, -1900000);
  EXPECT_EQ(v().Bottom, 600000);
  EXPECT_EQ(v().Top, 670000);
  ViewSetOrigin(-3000000, 1300000);
  EXPECT_EQ(v().Left, -2734375);
  EXPECT_EQ(v().Top, 1328125);
  EXPECT_EQ(v().Bottom, 1328125 - 70000);
  v().ScaleX = v().ScaleY = 1e-4;  // 10,000,000 units across: wider than the region
  ViewSetOrigin(-2000000, 600000);
  EXPECT_EQ(v().Right, -750000);
  EXPECT_EQ(v().Left, -750000 - 10000000);
  EXPECT_LT(v().Left, -2734375);
}

TEST_F(ViewTest, FullViewWithoutASavedExtentShowsTheUsa) {
  FullView();
  EXPECT_FALSE(eng().EngineError);
  EXPECT_NEAR(v().ScaleX, 1000.0 / 1093750, 1e-12);  // 70 degrees across 1000 pixels
  EXPECT_EQ(v().Left, -130 * 15625);
  EXPECT_EQ(v().Right, -60 * 15625);
  EXPECT_NEAR(centreY(v()), 37.5 * 15625, 1);
  EXPECT_NEAR(v().Top - v().Bottom, 700 / v().ScaleY, 1);  // the drawing's proportions
  EXPECT_EQ(slot(VsPrevious).ScaleX, 1) << "the view before the fit (the engine's neutral view) is the previous view";
}

TEST_F(ViewTest, FullViewWithASavedExtent) {
  eng().view.SavedExtent = {-1914062, 593750, -1906250, 585938};
  FullView();
  EXPECT_NEAR(centreX(v()), -1910156, 1);
  EXPECT_NEAR(centreY(v()), 589844, 1);
  EXPECT_NEAR(v().ScaleX, 700.0 / 7812, 1e-6);  // the height limits the fit
}

TEST_F(ViewTest, ExtentWithoutWidthOnlySavesThePreviousView) {
  FullView();
  const TViewRec before = v();
  slot(VsPrevious) = TViewRec{};
  SetViewExtent(100, 200, 100, 500, 1);
  EXPECT_EQ(v(), before);
  EXPECT_EQ(slot(VsPrevious), before);
}

TEST_F(ViewTest, AnOverflowingFitIsUndone) {
  FullView();
  const TViewRec before = v();
  v().Aspect = 1e12;  // a vertical scale so small that the height no longer fits 32 bits
  SetViewExtent(-1000000, 500000, -900000, 600000, 1);
  EXPECT_TRUE(eng().EngineError);
  TViewRec expected = before;
  expected.Aspect = 1e12;
  EXPECT_EQ(v(), expected);
}

TEST_F(ViewTest, ZoomInAndOutKeepTheCentreAndZoomLastToggles) {
  ViewUSA();
  const TViewRec usa = v();
  ViewZoomIn();
  EXPECT_NEAR(v().ScaleX, 2 * usa.ScaleX, 1e-9 * usa.ScaleX);
  EXPECT_NEAR(centreX(v()), centreX(usa), 2);
  EXPECT_NEAR(centreY(v()), centreY(usa), 2);
  const TViewRec zoomed = v();
  SwapPrevView();
  EXPECT_EQ(v(), usa);
  SwapPrevView();
  EXPECT_EQ(v(), zoomed);
  ViewZoomOut();
  EXPECT_NEAR(v().ScaleX, usa.ScaleX, 1e-9 * usa.ScaleX);
  EXPECT_NEAR(centreX(v()), centreX(usa), 4);
}

TEST_F(ViewTest, ZoomingStopsAtTheScaleLimits) {
  ViewUSA();
  for (int i = 0; i < 40; ++i) ViewZoomIn();
  EXPECT_EQ(v().ScaleX, 10);
  EXPECT_GT(v().Right, v().Left);
  for (int i = 0; i < 60; ++i) ViewZoomOut();
  EXPECT_NEAR(v().ScaleX, 1000 * 6.4e-5 / 127, 1e-12);
  EXPECT_FALSE(eng().EngineError);
}

TEST_F(ViewTest, TheTwoByTwoControlFitsAndZoomsWithoutDividingByZero) {
  size(2, 2);
  FullView();
  EXPECT_FALSE(eng().EngineError);
  EXPECT_GT(v().ScaleX, 0);
  for (int i = 0; i < 60; ++i) {
    ViewZoomIn();
    ASSERT_TRUE(std::isfinite(v().ScaleX));
    ASSERT_LE(v().ScaleX, 10);
    ASSERT_GE(v().Right, v().Left);
  }
  // At the deepest zoom of two pixels the rectangle to fit has no width: zoom in does nothing,
  // not even the previous view changes.
  const TViewRec deepest = v();
  slot(VsPrevious) = TViewRec{};
  ViewZoomIn();
  EXPECT_EQ(v(), deepest);
  EXPECT_EQ(slot(VsPrevious), TViewRec{});
  ViewFitRect(v().Left, v().Bottom, 0, 0);
  EXPECT_EQ(v(), deepest);
  ViewZoomOut();
  EXPECT_LT(v().ScaleX, deepest.ScaleX);
  for (int i = 0; i < 80; ++i) ViewZoomOut();
  EXPECT_NEAR(v().ScaleX, 2 * 6.4e-5 / 127, 1e-15);
  // Address look-ups centre the hidden control on a point.
  ViewGotoPoint(-1367188, 644531);
  EXPECT_NEAR(centreX(v()), -1367188, 2 / v().ScaleX);
  EXPECT_FALSE(eng().EngineError);
}

TEST_F(ViewTest, AnEmptyDrawingLeavesTheViewAlone) {
  // No pixels at all, a map area eaten by a docked tool bar, no width.
  const int sizes[][2] = {{0, 0}, {2, -23}, {0, 700}};
  for (const auto& sz : sizes) {
    SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
    size(1000, 700);
    FullView();
    size(sz[0], sz[1]);
    const TViewRec expected = v();
    slot(VsPrevious) = TViewRec{};
    ViewZoomIn();
    ViewZoomOut();
    EXPECT_EQ(v(), expected);
    EXPECT_EQ(slot(VsPrevious), TViewRec{});
    ViewFitRect(0, 0, 0, 5);
    ViewFitRect(0, 0, 5, 0);
    EXPECT_EQ(v(), expected);
  }
  // A fit to an extent on no pixels fails as a scale error and is undone.
  size(0, 0);
  const TViewRec expected = v();
  eng().EngineError = false;
  SetViewExtent(-1000000, 500000, -900000, 600000, 1);
  EXPECT_EQ(v(), expected);
  EXPECT_TRUE(eng().EngineError);
}

TEST_F(ViewTest, ViewFitRectKeepsTheOriginWhenTheScaleIsAtItsLimit) {
  ViewSetScale(100);
  ViewSetOrigin(-1000000, 500000);
  const TViewRec at = v();
  ViewFitRect(-2000000, 300000, 10, 10);  // asks for more than the largest scale
  EXPECT_EQ(v(), at);
  ViewFitRect(-1500000, 700000, -100000, -70000);  // negative sizes fit from the other corner
  EXPECT_NEAR(v().ScaleX, 0.01, 1e-12);
  EXPECT_EQ(v().Left, -1600000);
  EXPECT_EQ(v().Bottom, 630000);
}

TEST_F(ViewTest, GotoPointAndCentreOnPixel) {
  slot(VsPrevious).Left = 99;
  v().ScaleX = v().ScaleY = 0;
  ViewGotoPoint(-1000000, 500000);  // no scale yet: only the previous view is saved
  EXPECT_EQ(slot(VsPrevious), v());
  EXPECT_EQ(v().Left, 0);
  ViewUSA();
  ViewGotoPoint(-1367188, 644531);
  EXPECT_NEAR(centreX(v()), -1367188, 1);
  EXPECT_NEAR(centreY(v()), 644531, 1);
  eng().view.DockLeft = 200;  // a docked panel: the point is centred in what stays visible
  ViewGotoPoint(-1367188, 644531);
  EXPECT_NEAR(v().Left, -1367188 - 600 / v().ScaleX, 1);
  eng().view.DockLeft = 0;
  ViewZoomIn();  // room to move right inside the region
  const double cx = centreX(v());
  ViewCenterOnPixel(500, 350);
  EXPECT_NEAR(centreX(v()), cx, 2);
  ViewCenterOnPixel(750, 350);  // a quarter of the width to the right
  EXPECT_NEAR(centreX(v()), cx + 250 / v().ScaleX, 2);
  ViewCenterOn(-1367188, 644531);
  EXPECT_NEAR(centreX(v()), -1367188, 1);
}

TEST_F(ViewTest, MilesPerInchKeepsTheCentre) {
  ViewUSA();
  const double cx = centreX(v()), cy = centreY(v());
  ViewSetMilesPerInch(100);
  EXPECT_DOUBLE_EQ(v().ScaleX, ScaleForMiles(100));
  EXPECT_NEAR(centreX(v()), cx, 1);
  EXPECT_NEAR(centreY(v()), cy, 1);
  EXPECT_NEAR(v().Right - v().Left, 1000 / v().ScaleX, 2);
  ViewSetMilesPerInch(0.001);
  EXPECT_EQ(v().ScaleX, 10);
  ViewSetMilesPerInch(100000);  // beyond 127 degrees across
  EXPECT_NEAR(v().ScaleX, 1000 * 6.4e-5 / 127, 1e-12);
}

TEST_F(ViewTest, StoredViewsForDialogs) {
  ViewUSA();
  const TViewRec before = v();
  StoreView();
  ViewNorthAmerica();
  RestoreView();  // cancel
  EXPECT_EQ(v(), before);
  StoreView();
  ViewZoomIn();
  ViewGotoPoint(-1367188, 644531);
  StoredToPrevView();  // OK: zoom last returns to the view before the dialog
  SwapPrevView();
  EXPECT_EQ(v(), before);
  // A fit inside a dialog overwrites the stored slot with the view before the fit.
  StoreView();
  ViewZoomIn();
  const TViewRec zoomed = v();
  SetViewExtent(-1000000, 500000, -900000, 600000, 1);
  RestoreView();
  EXPECT_EQ(v(), zoomed);
  ViewCopySlot(VsCurrent, VsPrevious);
  EXPECT_EQ(v(), slot(VsPrevious));
  ViewCopySlot(7, 1);  // no such slot: nothing changes
}

TEST_F(ViewTest, ScreenAndWorld) {
  ViewUSA();
  EXPECT_EQ(ScreenToWorldX(0), v().Left);
  EXPECT_EQ(ScreenToWorldX(1000), v().Right);
  EXPECT_EQ(ScreenToWorldY(0), v().Top);
  EXPECT_NEAR(ScreenToWorldY(700), v().Bottom, 1);
  EXPECT_EQ(FlipY(0), 700);
  EXPECT_EQ(FlipY(700), 0);
  v().ScaleX = 0;
  v().ScaleY = 0;
  EXPECT_EQ(ScreenToWorldX(10), 0);
  EXPECT_EQ(ScreenToWorldY(10), 1);
  v().ScaleX = 1e-300;
  v().ScaleY = 1e-300;
  EXPECT_EQ(ScreenToWorldX(10), 0);
  EXPECT_EQ(ScreenToWorldY(10), 1);
}

TEST_F(ViewTest, DefaultViews) {
  ViewNorthAmerica();  // 135 degrees: more than the 127 degrees a drawing may show
  EXPECT_NEAR(v().ScaleX, 1000 * 6.4e-5 / 127, 1e-12);
  EXPECT_EQ(v().Right, -750000);
  SetViewExtentDeg(-123, 37, -122, 38);
  EXPECT_NEAR(centreX(v()), -122.5 * 15625, 1);
  EXPECT_NEAR(centreY(v()), 37.5 * 15625, 1);
}

}  // namespace
}  // namespace mapengine::test
