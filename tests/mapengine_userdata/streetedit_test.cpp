// Editing user streets: points, orthogonal and street snapping (on the synthetic city), the
// rubber band and snap circle on the window surface, hit tests, the blink timer, the save prompt,
// drawing, and the rows the searches get.
#include <QImage>

#include <gtest/gtest.h>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "platform/draw/recordingdc.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/userdata/streetedit.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/search/mapsearch.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;
using platform::ColorRef;

namespace {

// The synthetic city's street grid.
constexpr MapUnit kWest = -1904000, kSouth = 588800, kBlockX = 106, kBlockY = 87;

// A map object whose questions go through the prompt service, as the control's do.
class PromptingHost : public test::FakeMapHost {
 public:
  // Only the Yes button counts as agreement; another answer comes back as false. The views are
  // passed with their lengths because a string_view need not end in a null character.
  bool askYesNo(std::string_view text, std::string_view caption) override {
    return platform::PromptService::instance().messageBox(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                                         QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                                                         platform::MessageIcon::Warning,
                                                         platform::MessageButtons::YesNo) == platform::kIdYes;
  }
  // Passes the caller's filter on with "str" as the default extension. A dialog that gives no path
  // becomes nullopt, so a caller can tell it from a chosen name.
  std::optional<std::string> askSaveFileName(std::string_view filter) override {
    platform::FileDialogRequest r;
    r.filter = QString::fromUtf8(filter.data(), qsizetype(filter.size()));
    r.defaultExtension = "str";
    auto path = platform::PromptService::instance().saveFile(r);
    if (!path) return std::nullopt;
    return path->toStdString();
  }
};

// Runs the street editor against a PromptingHost in place of the base fixture's own host. Drawing
// lands in prompting.surface, timers in prompting.timers and search results in prompting.finds and
// prompting.places, where the tests read them.
class StreetEditTest : public UserDataTest {
 protected:
  // The base fixture's host is detached before prompting is attached, so questions reach the
  // prompt service, where a test can queue the answers. The black 200 x 150 surface gives a known
  // background to compare pixels with.
  void SetUp() override {
    UserDataTest::SetUp();
    engine().detach(&host);
    engine().attach(&prompting);
    prompting.surface = QImage(200, 150, QImage::Format_RGB32);
    prompting.surface.fill(Qt::black);
  }
  // The blink timer belongs to prompting, so it is stopped while that host is still attached. The
  // host is then detached before the base class tears down and before the member itself is
  // destroyed.
  void TearDown() override {
    StopBlink();
    engine().detach(&prompting);
    UserDataTest::TearDown();
  }
  UserStreetState& st() { return userStreetState(); }
  // Fills the edit buffer directly, as a series of clicks would, and lets AddUserStreet turn it
  // into a street. pts must hold no more than kMaxPoints points. The function has to return void
  // because the ASSERT macro returns from it.
  void addStreet(const std::string& name, int type, const std::vector<MapPoint>& pts) {
    StreetEditBuffer& b = st().edit;
    b.name = ShortStr(name);
    b.NewStreetType = type;
    b.count = int(pts.size());
    std::copy(pts.begin(), pts.end(), b.points.begin());
    ASSERT_GT(AddUserStreet(), 0);
  }
  // The synthetic city loaded at a street scale around a point.
  void loadCity(MapUnit cx, MapUnit cy, double miles, int w = 400, int h = 300) {
    engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
    InitViewDefaults();
    StartupLoad();
    ASSERT_TRUE(ReadConfigFile(std::string(SYNTHETIC_DIR) + "/Geodrel40.cfg"));
    const double scale = ScaleForMiles(miles);
    // setView takes the west and south edges, so half the window, converted to map units by
    // dividing by the scale, is taken off the centre. The view has to be set before the loads
    // below, which work from the current view.
    setView(MapUnit(cx - w / 2 / scale), MapUnit(cy - h / 2 / scale), scale, w, h);
    prompting.surface = QImage(w, h, QImage::Format_RGB32);
    prompting.surface.fill(Qt::black);
    LoadViewData(CurView().ScaleX);
    PrepareViewTransform();
  }
  // Gives the window pixel of a map position under the current view, so call it after setView or
  // loadCity and again after a view change.
  platform::Point window(MapUnit x, MapUnit y) {
    platform::Point p;
    WorldToWindow(x, y, p.x, p.y);
    return p;
  }
  PromptingHost prompting;
};

TEST_F(StreetEditTest, PointsAreMapUnitsAndTheFiftyFirstIsIgnored) {
  setView(1000, 2000, 2.0, 200, 150);
  const MapUnit top = CurView().Top;
  AddStreetPoint(10, 30);
  // At 2 pixels to the map unit, pixel (10, 30) lies 5 units east of 1000 and 15 units below the
  // top. The top is read from the view because setView was given the south edge.
  EXPECT_EQ(st().edit.points[0], (MapPoint{1005, top - 15}));
  // With the first point this makes 60 attempts. The one with i = 49 fills the last place, at 1000
  // + 98 / 2 = 1049, and the ten after it must leave both the count and that point alone.
  for (int i = 1; i < 60; ++i) AddStreetPoint(2 * i, 2 * i);
  EXPECT_EQ(st().edit.count, StreetEditBuffer::kMaxPoints);
  EXPECT_EQ(st().edit.points[49], (MapPoint{1049, top - 49}));
}

TEST_F(StreetEditTest, OrthogonalModeStraightensTheNewSegment) {
  int32_t x = 50, y = 60;
  OrthoSnap(x, y);  // off: unchanged
  EXPECT_EQ((platform::Point{x, y}), (platform::Point{50, 60}));
  st().OrthoMode = true;
  OrthoSnap(x, y);  // no point yet: unchanged
  AddStreetPoint(100, 100);
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {{130, 110, 130, 100}, {105, 140, 100, 140}, {120, 120, 100, 120}, {60, 97, 60, 100}};
  // The last point is at (100, 100), and the axis with the larger move is kept. (130, 110) moves
  // 30 across and 10 down, so y goes back to 100. At (120, 120) the moves are equal and the
  // segment becomes vertical.
  for (const Case& c : cases) {
    int32_t sx = c.x, sy = c.y;
    OrthoSnap(sx, sy);
    EXPECT_EQ((platform::Point{sx, sy}), (platform::Point{c.wantX, c.wantY})) << c.x << "," << c.y;
  }
}

TEST(SnapSegment, CandidatesAndTheNearestOne) {
  // Builds a search around the pointer with a box reaching 100 map units to each side. The box
  // must be set before offer is called, since candidates outside it are refused.
  auto search = [](MapUnit px, MapUnit py) {
    SnapSearch s;
    s.px = px, s.py = py;
    s.boxX1 = px - 100, s.boxX2 = px + 100, s.boxY1 = py - 100, s.boxY2 = py + 100;
    return s;
  };
  struct Case {
    const char* what;
    MapUnit px, py;
    MapPoint a, b, want;
  } cases[] = {
      {"near the start", 3, 4, {0, 0}, {500, 0}, {0, 0}},
      {"near the end", 495, 4, {0, 0}, {500, 0}, {500, 0}},
      {"just past the end's reach", 495, 6, {0, 0}, {500, 0}, {495, 0}},
      {"along x", 250, 40, {0, 0}, {500, 100}, {250, 50}},
      {"along y", 40, 250, {0, 0}, {100, 500}, {50, 250}},
      {"past the end along x", 600, 0, {0, 0}, {550, 0}, {550, 0}},
      {"a point segment", 20, 20, {5, 5}, {5, 5}, {5, 5}},
  };
  // The candidate keeps the pointer's coordinate along the segment's longer axis and interpolates
  // the other; it is not the perpendicular foot. For pointer (250, 40) on (0, 0) to (500, 100), x
  // stays 250 and y is 100 * 250 / 500 = 50. Pointer (495, 4) takes the end, while (495, 6) is
  // just too far and stays at x 495.
  for (const Case& c : cases) {
    SnapSearch s = search(c.px, c.py);
    s.offer(c.a, c.b);
    ASSERT_TRUE(s.found) << c.what;
    EXPECT_EQ(s.best, c.want) << c.what;
  }
  // Outside the box: nothing. Of two candidates the nearer wins; a tie goes to the later one.
  SnapSearch s = search(0, 0);
  s.offer({200, -50}, {200, 50});
  EXPECT_FALSE(s.found);
  s.offer({50, -50}, {50, 50});
  // This candidate is 30 units away against 50 for the one before, so it replaces it.
  s.offer({-30, -50}, {-30, 50});
  EXPECT_EQ(s.best, (MapPoint{-30, 0}));
  // Also 30 units away, so it ties with (-30, 0) and must still replace it. The order in which
  // segments are offered therefore decides between equals.
  s.offer({30, -50}, {30, 50});
  EXPECT_EQ(s.best, (MapPoint{30, 0}));
  // The distance is an approximation that accepts negative differences: 80 and 16 give 82, where
  // the exact value is about 81.6.
  EXPECT_EQ(OctagonalDistance(-80, 16), 82);
}

TEST_F(StreetEditTest, SnappingFindsACornerOfTheCityAndTheUserStreets) {
  const MapUnit cx = kWest + 20 * kBlockX, cy = kSouth + 30 * kBlockY;
  loadCity(cx, cy, 0.25);
  const platform::Point corner = window(cx, cy);
  // Starts a few pixels off the crossing in both directions, so the result can equal the corner
  // only if the snap moved both coordinates.
  int32_t sx = corner.x + 4, sy = corner.y - 3;
  SnapToStreet(nullptr, sx, sy);
  EXPECT_EQ((platform::Point{sx, sy}), corner);
  // Off: the pointer stays. A user street is a candidate too.
  st().SnapToStreets = false;
  sx = corner.x + 4, sy = corner.y - 3;
  SnapToStreet(nullptr, sx, sy);
  EXPECT_EQ((platform::Point{sx, sy}), (platform::Point{corner.x + 4, corner.y - 3}));
  st().SnapToStreets = true;
  const MapUnit ux = cx + kBlockX / 2, uy = cy + kBlockY / 3;
  // The street lies inside a block, 29 units north of the grid street at cy and 58 south of the
  // next, so a snap to it cannot be mistaken for one to the city grid.
  addStreet("Mine", 50, {{ux - 40, uy}, {ux + 40, uy}});
  const platform::Point mine = window(ux, uy);
  // The pointer is 3 pixels below the middle of a level street, so x is kept and only y moves onto
  // the line.
  sx = mine.x, sy = mine.y + 3;
  SnapToStreet(nullptr, sx, sy);
  EXPECT_EQ((platform::Point{sx, sy}), mine);
  // Within 10 map units of a segment's end the end itself is taken.
  const platform::Point end = window(ux - 40, uy);
  sx = end.x + 5, sy = end.y + 3;
  SnapToStreet(nullptr, sx, sy);
  EXPECT_EQ((platform::Point{sx, sy}), end);
}

TEST_F(StreetEditTest, AScriptedEditOnTheCity) {
  const MapUnit cx = kWest + 24 * kBlockX, cy = kSouth + 24 * kBlockY;
  loadCity(cx - kBlockX / 2, cy, 0.25);
  prompting.mode = MdStreet;
  // A QImage copy shares its pixels until one side is written, so this keeps the untouched window
  // while later drawing changes prompting.surface.
  const QImage clean = prompting.surface;
  // Plays one mouse move. Street snapping comes first and straightening second, so in orthogonal
  // mode the final point is level or upright even if the snap moved it off the line. The Dc is
  // released on return, before a test reads the surface.
  auto move = [&](int32_t x, int32_t y) {
    std::unique_ptr<platform::Dc> dc = prompting.windowDc();
    SnapToStreet(dc.get(), x, y);
    OrthoSnap(x, y);
    RubberBandTo(x, y, dc.get());
  };
  // Applies the same two corrections in the same order as move, so the stored point is where the
  // band ended. It passes no Dc, as a click here is not meant to draw.
  auto click = [&](int32_t x, int32_t y) {
    SnapToStreet(nullptr, x, y);
    OrthoSnap(x, y);
    AddStreetPoint(x, y);
  };
  const platform::Point a = window(cx, cy), b = window(cx + kBlockX, cy);
  // Near a corner the snap circle shows, and the click lands on the corner.
  move(a.x + 3, a.y + 2);
  EXPECT_NE(prompting.surface, clean);
  click(a.x + 3, a.y + 2);
  EXPECT_EQ(st().edit.points[0], (MapPoint{cx, cy}));
  // In orthogonal mode the band runs level from the corner.
  st().OrthoMode = true;
  move(b.x - 20, b.y + 9);
  const QImage withBand = prompting.surface;
  EXPECT_NE(withBand.pixel(a.x + 10, a.y), clean.pixel(a.x + 10, a.y));
  click(b.x - 20, b.y + 9);
  EXPECT_EQ(st().edit.points[1].y, cy);
  // Right button: the band is erased and the buffer becomes a street.
  move(b.x - 5, b.y + 30);  // straightened: a vertical band down from the second point
  // The pointer was 15 pixels right of the second point and 30 below it, so the band turned
  // vertical. Row a.y + 15 is about halfway down it, clear of the first segment's band.
  const platform::Point second = window(st().edit.points[1].x, st().edit.points[1].y);
  EXPECT_NE(prompting.surface.pixel(second.x, a.y + 15), clean.pixel(second.x, a.y + 15));
  RubberBandTo(0, 0);
  EXPECT_EQ(prompting.surface.pixel(second.x, a.y + 15), clean.pixel(second.x, a.y + 15));
  // The band of the segment already clicked stays until the next redraw, as the street's preview.
  const int32_t bandX = (a.x + b.x - 20) / 2;
  EXPECT_NE(prompting.surface.pixel(bandX, a.y), clean.pixel(bandX, a.y));
  // Streets are numbered from 1, so street 1 is streets[0], and a hit test can return 0 for no
  // street.
  ASSERT_EQ(AddUserStreet(), 1);
  SetUserStreetAttr(1, "Scripted Way", 41);
  EXPECT_EQ(st().edit.count, 0);
  // A second street, then Shift+click on the first: it blinks while its dialog is open.
  click(a.x, a.y - 40);
  click(a.x, a.y - 60);
  ASSERT_EQ(AddUserStreet(), 2);
  // Takes the middle of the first street, away from its ends and from the second street, which
  // starts 40 pixels higher.
  const platform::Point mid = window(cx + (st().streets[0].points[1].x - cx) / 2, cy);
  const int hit = FindUserStreetAt(mid.x, mid.y + 1);
  ASSERT_EQ(hit, 1);
  EXPECT_EQ(st().HitName.str(), "Scripted Way");
  EXPECT_EQ(FindUserStreetAt(mid.x, mid.y + 30), 0);
  st().SelectedUserStreet = hit;
  const QImage before = prompting.surface;
  // SelectedUserStreet must be set first, as it names the street that blinks. The street is shown
  // at once, without waiting for a tick; the first tick then removes it and the second shows it
  // again.
  StartBlink();
  ASSERT_EQ(prompting.timers.count(kBlinkTimerId), 1u);
  EXPECT_EQ(prompting.timers[kBlinkTimerId].ms, 500);
  EXPECT_NE(prompting.surface.pixel(mid.x, mid.y), before.pixel(mid.x, mid.y));
  prompting.fireTimer(kBlinkTimerId);
  EXPECT_EQ(prompting.surface, before);
  prompting.fireTimer(kBlinkTimerId);
  EXPECT_NE(prompting.surface, before);
  EditUserStreet(hit);
  EXPECT_EQ(st().edit.name.str(), "Scripted Way");
  EXPECT_EQ(GetStreetType(), 41);
  // Delete (result 3): the blink stops first and leaves the window as it was.
  StopBlink();
  EXPECT_EQ(prompting.timers.count(kBlinkTimerId), 0u);
  // The second tick had left the street showing, so StopBlink has to take it off as well as end
  // the timer.
  EXPECT_EQ(prompting.surface, before);
  DeleteUserStreet(hit);
  ClearStreetPoints();
  ASSERT_EQ(UserStreetCount(), 1);
  // Closing the control asks to save; the answers come from the queue.
  platform::ScopedTestPrompts prompts([](const std::string& failure) { ADD_FAILURE() << failure; });
  const std::string saved = (dir / "edited").string();
  // The answers are queued before the question is asked and are used in order: Yes to the message,
  // then the file name for the save dialog.
  platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(platform::kIdYes, "Save User Street Mods?"));
  platform::PromptService::instance().queue(platform::PromptAnswer::file(QString::fromStdString(saved)));
  AskSaveUserStreets();
  const std::string text = readText(saved + ".str");
  EXPECT_EQ(text.substr(0, 23), "STREET FILE: Kartuvel\r\n");
  // This is the second street, which was never given a name: an empty name, type 50 and 2 points.
  // The first street was deleted before the save.
  EXPECT_NE(text.find("STR \"\" 50 2\r\n"), std::string::npos);
  EXPECT_FALSE(st().UserStreetsModified);
}

TEST_F(StreetEditTest, NoQuestionWithoutChangedStreets) {
  platform::ScopedTestPrompts prompts([](const std::string& failure) { ADD_FAILURE() << failure; });
  AskSaveUserStreets();
  LoadStreetText("STR \"Loaded\" 50 1\n1 1\n");
  AskSaveUserStreets();  // loaded streets are in their file already
  addStreet("New", 50, {{1, 1}});
  // The first call removes "New" and the next one "Loaded". With no streets left there is no
  // question, although the list has changed since it was loaded.
  DeleteLastUserStreet();
  DeleteLastUserStreet();  // the last one goes too
  EXPECT_EQ(UserStreetCount(), 0);
  AskSaveUserStreets();  // nothing left to save
  EXPECT_TRUE(platform::PromptService::instance().history().empty());
  // A No keeps the file untouched.
  addStreet("Kept", 50, {{1, 1}});
  platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(platform::kIdNo));
  AskSaveUserStreets();
  // One entry means the No ended the matter and no file dialog followed.
  EXPECT_EQ(platform::PromptService::instance().history().size(), 1u);
}

TEST_F(StreetEditTest, VerticesArePickedWithinEightMapUnitsAndDraggedWithTheirBox) {
  setView(0, 0, 4.0, 200, 150);
  addStreet("V", 50, {{10, 10}, {30, 20}});
  // Cleared so that the check at the end shows the vertex move itself marks the streets as
  // changed.
  st().UserStreetsModified = false;
  const platform::Point p = window(30, 20);
  // At 4 pixels to the map unit, 28 pixels are 7 units, within reach, while 40 pixels are 10
  // units, out of reach. Vertices are numbered from 1, and 0 means none, also for a street number
  // that does not exist.
  EXPECT_EQ(FindStreetVertex(1, p.x + 28, p.y - 28), 2);  // 7 units off on both axes
  EXPECT_EQ(FindStreetVertex(1, p.x + 40, p.y), 0);      // 10 units off
  EXPECT_EQ(FindStreetVertex(9, p.x, p.y), 0);
  MoveStreetVertex(1, 2, p.x + 200, p.y);  // 50 units east
  EXPECT_EQ(st().streets[0].points[1], (MapPoint{80, 20}));
  // The street's bounding box must follow the vertex: 200 pixels are 50 units, so x goes from 30
  // to 80 and maxX with it.
  EXPECT_EQ(st().streets[0].maxX, 80);
  EXPECT_TRUE(st().UserStreetsModified);
}

TEST_F(StreetEditTest, XorDrawingTwiceLeavesTheSurface) {
  setView(0, 0, 1.0, 200, 150);
  addStreet("X", 50, {{10, 10}, {150, 120}, {190, 20}});
  const QImage clean = prompting.surface;
  std::unique_ptr<platform::Dc> dc = prompting.windowDc();
  XorDrawUserStreet(*dc, 1);
  // The Dc is released before the images are compared, so the drawing is finished when the surface
  // is read.
  dc.reset();
  EXPECT_NE(prompting.surface, clean);
  dc = prompting.windowDc();
  XorDrawUserStreet(*dc, 1);
  DrawSnapCursor(dc.get(), 40, 40);
  DrawSnapCursor(dc.get(), -1, -1);
  // The drawing mode must be back to CopyPen after the XOR work, or later drawing through the same
  // Dc would be combined with what is already there.
  EXPECT_EQ(dc->rop2(), platform::Rop2::CopyPen);
  dc.reset();
  EXPECT_EQ(prompting.surface, clean);
}

TEST_F(StreetEditTest, StreetsAreDrawnFromStreetScalesOnEvenWhenTheyCrossTheView) {
  // A street from above the top edge to below the bottom edge of the view.
  setView(1000, 1000, 2.0, 200, 150);
  // Both points lie outside the view, which spans about 1000 to 1076 in y, so a test of the points
  // alone would miss the street. Its x of 1050 falls on pixel column (1050 - 1000) * 2 = 100.
  addStreet("Through", 50, {{1050, 2000}, {1050, 0}});
  QImage img(200, 150, QImage::Format_RGB32);
  img.fill(Qt::white);
  platform::PainterDc dc(img);
  DrawUserStreets(dc, 1);
  for (int y : {0, 75, 149}) EXPECT_NE(img.pixel(100, y), QColor(Qt::white).rgb()) << y;
  // Coarser than 130 miles per inch nothing is drawn.
  img.fill(Qt::white);
  setView(1000, 1000, ScaleForMiles(131), 200, 150);
  DrawUserStreets(dc, 1);
  EXPECT_EQ(img.pixel(100, 75), QColor(Qt::white).rgb());
}

TEST_F(StreetEditTest, TheMapPassOffersCityLabelsToThePlaceRuleAndDrawsStreetsAsTheirRoadType) {
  InitFeatureClasses();
  setView(1000, 1000, 2.0, 200, 150);  // x 1000..1100, y 1000..1076
  // A city takes the street type current when it is added, so the type is set before the first
  // three cities and changed before "Not a label".
  SetStreetType(kLabelRoadType);
  AddUserCity("Inside", "CA", 5000, 0, 1050, 1040);
  AddUserCity("On the edge", "CA", 5000, 0, 1000, 1040);
  AddUserCity("Far", "CA", 5000, 0, 5000, 1040);
  SetStreetType(50);
  AddUserCity("Not a label", "CA", 5000, 0, 1060, 1040);
  addStreet("Elm St", 78, {{1010, 1010}, {1090, 1010}});
  std::vector<std::string> offers;
  RenderHooks& h = renderer().hooks;
  // The hooks record what the map pass offers, in order, in place of placing the names. Both write
  // to the same list, so it also shows that cities come before streets.
  h.offerPlaceName = [&](platform::Dc&, const ShortStr& text, int32_t pop, int32_t x, int32_t y) {
    offers.push_back(text.str() + " " + std::to_string(pop) + " at " + std::to_string(x) + "," + std::to_string(y));
  };
  h.offerStreetName = [&](const ShortStr& text, int32_t, int32_t, int32_t, int32_t) { offers.push_back(text.str()); };
  platform::RecordingDc dc({200, 150});
  DrawMap(dc, 0);
  // "Inside" falls at x (1050 - 1000) * 2 = 100 and y (1076 - 1040) * 2 = 72. The city exactly on
  // the west edge is left out, as are the far one and the one of type 50. The street name is
  // offered in capitals.
  EXPECT_EQ(offers, (std::vector<std::string>{"Inside 5000 at 100,72", "ELM ST"}));
  bool drawn = false;
  // Looks for a line starting with "Polyline" that holds the street's west end: (1010 - 1000) * 2
  // = 20 and (1076 - 1010) * 2 = 132.
  for (const std::string& l : dc.lines()) drawn |= l.rfind("Polyline", 0) == 0 && l.find("20,132") != std::string::npos;
  EXPECT_TRUE(drawn) << dc.text();
  // Coarser than 130 miles per inch neither layer is drawn.
  offers.clear();
  setView(1000, 1000, ScaleForMiles(140), 200, 150);
  DrawMap(dc, 0);
  EXPECT_TRUE(offers.empty());
}

TEST_F(StreetEditTest, SearchRows) {
  addStreet("Harbor Road", 50, {{-1904000, 588800}, {-1903000, 588800}});
  addStreet("Hill Road", 50, {{15625, 15625}});
  LoadCityText("CTY \"Oak Town\" CA 40000 0\n-122.27 37.8\nCTY \"Oakdale\" NV 900 0\n-119.0 38.0\n");
  FindUserStreets("harbor");
  ASSERT_EQ(prompting.finds.size(), 1u);
  // A degree is 15625 map units, so -1904000 becomes -121.856 and 588800 becomes 37.683. The
  // lower-case search text still finds the street.
  EXPECT_EQ(prompting.finds[0], "Harbor Road\tUser Defined\t\t\t\t-121.856\t37.683\t0");
  // A pattern is a name, optionally followed by a comma and a state, and case does not matter. The
  // three calls add one, two and one rows, which makes the four checked below.
  ListUserCities("oak*,ca");
  ListUserCities("OAK*");
  ListUserCities("*,NV");
  ASSERT_EQ(prompting.places.size(), 4u);
  EXPECT_EQ(prompting.places[0].substr(0, 12), "Oak Town\tCA\t");
  EXPECT_EQ(prompting.places[3].substr(0, 11), "Oakdale\tNV\t");
  ShortStr row;
  double miles = 0;
  const MapUnit x = SafeRound(-122.0 * 15625), y = SafeRound(37.8 * 15625);
  // The city is 0.27 degrees west at latitude 37.8. With about 69 miles to a degree and a cosine
  // of 0.79 that is 0.27 * 69 * 0.79, or about 14.7 miles.
  ASSERT_TRUE(NearestUserCity(x, y, 100, 0, 0, row, miles));
  EXPECT_EQ(row.view().substr(0, 17), "Oak Town\t0\t40000\t");
  EXPECT_NEAR(miles, 14.7, 0.2);
  EXPECT_FALSE(NearestUserCity(x, y, 100, 1, 50000, row, miles));  // population above 50000 only
  ASSERT_TRUE(NearestUserCity(x, y, 1000, -1, 1000, row, miles));  // below 1000: Oakdale
  EXPECT_EQ(row.view().substr(0, 8), "Oakdale\t");
  // The searches of the search library reach the user layers.
  prompting.places.clear();
  // The rows are cleared first, so a row found now must come from this call. Only the first is
  // checked, as the library may add others after it.
  mapsearch::ListCities("OAKD*");
  ASSERT_FALSE(prompting.places.empty());
  EXPECT_EQ(prompting.places[0].substr(0, 8), "Oakdale\t");
}

}  // namespace
