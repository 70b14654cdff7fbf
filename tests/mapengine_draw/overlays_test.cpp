// Drawing and hit-testing overlays: golden sheets of every kind at 0 and 30 degrees, a hit test
// per kind, the zoom to the overlays, the layer switch, notes and kind-9 instances.
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <QImage>

#include "drawfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/overlayfiles.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/mapconfig.h"
#include "ovrwriter.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"
#include "tests/support/goldenpicture.h"

namespace mapengine::test {
namespace {

namespace fs = std::filesystem;
using mapbuild::OvrFileGroup;
using mapbuild::OvrItem;
using mapbuild::OvrWriter;
using mapbuild::styleWord;
using platform::Point;
using platform::RecordingDc;

using OverlayDrawTest = DrawTest;

// Every kind on a 320 by 240 sheet at one pixel per map unit.
std::vector<uint8_t> sheet() {
  // The picture depends on the order of the records, since later objects are painted over earlier
  // ones. Changing any record here changes both golden pictures.
  OvrWriter w;
  w.object(OvrItem{.kind = 1, .style = styleWord(1, 0, 0, 0), .width = 2, .x1 = 20, .y1 = 220, .x2 = 120, .y2 = 180});
  w.object(OvrItem{.kind = 2, .style = styleWord(0, 14, 1, 0), .width = 1, .x1 = 140, .y1 = 220, .x2 = 200, .y2 = 170});
  w.object(OvrItem{.kind = 2, .style = styleWord(12, 12, 0, 1), .width = 1, .x1 = 210, .y1 = 220, .x2 = 300, .y2 = 180});
  w.object(OvrItem{.kind = 3, .style = styleWord(2, 15, 6, 0), .width = 1, .x1 = 50, .y1 = 130, .x2 = 80, .y2 = 160});
  w.object(OvrItem{.kind = 6, .style = styleWord(13, 13, 0, 0), .width = 1, .x1 = 100, .y1 = 100, .x2 = 140,
                   .y2 = 160, .x3 = 180, .y3 = 100});
  w.object(OvrItem{.kind = 7, .style = styleWord(4, 10, 1, 0), .width = 1, .x1 = 240, .y1 = 130, .x2 = 270, .y2 = 130});
  w.object(OvrItem{.kind = 8, .style = styleWord(0, 0, 0, 0), .x1 = 160, .y1 = 30, .size = 14, .angle = 15,
                   .text = "Overlay"});
  w.object(OvrItem{.kind = 10, .style = styleWord(9, 15, 4, 0), .width = 1,
                   .points = {{20, 20}, {80, 20}, {90, 70}, {30, 80}, {20, 20}}});
  w.object(OvrItem{.kind = 12, .x1 = 110, .y1 = 100, .text = "~Home"});
  w.object(OvrItem{.kind = 14,
                   .members = {OvrItem{.kind = 1, .style = styleWord(8, 8, 0, 0), .x1 = 200, .y1 = 90, .x2 = 300, .y2 = 90},
                               OvrItem{.kind = 1, .style = styleWord(8, 8, 0, 2), .x1 = 200, .y1 = 85, .x2 = 300, .y2 = 85}}});
  // A file group draws nothing by itself. The instance after it places the house at (250, 30) and
  // scales it by 3 and 2, so its corner (10, 8) lands on (280, 46).
  w.fileGroup(OvrFileGroup{.name = "House",
                           .members = {OvrItem{.kind = 10, .style = styleWord(5, 7, 1, 0), .width = 1,
                                               .points = {{0, 0}, {10, 0}, {10, 8}, {5, 12}, {0, 8}, {0, 0}}}}});
  w.object(OvrItem{.kind = 9, .x1 = 250, .y1 = 30, .x2 = 3, .y2 = 2, .number = 1});
  // Symbols are not drawn, so this record must leave no mark on the picture.
  w.object(OvrItem{.kind = 15, .x1 = 10, .y1 = 10, .x2 = 16, .y2 = 16, .number = 1, .text = "church"});
  w.end();
  return w.bytes();
}

// Reads and draws the sheet with the view turned by the given angle. The option is in radians, so
// 30 degrees is stored as about 0.524.
QImage drawSheet(double degrees) {
  DrawTest::setView(0, 0, 1.0, 320, 240);
  renderState().options.RotationAngle = degrees * std::numbers::pi / 180;
  // The "~Home" note prints its coordinates, so the picture depends on this mode and it has to be
  // fixed here.
  engine().coord.CoordMode = CmDecimal;
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(ReadOvrBytes(sheet()).ok());
  QImage image(320, 240, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so without the fill the background could differ from run
  // to run.
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  DrawOverlays(dc);
  return image;
}

// The output folder is created on demand, so either golden test can run alone or first.
void checkGolden(const QImage& actual, const std::string& name) {
  const fs::path out = fs::path(PROJECT_BINARY_DIR) / "test-output";
  fs::create_directories(out);
  testsupport::expectGoldenPicture(actual, name, {GOLDEN_DIR, "MAPENGINE_DRAW_UPDATE_GOLDEN", {0, 0.001}, true}, out);
}

TEST_F(OverlayDrawTest, GoldenSheetUnturned) { checkGolden(drawSheet(0), "overlaysheet-0"); }

TEST_F(OverlayDrawTest, GoldenSheetTurnedBy30Degrees) { checkGolden(drawSheet(30), "overlaysheet-30"); }

// Hands the object to the list and returns a plain pointer to it. Moving the unique_ptr leaves the
// object at its address, so the pointer stays good for as long as the list keeps the object, and
// callers must not delete it.
OverlayObject* add(OverlayObject o) {
  auto p = std::make_unique<OverlayObject>(std::move(o));
  OverlayObject* raw = p.get();
  overlayList().add(std::move(p));
  return raw;
}

OverlayObject lineObject(double x1, double y1, double x2, double y2) {
  return OverlayObject{.kind = OkLine, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2};
}

// Groups own their members through unique_ptr, so a member line is made on the heap, while add()
// takes its object by value.
std::unique_ptr<OverlayObject> line(double x1, double y1, double x2, double y2) {
  return std::make_unique<OverlayObject>(lineObject(x1, y1, x2, y2));
}

// Ids follow the order of the add() calls, starting at 1, so inserting an object in the middle
// shifts the expected ids of all that come after it.
TEST_F(OverlayDrawTest, EachKindIsHitWhereItIsDrawn) {
  // Screen y is 150 - map y.
  add(lineObject(10, 140, 60, 140));                                                            // 1
  add(OverlayObject{.kind = OkRectangle, .x1 = 70, .y1 = 140, .x2 = 110, .y2 = 110});      // 2 outline
  add(OverlayObject{.kind = OkRectangle, .style = 0x100, .x1 = 120, .y1 = 140, .x2 = 150, .y2 = 110});  // 3 filled
  add(OverlayObject{.kind = OkCircle, .x1 = 30, .y1 = 80, .x2 = 45, .y2 = 95});           // 4
  add(OverlayObject{.kind = OkCurve, .x1 = 60, .y1 = 60, .x2 = 80, .y2 = 90, .x3 = 100, .y3 = 60});  // 5
  add(OverlayObject{.kind = OkArc, .x1 = 140, .y1 = 75, .x2 = 155, .y2 = 75});            // 6
  add(OverlayObject{.kind = OkText, .x1 = 180, .y1 = 80, .size = 12, .text = "Hi"});      // 7
  add(OverlayObject{.kind = OkPolyline, .points = {{10, 30}, {40, 30}, {40, 10}}});       // 8 open
  add(OverlayObject{.kind = OkPolyline, .style = 0x100,
                    .points = {{60, 30}, {90, 30}, {90, 10}, {60, 10}, {60, 30}}});       // 9 filled
  add(OverlayObject{.kind = OkNote, .x1 = 110, .y1 = 20, .text = "N"});                   // 10
  // Built in steps because the members are unique_ptrs, which cannot be copied out of an
  // initializer list.
  OverlayObject group{.kind = OkGroup};
  group.members.push_back(line(150, 20, 190, 20));
  add(std::move(group));                                                                   // 11
  OverlayFileGroup house;
  house.members.push_back(line(0, 0, 10, 0));
  overlayList().addFileGroup(std::move(house));
  add(OverlayObject{.kind = OkInstance, .x1 = 150, .y1 = 50, .x2 = 2, .y2 = 1, .groupNumber = 1});  // 12
  add(OverlayObject{.kind = OkSymbol, .x1 = 5, .y1 = 75, .x2 = 16, .y2 = 16});            // 13
  // This line crosses the sheet at screen y 50. Without the hidden flag the last probe, (100, 50),
  // would find it.
  add(OverlayObject{.kind = OkLine | kOverlayHidden, .x1 = 0, .y1 = 100, .x2 = 200, .y2 = 100});  // 14

  // Screen coordinates of a probe and the id it should find, where 0 means that nothing is hit.
  struct Case {
    int x, y, id;
  };
  const Case cases[] = {
      {35, 12, 1},  {35, 20, 0},    // line
      {70, 25, 2},  {90, 25, 0},    // rectangle outline only
      {135, 25, 3},                 // filled rectangle
      {38, 70, 4},  {50, 70, 0},    // circle of radius 15
      {80, 61, 5},  {80, 80, 0},    // curve through (80, 90)
      {142, 77, 6}, {160, 75, 0},   // arc around (140, 75)
      {180, 66, 7}, {180, 90, 0},   // text above its baseline
      {25, 121, 8}, {30, 130, 0},   // open polyline: its segments only
      {75, 130, 9},                 // filled polyline
      {128, 100, 10}, {115, 100, 0},  // note box up and right of its anchor
      {170, 131, 11},               // group member
      {160, 100, 12}, {176, 100, 0},  // instance: (150, 50) + (2, 1) x (0..10, 0)
      {5, 75, 0},                   // symbols are never drawn
      {100, 50, 0},                 // hidden
  };
  RecordingDc dc;
  for (const Case& c : cases) EXPECT_EQ(HitTestOverlays(dc, c.x, c.y), c.id) << c.x << "," << c.y;
  EXPECT_EQ(calls(dc, {"Polygon", "Polyline", "LineTo", "Ellipse", "Rectangle", "TextOut"}).size(), 0u)
      << "a hit test draws nothing";
  // The hit test switches shared drawing state, which has to be back at its resting values or the
  // next drawing would inherit it.
  EXPECT_EQ(rs().LineMode, LmScreen);
  EXPECT_FALSE(rs().HitTestMode);
}

// The objects are chosen so that each side of the extent comes from a known one: the line gives
// the left edge, the text the bottom, and the instance the right and top.
TEST_F(OverlayDrawTest, ZoomingToTheOverlaysShowsEveryObject) {
  SetRegionBounds();
  setView(-1900000, 580000, 0.01, 400, 300);
  add(lineObject(-1914062, 589843, -1910000, 590500));
  add(OverlayObject{.kind = OkCircle, .x1 = -1905000, .y1 = 586000, .x2 = -1904000, .y2 = 587000});
  add(OverlayObject{.kind = OkText, .x1 = -1912000, .y1 = 584000, .size = 10, .text = "Mission"});
  add(OverlayObject{.kind = OkPolyline, .points = {{-1913000, 588000}, {-1908000, 585500}}});
  OverlayFileGroup g;
  g.members.push_back(line(0, 0, 100, 100));
  overlayList().addFileGroup(std::move(g));
  add(OverlayObject{.kind = OkInstance, .x1 = -1903000, .y1 = 591000, .x2 = 10, .y2 = 10, .groupNumber = 1});

  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(OverlayExtent(x1, y1, x2, y2));
  EXPECT_EQ(x1, -1914062);
  EXPECT_EQ(y1, 584000);
  EXPECT_EQ(x2, -1902000) << "the instance's member reaches -1903000 + 10 x 100";
  // The instance's member reaches 591000 + 10 x 100 upwards.
  EXPECT_EQ(y2, 592000);
  SetViewExtent(SafeRound(x1), SafeRound(y1), SafeRound(x2), SafeRound(y2), 1.1);
  // The screen positions below depend on the prepared transform, so it must be renewed after the
  // view has changed.
  PrepareViewTransform();
  const TViewRec& v = CurView();
  // The circle has its centre at (-1905000, 586000) and a radius of 1000, so it is represented by
  // the two opposite corners of its bounding box.
  const std::pair<double, double> pts[] = {{-1914062, 589843}, {-1910000, 590500}, {-1906000, 585000},
                                           {-1904000, 587000}, {-1912000, 584000}, {-1913000, 588000},
                                           {-1908000, 585500}, {-1903000, 591000}, {-1902000, 592000}};
  for (const auto& [x, y] : pts) {
    const Point p = OverlayPointToScreen(x, y);
    EXPECT_GE(p.x, 0) << x << "," << y;
    EXPECT_LE(p.x, v.DrawWidth);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, v.DrawHeight);
  }
}

// The switch is looked at when drawing but not when measuring, so zooming to the overlays still
// works while the layer is off.
TEST_F(OverlayDrawTest, TheLayerSwitchStopsDrawingButNotTheExtent) {
  add(lineObject(10, 10, 50, 50));
  mapSettings().Overlay = false;
  RecordingDc dc;
  DrawOverlays(dc);
  EXPECT_TRUE(dc.lines().empty());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_TRUE(OverlayExtent(x1, y1, x2, y2));
  EXPECT_EQ(x2, 50);
  mapSettings().Overlay = true;
  DrawOverlays(dc);
  // The recorder is the one from the first drawing. Finding exactly one line in it shows again
  // that the drawing with the layer off added none.
  EXPECT_EQ(calls(dc, {"LineTo"}), (std::vector<std::string>{"LineTo 50,100 from 10,140"}));
  ClearOverlays();
  EXPECT_FALSE(OverlayExtent(x1, y1, x2, y2));
  EXPECT_EQ(x2, 50) << "no overlays: the corners stay as they were";
}

// A leading "~" makes a note print its coordinates as well as its text, and the mark itself is not
// shown. Two notes therefore give three texts.
TEST_F(OverlayDrawTest, NotesShowTheirCoordinatesAndReachTheirBox) {
  engine().coord.CoordMode = CmDecimal;
  // The view starts just left of and below both notes, which puts them at about (37, 44) and (100,
  // 100) from its lower left corner.
  setView(-1914100, 589800, 1.0, 200, 150);
  OverlayObject* home = add(OverlayObject{.kind = OkNote, .x1 = -1914062.5, .y1 = 589843.75, .text = "~Home"});
  OverlayObject* plain = add(OverlayObject{.kind = OkNote, .x1 = -1914000, .y1 = 589900, .text = "Dock 5"});
  RecordingDc dc;
  dc.setLogQueries(false);
  DrawOverlays(dc);
  const auto texts = calls(dc, {"TextOut"});
  ASSERT_EQ(texts.size(), 3u);
  // The map position is turned back into degrees: -1914062.5 / 15625 = -122.5 and 589843.75 /
  // 15625 = 37.75.
  EXPECT_NE(texts[0].find("\"-122.5, 37.75\""), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("\"Home\""), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("\"Dock 5\""), std::string::npos) << texts[2];
  // The second point is the box's far corner, so the extent covers the box.
  EXPECT_GT(home->x2, home->x1);
  EXPECT_GT(home->y2, home->y1);
  EXPECT_GT(plain->x2, plain->x1);
}

TEST_F(OverlayDrawTest, InstancesDrawTheirGroupAtTheirOffsetAndScale) {
  OverlayFileGroup g;
  g.members.push_back(line(0, 0, 10, 5));
  overlayList().addFileGroup(std::move(g));
  add(OverlayObject{.kind = OkInstance, .x1 = 50, .y1 = 60, .x2 = 2, .y2 = 3, .groupNumber = 1});
  // File groups are numbered from 1 and just one exists, so this instance has to be passed over
  // without drawing or failing.
  add(OverlayObject{.kind = OkInstance, .x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1, .groupNumber = 2});  // no such group
  RecordingDc dc;
  DrawOverlays(dc);
  // (50 + 2 x 0, 60 + 3 x 0) to (50 + 2 x 10, 60 + 3 x 5): screen (50, 90) to (70, 75).
  EXPECT_EQ(calls(dc, {"LineTo"}), (std::vector<std::string>{"LineTo 70,75 from 50,90"}));
  // A transform left in place would shift and scale whatever is drawn next.
  EXPECT_TRUE(rs().instance.identity()) << "the transform is reset after the group";
}

TEST_F(OverlayDrawTest, AnInstanceInsideItsOwnGroupDrawsNothing) {
  // The group holds a line and an instance of itself: drawn once, not for ever.
  OverlayFileGroup g;
  g.members.push_back(line(0, 0, 10, 0));
  // If the inner instance were followed, it would add a second line from (25, 25) to (35, 25),
  // then a third, without end.
  g.members.push_back(std::make_unique<OverlayObject>(
      OverlayObject{.kind = OkInstance, .x1 = 5, .y1 = 5, .x2 = 1, .y2 = 1, .groupNumber = 1}));
  overlayList().addFileGroup(std::move(g));
  add(OverlayObject{.kind = OkInstance, .x1 = 20, .y1 = 20, .x2 = 1, .y2 = 1, .groupNumber = 1});
  RecordingDc dc;
  DrawOverlays(dc);
  EXPECT_EQ(calls(dc, {"LineTo"}), (std::vector<std::string>{"LineTo 30,130 from 20,130"}));
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(OverlayExtent(x1, y1, x2, y2));
  // Measuring needs the same guard as drawing: one more round would already push the right edge to
  // 35.
  EXPECT_EQ(x2, 30);
}

TEST_F(OverlayDrawTest, ADottedPenOfWidthThreeDrawsSolid) {
  // The degrees are chosen to land on whole pixels: 0.00128 x 15625 = 20, 0.01152 x 15625 = 180
  // and 0.0048 x 15625 = 75. The line runs from x 20 to 180 at y 75.
  ASSERT_TRUE(ReadZxqText("KARTUVEL\nDATA\nLine\n0.00128,0.0048\n0.01152,0.0048\n  Pen(2,4,3)\n").ok());
  QImage image(200, 150, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  DrawOverlays(dc);
  int maroon = 0, other = 0;
  // Staying ten pixels away from both ends keeps the shape of the line's caps out of the count.
  for (int x = 30; x <= 170; ++x) {
    // A width of 3 around y 75 covers rows 74 to 76. The conditional picks the counter to
    // increase, so each pixel is counted once.
    for (int y = 74; y <= 76; ++y) (image.pixel(x, y) == 0xFF800000u ? maroon : other)++;
    EXPECT_EQ(image.pixel(x, 72), 0xFFFFFFFFu) << x;
    EXPECT_EQ(image.pixel(x, 78), 0xFFFFFFFFu) << x;
  }
  EXPECT_EQ(other, 0) << "no gaps: a wide styled pen draws solid";
  // Three rows of 141 columns, as x runs from 30 to 170 with both ends included.
  EXPECT_EQ(maroon, 3 * 141);
}

}  // namespace
}  // namespace mapengine::test
