// The forms on a real map object through its service table: FindRoute of the control opens the
// routing window, docks its panel into the control's side sizer and calculates; the sizer's close
// button takes the panel back; the locator reaches the control's view, Result and mark; the
// control's street search shows the wait cursor while it scans.
#include <QGuiApplication>
#include <QLabel>

#include "mapcontrol/control/mapobject/mapobjectforms.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/directionslist.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapobjectfixture.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

using namespace mapsearch;
using mapengine::MapUnit;

namespace {

// Grid units to degrees, for longitude and latitude alike: -1904000 gives -121.856 and 588800
// gives 37.6832.
double lonOf(MapUnit x) { return x * 6.4e-5; }
// Column i of the street grid, 106 units apart: gridX(20) is -1901880, about -121.7203 degrees.
MapUnit gridX(int i) { return -1904000 + i * 106; }
// Row j, 87 units apart: gridY(30) is 591410, about 37.8502 degrees.
MapUnit gridY(int j) { return 588800 + j * 87; }

class MapObjectForms : public mapobjecttest::MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    InstallSearchForms();
    // Whatever the prompt service reports through this callback fails the running test.
    prompts = std::make_unique<platform::ScopedTestPrompts>([](const std::string& f) { ADD_FAILURE() << f; });
  }
  // The test's own control is already gone here. The dialogs are freed while the test prompts are
  // still installed, and before the base class checks that the engine has stopped.
  void TearDown() override {
    FreeRouteDialog();
    FreeLocator();
    prompts.reset();
    MapObjectTest::TearDown();
  }
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
};

TEST_F(MapObjectForms, FindRouteDocksIntoTheControlsSideSizer) {
  auto c = makeControl(800, 600);
  // Nothing pumps events afterwards, so the route must be calculated and the panel docked by the
  // time the call returns.
  c->FindRoute(lonOf(gridX(3)), lonOf(gridY(3)), lonOf(gridX(20)), lonOf(gridY(30)), RT_Spots | RT_Hatch | RT_Total);
  TRtedlg* d = routeDialog();
  ASSERT_TRUE(d);
  ASSERT_TRUE(routeState().RouteSucceeded);
  EXPECT_TRUE(d->docked());
  EXPECT_EQ(d->panel()->parentWidget(), c->RouteSizer());
  // Asks about visibility relative to the control, so the answer doesn't depend on the control's
  // own window being shown.
  EXPECT_TRUE(c->RouteSizer()->isVisibleTo(c.get()));
  EXPECT_TRUE(c->RouteSizer()->Anchor());
  EXPECT_EQ(c->RouteSizer()->width(), 416 / 2) << "half the panel as the window held it";
  EXPECT_GE(d->panel()->rowCount(), 3);
  EXPECT_EQ(d->startLabel(), "User Location");
  // The sizer's close button: back into the window, which stays closed.
  c->RouteSizer()->OnSpclose(c->RouteSizer());
  EXPECT_FALSE(d->docked());
  EXPECT_EQ(d->panel()->parentWidget(), d);
  EXPECT_FALSE(c->RouteSizer()->isVisibleTo(c.get()));
  EXPECT_EQ(mapengine::engine().view.DockLeft, 0);
  // The rows survive the move back, since the panel is reparented and not rebuilt.
  EXPECT_GE(d->panel()->rowCount(), 3);
}

TEST_F(MapObjectForms, TheLocatorReachesTheControlsViewResultAndMark) {
  auto c = makeControl(800, 600);
  mapengine::mapSettings().Path_data1 = mapengine::mapSettings().Path_data3 = std::string(SYNTHETIC_INDEX) + "/";
  int hostEvents = 0;
  // Set before the locator is attached, so the checks below can tell whether this handler is kept
  // quiet during the search and restored after it.
  c->OnFindPlace = [&] { ++hostEvents; };
  AttachMapObject(*c);
  LocatorMarkPoint() = true;
  // Queued ahead of ExecSearch, which doesn't return until the dialog is answered. The callback
  // types the ZIP code, runs the search and selects the first hit; the OK button then accepts that
  // row.
  platform::PromptService::instance().queue(platform::PromptAnswer::dialogButton(TLocator::BtOk, [](platform::Window& w) {
    auto& l = dynamic_cast<TLocator&>(w);
    l.item(TLocator::EdZip).setText("95812");
    l.command(TLocator::BtFind);
    l.item(TLocator::List).setCurSel(0);
  }));
  ASSERT_EQ(ExecSearch("Where", TLocator::TabZip), 1);
  // The flag is shared by the whole program, so it is cleared for later tests.
  LocatorMarkPoint() = false;
  EXPECT_EQ(hostEvents, 0) << "the locator's own searches fire no event of the host";
  c->OnFindPlace();  // the host's handler is back
  EXPECT_EQ(hostEvents, 1);
  EXPECT_EQ(RowFieldText(c->result().view(), 5), "95812");
  const mapengine::TViewRec& v = mapengine::CurView();
  EXPECT_NE(mapengine::renderState().MarkX, 0);
  // The sum is widened to 64 bits first, and the half unit is kept by dividing by 2.0. The
  // tolerance of 2 units is about 0.00013 degrees.
  EXPECT_NEAR((int64_t(v.Left) + v.Right) / 2.0, mapengine::renderState().MarkX, 2);
  EXPECT_EQ(mapengine::mapSettings().LastStreet, "NORTHGATE");
}

TEST_F(MapObjectForms, TheStreetSearchShowsTheHourglassWhileItScans) {
  auto c = makeControl(800, 600);
  std::vector<int> depths;
  // The depth has to be sampled inside the event, because the cursor is already restored when
  // FindStr returns.
  c->OnFind = [&] { depths.push_back(platform::WaitCursor::depth()); };
  ASSERT_EQ(platform::WaitCursor::depth(), 0);
  c->FindStr("30TH ST", "?", 0, lonOf(gridX(20)), lonOf(gridY(30)), 8, "CA");
  // Without a hit the loop below would pass without checking anything.
  ASSERT_FALSE(depths.empty()) << "the street is in the synthetic city";
  for (int d : depths) EXPECT_EQ(d, 1) << "every hit is reported under the hourglass";
  EXPECT_EQ(platform::WaitCursor::depth(), 0) << "and the cursor is back afterwards";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
