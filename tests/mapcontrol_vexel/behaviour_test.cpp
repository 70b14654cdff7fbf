// What a host sees of the control beyond single calls: the paint sequences and the life of a
// device context handed to an event, the mouse events, the searches and the route against the
// engines called directly, the view around modal forms, host items repainted through dirty
// rectangles, configuration files, two controls, FREEALL, a call from another thread, design
// mode, argument conversions, the numbered options, and the viewer's own calls.
#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/querydlg.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/routecalc.h"
#include "mapengine_core/fakemaphost.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/host.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/dialog.h"
#include "vexelhost.h"

using namespace vexeltest;
using namespace vexel::dispid;
using comlite::DispId;
using comlite::HResult;
using comlite::Variant;
using comlite::VarType;
namespace hresult = comlite::hresult;
namespace ev = vexel::event;

namespace {

constexpr uint16_t kMethod = comlite::kInvokeMethod, kGet = comlite::kInvokePropGet, kPut = comlite::kInvokePropPut;
constexpr double kLon = -121.75, kLat = 37.9;

double centreLon(HostedControl& c) { return (c.get(LonLeft).real() + c.get(LonRight).real()) / 2; }
double centreLat(HostedControl& c) { return (c.get(LatBottom).real() + c.get(LatTop).real()) / 2; }
double viewWidth(HostedControl& c) { return c.get(LonRight).real() - c.get(LonLeft).real(); }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The engine of this test program, set up as the control sets up its own: the synthetic city, its
// configuration file, the four data folders. Reports arrive in one sequence.
class ReferenceEngine : public mapengine::test::FakeMapHost {
 public:
  ReferenceEngine() {
    using namespace mapengine;
    Engine& e = engine();
    e.stop();
    mapsearch::RegisterRoutingUnit();
    e.DataDir = syntheticDir();
    e.attach(this);
    e.DataDir = syntheticDir();
    InitViewDefaults();
    EXPECT_TRUE(StartupLoad());
    FullView();
    EXPECT_TRUE(ReadConfigFile(syntheticDir() + "Geodrel40.cfg"));
    MapSettings& s = mapSettings();
    s.Path_states = s.Path_data2 = syntheticDir();
    s.Path_data1 = s.Path_data3 = syntheticIndexDir();
  }
  ~ReferenceEngine() override { mapengine::engine().detach(this); }
  void doFind(const mapengine::ShortStr& t) override { sequence.push_back("Find " + t.str()); }
  void doFindPlace(const mapengine::ShortStr& t) override {
    resultText = t;
    sequence.push_back("FindPlace " + t.str());
  }
  void doFindRte(const mapengine::ShortStr& t) override {
    resultText = t;
    sequence.push_back("FindRte " + t.str());
  }
  void doFindDir(const mapengine::ShortStr& t) override { sequence.push_back("FindDir " + t.str()); }
  std::vector<std::string> sequence;
};

// The control's find events with the text each carries or leaves in Street or Result.
void recordTexts(HostedControl& c, std::vector<std::string>& out) {
  c.sink().onEvent = [&c, &out](DispId id, const std::vector<Variant>& args) {
    if (id == ev::Find) out.push_back("Find " + c.get(Street).str());
    if (id == ev::FindPlace) out.push_back("FindPlace " + c.get(Result).str());
    if (id == ev::FindRte) out.push_back("FindRte " + c.get(Result).str());
    if (id == ev::FindDir) out.push_back("FindDir " + args.at(0).str());
  };
}

}  // namespace

TEST_F(VexelTest, PaintSequencesAndAContextThatLivesOnlyForItsEvent) {
  auto c = makeControl();
  uint32_t kept = 0;
  std::vector<HResult> inside;
  c->sink().onEvent = [&](DispId id, const std::vector<Variant>& args) {
    if (id != ev::PaintAfter) return;
    kept = uint32_t(args.at(0).integer());
    // The host draws with the context it was given, while the event lasts.
    inside.push_back(c->call(DrawScalebar, kMethod, {Variant::i4(int32_t(kept)), 5, 5}));
  };
  // A repaint draws the layers into the back buffer: PaintBefore, then PaintAfter. (A paint the
  // window system asked for is let run first.)
  c->method(Refresh);
  c->sink().clear();
  inside.clear();
  c->method(Redraw);
  EXPECT_EQ(c->sink().steadyIds(), (std::vector<DispId>{ev::PaintBefore, ev::PaintAfter}));
  for (const auto& call : c->sink().calls) {
    if (call.id == ev::PaintBefore || call.id == ev::PaintAfter) {
      ASSERT_EQ(call.args.size(), 1u);
      EXPECT_EQ(call.args[0].type(), VarType::I4);
    }
  }
  ASSERT_EQ(inside, std::vector<HResult>{hresult::ok});
  uint32_t argError = 99;
  EXPECT_EQ(c->call(DrawScalebar, kMethod, {Variant::i4(int32_t(kept)), 5, 5}, nullptr, &argError),
            hresult::invalidHandle) << "a context is the host's for its event only";
  EXPECT_EQ(argError, 0u);
  EXPECT_NE(errorText(), "");
  // A paint of an unchanged view copies the buffer and raises PaintAfter last, on the window.
  c->sink().clear();
  c->method(Refresh);
  EXPECT_EQ(c->sink().steadyIds(), std::vector<DispId>{ev::PaintAfter});
  // Without the back buffer every paint draws the layers on the window, and a paint of an
  // unchanged view raises PaintAfter a second time at its end.
  c->put(BackDraw, false);
  c->sink().clear();
  c->method(Refresh);
  EXPECT_EQ(c->sink().steadyIds(), (std::vector<DispId>{ev::PaintBefore, ev::PaintAfter, ev::PaintAfter}));
  c->sink().clear();
  c->method(Redraw);
  EXPECT_EQ(c->sink().steadyIds(), (std::vector<DispId>{ev::PaintBefore, ev::PaintAfter}));
  c->put(BackDraw, true);
  // A resize repaints and tells the host.
  c->sink().clear();
  c->sink().onEvent = nullptr;
  c->container().resize(QRect(0, 0, 360, 280));
  pumpEvents();
  EXPECT_GE(c->sink().count(ev::Resize), 1);
  // Status reports percentages while a repaint loads and draws.
  c->sink().clear();
  c->method(ZoomIn);
  ASSERT_GE(c->sink().count(ev::Status), 1);
  for (const auto& call : c->sink().calls)
    if (call.id == ev::Status) EXPECT_TRUE(call.args.at(0).integer() >= 0 && call.args.at(0).integer() <= 100);
}

TEST_F(VexelTest, MouseEventsCarryTheInterfacesButtonAndShiftCodes) {
  auto c = makeControl();
  c->put(Mapmode, 1);  // the host's own mouse mode: the map does nothing with the mouse
  QWidget* w = c->window();
  ASSERT_TRUE(w);
  auto args = [&](size_t i) {
    std::vector<int64_t> v;
    for (const Variant& a : c->sink().calls.at(i).args) v.push_back(a.integer());
    return v;
  };
  // A right button with Ctrl held.
  c->sink().clear();
  mouse(w, QEvent::MouseButtonPress, {40, 30}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
  mouse(w, QEvent::MouseButtonRelease, {40, 30}, Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
  ASSERT_EQ(c->sink().steadyIds(), (std::vector<DispId>{ev::MouseDown, ev::MouseUp}));
  EXPECT_EQ(args(1), (std::vector<int64_t>{2, 2, 40, 30})) << "MouseUp: button 2 (right), shift 2 (Ctrl)";
  EXPECT_EQ(c->sink().calls[1].args[0].type(), VarType::I2);
  EXPECT_EQ(c->sink().calls[1].args[2].type(), VarType::I4);
  // Shift and Alt; the middle button.
  c->sink().clear();
  mouse(w, QEvent::MouseButtonPress, {10, 20}, Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(args(0), (std::vector<int64_t>{4, 5, 10, 20}));
  mouse(w, QEvent::MouseButtonRelease, {10, 20}, Qt::MiddleButton, Qt::NoButton);
  // A move with the left button held names the buttons held.
  c->sink().clear();
  mouse(w, QEvent::MouseMove, {12, 22}, Qt::NoButton, Qt::LeftButton);
  ASSERT_EQ(c->sink().ids(), std::vector<DispId>{ev::MouseMove});
  EXPECT_EQ(args(0), (std::vector<int64_t>{1, 0, 12, 22}));
  // A click, then a double click: Click comes before DblClick.
  c->sink().clear();
  mouse(w, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
  mouse(w, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(c->sink().steadyIds(),
            (std::vector<DispId>{ev::MouseDown, ev::Click, ev::MouseUp, ev::DblClick, ev::MouseDown, ev::MouseUp}));
  EXPECT_EQ(args(0), (std::vector<int64_t>{1, 0, 50, 50}));
}

TEST_F(VexelTest, SearchesAndTheRouteEqualTheEnginesCalledDirectly) {
  auto c = makeControl();
  std::vector<std::string> got;
  recordTexts(*c, got);
  struct Case {
    const char* what;
    std::function<void()> control;
    std::function<void()> engine;
  };
  // The route of the search tests' grid: from avenue 3 and street 3 to avenue 20 and street 30.
  const double x1 = (-1904000 + 3 * 106) / 15625.0, y1 = (588800 + 3 * 87) / 15625.0;
  const double x2 = (-1904000 + 20 * 106) / 15625.0, y2 = (588800 + 30 * 87) / 15625.0;
  const int32_t flags = mapsearch::RT_Spots | mapsearch::RT_Total;
  std::vector<Case> cases = {
      {"FindZip", [&] { c->method(FindZip, {95813}); }, [] { mapsearch::FindZipCode(95813); }},
      {"FindCity A*", [&] { c->method(FindCity, {"A*"}); }, [] { mapsearch::ListCities("A*"); }},
      {"FindCity N*", [&] { c->method(FindCity, {"N*"}); }, [] { mapsearch::ListCities("N*"); }},
      {"FindCity entry", [&] { c->method(FindCity, {"EASTON,CA"}); }, [] { mapsearch::FindCityEntry("EASTON,CA"); }},
      {"FindStr", [&] { c->method(FindStr, {"45TH ST", "?", 1612, kLon, kLat, 0.0, ""}); },
       [] { mapsearch::FindStreets("45TH ST", "?", 1612, kLon, kLat, 0, ""); }},
      {"FindStr with a radius", [&] { c->method(FindStr, {"5TH ST", "?", 0, kLon, kLat, 2.0, ""}); },
       [] { mapsearch::FindStreets("5TH ST", "?", 0, kLon, kLat, 2, ""); }},
      {"FindACEX", [&] { c->method(FindACEX, {"916201"}); }, [] { mapsearch::FindAreaCodeExchange("916201"); }},
      {"FindClosest", [&] { c->method(FindClosest, {kLon, kLat, 1.0}); },
       [] { mapsearch::FindClosestStreet(kLon, kLat, 1); }},
      {"FindRoute", [&] { c->method(FindRoute, {x1, y1, x2, y2, flags}); },
       [&] {
         mapsearch::RouteState& r = mapsearch::routeState();
         r.RouteStartX = mapengine::DegToUnits(x1);
         r.RouteStartY = mapengine::DegToUnits(y1);
         r.RouteFinishX = mapengine::DegToUnits(x2);
         r.RouteFinishY = mapengine::DegToUnits(y2);
         mapsearch::RunRoute(flags);
       }},
  };
  std::vector<std::vector<std::string>> controlRuns, controlResults;
  for (const Case& k : cases) {
    got.clear();
    k.control();
    controlRuns.push_back(got);
    controlResults.push_back({c->get(Result).str()});
  }
  EXPECT_EQ(c->get(Path_data1), Variant(syntheticIndexDir())) << "the folders are as the host set them";
  // The place search reads the search folder's place points unless a map file of the same name is
  // loaded already (the drawing layer of the data folder): away from the city nothing of it is.
  c->method(ZoomWindow, {-75.1, 40.0, -75.0, 40.1});
  const std::string place = c->method(FindClosestPlace, {kLon, kLat, 10.0, 0, 0}).str();
  c.reset();
  pumpEvents();

  // The same searches on the test's own engine.
  ReferenceEngine ref;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    ref.sequence.clear();
    cases[i].engine();
    EXPECT_EQ(controlRuns[i], ref.sequence);
    EXPECT_EQ(controlResults[i][0], ref.resultText.str()) << "Result after the search";
  }
  EXPECT_FALSE(controlRuns[2].empty()) << "N* finds Northgate";
  EXPECT_TRUE(controlRuns[1].empty()) << "no place begins with A";
  EXPECT_GT(std::count_if(controlRuns.back().begin(), controlRuns.back().end(),
                          [](const std::string& s) { return s.rfind("FindDir ", 0) == 0; }),
            2) << "the route has directions";
  EXPECT_EQ(place, mapsearch::SearchClosestPlace(0, 0, kLon, kLat, 10).str());
}

TEST_F(VexelTest, ModalFormsKeepTheViewOnOkAndRestoreItOtherwise) {
  auto c = makeControl();
  c->method(ZoomWindow, {kLon - 0.2, kLat - 0.2, kLon + 0.2, kLat + 0.2});
  const double lon0 = centreLon(*c), lat0 = centreLat(*c), w0 = viewWidth(*c);
  // "Move to Specified Coordinate": a typed point and Goto.
  answerDialog(103, [](platform::Window& w) { static_cast<platform::Dialog&>(w).item(101).setText("-121.60,37.80"); });
  c->method(ExecLonLat);
  EXPECT_NEAR(centreLon(*c), -121.60, 2e-3);
  EXPECT_NEAR(centreLat(*c), 37.80, 2e-3);
  c->method(ZoomLast);
  EXPECT_NEAR(centreLon(*c), lon0, 1e-4) << "ZoomLast returns to the view before the form";
  EXPECT_NEAR(centreLat(*c), lat0, 1e-4);
  EXPECT_NEAR(viewWidth(*c), w0, 1e-4);
  // Cancel after the form moved the view puts the view back, without a repaint.
  for (DispId form : {ExecLonLat, ExecStreet, ExecPlace, ExecPhone, ExecClosest}) {
    answerDialog(platform::kIdCancel, [](platform::Window&) { mapengine::CurView(); });
    c->sink().clear();
    c->method(form);
    EXPECT_NEAR(centreLon(*c), lon0, 1e-4) << form;
    EXPECT_NEAR(viewWidth(*c), w0, 1e-4) << form;
    EXPECT_EQ(c->sink().count(ev::PaintAfter), 0) << form;
  }
  // While the Point Locator is open its clicks are no item hits: Finditem answers 0 and leaves
  // Result alone.
  c->method(SetItem, {3, kLon, kLat});
  c->method(SetItemString, {3, "Three"});
  Variant inside, resultInside;
  answerDialog(platform::kIdCancel, [&](platform::Window&) {
    c->put(Result, "kept");
    inside = c->method(Finditem, {kLon, kLat});
    resultInside = c->get(Result);
  });
  c->method(ExecSearch, {"Locate", 1});
  EXPECT_EQ(inside, Variant::i4(0));
  EXPECT_EQ(resultInside, Variant("kept"));
  EXPECT_EQ(c->method(Finditem, {kLon, kLat}), Variant::i4(3)) << "the locator closed";
  // The Point Locator on its ZIP code tab: OK goes to the hit and repaints.
  answerDialog(mapsearch::TLocator::BtOk, [](platform::Window& w) {
    auto& d = static_cast<platform::Dialog&>(w);
    d.item(mapsearch::TLocator::EdZip).setText("95811");
    d.command(mapsearch::TLocator::BtFind);
    d.item(mapsearch::TLocator::List).setCurSel(0);
  });
  c->sink().clear();
  c->method(ExecSearch, {"Find a ZIP", 2});
  EXPECT_NEAR(centreLon(*c), -121.7729, 2e-3);
  EXPECT_NEAR(centreLat(*c), 37.7514, 2e-3);
  EXPECT_GE(c->sink().count(ev::PaintAfter), 1);
  // OK with a Result whose seventh field is no coordinate pair leaves the view where it is.
  const double lonFound = centreLon(*c), latFound = centreLat(*c), wFound = viewWidth(*c);
  for (const char* row : {"a\tb\tc\td\te\tf\tnowhere", "a\tb\tc", "a\tb\tc\td\te\tf\t-121.5,"}) {
    answerDialog(mapsearch::TLocator::BtOk, [&](platform::Window& w) {
      // Found rows, none chosen: OK takes Result as the host left it.
      auto& d = static_cast<platform::Dialog&>(w);
      d.item(mapsearch::TLocator::EdZip).setText("95811");
      d.command(mapsearch::TLocator::BtFind);
      d.item(mapsearch::TLocator::List).setCurSel(-1);
      c->put(Result, row);
    });
    c->method(ExecSearch, {"Find a ZIP", 2});
    EXPECT_NEAR(centreLon(*c), lonFound, 1e-6) << row;
    EXPECT_NEAR(centreLat(*c), latFound, 1e-6) << row;
    EXPECT_NEAR(viewWidth(*c), wFound, 1e-6) << row;
  }
  // The about box.
  answerDialog(platform::kIdOk);
  c->method(Aboutbox);
}

// QueryObj hit-tests with the control's renderer: the street drawn under the point is the one
// the attributes form shows; a point between the streets opens nothing.
TEST_F(VexelTest, ObjectQueryShowsTheStreetDrawnUnderThePoint) {
  auto c = makeControl();
  const double lon = (-1904000 + 15 * 106 + 50) * 6.4e-5, lat = (588800 + 44 * 87) * 6.4e-5;
  c->method(ZoomWindow, {lon - 0.01, lat - 0.008, lon + 0.01, lat + 0.008});
  const QImage before = c->window()->surfaceImage().copy();
  std::string name, range;
  QImage marked;
  answerDialog(platform::kIdOk, [&](platform::Window& w) {
    auto& d = static_cast<platform::Dialog&>(w);
    name = d.item(mapsearch::TQuery::Lb1).text().toStdString();
    range = d.item(mapsearch::TQuery::Lb2).text().toStdString();
    marked = c->window()->surfaceImage().copy();
  });
  c->method(QueryObj, {lon, lat});
  EXPECT_EQ(name, "45TH ST");
  EXPECT_EQ(range, "1600 - 1698");
  // The street is marked on the window (white dots on its line) while the form is open.
  const uint32_t p = uint32_t(c->method(LL2int, {lon, lat}).integer());
  const int px = int(p >> 16), py = int(p & 0xFFFF);
  int whitened = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -30; dx <= 30; ++dx)
      if (marked.pixel(px + dx, py + dy) == qRgb(255, 255, 255) && before.pixel(px + dx, py + dy) != qRgb(255, 255, 255))
        ++whitened;
  EXPECT_GE(whitened, 10);
  // Nothing under the point: no form (an unanswered one would fail the test).
  c->method(QueryObj, {(-1904000 + 15.5 * 106 + 1) * 6.4e-5, (588800 + 43.5 * 87 + 1) * 6.4e-5});
}

TEST_F(VexelTest, OneEventSinkAtATimeAndTheLibraryStaysWhileAControlLives) {
  void* lib = nullptr;
  ASSERT_EQ(comlite::loadServerLibrary(std::filesystem::canonical(libraryPath()).string(), &lib), hresult::ok);
  auto canUnload = reinterpret_cast<comlite::CanUnloadNowEntry>(comlite::serverEntry(lib, "DllCanUnloadNow"));
  ASSERT_TRUE(canUnload);
  EXPECT_EQ(canUnload(), hresult::ok);
  {
    auto c = makeControl();
    EXPECT_EQ(canUnload(), hresult::falseOk) << "a control is alive";
    // A second sink is refused and the first stays connected.
    auto second = comlite::makeObject<EventSink>();
    auto points = comlite::ComPtr<comlite::Dispatch>(c->dispatch()).as<comlite::ConnectionPointContainer>();
    ASSERT_TRUE(points);
    comlite::ConnectionPoint* point = nullptr;
    ASSERT_EQ(points->findConnectionPoint(comlite::Guid::literal(vexel::kEventsId), &point), hresult::ok);
    uint32_t cookie = 0;
    EXPECT_EQ(point->advise(second.get(), &cookie), hresult::cannotConnect);
    EXPECT_NE(errorText(), "");
    c->method(Redraw);
    EXPECT_GE(c->sink().count(ev::PaintAfter), 1);
    EXPECT_TRUE(second->calls.empty());
  }
  pumpEvents();
  EXPECT_EQ(canUnload(), hresult::ok);
}

TEST_F(VexelTest, MovedItemsRepaintOnlyTheirDirtyRectangles) {
  auto c = makeControl();
  c->method(ZoomWindow, {kLon - 0.05, kLat - 0.05, kLon + 0.05, kLat + 0.05});
  platform::Bitmap red = platform::Bitmap::create(16, 16, platform::Bitmap::Format::Rgb32);
  {
    platform::PainterDc dc;
    dc.selectBitmap(red);
    // The bottom-left pixel's colour is the transparent one: a white rim round a red square.
    dc.fillRect({0, 0, 16, 16}, platform::Brush::solid(platform::ColorRef(0xFFFFFF)));
    dc.fillRect({1, 1, 15, 15}, platform::Brush::solid(platform::ColorRef(0x0000FF)));
  }
  comlite::ScopedHandle handle(comlite::HandleKind::Bitmap, &red);
  c->method(SetItem, {12, kLon, kLat});
  c->method(SetItemBitmap, {12, Variant::i4(int32_t(handle.value()))});
  c->method(Refresh);
  const QImage before = c->window()->surfaceImage().copy();
  const uint32_t p0 = uint32_t(c->method(LL2int, {kLon, kLat}).integer());
  c->method(SetItem, {12, kLon + 0.01, kLat});
  const uint32_t p1 = uint32_t(c->method(LL2int, {kLon + 0.01, kLat}).integer());
  c->method(Redirty);
  const QImage after = c->window()->surfaceImage().copy();
  ASSERT_EQ(before.size(), after.size());
  if (std::getenv("VEXEL_DUMP")) {
    before.save("/tmp/vx-before.png");
    after.save("/tmp/vx-after.png");
  }
  auto nearItem = [](uint32_t p, int x, int y) {
    return std::abs(x - int(p >> 16)) <= 14 && std::abs(y - int(p & 0xFFFF)) <= 14;
  };
  int changed = 0, outside = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      ++changed;
      if (!nearItem(p0, x, y) && !nearItem(p1, x, y)) ++outside;
    }
  }
  EXPECT_GT(changed, 100) << "the item moved on the screen";
  EXPECT_EQ(outside, 0) << "only the dirty rectangles of the item are painted again";
  // A dirty rectangle the host adds is copied again as well; nothing else is.
  c->method(SetDirtyRect, {0, 0, 20, 20});
  c->method(Redirty);
  EXPECT_EQ(c->window()->surfaceImage(), after);
  // A rectangle of any 32-bit corners covers at most the window.
  c->method(SetDirtyRect, {INT32_MIN + 1, INT32_MIN, INT32_MAX - 1, INT32_MAX});
  c->method(Redirty);
  EXPECT_EQ(c->window()->surfaceImage(), after);
}

TEST_F(VexelTest, ConfigurationFilesRoundTrip) {
  auto c = makeControl();
  const std::string dir = scratchDir("config");
  c->method(SaveConfig, {dir + "a.cfg"});
  c->put(Shade_State, false);
  c->method(SaveConfig, {dir + "b.cfg"});
  const std::string a = readText(dir + "a.cfg"), b = readText(dir + "b.cfg");
  EXPECT_NE(a.find("STATEON=TRUE"), std::string::npos);
  EXPECT_NE(b.find("STATEON=FALSE"), std::string::npos);
  c->method(LoadConfig, {dir + "a.cfg"});
  EXPECT_EQ(c->get(Shade_State), Variant::boolean(true)) << "the engine flag came back from the file";
  c->method(SaveConfig, {dir + "c.cfg"});
  EXPECT_EQ(readText(dir + "c.cfg"), a);
  // Paths are taken whole, past 255 characters.
  const std::string deep = dir + std::string(200, 'k') + "/" + std::string(100, 'l') + "/";
  std::filesystem::create_directories(deep);
  c->method(SaveConfig, {deep + "long.cfg"});
  c->method(LoadConfig, {deep + "long.cfg"});
  c->method(SavetoBitmap, {deep + "long.bmp"});
  EXPECT_EQ(readText(deep + "long.cfg"), a);
  EXPECT_TRUE(std::filesystem::exists(deep + "long.bmp"));
  // A file that cannot be read or written fails with error information; nothing is half written.
  EXPECT_EQ(c->call(LoadConfig, kMethod, {dir + "missing.cfg"}), hresult::unexpected);
  EXPECT_NE(errorText(), "");
  EXPECT_EQ(c->call(SaveConfig, kMethod, {dir + "no/such/folder/x.cfg"}), hresult::unexpected);
  EXPECT_NE(errorText(), "");
  EXPECT_EQ(c->call(SavetoBitmap, kMethod, {dir + "no/such/folder/map"}), hresult::unexpected);
  EXPECT_NE(errorText(), "");
}

// UnderlayFile takes the image's size and its ".sat" box at once, from a path past 255 bytes with
// characters outside ASCII: ZoomUnderlay then shows that box. An image that cannot be used leaves
// no box to zoom to.
TEST_F(VexelTest, UnderlayFileReadsTheImageAndItsBox) {
  auto c = makeControl();
  const std::string dir = scratchDir("underlay") + std::string(150, 'u') + "/Ünterlage-" + std::string(120, 'g') + "/";
  std::filesystem::create_directories(dir);
  QImage image(40, 30, QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (int i = 0; i < 256; ++i) colours.push_back(qRgb(i, 128, 255 - i));  // 8 bits a pixel in the file
  image.setColorTable(colours);
  image.fill(1);
  ASSERT_TRUE(image.save(QString::fromStdString(dir + "relief.bmp"), "BMP"));
  ASSERT_GT((dir + "relief.bmp").size(), 255u);
  // Without its ".sat" the image is refused: there is no box to zoom to.
  const double lon0 = centreLon(*c);
  c->put(UnderlayFile, dir + "relief.bmp");
  c->method(ZoomUnderlay);
  EXPECT_NEAR(centreLon(*c), lon0, 1e-9);
  // With it, the box is read at once.
  std::ofstream(dir + "relief.sat") << "-121.80,37.95,-121.70,37.85\r\n";
  c->put(UnderlayFile, "");
  c->put(UnderlayFile, dir + "relief.bmp");
  EXPECT_EQ(c->get(UnderlayFile), Variant(dir + "relief.bmp"));
  c->method(ZoomUnderlay);
  EXPECT_NEAR(centreLon(*c), -121.75, 1e-3);
  EXPECT_NEAR(centreLat(*c), 37.90, 1e-3);
  EXPECT_NEAR(c->get(LatTop).real() - c->get(LatBottom).real(), 0.10, 2e-3) << "the box's height fills the view";
  c->put(UnderlayFile, "");
}

// An item's bitmap file and an overlay file are opened by their whole path, past 255 bytes and
// with characters outside ASCII.
TEST_F(VexelTest, ItemBitmapAndOverlayFilesOpenByTheirWholePath) {
  auto c = makeControl();
  c->method(ZoomWindow, {kLon - 0.05, kLat - 0.05, kLon + 0.05, kLat + 0.05});
  const std::string dir = scratchDir("whole") + std::string(150, 'w') + "/Bilder-\xC3\xA4\xC3\xB6-" + std::string(120, 'p') + "/";
  std::filesystem::create_directories(dir);
  // A red square with a white rim (the rim's colour is the transparent one).
  QImage square(16, 16, QImage::Format_RGB32);
  square.fill(Qt::white);
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) square.setPixel(x, y, qRgb(255, 0, 0));
  ASSERT_TRUE(square.save(QString::fromStdString(dir + "red.bmp"), "BMP"));
  ASSERT_GT((dir + "red.bmp").size(), 255u);
  c->method(SetItem, {7, kLon, kLat});
  c->method(SetItemLocalBitmap, {7, dir + "red.bmp"});
  c->method(Refresh);
  const QImage shown = c->window()->surfaceImage();
  const uint32_t p = uint32_t(c->method(LL2int, {kLon, kLat}).integer());
  int red = 0;
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx)
      if (shown.pixel(int(p >> 16) + dx, int(p & 0xFFFF) + dy) == qRgb(255, 0, 0)) ++red;
  EXPECT_GE(red, 150) << "the item shows the file's picture";
  // A file that is not there is the member's failure, with its reason; the item keeps its picture.
  EXPECT_EQ(c->call(SetItemLocalBitmap, kMethod, {7, dir + "missing.bmp"}), hresult::unexpected);
  const std::string why = errorText();
  EXPECT_NE(why.find("missing.bmp"), std::string::npos) << why;
  c->method(Refresh);
  EXPECT_EQ(c->window()->surfaceImage(), shown);
  c->method(DeleteAllItems);

  std::ofstream(dir + "lines.zxq") << "KARTUVEL\r\nDATA\r\nLine\r\n-121.60,37.80\r\n-121.50,37.90\r\n";
  c->method(OpenOverlay, {dir + "lines.zxq"});
  c->method(ZoomOverlay);
  EXPECT_NEAR(centreLon(*c), -121.55, 0.01) << "the overlay was read";
  EXPECT_EQ(c->call(OpenOverlay, kMethod, {dir + "missing.zxq"}), hresult::unexpected);
  EXPECT_NE(errorText(), "");
}

// With the back buffer on, a layer switch shows only when the buffer is rebuilt (Redraw); the
// grid is drawn after the copy, so it shows at the next paint.
TEST_F(VexelTest, LayerSwitchesWaitForTheRebuildAndTheGridShowsAtOnce) {
  auto c = makeControl();
  c->method(ZoomWindow, {kLon - 0.05, kLat - 0.05, kLon + 0.05, kLat + 0.05});
  auto paintedAfter = [&](const std::function<void()>& change) {
    c->sink().clear();
    change();
    EXPECT_TRUE(pumpUntil([&] { return c->sink().count(ev::PaintAfter) > 0; }));
    return c->window()->surfaceImage().copy();
  };
  const QImage map = c->window()->surfaceImage().copy();
  EXPECT_EQ(paintedAfter([&] { c->put(Mainlay, false); }), map) << "the buffer still holds the layers";
  const QImage empty = paintedAfter([&] { c->method(Redraw); });
  EXPECT_NE(empty, map);
  EXPECT_EQ(paintedAfter([&] { c->put(Mainlay, true); }), empty);
  EXPECT_EQ(paintedAfter([&] { c->method(Redraw); }), map);
  EXPECT_NE(paintedAfter([&] { c->put(Grid, true); }), map) << "the grid needs no rebuild";
  c->put(Grid, false);
}

TEST_F(VexelTest, TwoControlsFireTheirOwnEventsAndShareTheEngine) {
  auto a = makeControl(300, 200);
  auto b = makeControl(200, 150);
  a->sink().clear();
  b->sink().clear();
  a->method(Redraw);
  EXPECT_GE(a->sink().count(ev::PaintAfter), 1);
  EXPECT_EQ(b->sink().count(ev::PaintAfter), 0);
  b->method(FindCity, {"N*"});
  EXPECT_EQ(b->sink().count(ev::FindPlace), 1);
  EXPECT_EQ(a->sink().count(ev::FindPlace), 0);
  // The engine's settings are one set.
  a->put(Shade_Cnty, false);
  EXPECT_EQ(b->get(Shade_Cnty), Variant::boolean(false));
  EXPECT_NE(a->get(Handle), b->get(Handle));
  // The newer control goes: the older one is the current one again and hears its searches.
  b.reset();
  a->sink().clear();
  a->method(FindCity, {"N*"});
  EXPECT_EQ(a->sink().count(ev::FindPlace), 1);
  EXPECT_EQ(a->get(Result).str().substr(0, 10), "Northgate\t");
}

// With two controls alive, a call to the older one answers to it: its Result and its events,
// not the newer control's (a host's hidden look-up control beside the windows it shows).
TEST_F(VexelTest, EachControlHearsTheAnswersToItsOwnCalls) {
  auto a = makeControl(300, 200);
  a->method(FindClosest, {kLon, kLat, 1.0});
  const std::string street = a->get(Result).str();
  ASSERT_FALSE(street.empty());
  auto b = makeControl(200, 150);
  a->put(Result, "");
  b->put(Result, "");
  a->sink().clear();
  b->sink().clear();
  a->method(FindClosest, {kLon, kLat, 1.0});
  EXPECT_EQ(a->get(Result).str(), street);
  EXPECT_EQ(b->get(Result).str(), "");
  a->method(FindCity, {"N*"});
  EXPECT_EQ(a->sink().count(ev::FindPlace), 1);
  EXPECT_EQ(b->sink().count(ev::FindPlace), 0);
  b->method(FindClosest, {kLon, kLat, 1.0});
  EXPECT_EQ(b->get(Result).str(), street);
}

// A search on a control that has not painted yet (created hidden) loads the map data first, as
// its first paint would, instead of finding nothing.
TEST_F(VexelTest, ASearchOnAHiddenControlLoadsTheMapFirst) {
  HostedControl hidden;
  ASSERT_EQ(hidden.created(), hresult::ok) << errorText();
  hidden.setDataPaths();
  hidden.method(FindClosest, {kLon, kLat, 1.0});
  EXPECT_FALSE(hidden.get(Result).str().empty());
}

TEST_F(VexelTest, FreeAllReleasesTheControl) {
  auto c = makeControl();
  EXPECT_EQ(c->call(ExecMethod, kMethod, {"freeall"}), hresult::ok) << "only the exact word releases";
  EXPECT_EQ(c->call(Redraw, kMethod, {}), hresult::ok);
  EXPECT_EQ(c->call(ExecMethod, kMethod, {"FREEALL"}), hresult::ok);
  c->sink().clear();
  for (auto [id, kind] : {std::pair{Redraw, kMethod}, {LonLeft, kGet}, {Aboutbox, kMethod}, {VxParent, kGet},
                          {ExecMethod, kMethod}}) {
    std::vector<Variant> args;
    if (id == ExecMethod) args = {"INIT"};
    EXPECT_EQ(c->call(id, kind, args), hresult::unexpected) << id;
    EXPECT_NE(errorText().find("released"), std::string::npos) << id;
  }
  EXPECT_EQ(c->call(Result, kPut, {"x"}), hresult::unexpected);
  pumpEvents();
  EXPECT_TRUE(c->sink().calls.empty()) << "a released control fires nothing";
  EXPECT_EQ(c->window(), nullptr);
  c.reset();

  // FREEALL from inside an event of a running search: the search ends, the control is released.
  auto d = makeControl();
  d->sink().onEvent = [&](DispId id, const std::vector<Variant>&) {
    if (id == ev::Find) d->call(ExecMethod, kMethod, {"FREEALL"});
  };
  EXPECT_EQ(d->call(FindStr, kMethod, {"5TH ST", "?", 0, kLon, kLat, 0.0, ""}), hresult::ok);
  pumpEvents();
  EXPECT_EQ(d->call(Redraw, kMethod, {}), hresult::unexpected);
  d.reset();
  // A new control works as before.
  auto e = makeControl();
  EXPECT_EQ(e->call(Redraw, kMethod, {}), hresult::ok);
}

TEST_F(VexelTest, CallsFromAnotherThreadAreRefused) {
  auto c = makeControl();
  HResult code = hresult::ok;
  std::string text;
  std::thread worker([&] {
    std::vector<Variant> none;
    code = c->dispatch()->invoke(Redraw, kMethod, none, nullptr, nullptr);
    text = errorText();
  });
  worker.join();
  EXPECT_EQ(code, hresult::wrongThread);
  EXPECT_NE(text, "");
  EXPECT_EQ(c->call(Redraw, kMethod, {}), hresult::ok) << "the control is unharmed";
}

TEST_F(VexelTest, DesignModeShowsRunTimeAndLoadsNothing) {
  HostedControl c(vexel::kClassId, 300, 200, false);
  ASSERT_EQ(c.created(), hresult::ok) << errorText();
  c.setDataPaths();
  c.showAndPaint();
  c.put(Result, "stored");
  EXPECT_EQ(c.get(Result), Variant("Run Time"));
  c.put(Route, "stored");
  EXPECT_EQ(c.get(Route), Variant("Run Time"));
  EXPECT_EQ(c.get(Street), Variant("")) << "Street gives the stored text also in design mode";
}

TEST_F(VexelTest, ArgumentsConvertAsTheInterfaceSays) {
  auto c = makeControl();
  // Coordinates: 16- and 32-bit integers, currency divided by 10000, references read through.
  c->method(GotoPoint, {Variant::i2(-121), Variant::currency(379000)});
  EXPECT_NEAR(centreLon(*c), -121.0, 1e-3);
  EXPECT_NEAR(centreLat(*c), 37.9, 1e-3);
  double lon = kLon;
  Variant lat = Variant::r8(kLat);
  c->method(GotoPoint, {Variant::ref(&lon), Variant::ref(&lat)});
  EXPECT_NEAR(centreLon(*c), kLon, 1e-3);
  c->method(GotoPoint, {Variant("-121.5"), Variant::date(37.5)});
  EXPECT_NEAR(centreLon(*c), -121.5, 1e-3);
  EXPECT_NEAR(centreLat(*c), 37.5, 1e-3);
  uint32_t argError = 99;
  EXPECT_EQ(c->call(GotoPoint, kMethod, {kLon, "north"}, nullptr, &argError), hresult::typeMismatch);
  EXPECT_EQ(argError, 1u);
  EXPECT_NE(errorText().find("argument 2 of GotoPoint"), std::string::npos);
  // Booleans: any non-zero value is true and reads back as -1.
  c->put(Grid, Variant::i4(2));
  Variant grid = c->get(Grid);
  Variant asNumber;
  ASSERT_EQ(comlite::convert(grid, VarType::I4, asNumber), hresult::ok);
  EXPECT_EQ(asNumber, Variant::i4(-1));
  c->put(Grid, false);
  // Enumerations: a value the map object does not know is ignored, 256 is refused.
  const Variant magnitude = c->get(Magnitude);
  c->put(Magnitude, 16);
  EXPECT_EQ(c->get(Magnitude), magnitude);
  EXPECT_EQ(c->call(Magnitude, kPut, {256}, nullptr, &argError), hresult::overflow);
  EXPECT_EQ(argError, 0u);
  // Item ids are 16-bit: 70000 is refused, not taken as item 4464.
  c->method(SetItem, {4464, kLon, kLat});
  c->method(SetItemString, {4464, "4464"});
  EXPECT_EQ(c->call(DeleteItem, kMethod, {70000}, nullptr, &argError), hresult::overflow);
  EXPECT_EQ(argError, 0u);
  EXPECT_EQ(c->method(Finditem, {kLon, kLat}), Variant::i4(4464));
  c->method(DeleteItem, {5});
  EXPECT_EQ(c->method(Finditem, {kLon, kLat}), Variant::i4(4464)) << "DeleteItem(5) removes only item 5";
  // Texts: an empty one, one of 300 characters for a short field, a path with UTF-8 kept whole.
  c->put(Result, "");
  EXPECT_EQ(c->get(Result), Variant(""));
  c->method(Foundcity, {std::string(300, 'x')});
  EXPECT_EQ(c->get(Result).str().size(), 255u);
  c->method(Foundcity, {"Caf\xC3\xA9"});
  EXPECT_EQ(c->get(Result), Variant("Caf\xC3\xA9")) << "characters of the engine's code page come back";
}

TEST_F(VexelTest, NumberedOptionsStayInsideTheirTables) {
  auto c = makeControl();
  auto option = [&](int32_t n, int32_t v) { return c->method(SetOption, {n, v}).integer(); };
  EXPECT_EQ(option(133, 20), 0);
  EXPECT_EQ(option(0, 133), 10);
  EXPECT_EQ(option(128, 5), 0);
  EXPECT_EQ(option(0, 128), 5);
  EXPECT_EQ(option(32, 0x123456), 0);
  EXPECT_EQ(option(0, 32), 0x123456);
  EXPECT_EQ(option(0, -1), 0);
  EXPECT_NE(option(0, 32), 0x123456) << "the colour tables are back to their defaults";
  EXPECT_EQ(option(0, 0), 0) << "the palette is made anew";
  // Slots 94 to 102 are nine state colours in the colour schemes' order; 103 is the 72nd.
  EXPECT_EQ(option(94, 0x010203), 0);
  EXPECT_EQ(option(0, 94), 0x010203);
  EXPECT_NE(option(0, 97), 0x010203);
  EXPECT_EQ(option(103, 0x0A0B0C), 0);
  EXPECT_EQ(option(0, 103), 0x0A0B0C);
  // Past the state colours nothing is written and 0 is read.
  for (int32_t n : {104, 105, 106, 107, 200, 0x7FFFFFFF}) {
    EXPECT_EQ(option(n, 0x55), 0) << n;
    EXPECT_EQ(option(0, n), 0) << n;
  }
  EXPECT_EQ(option(0, 103), 0x0A0B0C) << "slots beyond the table leave it alone";
  // The street archives' extension by its three letters.
  const int64_t ext = option(0, 0xFFF3);
  EXPECT_EQ(ext, 'A' + 'E' * 256 + 'F' * 65536);
  option(0xFFF3, 'Z' + 'P' * 256 + '4' * 65536);
  EXPECT_EQ(option(0, 0xFFF3), 'Z' + 'P' * 256 + '4' * 65536);
  option(0xFFF3, int32_t(ext));
  EXPECT_EQ(option(0xFFF2, 400), 0);
  EXPECT_EQ(option(0, 0xFFF2), 0) << "the required version is written only";
}

TEST_F(VexelTest, TheBaseMapComesWithTheMapDataAHostNames) {
  // A control whose own data folder is empty (a user who never ran it before), on a host that names
  // its map data folder before the first paint, as the viewer does.
  // The share of the picture in the control's background colour ($AFFFFF): the map's land and
  // water cover it where the base map loaded.
  auto background = [](const QImage& image) {
    int n = 0, all = 0;
    for (int y = 2; y < image.height() - 2; y += 3)
      for (int x = 2; x < image.width() - 2; x += 3, ++all) n += image.pixel(x, y) == qRgb(0xFF, 0xFF, 0xAF) ? 1 : 0;
    return double(n) / all;
  };
  ::setenv("GEODREL40_DATA_DIR", scratchDir("emptydata").c_str(), 1);
  {
    HostedControl c;
    ASSERT_EQ(c.created(), hresult::ok) << errorText();
    c.setDataPaths();
    c.showAndPaint();
    c.method(ZoomWindow, {kLon - 0.1, kLat - 0.1, kLon + 0.1, kLat + 0.1});
    EXPECT_LT(background(c.window()->surfaceImage()), 0.1) << "the base map is drawn";
    EXPECT_EQ(c.method(LonLatStr, {kLon, kLat}).type(), VarType::String);
  }
  pumpEvents();
  {
    // Without map data the control still works: it shows its background.
    HostedControl c;
    c.showAndPaint();
    EXPECT_GT(background(c.window()->surfaceImage()), 0.9);
  }
}

TEST_F(VexelTest, ControlWithoutAnEventSinkRunsAndFiresNothing) {
  comlite::HResult code = hresult::fail;
  auto d = comlite::createInstance<comlite::Dispatch>(vexel::kClassId, &code);
  ASSERT_EQ(code, hresult::ok) << errorText();
  const std::string dir = scratchDir("nosink");
  std::vector<Variant> args = {Variant(dir + "map")};
  EXPECT_EQ(d->invoke(SavetoBitmap, kMethod, args, nullptr, nullptr), hresult::ok) << errorText();
  EXPECT_TRUE(std::filesystem::exists(dir + "map.bmp")) << "a name without an extension gets .bmp";
  std::vector<Variant> none;
  EXPECT_EQ(d->invoke(Redraw, kMethod, none, nullptr, nullptr), hresult::ok);
}

TEST_F(VexelTest, TheViewersCallsWithItsTypes) {
  auto c = makeControl();
  // The wrapper's members: DISPID, kind and the argument types the viewer passes.
  auto call = [&](DispId id, uint16_t kind, std::vector<Variant> args) {
    Variant r;
    EXPECT_EQ(c->call(id, kind, std::move(args), &r), hresult::ok) << id << ": " << errorText();
    return r;
  };
  for (DispId id : {LonLeft, LonRight, LatBottom, LatTop, Scale}) EXPECT_EQ(call(id, kGet, {}).type(), VarType::R8);
  EXPECT_EQ(call(Result, kGet, {}).type(), VarType::String);
  EXPECT_EQ(call(Magnitude, kGet, {}).type(), VarType::I4);
  call(EdgePan, kPut, {Variant::boolean(true)});
  call(Mapmode, kPut, {Variant::i4(0)});
  for (DispId id : {Path_states, Path_data2}) call(id, kPut, {Variant(syntheticDir())});
  for (DispId id : {Path_data1, Path_data3}) call(id, kPut, {Variant(syntheticIndexDir())});
  double x1 = kLon - 0.1, y1 = kLat - 0.1, x2 = kLon + 0.1, y2 = kLat + 0.1;
  call(ZoomWindow, kMethod, {Variant::ref(&x1), Variant::ref(&y1), Variant::ref(&x2), Variant::ref(&y2)});
  EXPECT_NEAR(centreLon(*c), kLon, 1e-3);
  double lon = kLon, lat = kLat, radius = 1;
  call(FindClosest, kMethod, {Variant::ref(&lon), Variant::ref(&lat), Variant::ref(&radius)});
  EXPECT_EQ(c->get(Result).str().substr(0, 8), "40TH ST\t");
  call(Redraw, kMethod, {});
  QImage image(200, 150, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  comlite::ScopedHandle h(comlite::HandleKind::DeviceContext, &dc);
  call(DrawScalebar, kMethod, {Variant::i4(int32_t(h.value())), Variant::i4(10), Variant::i4(140)});
  call(DirectDraw, kMethod,
       {Variant::i4(int32_t(h.value())), Variant::i4(0), Variant::i4(0), Variant::i4(200), Variant::i4(150),
        Variant::boolean(true), Variant::boolean(true), Variant::boolean(false)});
  for (DispId id : {ZoomAll, ZoomIn, ZoomOut}) call(id, kMethod, {});
  call(ZoomPan, kMethod, {Variant::i4(4)});
  for (DispId id : {ExecZipcode, ExecStreet, ExecPlace, ExecPhone}) {
    answerDialog(platform::kIdCancel);
    call(id, kMethod, {});
  }
}

TEST_F(VexelTest, EveryEventIsFiredWithItsArguments) {
  auto c = makeControl();
  c->put(Mapmode, 1);
  QWidget* w = c->window();
  QImage image(100, 80, QImage::Format_RGB32);
  platform::PainterDc dc(image);
  comlite::ScopedHandle h(comlite::HandleKind::DeviceContext, &dc);
  const double x1 = (-1904000 + 3 * 106) / 15625.0, y1 = (588800 + 3 * 87) / 15625.0;
  const double x2 = (-1904000 + 10 * 106) / 15625.0, y2 = (588800 + 12 * 87) / 15625.0;
  const std::map<DispId, std::function<void()>> provoke = {
      {ev::FindRte, [&] { c->method(FindRoute, {x1, y1, x2, y2, 1}); }},
      {ev::PaintAfter, [&] { c->method(Redraw); }},
      {ev::PaintBefore, [&] { c->method(Redraw); }},
      {ev::FindDir, [&] { c->method(FindRoute, {x1, y1, x2, y2, 1}); }},
      {ev::Find, [&] { c->method(FindStr, {"45TH ST", "?", 1612, kLon, kLat, 0.0, ""}); }},
      {ev::FindPlace, [&] { c->method(FindCity, {"N*"}); }},
      {ev::Status, [&] { c->method(ZoomOut); }},
      {ev::Direct, [&] { c->method(DirectDraw, {int32_t(h.value()), 0, 0, 100, 80, true, true, false}); }},
      {ev::DirectBefore, [&] { c->method(DirectDraw, {int32_t(h.value()), 0, 0, 100, 80, true, true, false}); }},
      {ev::Click, [&] {
         mouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
         mouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
       }},
      {ev::DblClick, [&] { mouse(w, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton); }},
      {ev::Resize, [&] {
         c->container().resize(QRect(0, 0, 390, 290));
         pumpEvents();
       }},
      {ev::MouseMove, [&] { mouse(w, QEvent::MouseMove, {7, 7}, Qt::NoButton, Qt::NoButton); }},
      {ev::MouseDown, [&] { mouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton); }},
      {ev::MouseUp, [&] { mouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton); }},
  };
  for (const Transcription::Event& e : transcription().events) {
    SCOPED_TRACE(e.name);
    auto it = provoke.find(e.id);
    if (it == provoke.end()) {
      ADD_FAILURE() << "no row provokes the event " << e.name;
      continue;
    }
    c->sink().clear();
    it->second();
    const auto found = std::find_if(c->sink().calls.begin(), c->sink().calls.end(),
                                    [&](const EventSink::Call& call) { return call.id == e.id; });
    ASSERT_NE(found, c->sink().calls.end()) << "not fired";
    ASSERT_EQ(found->args.size(), e.params.size());
    for (size_t i = 0; i < e.params.size(); ++i) {
      // The mouse events pass button and shift as 16-bit integers, the rest as declared.
      const bool mouse16 = (e.id <= -605 && e.id >= -607) && i < 2;
      const VarType want = e.params[i].type == "BSTR" ? VarType::String : mouse16 ? VarType::I2 : VarType::I4;
      EXPECT_EQ(found->args[i].type(), want) << e.params[i].name;
    }
  }
}

// Run only as the child of the test below: a host that ends with a control it never released.
TEST(VexelExitChild, EndsWithTheControlAlive) {
  if (!std::getenv("VEXEL_EXIT_CHILD")) GTEST_SKIP() << "run by HostEndingWithALiveControlExitsCleanly only";
  ::setenv("GEODREL40_DATA_DIR", syntheticDir().c_str(), 1);
  ensureRegistered();
  HResult code = hresult::fail;
  auto control = comlite::createInstance<comlite::Dispatch>(vexel::kClassId, &code);
  if (code != hresult::ok) std::_Exit(3);
  std::vector<Variant> none;
  if (control->invoke(Redraw, kMethod, none, nullptr, nullptr) != hresult::ok) std::_Exit(4);
  control.detach();
  std::exit(0);  // the statics of the process go, the control's engine among them
}

TEST_F(VexelTest, HostEndingWithALiveControlExitsCleanly) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "VEXEL_EXIT_CHILD=1 ASAN_OPTIONS=detect_leaks=0 '" + self +
                              "' --gtest_filter=VexelExitChild.EndsWithTheControlAlive 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  std::string output;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}
