// The map object's painting: the order of the paint's steps and events, the back buffer, the
// pictures it puts on the window, the bitmap export and drawing into a host's context.
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <filesystem>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapobjectfixture.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"

using namespace mapobjecttest;
using mapcontrol::TVxObject;
using mapengine::CurView;

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

void expectSameImage(const QImage& actual, const QImage& expected, const std::string& name) {
  const std::string out = PROJECT_BINARY_DIR "/testhome/mapcontrol-object-mismatch";
  std::filesystem::create_directories(out);
  const platform::ImageComparison c = platform::compareImages(actual.convertToFormat(QImage::Format_RGB32),
                                                              expected.convertToFormat(QImage::Format_RGB32), {}, out, name);
  EXPECT_TRUE(c.matches) << name << ": " << c.message;
}

int changedPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

TEST_F(MapObjectTest, PaintStepsAndEventsInEachBackBufferCase) {
  auto c = makeControl(300, 200);
  PaintLog log;
  log.attach(*c);
  struct Case {
    const char* what;
    bool backDraw;
    std::function<void()> act;
    const char* expected;
  } cases[] = {
      // A view change rebuilds the back buffer: status first, PaintAfter on the buffer under the items.
      {"RepaintNow", true, [&] { c->RepaintNow(); },
       "status:1 underlay:back before:back map:back after:back items:window"},
      // The view unchanged: one copy, PaintAfter once on the window after the items.
      {"invalidate", true, [&] { c->invalidate(QRect(), false); c->updateWindow(); }, "items:window after:window"},
      // No back buffer, the view unchanged: the layers on the window and PaintAfter twice.
      {"no back buffer", false, [&] { c->invalidate(QRect(), false); c->updateWindow(); },
       "underlay:window before:window map:window after:window items:window after:window"},
      // An expose: the erase pass puts the map up without the items, then the paint pass.
      {"expose", true, [&] { c->invalidate(QRect(), true); c->updateWindow(); },
       "after:window items:window after:window"},
      // Refresh copies the buffer again.
      {"Refresh", true, [&] { c->Refresh(); }, "items:window after:window"},
  };
  for (const Case& k : cases) {
    c->setBackDraw(k.backDraw);
    log.clear();
    k.act();
    EXPECT_EQ(log.joined(), k.expected) << k.what;
  }
  EXPECT_FALSE(c->IsDrawing());
  EXPECT_FALSE(c->ViewChanged());
}

TEST_F(MapObjectTest, RepaintsAreNotReentrantAndTheFlagsComeBackOnEveryPath) {
  auto c = makeControl(300, 200);
  PaintLog log;
  log.attach(*c);
  // A handler that asks for a repaint inside the paint gets nothing.
  int after = 0;
  c->OnpaintAfter = [&](platform::Dc&) {
    ++after;
    c->RepaintNow();
  };
  c->RepaintNow();
  EXPECT_EQ(log.mapViews.size(), 1u);
  EXPECT_EQ(after, 1);
  // A handler that fails leaves no paint half-done: flags, view and the repaint guard are back.
  const mapengine::TViewRec view = CurView();
  c->OnpaintAfter = [&](platform::Dc&) { throw std::runtime_error("host failure"); };
  EXPECT_THROW(c->RepaintNow(), std::runtime_error);
  EXPECT_FALSE(c->IsDrawing());
  EXPECT_FALSE(c->ViewChanged());
  EXPECT_EQ(CurView(), view);
  EXPECT_TRUE(c->isEnabled());
  c->OnpaintAfter = nullptr;
  log.clear();
  c->RepaintNow();
  EXPECT_EQ(log.mapViews.size(), 1u) << "the next repaint runs";
}

TEST_F(MapObjectTest, ThePaintedViewIsTheEnginesDrawingOfTheView) {
  // Without a frame, and inside the default one-pixel raised bevel.
  auto c = makeControl(320, 240);
  c->setMagnitude(12);  // one mile per inch over the synthetic city
  expectSameImage(c->surfaceImage(), engineDrawing(320, 240), "plain");
  std::set<QRgb> colours;
  for (int y = 0; y < 240; y += 3)
    for (int x = 0; x < 320; x += 3) colours.insert(c->surfaceImage().pixel(x, y));
  EXPECT_GE(colours.size(), 3u) << "the city's streets and areas are drawn";
  if (std::getenv("MAPOBJECT_SAVE")) c->surfaceImage().save(QString::fromStdString(std::getenv("MAPOBJECT_SAVE")));
  c->setBevelOuter(mapcontrol::TBevelCut::Raised);
  c->RepaintNow();
  const QImage inner = c->surfaceImage().copy(1, 1, 318, 238);
  expectSameImage(inner, engineDrawing(318, 238), "bevelled");
  EXPECT_EQ(c->surfaceImage().pixelColor(0, 100), QColor(Qt::white)) << "raised: white at the left";
  EXPECT_EQ(c->surfaceImage().pixelColor(319, 100), QColor(128, 128, 128)) << "grey at the right";
  // A pan changes the picture to the new view.
  c->setBevelOuter(mapcontrol::TBevelCut::None);
  const QImage before = c->surfaceImage().copy();
  c->ZoomPan(2);
  EXPECT_GT(changedPixels(c->surfaceImage(), before), 0);
  expectSameImage(c->surfaceImage(), engineDrawing(320, 240), "panned");
}

TEST_F(MapObjectTest, AControlLargerThanTheScreenIsCoveredByTheBackBuffer) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const int w = screen.width() + 120, h = screen.height() + 80;
  auto c = makeControl(w, h);
  c->RepaintNow();
  EXPECT_GE(c->BackBuffer().width(), w);
  EXPECT_GE(c->BackBuffer().height(), h);
  expectSameImage(c->surfaceImage(), engineDrawing(w, h), "large");
  // An unchanged view copies the same picture again.
  c->Refresh();
  expectSameImage(c->surfaceImage(), engineDrawing(w, h), "large-copy");
}

TEST_F(MapObjectTest, DirectDrawWidensToTheTargetsShapeAtTheSameScaleAndRestoresTheView) {
  auto c = makeControl(200, 200);
  PaintLog log;
  log.attach(*c);
  QImage target(400, 200, QImage::Format_RGB32);
  QColor cleared;
  c->OndirectBefore = [&](platform::Dc&) {
    log.events.push_back("directBefore");
    cleared = target.pixelColor(399, 199);
  };
  c->OnDirect = [&](platform::Dc&) { log.events.push_back("direct"); };
  const mapengine::TViewRec view = CurView();
  ASSERT_EQ(view.WindowWidth, view.WindowHeight);

  target.fill(Qt::black);
  {
    platform::PainterDc dc(target);
    c->DirectDraw(dc, 0, 0, 400, 200, true, true, false);
  }
  EXPECT_EQ(log.joined(), "directBefore map:window direct items:window");
  ASSERT_EQ(log.mapViews.size(), 1u);
  const mapengine::TViewRec drawn = log.mapViews[0];
  EXPECT_EQ(log.mapModes[0], 1);
  EXPECT_EQ(drawn.WindowWidth, 2 * view.WindowWidth);
  EXPECT_EQ(drawn.WindowHeight, view.WindowHeight);
  EXPECT_DOUBLE_EQ(drawn.ScaleX, view.ScaleX);
  EXPECT_NEAR(double(drawn.Right) - drawn.Left, 2.0 * (double(view.Right) - view.Left), 4);
  EXPECT_NEAR((double(drawn.Left) + drawn.Right) / 2, (double(view.Left) + view.Right) / 2, 2);
  EXPECT_EQ(CurView(), view) << "the view is exactly as it was";
  EXPECT_FALSE(mapengine::renderState().options.Printing);
  EXPECT_FALSE(mapengine::mapSettings().BlackWhite);
  EXPECT_EQ(cleared, QColor(Qt::white)) << "cleared to the target's corner before the map is drawn";

  // Without keeping the aspect the target's own size is the window.
  log.clear();
  QImage other(300, 120, QImage::Format_RGB32);
  {
    platform::PainterDc dc(other);
    c->DirectDraw(dc, 10, 10, 300, 120, false, false, true);
  }
  ASSERT_EQ(log.mapViews.size(), 1u);
  EXPECT_EQ(log.mapViews[0].WindowWidth, 300);
  EXPECT_EQ(log.mapViews[0].WindowHeight, 120);
  EXPECT_EQ(CurView(), view);
}

// A host's context is no printer: its pass draws with the printing flag as the caller left it
// (set only by the print command), and the flag is clear afterwards. Rectangles at the ends of
// the 32-bit range draw nothing outside the target and leave the view as it was.
TEST_F(MapObjectTest, DirectDrawLeavesPrintingToThePrintCommandAndTakesAnyRectangle) {
  auto c = makeControl(200, 150);
  std::vector<bool> printing;
  c->OnDirect = [&](platform::Dc&) { printing.push_back(mapengine::renderState().options.Printing); };
  const mapengine::TViewRec view = CurView();
  QImage target(120, 90, QImage::Format_RGB32);
  {
    platform::PainterDc dc(target);
    c->DirectDraw(dc, 0, 0, 120, 90, true, true, false);
    mapengine::renderState().options.Printing = true;  // as the print command sets it
    c->DirectDraw(dc, 0, 0, 120, 90, true, true, true);
  }
  EXPECT_EQ(printing, (std::vector<bool>{false, true}));
  EXPECT_FALSE(mapengine::renderState().options.Printing);

  target.fill(Qt::black);
  struct Case {
    int32_t x, y, w, h;
  } cases[] = {{INT32_MAX, INT32_MAX, 100, 100}, {INT32_MAX - 50, 0, 100, 100}, {INT32_MIN, INT32_MIN, 100, 100},
               {0, INT32_MIN + 10, 100, 100}, {-40, -40, 60, 60}};
  for (const Case& k : cases) {
    for (bool keepAspect : {true, false}) {
      platform::PainterDc dc(target);
      c->DirectDraw(dc, k.x, k.y, k.w, k.h, true, keepAspect, false);
      EXPECT_EQ(CurView(), view) << k.x << "," << k.y << " " << k.w << "x" << k.h;
    }
  }
  EXPECT_EQ(target.pixelColor(60, 45), QColor(Qt::black)) << "nothing of the map reaches the target's middle";
  EXPECT_NE(target.pixelColor(10, 10), QColor(Qt::black)) << "the last rectangle reaches into the target's corner";
}

TEST_F(MapObjectTest, SaveToBitmapWritesTheControlsSizeOrReportsTheFailure) {
  auto c = makeControl(250, 165);
  PaintLog log;
  log.attach(*c);
  const std::string dir = scratchDir("bitmap");
  ASSERT_TRUE(c->SavetoBitmap(dir + "map").ok());
  ASSERT_TRUE(std::filesystem::exists(dir + "map.bmp"));
  const std::string identified = run("identify -format '%m %wx%h' '" + dir + "map.bmp'");
  EXPECT_EQ(identified.substr(0, 3), "BMP") << identified;
  EXPECT_EQ(identified.substr(identified.find(' ') + 1), "250x165");
  // The paint's order without loading, markers or grid; the picture is the map's.
  EXPECT_EQ(log.joined(), "underlay:window before:window map:window after:window items:window");
  const QImage saved(QString::fromStdString(dir + "map.bmp"));
  EXPECT_LT(changedPixels(saved.convertToFormat(QImage::Format_RGB32), c->surfaceImage()), 250 * 165 / 4)
      << "the saved picture is the map on the window";
  // A name with its own extension keeps it; a folder that is not there is reported.
  ASSERT_TRUE(c->SavetoBitmap(dir + "second.pic").ok());
  EXPECT_TRUE(std::filesystem::exists(dir + "second.pic"));
  const platform::Status failed = c->SavetoBitmap(dir + "missing/map");
  EXPECT_FALSE(failed.ok());
  EXPECT_NE(failed.message().find("missing"), std::string::npos) << failed.message();
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
}

TEST_F(MapObjectTest, HostContextServices) {
  auto c = makeControl(250, 165);
  QImage image(250, 165, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::PainterDc dc(image);
  const QImage blank = image.copy();
  const double lon = (CurView().Left + CurView().Right) / 2 * 6.4e-5, lat = (CurView().Bottom + CurView().Top) / 2 * 6.4e-5;
  c->DrawObject(dc, lon, lat, 9, 0x0000FF);
  EXPECT_EQ(changedPixels(image, blank), 0) << "type 9 draws nothing";
  for (int type = 1; type <= 8; ++type) {
    image.fill(Qt::white);
    c->DrawObject(dc, lon, lat, type, 0x0000FF);
    EXPECT_GT(changedPixels(image, blank), 20) << "type " << type;
  }
  // A line drawn twice with the XOR raster operation leaves nothing.
  image.fill(Qt::white);
  for (int i = 0; i < 2; ++i) c->DrawLine(dc, lon - 5, lat - 2, lon + 5, lat + 2, 3, 0x00FF00, 7);
  EXPECT_EQ(changedPixels(image, blank), 0);
  EXPECT_EQ(dc.rop2(), platform::Rop2::CopyPen);
  c->DrawLine(dc, lon - 5, lat - 2, lon + 5, lat + 2, 3, 0x00FF00, 13);
  EXPECT_GT(changedPixels(image, blank), 100);
  // Scale bar and north arrow: the engine's routines at the host's point, x and y cut to 16 bits.
  std::vector<std::pair<int, int>> bars, arrows;
  auto& s = mapcontrol::mapServices();
  s.drawScaleBar = [&](platform::Dc&, int32_t x, int32_t y) { bars.push_back({x, y}); };
  s.drawNorthArrow = [&](platform::Dc&, int32_t x, int32_t y) { arrows.push_back({x, y}); };
  c->DrawScalebar(dc, 70000, 12);
  c->DrawNorth(dc, 30, 40);
  EXPECT_EQ(bars, (std::vector<std::pair<int, int>>{{4464, 12}}));
  EXPECT_EQ(arrows, (std::vector<std::pair<int, int>>{{30, 40}}));
}

TEST_F(MapObjectTest, TheCalloutsCloseButtonFollowsTheCalloutAndClosesIt) {
  auto c = makeControl(300, 200);
  PaintLog log;
  log.attach(*c);
  mapengine::RenderState& rs = mapengine::renderState();
  rs.MarkX = (CurView().Left + CurView().Right) / 2;
  rs.MarkY = (CurView().Bottom + CurView().Top) / 2;
  rs.CalloutCloseX = 140;
  rs.CalloutCloseY = 60;
  c->Refresh();
  mapcontrol::SpeedButton* x = c->BubbleClose();
  EXPECT_TRUE(x->isVisible());
  EXPECT_EQ(x->pos(), QPoint(141, 62));
  log.clear();
  widgettest::click(x, QPoint(5, 5));
  EXPECT_EQ(rs.MarkX, 0);
  EXPECT_FALSE(x->isVisible());
  // The area is repainted with the view counted as changed.
  ASSERT_TRUE(widgettest::pumpUntil([&] { return !log.mapViews.empty(); }));
  // ClrStrBubble forgets the point without a repaint.
  rs.MarkX = 5;
  c->ClrStrBubble();
  EXPECT_EQ(rs.MarkX, 0);
}
