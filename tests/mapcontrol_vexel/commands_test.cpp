// The map object's command layer on its own, with its forms answered through the service table:
// the view kept around a form, the command words and what each opens, the routing dialog's two
// points, the locator's mark on item hits, and the call-backs of the engine and the tool bar with
// and without a map object.
#include <gtest/gtest.h>

#include <cmath>

#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxmap.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/objectquery.h"
#include "mapcontrol/search/routecalc.h"
#include "mapobjectfixture.h"

using namespace mapcontrol;
using mapengine::CurView;
using mapengine::ShortStr;
using mapengine::TViewRec;

namespace {

class CommandTest : public mapobjecttest::MapObjectTest {
 protected:
  // A control on the synthetic city, zoomed to a known window.
  std::unique_ptr<TVxObject> control() {
    auto c = makeControl(300, 200);
    c->ZoomWindow(-121.8, 37.8, -121.7, 37.9);
    return c;
  }
  static double centreLon() { return (int64_t(CurView().Left) + CurView().Right) / 2.0 / 15625; }
};

}  // namespace

TEST_F(CommandTest, FormsKeepTheViewOnOkAndPutItBackOtherwise) {
  auto c = control();
  const TViewRec before = CurView();
  int repaints = 0;
  c->OnpaintAfter = [&](platform::Dc&) { ++repaints; };
  // The form moves the view, then ends with its result.
  int result = kModalOk;
  auto form = [&](TVxObject& owner) {
    EXPECT_EQ(&owner, c.get());
    mapengine::ViewGotoPoint(mapengine::DegToUnits(-121.5), mapengine::DegToUnits(37.5));
    return result;
  };
  MapLaunchers& l = mapServices().launchers;
  l.lonLat = l.street = l.place = l.phone = l.closest = form;
  using Launcher = void (TVxObject::*)();
  for (Launcher run : {&TVxObject::ExecLonLat, &TVxObject::ExecStreet, &TVxObject::ExecPlace, &TVxObject::ExecPhone,
                       &TVxObject::ExecClosest}) {
    result = kModalOk;
    repaints = 0;
    (c.get()->*run)();
    EXPECT_NEAR(centreLon(), -121.5, 1e-3) << "OK keeps the view the form moved to";
    EXPECT_GE(repaints, 1) << "and repaints it";
    c->ZoomLast();
    EXPECT_EQ(CurView().Left, before.Left) << "ZoomLast goes back to the view before the form";
    for (int other : {kModalCancel, 0, 3}) {
      result = other;
      repaints = 0;
      (c.get()->*run)();
      EXPECT_EQ(CurView().Left, before.Left) << "result " << other << " restores the view";
      EXPECT_EQ(repaints, 0) << "without a repaint";
    }
  }
  // Without its form a launcher changes nothing.
  resetMapServices();
  c->ExecLonLat();
  EXPECT_EQ(CurView().Left, before.Left);
}

TEST_F(CommandTest, CommandWordsAreWholeAndCaseSensitive) {
  auto c = control();
  std::vector<std::string> opened;
  MapServices& s = mapServices();
  s.launchers.configuration = [&](TVxObject&) { return opened.push_back("config"), 1; };
  s.launchers.display = [&](TVxObject&) { return opened.push_back("display"), 1; };
  s.launchers.layer = [&](TVxObject&) { return opened.push_back("layer"), 1; };
  s.launchers.mapBlocks = [&](TVxObject&) { return opened.push_back("blocks"), 1; };
  s.showStreetEditor = [&](TVxObject&, StreetEditorMode mode) {
    opened.push_back(mode == StreetEditorMode::List ? "editor list" : "editor");
    return StreetEditorAnswer{};
  };
  QWidget editor;
  s.openLineEditor = [&](TVxObject&) -> QWidget* {
    opened.push_back("line editor");
    return &editor;
  };
  for (const char* word : {"CONFIG", "DISPLAY", "LAYER", "WOLMY", "DESIGN", "LEDIT"}) c->ExecMethod(word);
  EXPECT_EQ(opened, (std::vector<std::string>{"config", "display", "layer", "blocks", "editor list", "line editor"}));
  opened.clear();
  for (const char* word : {"init", "config", "CONFIG ", "FREERES", "LAYERS", "", "FREEALL"}) c->ExecMethod(word);
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(mapengine::mapSettings().RouteDumpFile);
  c->ExecMethod("YUFT");
  EXPECT_TRUE(mapengine::mapSettings().RouteDumpFile) << "the routing programmer options";
  c->ExecMethod("LEDIT");
  EXPECT_TRUE(opened.empty()) << "the line editor is made once and shown again";
  s.openLineEditor = nullptr;
}

TEST_F(CommandTest, ExecRouteHandsTheRoutingDialogItsPoints) {
  auto c = control();
  std::vector<std::string> calls;
  MapServices& s = mapServices();
  bool exists = false;
  s.route.exists = [&] { return exists; };
  s.route.create = [&](TVxObject&) {
    exists = true;
    calls.push_back("create");
  };
  s.route.setStart = [&](const ShortStr& label, MapUnit x, MapUnit y) {
    calls.push_back("start " + label.str() + " " + std::to_string(x) + " " + std::to_string(y));
  };
  s.route.setFinish = [&](const ShortStr& label, MapUnit x, MapUnit y) {
    calls.push_back("finish " + label.str() + " " + std::to_string(x) + " " + std::to_string(y));
  };
  s.launchers.routeStartText = [&](const ShortStr& t) { calls.push_back("start text " + t.str()); };
  s.launchers.routeFinishText = [&](const ShortStr& t) { calls.push_back("finish text " + t.str()); };
  s.launchers.showRoute = [&](TVxObject&) { return calls.push_back("shown"), 2; };
  // Values of exact binary fractions: -121.75 degrees is -1902343.75 map units, rounded.
  c->ExecRoute(-121.75, 37.875, -121.625, 37.8125);
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "start text -121.75000,37.87500",
                                             "start User Location -1902344 591797",
                                             "finish text -121.62500,37.81250",
                                             "finish User Location -1900391 590820", "shown"}));
  EXPECT_EQ(mapsearch::routeState().RouteStartX, -1902344);
  EXPECT_EQ(mapengine::engine().coord.CoordDecimals, 3) << "the five decimals are for the texts only";
  // Zeros take the current points: nothing to hand over, the dialog shows as it is.
  calls.clear();
  c->ExecRoute(0, 0, 0, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"shown"});
  // A point equal to the current one in map units is not handed over again.
  calls.clear();
  c->ExecRoute(-121.75, 37.875, -121.5, 37.8125);
  EXPECT_EQ(calls, (std::vector<std::string>{"finish text -121.50000,37.81250",
                                             "finish User Location -1898438 590820", "shown"}));
}

TEST_F(CommandTest, CallBacksReachTheCurrentMapObjectOnly) {
  // Without a map object every call-back does nothing and answers 0.
  FireFindRte("row");
  FireFindDir("turn");
  SetRoutePickFlags(3);
  EXPECT_EQ(GetRoutePickFlags(), 0u);
  ToolbarLocate(0);
  ToolbarRoute(1, 2, 3, 4);
  ToolbarMiles(5);
  DockRoutePanel(nullptr);

  auto c = control();
  std::vector<std::string> events;
  c->OnFindRte = [&] { events.push_back("rte " + c->Result().str()); };
  c->OnFindDir = [&](const ShortStr& t) { events.push_back("dir " + t.str()); };
  FireFindRte("Start\tthere");
  FireFindDir("Turn left");
  EXPECT_EQ(events, (std::vector<std::string>{"rte Start\tthere", "dir Turn left"}));
  SetRoutePickFlags(2);
  EXPECT_EQ(GetRoutePickFlags(), 2u);
  // The tool bar's magnitude box: the miles per inch, repainted at once.
  int painted = 0;
  c->OnPaintBefore = [&](platform::Dc&) { ++painted; };
  ToolbarMiles(5);
  EXPECT_NEAR(c->Miles(), 5, 0.25);
  EXPECT_EQ(painted, 1);
  // The locator's buttons: the locator with the tab, items not hit-tested while it is open.
  int tab = -1;
  bool openDuring = false;
  mapServices().launchers.search = [&](TVxObject&, const std::string& title, int32_t t) {
    EXPECT_EQ(title, "Locate");
    tab = t;
    openDuring = TVxObject::LocatorOpen();
    return kModalCancel;
  };
  ToolbarLocate(3);
  EXPECT_EQ(tab, 3);
  EXPECT_TRUE(openDuring);
  EXPECT_FALSE(TVxObject::LocatorOpen());
  // Attach: a non-zero value gives the docked top panel its 26 pixels.
  c->Attach(0);
  EXPECT_EQ(mapengine::engine().view.DockTop, 0);
  c->Attach(1);
  EXPECT_EQ(mapengine::engine().view.DockTop, 26);
  mapengine::engine().view.DockTop = 0;
}

TEST_F(CommandTest, RegisteredSubclassReadsAndWritesConfigurationFiles) {
  auto m = std::make_unique<Tvxmap>();
  m->setBevelOuter(TBevelCut::None);
  mapobjecttest::showAndPaint(*m, 200, 150);
  const std::string dir = mapobjecttest::scratchDir("tvxmap");
  EXPECT_TRUE(m->SaveConfig(dir + "a.cfg"));
  EXPECT_FALSE(m->LoadConfig(dir + "missing.cfg"));
  EXPECT_FALSE(m->LoadConfig(""));
  EXPECT_FALSE(m->SaveConfig(""));
  EXPECT_EQ(m->DesignWord(), "GEODREL VERSION");
}

// The object query finds what the renderer draws under the point (the synthetic city's 45th
// Street between avenues 15 and 16), through the map object's own window; half a block away from
// every street it finds nothing and shows nothing.
TEST_F(CommandTest, ObjectQueryHitTestsWithTheRenderer) {
  auto c = control();
  const mapengine::MapUnit x = -1904000 + 15 * 106 + 50, y = 588800 + 44 * 87;
  const double lon = x * mapengine::kDegPerUnit, lat = y * mapengine::kDegPerUnit;
  c->ZoomWindow(lon - 0.01, lat - 0.008, lon + 0.01, lat + 0.008);
  std::vector<mapsearch::TQueryTexts> shown;
  mapsearch::queryState().show = [&](const mapsearch::TQueryTexts& t) { shown.push_back(t); };
  c->QueryObj(lon, lat);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lb1, "45TH ST");
  EXPECT_EQ(shown[0].lb2, "1600 - 1698");
  EXPECT_NE(mapsearch::queryState().QueryHitObject, nullptr);
  EXPECT_FALSE(mapengine::renderState().HitTestMode) << "the hit-test mode ends with the query";

  shown.clear();
  const mapengine::MapUnit bx = -1904000 + mapengine::MapUnit(15.5 * 106) + 1, by = 588800 + mapengine::MapUnit(43.5 * 87) + 1;
  c->QueryObj(bx * mapengine::kDegPerUnit, by * mapengine::kDegPerUnit);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(mapsearch::queryState().QueryHitObject, nullptr);
  mapsearch::queryState() = mapsearch::QueryState{};
}

// The control's font height sizes the host items' labels from the next paint on.
TEST_F(CommandTest, ItemLabelsTakeTheControlsFontHeight) {
  auto c = control();
  EXPECT_EQ(mapengine::itemLayer().LabelFontHeight, 13);
  platform::Font font = c->ControlFont();
  font.height = 20;
  c->setControlFont(font);
  EXPECT_EQ(mapengine::itemLayer().LabelFontHeight, 13) << "not before the paint";
  c->RepaintNow();
  EXPECT_EQ(mapengine::itemLayer().LabelFontHeight, 20);
  EXPECT_EQ(mapengine::ItemLabelFont().height, 22);
}
