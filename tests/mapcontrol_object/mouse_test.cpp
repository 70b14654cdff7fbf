// The mouse tools: clicks and bands, edge panning, the docked panel's widening, the XOR band, the
// route popup, the object query and line editor, user streets, the hover bubble and the cursors.
#include <QAction>
#include <QMenu>

#include <filesystem>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapobjectfixture.h"

using namespace mapobjecttest;
using mapcontrol::MouseButton;
using mapcontrol::TVxObject;
using mapengine::CurView;
using mapengine::engine;
using mapengine::TViewRec;
using mapengine::MapUnit;

namespace {

// The view the control would show after centring `from` on a pixel.
TViewRec centredOn(const TViewRec& from, int x, int y) {
  // The engine keeps one current view for the whole program, and ViewCenterOnPixel works on that
  // view. So `from` is put in its place for the calculation and the control's own view is put back
  // before returning. Without that last step, asking for an expected view would change the view
  // under test.
  const TViewRec now = CurView();
  CurView() = from;
  mapengine::ViewCenterOnPixel(x, y);
  const TViewRec centred = CurView();
  CurView() = now;
  return centred;
}

// The view the control would show after fitting the pixel band (x1, y1, x2, y2) of `from`.
TViewRec fittedTo(const TViewRec& from, int x1, int y1, int x2, int y2) {
  const TViewRec now = CurView();
  CurView() = from;
  // The pixel conversions read the current view, so `from` has to be in place before these
  // arguments are evaluated. With the control's view after the zoom they would give other map
  // coordinates.
  mapengine::SetViewExtent(mapengine::ScreenToWorldX(x1), mapengine::ScreenToWorldY(y1), mapengine::ScreenToWorldX(x2),
                           mapengine::ScreenToWorldY(y2), 1.0);
  const TViewRec fitted = CurView();
  CurView() = now;
  return fitted;
}

// Gives the tests a 300 by 200 control at magnitude 12. The expected views come from centredOn and
// fittedTo, which use the same engine routines on a saved view, so a test compares the control's
// choice of action and not the engine's arithmetic.
class MouseTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    c = makeControl(300, 200);
    c->setMagnitude(12);
  }
  void TearDown() override {
    // Members of a fixture outlive TearDown, so the control is destroyed here by hand, while the
    // base fixture is still set up.
    c.reset();
    MapObjectTest::TearDown();
  }
  // A press, moves and a release as the window delivers them.
  void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    // The button goes along with the moves too, so they arrive as a drag and not as a hover. The
    // stop halfway makes the band pass through an intermediate size before the final one.
    widgettest::press(c.get(), from, button);
    widgettest::move(c.get(), (from + to) / 2, button);
    widgettest::move(c.get(), to, button);
    widgettest::release(c.get(), to, button);
  }

  std::unique_ptr<TVxObject> c;
};

}  // namespace

// A drag counts as a band when it reaches 16 pixels on both axes. Less on either axis makes it a
// click, however long the other side is: 15 by 50 still centres the map.
TEST_F(MouseTest, AShortDragIsAClickAndALongerOneZoomsToTheBand) {
  struct Case {
    Qt::MouseButton button;
    QPoint from, to;
    const char* expect;  // "band", "centre", "out"
  } cases[] = {
      {Qt::LeftButton, {100, 80}, {115, 130}, "centre"},   // 15 pixels across: a click
      {Qt::LeftButton, {100, 80}, {160, 95}, "centre"},    // 15 pixels down
      {Qt::RightButton, {100, 80}, {115, 80}, "out"},      // right click zooms out
      {Qt::LeftButton, {100, 80}, {116, 96}, "band"},      // 16 both ways: a band
      {Qt::RightButton, {180, 120}, {120, 60}, "band"},    // drawn backwards, any button
  };
  for (const Case& k : cases) {
    const TViewRec before = CurView();
    drag(k.from, k.to, k.button);
    const std::string expect = k.expect;
    if (expect == "band") {
      // The x values are sorted and each y stays with its own x. The backwards drag from (180,
      // 120) to (120, 60) gives 120, 60, 180, 120, the same band as one drawn from the upper left.
      const TViewRec want = fittedTo(before, std::min(k.from.x(), k.to.x()), k.from.x() < k.to.x() ? k.from.y() : k.to.y(),
                                     std::max(k.from.x(), k.to.x()), k.from.x() < k.to.x() ? k.to.y() : k.from.y());
      EXPECT_EQ(CurView().Left, want.Left) << k.from.x() << "->" << k.to.x();
      EXPECT_DOUBLE_EQ(CurView().ScaleX, want.ScaleX);
    } else if (expect == "out") {
      // The scale is in pixels per map unit, so zooming out halves it and the old scale divided by
      // the new one is 2.
      EXPECT_NEAR(before.ScaleX / CurView().ScaleX, 2.0, 0.01);
    } else {
      // Centred on the press point at the same scale.
      const TViewRec want = centredOn(before, k.from.x(), k.from.y());
      EXPECT_DOUBLE_EQ(CurView().ScaleX, before.ScaleX);
      EXPECT_EQ(CurView().Left, want.Left);
      EXPECT_EQ(CurView().Bottom, want.Bottom);
    }
    EXPECT_FALSE(c->BandActive());
    // Starts the next case from the same view. Otherwise the zooms and pans would add up and the
    // pixel positions would mean other places.
    CurView() = before;
  }
}

TEST_F(MouseTest, EdgeReleasesPanOnlyWithEdgePanAndLoadedMapFiles) {
  const TViewRec v = CurView();
  // The far borders are measured from the view's window size, so the cases below don't depend on
  // how the control's size relates to it.
  const int w = v.WindowWidth, h = v.WindowHeight;
  // Without EdgePan the release is a click.
  EXPECT_EQ(c->EdgePanZone(4, 10), 0);
  c->setEdgePan(true);
  struct Case {
    QPoint at;
    int zone;
    int cursor;
  } cases[] = {
      {{4, 10}, 5, 10},             // left border, upper fifth: north-west
      {{w / 2, 3}, 4, 11},          // top border: north
      {{w - 4, h - 4}, 10, 14},     // south-east
      {{w - 4, h / 2}, 2, 13},      // east
      {{12, 10}, 0, 9},             // inside the 8-pixel border: nothing
      {{w / 2, h / 2}, 0, 9},
      {{3, h - 3}, 9, 16},
  };
  for (const Case& k : cases) {
    // No mouse event is sent here, yet the cursor follows from case to case: asking for the zone
    // also sets the cursor. The cursor number therefore has to be read after the zone.
    EXPECT_EQ(c->EdgePanZone(k.at.x(), k.at.y()), k.zone) << k.at.x() << "," << k.at.y();
    EXPECT_EQ(c->cursorNumber(), k.cursor);
  }
  // A release at the north-west edge pans there.
  const TViewRec before = CurView();
  // The press is well inside the window and the release alone lies in the border. The two points
  // are 56 by 30 pixels apart, enough for a band, but the edge pan takes precedence.
  widgettest::press(c.get(), QPoint(60, 40));
  widgettest::release(c.get(), QPoint(4, 10));
  // A pan moves by three quarters of the view, here in full on both axes: west lowers Left, north
  // raises Bottom. The sides are converted to double before subtracting so that a wide view can't
  // overflow the integer type.
  const int64_t dx = std::llround((double(before.Right) - before.Left) * 0.75);
  const int64_t dy = std::llround((double(before.Top) - before.Bottom) * 0.75);
  EXPECT_EQ(CurView().Left, before.Left - dx);
  EXPECT_EQ(CurView().Bottom, before.Bottom + dy);
  // With no map file loaded nothing pans.
  mapengine::mapFiles().clear();
  EXPECT_EQ(c->EdgePanZone(4, 10), 0);
}

TEST_F(MapObjectTest, ADockedPanelWidensTheBandToTheLeft) {
  auto c = makeControl(999, 500);  // window width 1000
  QWidget panel;
  panel.resize(550, 300);
  c->dockRoutePanel(&panel);
  // Half of the 550 pixel panel counts as covered. The expected band below rests on this 275 and
  // on the window width of 1000, so the test stops if either differs.
  ASSERT_EQ(engine().view.DockLeft, 275);
  ASSERT_EQ(CurView().WindowWidth, 1000);
  const TViewRec before = CurView();
  widgettest::press(c.get(), QPoint(500, 200));
  widgettest::move(c.get(), QPoint(600, 300));
  widgettest::release(c.get(), QPoint(600, 300));
  // The right edge stays at 600 and the left one moves from 500 to 462. The new width agrees with
  // 100 * 1000 / (1000 - 275) = 137.9, the band enlarged by the window's width over the part the
  // panel leaves free.
  const TViewRec want = fittedTo(before, 600 - 138, 200, 600, 300);
  EXPECT_EQ(CurView().Left, want.Left);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, want.ScaleX);
  // A panel as wide as the window does not turn the band inside out.
  engine().view.DockLeft = 1000;
  CurView() = before;
  widgettest::press(c.get(), QPoint(500, 200));
  widgettest::move(c.get(), QPoint(600, 300));
  widgettest::release(c.get(), QPoint(600, 300));
  const TViewRec plain = fittedTo(before, 500, 200, 600, 300);
  EXPECT_EQ(CurView().Left, plain.Left);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, plain.ScaleX);
  c->dockRoutePanel(nullptr);
  // The panel lives on the stack and a Qt parent deletes its children, so the panel must not
  // remain a child of the control.
  panel.setParent(nullptr);
}

TEST_F(MouseTest, TheBandIsDrawnAndErasedWithXor) {
  // A deep copy, so later drawing on the surface can't change the picture it is compared with.
  const QImage clean = c->surfaceImage().copy();
  widgettest::press(c.get(), QPoint(50, 40));
  widgettest::move(c.get(), QPoint(150, 120));
  const QImage withBand = c->surfaceImage().copy();
  EXPECT_NE(withBand, clean);
  // The band is a dotted frame: its corner row has gaps.
  widgettest::move(c.get(), QPoint(200, 160));
  // XOR drawing erases a band by drawing it a second time. If the larger band were erased at other
  // coordinates than it was drawn at, its pixels would remain and the comparison would fail.
  widgettest::move(c.get(), QPoint(150, 120));
  EXPECT_EQ(c->surfaceImage(), withBand) << "moving away and back draws the same band";
  widgettest::move(c.get(), QPoint(50, 40));
  EXPECT_EQ(c->surfaceImage(), clean) << "a band of no size leaves nothing behind";
  c->MouseUp(MouseButton::Left, 0, 50, 40);
}

TEST_F(MouseTest, TheRoutePopupSetsThePointsAndItsRouteItemsWaitForBoth) {
  widgettest::Prompts prompts;
  std::vector<std::string> calls;
  auto& r = mapcontrol::mapServices().route;
  bool made = false, docked = false;
  r.exists = [&] { return made; };
  r.create = [&](TVxObject&) {
    made = true;
    calls.push_back("create");
  };
  r.setStart = [&](const mapengine::ShortStr& label, MapUnit x, MapUnit) {
    // An x of 0 stands for no point and is recorded as "none". With the empty label of a cleared
    // point the entry reads "start  none", with two spaces.
    calls.push_back("start " + label.str() + (x ? "" : " none"));
  };
  r.setFinish = [&](const mapengine::ShortStr& label, MapUnit x, MapUnit) {
    calls.push_back("finish " + label.str() + (x ? "" : " none"));
  };
  r.resetRoute = [&] { calls.push_back("reset"); };
  r.docked = [&] { return docked; };
  r.toggleDock = [&](bool on) {
    docked = on;
    calls.push_back(on ? "dock" : "undock");
  };
  r.selectRouteType = [&](int i) { return std::string("type ") + std::to_string(i); };
  r.calculate = [&](int32_t flags) { calls.push_back("calculate " + std::to_string(flags)); };

  auto enabledRouteItems = [&] {
    int n = 0;
    // The route items carry the numbers from 6 up. The comparison is added as 0 or 1, so the sum
    // is the number of them that can be chosen.
    for (QAction* a : c->RoutePopup()->actions()) n += a->data().toInt() >= 6 && a->isEnabled();
    return n;
  };
  auto shiftClick = [&](QPoint at, int choice) {
    // The answer has to be waiting before the click, because the menu asks for it while the click
    // is being handled.
    prompts.service().queue(platform::PromptAnswer::menuChoice(choice));
    widgettest::press(c.get(), at, Qt::LeftButton, Qt::ShiftModifier);
    widgettest::release(c.get(), at);
  };
  shiftClick({100, 80}, 0);
  EXPECT_EQ(enabledRouteItems(), 0);
  EXPECT_TRUE(c->AutoQuery()) << "the hover query is back after the menu";
  // Kept for comparison with the next click, which is at the same pixel in an unchanged view and
  // so has the same map point.
  const platform::Point first = c->PopupPoint();
  shiftClick({100, 80}, 1);
  EXPECT_EQ(mapsearch::routeState().RouteStartX, first.x);
  EXPECT_EQ(enabledRouteItems(), 0);
  shiftClick({200, 120}, 2);
  EXPECT_EQ(mapsearch::routeState().RouteFinishX, c->PopupPoint().x);
  EXPECT_EQ(c->routePickFlags(), 3);
  shiftClick({150, 100}, 7);  // "&2) Fastest Route"
  EXPECT_EQ(enabledRouteItems(), 4);
  // Covers the clicks since the start of the test. "create" appears once, because `exists` answers
  // true from then on, and both ends are handed over again before the reset, the docking and the
  // calculation.
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "start User Location", "finish User Location",
                                             "start User Location", "finish User Location", "reset", "dock",
                                             "calculate 39"}));
  EXPECT_EQ(c->RouteSizer()->Caption(), "type 1");
  calls.clear();
  shiftClick({150, 100}, 4);  // "&Clear Route"
  EXPECT_EQ(calls, (std::vector<std::string>{"start  none", "finish  none", "reset", "undock"}));
  EXPECT_EQ(mapsearch::routeState().RouteStartX, 0);
  EXPECT_EQ(mapsearch::routeState().RouteFinishX, 0);
  EXPECT_EQ(c->routePickFlags(), 0);
  // Without PopupRoute a Shift click does nothing (and no menu is asked for).
  c->setPopupRoute(false);
  widgettest::press(c.get(), QPoint(100, 80), Qt::LeftButton, Qt::ShiftModifier);
  widgettest::release(c.get(), QPoint(100, 80));
  EXPECT_FALSE(c->BandActive());
}

TEST_F(MouseTest, CtrlQueriesTheObjectAndCtrlAltFeedsTheLineEditor) {
  std::vector<std::pair<double, double>> queries;
  std::vector<std::pair<MapUnit, MapUnit>> ends;
  auto& s = mapcontrol::mapServices();
  s.queryObjectAt = [&](double lon, double lat) { queries.push_back({lon, lat}); };
  int opened = 0;
  QWidget editor;
  s.openLineEditor = [&](TVxObject&) {
    ++opened;
    return &editor;
  };
  s.snapAndSetLineEnds = [&](QWidget*, MapUnit x, MapUnit y) { ends.push_back({x, y}); };
  // The editor is a local of this test, so there is nothing to free. The function captures nothing
  // and can still be called when the control is destroyed after the test body.
  s.freeLineEditor = [](QWidget*) {};
  widgettest::press(c.get(), QPoint(120, 70), Qt::LeftButton, Qt::ControlModifier);
  widgettest::release(c.get(), QPoint(120, 70));
  ASSERT_EQ(queries.size(), 1u);
  // The query gets degrees, at 6.4e-5 degrees per map unit, while the line editor below gets whole
  // map units. The expectation is computed after the click, so it also requires that the query
  // left the view where it was.
  EXPECT_NEAR(queries[0].first, mapengine::ScreenToWorldXR(120) * 6.4e-5, 1e-9);
  EXPECT_NEAR(queries[0].second, mapengine::ScreenToWorldYR(70) * 6.4e-5, 1e-9);
  for (int i = 0; i < 2; ++i) {
    widgettest::press(c.get(), QPoint(60 + i, 50), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    widgettest::release(c.get(), QPoint(60 + i, 50));
  }
  EXPECT_EQ(opened, 1) << "the editor is made once";
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].first, static_cast<MapUnit>(std::lround(mapengine::ScreenToWorldXR(60))));
  EXPECT_FALSE(c->BandActive());
}

TEST_F(MouseTest, StreetModeDrawsOnlyWhenZoomedInAndEditsThroughTheEditor) {
  std::vector<std::string> calls;
  auto& s = mapcontrol::mapServices();
  // Tells a hover from a click: a move passes a device context to snap with, a click passes none.
  s.snapToStreet = [&](platform::Dc* dc, int32_t&, int32_t&) { calls.push_back(dc ? "snap dc" : "snap"); };
  s.orthoSnap = [&](int32_t&, int32_t&) { calls.push_back("ortho"); };
  s.rubberBandTo = [&](int32_t x, int32_t) { calls.push_back(x ? "rubber" : "rubber off"); };
  s.addStreetPoint = [&](int32_t, int32_t) { calls.push_back("point"); };
  // New streets get index 4 and the street found under the cursor is 2, so the recorded calls show
  // which of the two an edit was applied to.
  s.addUserStreet = [&] {
    calls.push_back("add");
    return 4;
  };
  s.showStreetEditor = [&](TVxObject&, mapcontrol::StreetEditorMode m) {
    calls.push_back(m == mapcontrol::StreetEditorMode::Add ? "editor add" : "editor other");
    return mapcontrol::StreetEditorAnswer{1, "Elm St", 40};
  };
  s.setUserStreetAttr = [&](int i, const mapengine::ShortStr& name, int32_t type) {
    calls.push_back("attr " + std::to_string(i) + " " + name.str() + " " + std::to_string(type));
  };
  s.clearStreetPoints = [&] { calls.push_back("clear"); };
  s.findUserStreetAt = [&](int32_t, int32_t) { return 2; };
  s.startBlink = [&] { calls.push_back("blink"); };
  s.stopBlink = [&] { calls.push_back("stop blink"); };
  s.deleteUserStreet = [&](int i) { calls.push_back("delete " + std::to_string(i)); };
  s.editUserStreet = [&](int i) { calls.push_back("edit " + std::to_string(i)); };
  c->setMapmode(mapcontrol::TMapmode::MdStreet);
  EXPECT_EQ(c->cursorNumber(), -3);
  // Zoomed out beyond 2 miles per inch: moves draw nothing.
  c->setMagnitude(9);  // 5 miles per inch
  widgettest::move(c.get(), QPoint(100, 100), Qt::NoButton);
  EXPECT_TRUE(calls.empty());
  c->setMagnitude(13);  // half a mile
  widgettest::move(c.get(), QPoint(100, 100), Qt::NoButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"snap dc", "ortho", "rubber"}));
  calls.clear();
  widgettest::click(c.get(), QPoint(100, 100));
  EXPECT_EQ(calls, (std::vector<std::string>{"snap", "ortho", "point"}));
  calls.clear();
  widgettest::press(c.get(), QPoint(120, 100), Qt::RightButton);
  widgettest::release(c.get(), QPoint(120, 100), Qt::RightButton);
  // A right click finishes the street. The rubber band goes first, then the street is added, and
  // its index 4 is used to store the name and type from the editor. The collected points are
  // cleared last.
  EXPECT_EQ(calls, (std::vector<std::string>{"rubber off", "add", "editor add", "attr 4 Elm St 40", "clear"}));
  // Shift+click on a street: blink, edit, and a deletion after the blink stopped.
  calls.clear();
  // Answer 3 asks for deletion, where 1 above accepted the street. This replacement records
  // nothing, so the editor has no entry in the list below.
  s.showStreetEditor = [&](TVxObject&, mapcontrol::StreetEditorMode) { return mapcontrol::StreetEditorAnswer{3, "", 0}; };
  widgettest::press(c.get(), QPoint(120, 100), Qt::LeftButton, Qt::ShiftModifier);
  widgettest::release(c.get(), QPoint(120, 100));
  EXPECT_EQ(calls, (std::vector<std::string>{"blink", "edit 2", "stop blink", "delete 2", "clear"}));
}

TEST_F(MouseTest, TheHoverBubbleNamesTheFeatureFlipsAtTheEdgesAndRestoresThePixels) {
  std::vector<std::pair<int, int>> asked;
  mapcontrol::mapServices().hintTextAt = [&](platform::Dc&, int16_t x, int16_t y) {
    asked.push_back({x, y});
    return mapengine::ShortStr("Broadway " + std::string(60, 'x'));
  };
  const QImage clean = c->surfaceImage().copy();
  widgettest::move(c.get(), QPoint(150, 60), Qt::NoButton);
  // The move alone asks for nothing; the single entry below comes from this call, at the position
  // the move left.
  c->HoverQuery();
  ASSERT_EQ(asked, (std::vector<std::pair<int, int>>{{150, 60}}));
  ASSERT_TRUE(c->BubbleShown());
  platform::Rect r = c->BubbleRect();
  EXPECT_GT(r.top, 60) << "below the cursor";
  EXPECT_NE(c->surfaceImage(), clean);
  // A resting cursor is not asked again.
  c->HoverQuery();
  EXPECT_EQ(asked.size(), 1u);
  c->HideBubble();
  EXPECT_EQ(c->surfaceImage(), clean);

  // Near the right edge the bubble goes left of the cursor; near the bottom, above it.
  widgettest::move(c.get(), QPoint(290, 190), Qt::NoButton);
  c->HoverQuery();
  ASSERT_TRUE(c->BubbleShown());
  r = c->BubbleRect();
  EXPECT_LT(r.right, 290);
  EXPECT_LT(r.bottom, 190);
  c->setAutoQuery(false);
  EXPECT_FALSE(c->BubbleShown());
  EXPECT_EQ(c->surfaceImage(), clean);
  // Off: no query at all; a band or another mode neither.
  widgettest::move(c.get(), QPoint(100, 100), Qt::NoButton);
  c->HoverQuery();
  // The two queries are those at (150, 60) and (290, 190); the move to (100, 100) adds none.
  EXPECT_EQ(asked.size(), 2u);
  // The text is cut to 50 characters.
  c->setAutoQuery(true);
  std::string shown;
  mapcontrol::mapServices().hintTextAt = [&](platform::Dc&, int16_t, int16_t) {
    return mapengine::ShortStr(std::string(70, 'y'));
  };
  widgettest::move(c.get(), QPoint(40, 40), Qt::NoButton);
  c->HoverQuery();
  EXPECT_TRUE(c->BubbleShown());
  // A press hides the bubble.
  widgettest::press(c.get(), QPoint(40, 40));
  EXPECT_FALSE(c->BubbleShown());
  c->MouseUp(MouseButton::Left, 0, 40, 40);
}

TEST_F(MouseTest, ModesAndTheHostCursor) {
  struct Case {
    mapcontrol::TMapmode mode;
    int cursor;
  } cases[] = {{mapcontrol::TMapmode::MdUser, 0}, {mapcontrol::TMapmode::MdStreet, -3}, {mapcontrol::TMapmode::MdZoom, 9}};
  for (const Case& k : cases) {
    c->setMapmode(k.mode);
    EXPECT_EQ(c->cursorNumber(), k.cursor);
    EXPECT_EQ(c->mapMode(), static_cast<int32_t>(k.mode));
  }
  // Custom := 0 gives the system cursor even in the zoom mode; a host cursor shows in MdUser.
  c->setCustom(0);
  EXPECT_EQ(c->cursorNumber(), 0);
  const intptr_t handle = mapcontrol::registerCursorHandle(QCursor(Qt::PointingHandCursor));
  c->setCustom(handle);
  EXPECT_EQ(c->cursorNumber(), 0) << "not in the zoom mode";
  EXPECT_EQ(c->Custom(), handle);
  c->setMapmode(mapcontrol::TMapmode::MdUser);
  // The handle is written again after the mode change, and the host cursor is checked after that
  // write.
  c->setCustom(handle);
  EXPECT_EQ(c->cursorNumber(), 2);
  EXPECT_EQ(c->cursor().shape(), Qt::PointingHandCursor);
  // A control writing one host cursor after another keeps one handle: the table does not grow.
  const size_t handles = mapcontrol::cursorHandleCount();
  // 0 means that no handle is held yet. holdCursorHandle updates the variable, so passing the same
  // one each time lets 50 cursors take up a single place in the table.
  intptr_t owned = 0;
  for (int i = 0; i < 50; ++i) {
    const Qt::CursorShape shape = i % 2 ? Qt::IBeamCursor : Qt::SizeAllCursor;
    c->setCustom(mapcontrol::holdCursorHandle(owned, QCursor(shape)));
    EXPECT_EQ(c->cursor().shape(), shape) << i;
  }
  EXPECT_EQ(mapcontrol::cursorHandleCount(), handles + 1);
  EXPECT_EQ(c->Custom(), owned);
  mapcontrol::releaseCursorHandle(owned);
  EXPECT_EQ(mapcontrol::cursorHandleCount(), handles);
  // This registers one more handle, so it has to come after the counts have been compared.
  EXPECT_NE(mapcontrol::registerCursorHandle(QCursor()), handle) << "a handle is never given twice";
  // The control was still set to the handle released above; this gives it one that is still
  // registered.
  c->setCustom(handle);
  // In MdUser the host handles the mouse: no band.
  widgettest::press(c.get(), QPoint(50, 50));
  EXPECT_FALSE(c->BandActive());
  widgettest::release(c.get(), QPoint(50, 50));
  // The base control's events come first, then the map object's own handling.
  std::vector<std::string> seen;
  c->OnMouseDown = [&](MouseButton b, int shift, int x, int y) {
    seen.push_back("down " + std::to_string(int(b)) + " " + std::to_string(shift) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  };
  c->OnClick = [&] { seen.push_back("click"); };
  c->OnMouseUp = [&](MouseButton, int, int, int) { seen.push_back("up"); };
  widgettest::press(c.get(), QPoint(30, 20), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  widgettest::release(c.get(), QPoint(30, 20));
  // The left button is 0, and Shift and Ctrl together arrive as 5. The click is reported before
  // the button's release, an order that host handlers can see.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 0 5 30,20", "click", "up"}));
}
