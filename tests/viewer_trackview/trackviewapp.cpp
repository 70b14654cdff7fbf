/*
 * Starts the viewer for each test, hands out its views and reads back what they show. SetUp
 * registers the map double and stores the map path, then a test calls start, which builds the app
 * and fixes its settings, and open, which gives the view that the other helpers take. Those
 * helpers reach the double through the view's dispatch by member id, or pump events until drawing
 * has caught up. The app, the queued prompt answers and the writer hooks are shared by a whole
 * test, and TearDown ends them in that order.
 */
#include "tests/viewer_trackview/trackviewapp.h"

#include <QApplication>

#include "platform/comlite/dispatch.h"
#include "platform/comlite/host.h"
#include "platform/core/settings.h"
#include "platform/gui/dialog.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/viewerresources.h"
#include "tests/support/mapstandin.h"
#include "viewer/writerhooks.h"

namespace tvtest {

void registerMapDouble() {
  const comlite::HResult h = comlite::registerServerLibrary(MAPDOUBLE_PATH, false);
  // ASSERT_TRUE returns from this function only, so after a failed registration SetUp still runs
  // its remaining lines, with the test already marked as failed.
  ASSERT_TRUE(comlite::succeeded(h)) << comlite::describe(h);
}

void TrackViewApp::SetUp() {
  vtest::guiApp();
  registerMapDouble();
  data = vtest::resetViewerState(vtest::testName());
  // The map data builder writes its state archive in lower case.
  map = vtest::makeMapFolder(data, "mstate.zpx");
  // Stored ahead of start(), so the path is in place before the app is built.
  platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, map.string());
  prompts = std::make_unique<platform::ScopedTestPrompts>(vtest::failTest);
  platform::PromptService::instance().clearHistory();
  // The hooks are program-wide: they are cleared here and again in TearDown, so one test's hook
  // does not reach the next.
  viewer::writerHooks() = {};
}

void TrackViewApp::TearDown() {
  // Goes first: closing the frame may raise a prompt, and the scoped prompts have to be there
  // still to take it.
  stop();
  prompts.reset();
  viewer::writerHooks() = {};
}

bool TrackViewApp::start() {
  app = std::make_unique<viewer::CNimbrelApp>();
  // On failure `app` stays set, so TearDown's stop() still calls ExitInstance on it.
  if (!app->InitInstance({"Quorix"})) return false;
  viewer::ViewerSettings& s = app->settings();
  // Set after InitInstance, so that these values replace whatever start-up put there.
  s.ifUseComputerTime = 0;
  s.gmtOffset = 0;
  s.ifUse12HFormat = 0;
  s.displayUnit = 0;
  s.ifDisplayLowSpeed = 1;
  s.stopDuration = 60;
  s.viewByDate = 0;
  app->frame()->resize(1024, 768);
  vtest::pump(50);
  return true;
}

void TrackViewApp::stop() {
  // Makes a second call harmless: a test may stop the viewer itself before TearDown does.
  if (!app) return;
  if (app->frame()) app->frame()->close();
  // Lets the events that the close has posted run while the app still exists.
  vtest::pump(20);
  app->ExitInstance();
  app.reset();
}

void TrackViewApp::settle(int ms) { vtest::pump(ms); }

viewer::CNimbrelView* TrackViewApp::open(const std::filesystem::path& path) {
  app->settings().openActionFlag = 0;
  platform::Document* doc = app->openDocumentFile(QString::fromStdString(path.string()));
  if (!doc || doc->views().empty()) return nullptr;
  auto* view = qobject_cast<viewer::CNimbrelView*>(doc->views().front());
  if (!view) return nullptr;
  // Null here means the overlay was not drawn in time; the document itself stays open.
  if (!vtest::pumpUntil([view] { return view->extentApplied() && view->overlaysDrawn() > 0; })) return nullptr;
  settle();
  return view;
}

bool TrackViewApp::waitForOverlays(viewer::CNimbrelView* view, int more) {
  // Counts from the moment of the call: with 3 overlays drawn and `more` 1 the wait ends at 4. An
  // overlay drawn before the call does not count.
  const int target = view->overlaysDrawn() + more;
  const bool ok = vtest::pumpUntil([view, target] { return view->overlaysDrawn() >= target; });
  settle();
  return ok;
}

std::string TrackViewApp::callLog(viewer::CNimbrelView* view) {
  comlite::Variant v;
  comlite::getProperty(view->vexel().dispatch(), mapstandin::kCallLog, v);
  return v.str();
}

void TrackViewApp::clearLog(viewer::CNimbrelView* view) {
  comlite::callMethod(view->vexel().dispatch(), mapstandin::kClearLog, {});
}

void TrackViewApp::clickAt(viewer::CNimbrelView* view, int x, int y) {
  comlite::callMethod(view->vexel().dispatch(), mapstandin::kClickAt,
                      {comlite::Variant::i4(x), comlite::Variant::i4(y)});
}

void TrackViewApp::setMagnitude(viewer::CNimbrelView* view, int magnitude) {
  comlite::putProperty(view->vexel().dispatch(), mapstandin::kMagnitude, comlite::Variant::i4(magnitude));
}

int TrackViewApp::paints(viewer::CNimbrelView* view) {
  comlite::Variant v;
  comlite::getProperty(view->vexel().dispatch(), mapstandin::kPaintCount, v);
  return static_cast<int>(v.integer());
}

// The deep copy keeps the picture as it is now, so later paints do not change an image held for
// comparison.
QImage TrackViewApp::screen(viewer::CNimbrelView* view) { return view->MapSurface()->surfaceImage().copy(); }

}  // namespace tvtest

namespace tvtest {

void TrackViewApp::expectNewUnitAndClockFormShowAtOnce(viewer::CNimbrelView* view, const QString& time24) {
  view->DrawPanels();
  view->UpdatePanels(0, 0);
  settle();
  // Taken once and used for every picture below, so the compared images cover the same pixels.
  const QRect gauge = view->panels().Layout().speed;
  ASSERT_FALSE(gauge.isEmpty());
  const QImage kmh = screen(view).copy(gauge);
  EXPECT_TRUE(frame().statusBar().paneText(2).endsWith("kmh"));
  EXPECT_EQ(frame().statusBar().paneText(3), time24);
  // What the panels look like when drawn afresh now.
  auto redrawn = [&] {
    view->DrawPanels();
    view->UpdatePanels(0, 0);
    settle();
    return screen(view).copy(gauge);
  };

  // Runs the frame's `command`, whose dialog gets button `on` checked in place of `off`, and OK.
  auto choose = [this](int command, int off, int on) {
    // The answer is queued before the command is routed, because the command's dialog takes it
    // while it runs.
    queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [off, on](platform::Window& w) {
      auto& d = static_cast<platform::Dialog&>(w);
      d.item(off).setCheck(0);
      d.item(on).setCheck(1);
    }));
    frame().routeCommand(command);
    settle(200);
  };

  choose(viewer::cmd::kSetDisplayUnit, recorder::CDisplayUnitDlg::kIdKm, recorder::CDisplayUnitDlg::kIdMile);
  ASSERT_EQ(settings().displayUnit, 1);
  EXPECT_TRUE(frame().statusBar().paneText(2).endsWith("mph")) << frame().statusBar().paneText(2).toStdString();
  // Taken before redrawn() is called: a redraw first would hide a gauge that the command itself
  // had left in the old unit.
  const QImage mph = screen(view).copy(gauge);
  EXPECT_GT(tvfix::differingPixels(mph, kmh), 0) << "the scale changed";
  EXPECT_EQ(tvfix::differingPixels(mph, redrawn()), 0);

  choose(viewer::cmd::kSetTimeZone, recorder::CTimeZoneDlg::kId24H, recorder::CTimeZoneDlg::kId12H);
  ASSERT_EQ(settings().ifUse12HFormat, 1);
  EXPECT_TRUE(frame().statusBar().paneText(3).endsWith("am") || frame().statusBar().paneText(3).endsWith("pm"))
      << frame().statusBar().paneText(3).toStdString();
}

}  // namespace tvtest
