// The map object's life: nothing loads before the first paint, design mode, the shared engine
// with two and three controls, the initial load once per engine start, the window messages.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMenu>

#include <filesystem>
#include <fstream>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapobjectfixture.h"
#include "platform/comlite/variant.h"

using namespace mapobjecttest;
using mapcontrol::TVxObject;
using mapengine::CurView;
using mapengine::engine;
using mapengine::mapFiles;

TEST_F(MapObjectTest, NothingLoadsBeforeTheFirstPaintWhichLoadsShowsTheFullViewAndAsksForTheToolBar) {
  auto c = std::make_unique<TVxObject>();
  c->setBevelOuter(mapcontrol::TBevelCut::None);
  widgettest::pumpFor(50);
  EXPECT_FALSE(c->DataLoaded());
  EXPECT_EQ(mapFiles().count(), 0);
  EXPECT_EQ(toolbar.created, 0);
  EXPECT_EQ(engine().MapObject(), c.get());
  // The data folder is the user's data folder of the control (pointed at the synthetic data).
  EXPECT_EQ(engine().DataDir, syntheticDir());
  EXPECT_FALSE(engine().ProgramDir.empty());
  // A resize before the first paint changes no view values.
  const mapengine::TViewRec before = CurView();
  c->resize(400, 300);
  widgettest::pumpFor(20);
  EXPECT_EQ(CurView(), before);

  showAndPaint(*c, 320, 200);
  EXPECT_TRUE(c->DataLoaded());
  EXPECT_GE(mapFiles().count(), 1);
  EXPECT_EQ(mapFiles().entry(1).name, "VEXEL.ZIP");
  EXPECT_EQ(toolbar.created, 1);
  EXPECT_TRUE(c->Toolbar() != nullptr);
  EXPECT_TRUE(c->isVisible());
  // The full view for the final size: the saved extent (or the USA) fitted to the window.
  const mapengine::TViewRec shown = CurView();
  EXPECT_EQ(shown.WindowWidth, 320 + 1);
  EXPECT_EQ(shown.WindowHeight, 200 + 1);
  mapengine::FullView();
  EXPECT_EQ(CurView().Left, shown.Left);
  EXPECT_EQ(CurView().Bottom, shown.Bottom);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, shown.ScaleX);
  // The hover timer runs at 250 ms; the route popup exists once.
  EXPECT_EQ(c->activeTimers().at(mapcontrol::kHoverTimerId), 250);
  ASSERT_NE(c->RoutePopup(), nullptr);
  EXPECT_EQ(c->RoutePopup()->actions().size(), 9);
  // The street archives keep the data's extension: zoomed in, the city's street tiles load.
  EXPECT_EQ(mapengine::viewLoadState().DataFileExt, ".AEF");
  c->setMagnitude(12);
  bool streets = false;
  for (int i = 1; i <= mapFiles().count(); ++i) streets |= mapFiles().entry(i).name.at1(1) == 'Y';
  EXPECT_TRUE(streets);
}

TEST_F(MapObjectTest, DesignModeLoadsNothingShowsThePlaceholderAndWritesNoColourSchemes) {
  int written = 0;
  mapcontrol::mapServices().writeColourSchemes = [&] { ++written; };
  {
    comlite::ComPtr<FixedSite> designing(new FixedSite(false));
    TVxObject c;
    c.SetOleObject(designing.get());
    EXPECT_TRUE(c.IsDesigning());
    EXPECT_EQ(c.result(), "Run Time");
    c.resize(200, 120);
    c.show();
    const int cycles = c.paintCycles();
    ASSERT_TRUE(widgettest::pumpUntil([&] { return c.paintCycles() > cycles; }));
    c.InitialLoad();
    EXPECT_FALSE(c.DataLoaded());
    EXPECT_EQ(mapFiles().count(), 0);
    EXPECT_EQ(c.Xcord(), 0);
    // The placeholder: a silver text band, black hatching below, the corner picture.
    const QImage& s = c.surfaceImage();
    EXPECT_EQ(s.pixelColor(150, 2), QColor(0xC0, 0xC0, 0xC0));
    int black = 0;
    for (int x = 20; x < 60; ++x) black += s.pixelColor(x, 60) == QColor(Qt::black);
    EXPECT_GT(black, 3);
    EXPECT_LT(black, 37);
    const platform::Bitmap& corner = mapcontrol::cornerPicture();
    const int cx = (200 - 16) / 2, cy = (120 - 16) / 2;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(platform::ColorRef::fromArgb(s.pixel(cx + x, cy + y)), corner.pixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(written, 0);
  // A site that cannot answer counts as run time; so does a control without a site.
  comlite::ComPtr<FixedSite> silent(new FixedSite(std::nullopt));
  TVxObject c;
  c.SetOleObject(silent.get());
  EXPECT_FALSE(c.IsDesigning());
}

TEST_F(MapObjectTest, LaterControlsShareTheEngineAsTheFirstSetItUp) {
  int itemResets = 0;
  mapcontrol::mapServices().itemDeleteAll = [&] { ++itemResets; };
  auto first = makeControl(300, 200);
  EXPECT_EQ(itemResets, 1);
  mapengine::MapSettings& s = mapengine::mapSettings();
  s.Path_states = "/elsewhere/states/";
  mapengine::renderState().options.ShowGrid = true;
  mapsearch::routeState().RouteStartX = 123;
  const mapengine::TViewRec view = CurView();
  const int files = mapFiles().count();

  auto second = std::make_unique<TVxObject>();
  auto third = std::make_unique<TVxObject>();
  // A later constructor resets nothing of the shared engine.
  EXPECT_EQ(itemResets, 1);
  EXPECT_EQ(s.Path_states, "/elsewhere/states/");
  EXPECT_TRUE(mapengine::renderState().options.ShowGrid);
  EXPECT_EQ(mapsearch::routeState().RouteStartX, 123);
  EXPECT_EQ(CurView(), view);
  EXPECT_EQ(engine().MapObject(), third.get());
  // Its initial load shares what the first loaded.
  second->InitialLoad();
  EXPECT_TRUE(second->DataLoaded());
  EXPECT_EQ(mapFiles().count(), files);
  EXPECT_EQ(CurView(), view);

  // Reports go to the newest live control; destroying it passes them to the one before.
  std::vector<std::string> rows2, rows3;
  second->OnFindPlace = [&] { rows2.push_back(second->result().str()); };
  third->OnFindPlace = [&] { rows3.push_back(third->result().str()); };
  engine().MapObject()->doFindPlace("Oakland\tCA");
  third.reset();
  EXPECT_EQ(engine().MapObject(), second.get());
  engine().MapObject()->doFindPlace("Berkeley\tCA");
  EXPECT_EQ(rows3, (std::vector<std::string>{"Oakland\tCA"}));
  EXPECT_EQ(rows2, (std::vector<std::string>{"Berkeley\tCA"}));
  // The middle one going leaves the newest current.
  auto fourth = std::make_unique<TVxObject>();
  second.reset();
  EXPECT_EQ(engine().MapObject(), fourth.get());
  EXPECT_TRUE(engine().started());
  fourth.reset();
  EXPECT_EQ(engine().MapObject(), first.get());
  first.reset();
  EXPECT_EQ(engine().MapObject(), nullptr);
}

TEST_F(MapObjectTest, TheStartUpLoadRunsOncePerEngineStart) {
  const std::string dir = scratchDir("autoload");
  std::filesystem::copy_file(syntheticDir() + "VEXEL.ZIP", dir + "VEXEL.ZIP");
  std::ofstream(dir + "Autoload.str") << "STREET FILE\r\n";
  ::setenv("GEODREL40_DATA_DIR", dir.c_str(), 1);
  std::vector<std::string> reads;
  mapcontrol::mapServices().loadStreetFile = [&](const std::string& path) { reads.push_back(path); };
  for (int start = 0; start < 2; ++start) {
    reads.clear();
    auto c = makeControl();
    ASSERT_EQ(reads, (std::vector<std::string>{dir + "Autoload.str"}));
    const int files = mapFiles().count();
    // "INIT" again, and a second control's load: the user streets are not read twice and the
    // shared table of map files stays.
    const QMenu* popup = c->RoutePopup();
    c->InitialLoad();
    c->InitialLoad();
    auto second = makeControl();
    EXPECT_EQ(reads.size(), 1u);
    EXPECT_EQ(mapFiles().count(), files);
    EXPECT_EQ(c->RoutePopup(), popup) << "one route popup per control";
    // A new engine (all controls gone) loads again.
  }
}

TEST_F(MapObjectTest, SizeKeepsTheTopEdgeAndTheScale) {
  // The extent a host reads after a resize, in the PaintAfter of the paint that draws the map at
  // the new size and in that of every later paint, is the one the map is drawn to: a host drawing
  // over the map with it lands on the map.
  struct Edges {
    double west, north, east, south;
    bool operator==(const Edges&) const = default;
  };
  auto edges = [](TVxObject& c) { return Edges{c.LonLeft(), c.LatTop(), c.LonRight(), c.LatBottom()}; };
  struct Case {
    int width, height;
  };
  for (const Case& to : {Case{300, 260}, Case{420, 200}, Case{220, 150}, Case{520, 330}}) {
    SCOPED_TRACE(std::to_string(to.width) + "x" + std::to_string(to.height));
    auto c = makeControl(300, 200);
    const Edges before = edges(*c);
    const double scaleX = CurView().ScaleX, scaleY = CurView().ScaleY;
    std::vector<Edges> seen;  // as each PaintAfter reads them
    std::vector<mapengine::TViewRec> drawn;  // the view each map pass draws with
    const auto render = mapcontrol::mapServices().drawMap;
    mapcontrol::mapServices().drawMap = [&, render](platform::Dc& dc, int16_t mode) {
      if (render) render(dc, mode);
      drawn.push_back(CurView());
    };
    c->OnpaintAfter = [&](platform::Dc&) { seen.push_back(edges(*c)); };
    c->resize(to.width, to.height);
    ASSERT_TRUE(widgettest::pumpUntil([&] { return CurView().WindowHeight == to.height + 1 && !seen.empty(); }));
    ASSERT_FALSE(drawn.empty());
    const Edges after = edges(*c);
    EXPECT_EQ(after.north, before.north) << "the top edge stays";
    EXPECT_EQ(after.west, before.west);
    EXPECT_DOUBLE_EQ(CurView().ScaleX, scaleX);
    EXPECT_DOUBLE_EQ(CurView().ScaleY, scaleY);
    EXPECT_NEAR((after.north - after.south) / mapengine::kDegPerUnit * scaleY, to.height + 1, 1.0) << "bottom follows";
    EXPECT_NEAR((after.east - after.west) / mapengine::kDegPerUnit * scaleX, to.width + 1, 1.0) << "right follows";
    // The map is drawn to these edges, and PaintAfter reads them in this paint and the next.
    EXPECT_EQ(drawn.back().Top, CurView().Top);
    EXPECT_EQ(drawn.back().Bottom, CurView().Bottom);
    EXPECT_EQ(drawn.back().Right, CurView().Right);
    c->Refresh();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), after);
    EXPECT_EQ(seen.back(), after);
    mapcontrol::mapServices().drawMap = render;
  }
}

TEST_F(MapObjectTest, TheToolBarTakesAModeSetBeforeItExistedAndIsRecreatedWhereItWas) {
  auto c = std::make_unique<TVxObject>();
  c->setToolbarmode(mapcontrol::Ttbmode::TbFix);
  EXPECT_EQ(toolbar.created, 0);
  showAndPaint(*c, 300, 200);
  ASSERT_EQ(toolbar.created, 1);
  EXPECT_EQ(toolbar.modes, (std::vector<int32_t>{1}));
  // The side sizer sits below the fixed tool bar.
  EXPECT_EQ(c->RouteSizer()->y(), 25);
  // The tool bar's own message re-creates it at the same place.
  c->Toolbar()->widget()->setGeometry(40, 50, 120, 24);
  c->post(mapcontrol::kRecreateToolbarMessage);
  ASSERT_TRUE(widgettest::pumpUntil([&] { return toolbar.created == 2; }));
  EXPECT_EQ(toolbar.freed, 1);
  EXPECT_EQ(c->Toolbar()->widget()->geometry(), QRect(40, 50, 120, 24));
  EXPECT_TRUE(c->Toolbar()->widget()->isVisible());
  // A resize lets the tool bar place itself.
  const int placed = toolbar.placed;
  c->resize(320, 220);
  ASSERT_TRUE(widgettest::pumpUntil([&] { return toolbar.placed > placed; }));
  // Without a tool bar part the control runs without one and keeps asking at each paint.
  mapcontrol::mapServices().createToolbar = nullptr;
  c->RecreateToolbar();
  EXPECT_EQ(c->Toolbar(), nullptr);
  c->Refresh();
  EXPECT_EQ(c->Toolbar(), nullptr);
}

TEST_F(MapObjectTest, DestroyAsksAboutUserStreetsAndRouteChangesAndFreesWhatItOwns) {
  std::vector<std::string> steps;
  auto& s = mapcontrol::mapServices();
  s.askSaveUserStreets = [&] { steps.push_back("streets"); };
  s.askSaveRouteMods = [&](QWidget*) { steps.push_back("routemods"); };
  s.freeLineEditor = [&](QWidget* w) {
    steps.push_back("free editor");
    delete w;
  };
  s.openLineEditor = [&](TVxObject&) { return new QWidget; };
  s.writeColourSchemes = [&] { steps.push_back("schemes"); };
  s.freeLocator = [&] { steps.push_back("locator"); };
  auto c = makeControl();
  c->MouseDown(mapcontrol::MouseButton::Left, mapcontrol::kCtrlBit | mapcontrol::kAltBit, 50, 50);
  ASSERT_NE(c->LineEditor(), nullptr);
  c->send(mapcontrol::kCloseMessage);
  EXPECT_EQ(steps, (std::vector<std::string>{"routemods"}));
  steps.clear();
  c.reset();
  EXPECT_EQ(steps, (std::vector<std::string>{"streets", "locator", "routemods", "free editor", "schemes"}));
}

TEST_F(MapObjectTest, TheEngineReachesTheControlThroughTheMapHost) {
  auto c = makeControl(300, 200);
  mapengine::MapHost& host = *engine().MapObject();
  // The view edges in degrees.
  EXPECT_DOUBLE_EQ(host.lonLeft(), CurView().Left * 6.4e-5);
  EXPECT_DOUBLE_EQ(host.latTop(), CurView().Top * 6.4e-5);
  // Timers of the engine run on the window with their own ticks.
  int ticks = 0;
  host.setTimer(7, 10, [&] { ++ticks; });
  ASSERT_TRUE(widgettest::pumpUntil([&] { return ticks >= 2; }));
  host.killTimer(7);
  const int stopped = ticks;
  widgettest::pumpFor(60);
  EXPECT_EQ(ticks, stopped);
  // Drawing outside a paint reaches the window's surface.
  {
    auto dc = host.windowDc();
    ASSERT_TRUE(dc);
    dc->fillRect({10, 10, 20, 20}, platform::Brush::solid(platform::ColorRef::rgb(1, 2, 3)));
  }
  EXPECT_EQ(c->surfaceImage().pixelColor(15, 15), QColor(1, 2, 3));
  // Route pick flags, the scale, the point, the docked panel.
  host.setRoutePickFlags(3);
  EXPECT_EQ(c->routePickFlags(), 3);
  host.setVxScale(CurView().ScaleX * 2);
  EXPECT_NEAR(c->Scale(), CurView().ScaleX, 1e-6);
  host.gotoPoint(-122.27, 37.80);
  const int64_t cx = (int64_t{CurView().Left} + CurView().Right) / 2;
  EXPECT_NEAR(cx * 6.4e-5, -122.27, 0.01);
  QWidget panel;
  panel.resize(400, 300);
  host.dockRoutePanel(&panel);
  EXPECT_TRUE(c->RouteSizer()->isVisible());
  EXPECT_EQ(c->RouteSizer()->width(), 200);
  EXPECT_EQ(engine().view.DockLeft, 200);
  EXPECT_EQ(c->RouteSizer()->Caption(), "Routing");
  host.dockRoutePanel(nullptr);
  EXPECT_FALSE(c->RouteSizer()->isVisible());
  EXPECT_EQ(engine().view.DockLeft, 0);
  panel.setParent(nullptr);
  // Messages for the host: the message box goes through the prompt service.
  widgettest::Prompts prompts;
  prompts.service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "No route"));
  host.showMessage("No route found");
  EXPECT_EQ(prompts.service().pendingAnswers(), 0u);
  EXPECT_FALSE(QAbstractEventDispatcher::instance() == nullptr);
}
