// The viewer end to end, offscreen, on the fake map control: opening a recording through the
// open-action choice, the Google Earth and report choices, real-time tracking's "Last.are", bad
// input, a second copy, and the frame's placement and status panes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <fstream>

#include "platform/core/calendar.h"
#include "platform/core/files.h"
#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/beep.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/doctemplate.h"
#include "recorder/dialogs/areafile.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "platform/gui/print/printer.h"
#include "viewer/smalldialogs.h"
#include "tests/viewer/appfixture.h"
#include "mapcontrol/control/com/vexelids.h"
#include "viewer/common/googleearth.h"
#include "viewer/viewerresources.h"

using namespace vtest;
using platform::PromptAnswer;
using recorder::CPostDownloadActionDlg;

namespace {

class AppTest : public AppFixture {};

struct WriterCall {
  std::string path;
  int64_t start = 0, end = 0;
  int points = 0;
};

int64_t civil(int y, int mo, int d, int h, int mi, int s) { return platform::secondsFromCivil({{y, mo, d}, h, mi, s}); }

std::string hexOf(const std::filesystem::path& p) {
  auto bytes = platform::readFileBytes(p);
  std::string out;
  if (!bytes) return "(none)";
  for (uint8_t b : *bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// Chooses `action` (0, 1, 2) in the open-action dialog and opens.
PromptAnswer chooseAction(int action, std::function<void(CPostDownloadActionDlg&)> more = {}) {
  return PromptAnswer::dialogButton(platform::kIdOk, [action, more](platform::Window& w) {
    auto& d = static_cast<CPostDownloadActionDlg&>(w);
    d.item(CPostDownloadActionDlg::kIdGoogleEarth + action).setCheck(1);
    if (more) more(d);
  });
}

}  // namespace

// "Quorix sample.qrv": the action dialog comes first (preset to the street map and to the whole
// recording), then a track window titled with the file's name, holding the recording's points
// (slow ones kept, as the generator counts them), whose map shows the whole track.
TEST_F(AppTest, ARecordingOnTheCommandLineOpensThroughTheActionDialog) {
  platform::Settings::currentUser(viewer::kFrameListKey).writeDword("IfDisplayLowSpeed", 1);
  const auto options = cityTrack(1500);
  const auto generated = generateTrack(options);
  const std::filesystem::path sample = writeTrack(data / "sample.qrv", options);
  bool preset = false;
  queue(PromptAnswer::dialogButton(platform::kIdOk, [&preset](platform::Window& w) {
    auto& d = static_cast<CPostDownloadActionDlg&>(w);
    preset = d.item(CPostDownloadActionDlg::kIdStreetMap).check() == 1 && d.item(CPostDownloadActionDlg::kIdWholeDay).check() == 1 &&
             d.item(CPostDownloadActionDlg::kIdStartDate).date() == QDate(2007, 6, 14) &&
             !d.item(CPostDownloadActionDlg::kIdStartTime).isEnabled();
  }));
  ASSERT_TRUE(start({QString::fromStdString(sample.string())}));
  EXPECT_TRUE(preset);
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "sample.qrv");
  EXPECT_EQ(doc->store().GetPointCount(0), static_cast<int>(generated.kept.size()));
  EXPECT_TRUE(frame().windowTitle().contains("sample.qrv"));
  EXPECT_EQ(recent().value(0), QString::fromStdString(sample.string()));
  viewer::CNimbrelView* view = viewOf(doc);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->frame(), nullptr);
  EXPECT_TRUE(view->frame()->subWindow()->isMaximized());  // every track window opens maximised
  EXPECT_FALSE(view->frame()->icon().isNull());
  ASSERT_TRUE(waitForExtent(view));
  viewer::CVexel& control = view->vexel();
  int i = 0;
  const recorder::CTrackApi& store = doc->store();
  EXPECT_LE(*control.GetLonLeft(), store.GetWestBound(&i));
  EXPECT_GE(*control.GetLonRight(), store.GetEastBound(&i));
  EXPECT_LE(*control.GetLatBottom(), store.GetSouthBound(&i));
  EXPECT_GE(*control.GetLatTop(), store.GetNorthBound(&i));
  // The map data folder went to the control before its first paint, found in any letter case.
  comlite::Variant path;
  ASSERT_TRUE(comlite::succeeded(comlite::getProperty(control.dispatch(), vexel::dispid::Path_states, path)));
  EXPECT_EQ(path.str(), (map / "data").string());
  EXPECT_EQ(settings().mapDataFilePath, map.string());
}

// Google Earth (0) and the activity report (2) load the chosen period into the frame's store and
// call their writer once with it; no window opens and the file goes on the recent list.
TEST_F(AppTest, GoogleEarthAndTheReportCallTheirWriterOnceWithThePeriod) {
  platform::Settings::currentUser(viewer::kFrameListKey).writeDword("IfDisplayLowSpeed", 1);
  const auto options = cityTrack(1200);
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", options);
  const auto generated = generateTrack(options);
  ASSERT_TRUE(start());
  settings().ifUseComputerTime = 0;
  settings().gmtOffset = -5;
  std::vector<WriterCall> kml, report;
  auto recorderOf = [](std::vector<WriterCall>& calls) {
    return [&calls](const viewer::ReportRequest& r) {
      calls.push_back({r.path, r.start, r.end, r.store.GetPointCount(0)});
      return platform::Status();
    };
  };
  viewer::writerHooks().kml = recorderOf(kml);
  viewer::writerHooks().activityReport = recorderOf(report);
  const int64_t first = civil(2007, 6, 14, 15, 0, 0);  // the first record, device time
  const int64_t last = first + static_cast<int64_t>(generated.records.size()) - 1;

  // Google Earth over the exact recording (whole days off).
  queue(chooseAction(0, [](CPostDownloadActionDlg& d) {
    d.item(CPostDownloadActionDlg::kIdWholeDay).setCheck(0);
    d.command(CPostDownloadActionDlg::kIdWholeDay);
  }));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  ASSERT_EQ(kml.size(), 1u);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(kml[0].path, sample.string());
  EXPECT_EQ(kml[0].start, first);
  int64_t fileEnd = 0;
  ASSERT_TRUE(frame().store().GetFileEndTime(sample.string(), &fileEnd, 0));
  EXPECT_EQ(kml[0].end, fileEnd);
  EXPECT_GE(fileEnd, last);
  EXPECT_EQ(kml[0].points, static_cast<int>(generated.kept.size()));
  EXPECT_EQ(settings().downloadAction, 0);
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(frame().store().GetPointCount(0), 0) << "the frame's store is emptied again";
  EXPECT_EQ(recent().value(0), QString::fromStdString(sample.string()));

  // The report over whole days: midnight to midnight in the zone of GMTOffset (-5 h).
  queue(chooseAction(2, [](CPostDownloadActionDlg& d) {
    d.item(CPostDownloadActionDlg::kIdWholeDay).setCheck(1);
    d.command(CPostDownloadActionDlg::kIdWholeDay);
  }));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(kml.size(), 1u);
  EXPECT_EQ(report[0].start, civil(2007, 6, 14, 5, 0, 0));
  EXPECT_EQ(report[0].end, civil(2007, 6, 15, 4, 59, 59));
  EXPECT_EQ(report[0].points, static_cast<int>(generated.kept.size()));
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(settings().wholeDay, 1);
}

// Cancel opens nothing and lists nothing; a period without points says so and writes nothing.
TEST_F(AppTest, CancelOpensNothingAndAnEmptyPeriodSaysSo) {
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", cityTrack(600));
  ASSERT_TRUE(start());
  int written = 0;
  viewer::writerHooks().kml = [&written](const viewer::ReportRequest&) {
    ++written;
    return platform::Status();
  };
  queue(PromptAnswer::dialogButton(platform::kIdCancel));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(recent().isEmpty());

  queue(chooseAction(0, [](CPostDownloadActionDlg& d) {
    d.item(CPostDownloadActionDlg::kIdStartDate).setDate(QDate(2007, 7, 1));
    d.item(CPostDownloadActionDlg::kIdEndDate).setDate(QDate(2007, 7, 2));
  }));
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::CNimbrelApp::kNoDataInPeriod));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(documents().empty());
}

// Without stand-ins the frame writes the outputs itself: the KML file into the program's private
// folder, opened in Google Earth (here the desktop's handler, through the launcher's stand-in), and
// the activity report where the user saves it, opened in the browser, its addresses asked of a
// map control made for the report.
TEST_F(AppTest, TheFrameWritesGoogleEarthsFileAndTheReportItself) {
  platform::Settings::currentUser(viewer::kFrameListKey).writeDword("IfDisplayLowSpeed", 1);
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", cityTrack(900));
  const std::filesystem::path script = data / "stand-in";
  ASSERT_TRUE(platform::writeFileAtomic(script, std::string_view(
      "#!/bin/sh\nprintf '%s\\n' \"$PLATFORM_LAUNCH_KIND\" \"$@\" >> \"$0.part\" && mv \"$0.part\" \"$0.calls\"\n")));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  platform::Launcher::instance().setSubstitute(QString::fromStdString(script.string()));
  viewer::SetKmlHandlerProbe([] { return true; });
  ASSERT_TRUE(start());
  auto text = [](const std::filesystem::path& p) {
    auto t = platform::readFileText(p);
    return t ? *t : std::string();
  };
  auto calls = [&script, &text] { return text(script.string() + ".calls"); };

  queue(chooseAction(0));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  ASSERT_TRUE(vtest::pumpUntil([&] { return calls().find(".kml") != std::string::npos; }));
  const std::string kml = frame().googleEarth().lastPath();
  EXPECT_NE(calls().find("google-earth\n" + kml + "\n"), std::string::npos) << calls();
  EXPECT_NE(text(kml).find("<kml"), std::string::npos);
  std::filesystem::remove(script.string() + ".calls");

  const std::filesystem::path report = data / "week.htm";
  queue(chooseAction(2));
  queue(PromptAnswer::file(QString::fromStdString(report.string())));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  ASSERT_TRUE(vtest::pumpUntil([&] { return calls().find(".htm") != std::string::npos; }));
  EXPECT_NE(calls().find("browser\n" + report.string() + "\n"), std::string::npos) << calls();
  const std::string page = text(report);
  EXPECT_NE(page.find("100 - 198 MAIN ST, NORTHGATE, CA 95811"), std::string::npos)
      << "the report's addresses come from the map control";
  EXPECT_TRUE(documents().empty());
  platform::Launcher::instance().setSubstitute(QString());
  viewer::SetKmlHandlerProbe({});
}

// Navigate Current Position: no action dialog, the window titled "Real-time Tracking", no recent
// entry, real-time mode; it shows the stored area, and closing it stores the map's extent in
// "Last.are" (40 bytes, checked byte by byte) and ends real-time mode.
TEST_F(AppTest, NavigateCurrentPositionOpensLastAreAndClosingWritesIt) {
  ASSERT_TRUE(start());
  const std::filesystem::path last = app->realTimeAreaPath();
  ASSERT_TRUE(recorder::writeAreaFile(last, {-122.5, 38.25, -121.5, 37.75}));
  // No port is assigned to the receiver: live tracking says so once and the area still shows.
  queue(PromptAnswer::messageButton(platform::kIdOk, "no port is assigned to the GPS unit"));
  frame().NavigateCurrentPosition();
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "Real-time Tracking");
  EXPECT_TRUE(recent().isEmpty());
  EXPECT_EQ(settings().openMode, 2);
  viewer::CNimbrelView* view = viewOf(doc);
  ASSERT_TRUE(waitForExtent(view));
  EXPECT_DOUBLE_EQ(*view->vexel().GetLonLeft(), -122.5);
  EXPECT_DOUBLE_EQ(*view->vexel().GetLatBottom(), 37.75);

  frame().routeCommand(viewer::cmd::kPanEast);  // the map moves half a width east
  doc->onCloseDocument();
  EXPECT_EQ(hexOf(last),
            "ffffffff41524541"
            "000000000080" "5ec0"   // west -122.0
            "000000000020" "4340"   // north 38.25
            "000000000040" "5ec0"   // east -121.0
            "0000000000e0" "4240");  // south 37.75
  EXPECT_EQ(settings().openMode, 1);
  pump();
  EXPECT_TRUE(documents().empty());
}

// The first real-time start has no "Last.are" yet: the window still opens, on the map as it is.
TEST_F(AppTest, TheFirstRealTimeStartOpensWithoutAStoredArea) {
  ASSERT_TRUE(start());
  ASSERT_FALSE(std::filesystem::exists(app->realTimeAreaPath()));
  frame().NavigateCurrentPosition();
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "Real-time Tracking");
  EXPECT_FALSE(doc->area());
}

// Bad input is said and nothing is written over: a point file cut inside a record, a 10-byte area
// file, a file that cannot be read (no "Last.are" written by views that never drew).
TEST_F(AppTest, BadInputIsSaidAndNothingIsOverwritten) {
  const std::filesystem::path cut = data / "cut.qrv";
  {
    auto g = generateTrack(cityTrack(300));
    g.tail = std::vector<uint8_t>(20, 0x41);
    ASSERT_TRUE(pointgen::writeFile(cut.string(), g));
  }
  const std::string cutBefore = hexOf(cut);
  std::filesystem::create_directories(data / "Area");
  const std::filesystem::path shortArea = data / "Area" / "short.are";
  ASSERT_TRUE(platform::writeFileAtomic(shortArea, std::string_view("AREA-bytes")));
  ASSERT_TRUE(start());
  const std::filesystem::path last = app->realTimeAreaPath();
  ASSERT_TRUE(recorder::writeAreaFile(last, {-100, 40, -90, 30}));
  const std::string lastBefore = hexOf(last);

  queue(chooseAction(1));
  queue(PromptAnswer::messageButton(platform::kIdOk, "its last 20 bytes were not read"));
  recorder::CNimbrelDoc* doc = qobject_cast<recorder::CNimbrelDoc*>(app->OpenDocumentFile(cut.string()));
  ASSERT_NE(doc, nullptr);
  EXPECT_GT(doc->store().GetPointCount(0), 250);
  EXPECT_EQ(hexOf(cut), cutBefore);
  doc->onCloseDocument();
  pump();

  // The area selection lists it; opening it says what is wrong and leaves the map as it is.
  queue(PromptAnswer::dialogButton(platform::kIdOk));
  queue(PromptAnswer::messageButton(platform::kIdOk, "holds neither track points nor a map area"));
  frame().OpenArea();
  doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->area());
  EXPECT_EQ(hexOf(shortArea), "415245412d6279746573");
  doc->onCloseDocument();
  pump();

  // A file that cannot be opened: the open fails, and the window that never drew keeps its hands
  // off the stored real-time area.
  ASSERT_TRUE(recorder::writeAreaFile(last, {-100, 40, -90, 30}));
  settings().openActionFlag = 0;
  queue(PromptAnswer::messageButton(platform::kIdOk, "Cannot open the file"));
  EXPECT_EQ(app->OpenDocumentFile((data / "missing.qrv").string()), nullptr);
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(hexOf(last), lastBefore);
}

// Map data that cannot be found: the view asks for another folder; declining opens nothing and
// writes nothing. Choosing the state archive's folder (its name in any letter case) stores the map
// path and opens the window.
TEST_F(AppTest, MissingMapDataIsAskedForAndDecliningOpensNothing) {
  platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, (data / "nomap").string());
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", cityTrack(300));
  ASSERT_TRUE(start());
  queue(chooseAction(1));
  queue(PromptAnswer::messageButton(platform::kIdNo, "does not contain needed data"));
  EXPECT_EQ(app->OpenDocumentFile(sample.string()), nullptr);
  EXPECT_TRUE(documents().empty());
  EXPECT_FALSE(std::filesystem::exists(app->realTimeAreaPath()));

  const std::filesystem::path other = makeMapFolder(data / "elsewhere", "mState.ZPX");
  queue(chooseAction(1));
  queue(PromptAnswer::messageButton(platform::kIdYes, "does not contain needed data"));
  queue(PromptAnswer::file(QString::fromStdString((other / "data" / "mState.ZPX").string())));
  ASSERT_NE(app->OpenDocumentFile(sample.string()), nullptr);
  EXPECT_EQ(settings().mapDataFilePath, other.string());
}

// Open Map lists the stored areas by name and opens the chosen one without the action dialog.
TEST_F(AppTest, OpenMapOpensTheChosenAreaWithoutTheActionDialog) {
  std::filesystem::create_directories(data / "Area");
  ASSERT_TRUE(recorder::writeAreaFile(data / "Area" / "b-home.are", {-121.9, 37.9, -121.6, 37.7}));
  ASSERT_TRUE(recorder::writeAreaFile(data / "Area" / "a-work.are", {-121.8, 37.8, -121.7, 37.75}));
  ASSERT_TRUE(start());
  queue(PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    auto& d = static_cast<platform::Dialog&>(w);
    d.item(1072).setCurSel(1);
    d.command(1072, platform::Notify::SelectionChanged);
  }));
  frame().OpenArea();
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "b-home.are");
  ASSERT_TRUE(doc->area());
  EXPECT_EQ(doc->area()->west, -121.9);
  EXPECT_EQ(settings().openMode, 1);
  viewer::CNimbrelView* view = viewOf(doc);
  ASSERT_TRUE(waitForExtent(view));
  EXPECT_DOUBLE_EQ(*view->vexel().GetLatTop(), 37.9);
}

// A second copy is refused before it makes a window, and writes nothing at its end.
TEST_F(AppTest, ASecondCopyIsRefused) {
  ASSERT_TRUE(start());
  settings().port = "COM9";
  viewer::CNimbrelApp second;
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::CNimbrelApp::kAlreadyRunning));
  EXPECT_FALSE(second.InitInstance({"Quorix"}));
  EXPECT_EQ(second.frame(), nullptr);
  EXPECT_FALSE(second.holdsInstance());
  second.ExitInstance();
  EXPECT_FALSE(platform::Settings::currentUser(viewer::kProfileKey).readString("5820 PORT"));
  stop();
  EXPECT_EQ(platform::Settings::currentUser(viewer::kProfileKey).readString("5820 PORT"), "COM9");
}

// The status bar has the message pane and panes as wide as 13, 21, 24 and 48 blanks, and one of
// 34 with data cutting on, whose command appears in the Tools menu and refuses an empty window.
TEST_F(AppTest, StatusPanesAndTheDataCuttingCommandFollowTheSetting) {
  ASSERT_TRUE(start());
  platform::StatusBar& bar = frame().statusBar();
  ASSERT_EQ(bar.paneCount(), 5);
  const QFontMetrics fm(bar.font());
  const int widths[] = {13, 21, 24, 48};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.paneWidth(i + 1), fm.horizontalAdvance(QString(widths[i], ' ')));
  stop();

  platform::Settings::currentUser(viewer::kProfileKey).writeDword("DATA CUTTING", 1);
  ASSERT_TRUE(start());
  EXPECT_EQ(frame().statusBar().paneCount(), 6);
  EXPECT_EQ(frame().statusBar().paneWidth(5), QFontMetrics(frame().statusBar().font()).horizontalAdvance(QString(34, ' ')));
  ASSERT_TRUE(recorder::writeAreaFile(app->realTimeAreaPath(), {-100, 40, -90, 30}));
  queue(PromptAnswer::messageButton(platform::kIdOk, "no port is assigned to the GPS unit"));
  frame().NavigateCurrentPosition();
  ASSERT_NE(onlyDocument(), nullptr);
  pump();
  platform::Menu& menu = onlyDocument()->documentTemplate()->menu();
  EXPECT_TRUE(menu.has(viewer::cmd::kDataCutting));
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::CNimbrelView::kNoDataToCut));
  EXPECT_TRUE(frame().routeCommand(viewer::cmd::kDataCutting));
}

// The frame's placement: maximised by default; a restored frame keeps its rectangle, and both go
// to the next start.
TEST_F(AppTest, ThePlacementIsKeptForTheNextStart) {
  ASSERT_TRUE(start());
  EXPECT_EQ(frame().showState(), platform::ShowState::Maximized);
  frame().setShowState(platform::ShowState::Normal);
  frame().setGeometry(30, 40, 700, 500);
  pump();
  EXPECT_EQ(settings().isFrameMaximized, 0);
  stop();
  platform::Settings list = platform::Settings::currentUser(viewer::kFrameListKey);
  EXPECT_EQ(list.readDword("IsFrameMaximized"), 0u);
  EXPECT_EQ(list.readDword("Frame Width"), 700u);
  EXPECT_EQ(list.readDword("Frame Height"), 500u);

  ASSERT_TRUE(start());
  EXPECT_EQ(frame().showState(), platform::ShowState::Normal);
  EXPECT_EQ(frame().geometry().size(), QSize(700, 500));
  frame().setShowState(platform::ShowState::Maximized);
  stop();
  EXPECT_EQ(list.readDword("IsFrameMaximized"), 1u);
}

// A name of one or two characters on the command line opens nothing.
TEST_F(AppTest, AShortCommandLineNameOpensNothing) {
  ASSERT_TRUE(start({"ab"}));
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(frame().isVisible());
}

// A recording named on the command line and handed to Google Earth or the report, or whose
// choice is cancelled, opens no window, and the program runs on with its empty frame; Google
// Earth's file stays as it was handed over until the program ends.
TEST_F(AppTest, ACommandLineFileThatOpensNoWindowLeavesTheProgramRunning) {
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", cityTrack(600));
  int kml = 0, report = 0;
  auto count = [](int& n) {
    return [&n](const viewer::ReportRequest&) {
      ++n;
      return platform::Status();
    };
  };
  struct Case {
    const char* name;
    PromptAnswer choice;
    int kml, report;
    bool listed;
  };
  const Case cases[] = {{"Google Earth", chooseAction(0), 1, 0, true},
                        {"report", chooseAction(2), 0, 1, true},
                        {"cancelled", PromptAnswer::dialogButton(platform::kIdCancel), 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kml = report = 0;
    viewer::writerHooks().kml = count(kml);
    viewer::writerHooks().activityReport = count(report);
    queue(c.choice);
    ASSERT_TRUE(start({QString::fromStdString(sample.string())}));
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(kml, c.kml);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(recent().contains(QString::fromStdString(sample.string())), c.listed);
    stop();
    platform::Settings::currentUser("Software\\Tervalume Systems, Inc.").deleteKey();  // the recent list
  }

  // The real writer: the KML file handed to Google Earth is there, whole, while the program runs.
  viewer::writerHooks() = {};
  const std::filesystem::path script = data / "earth";
  ASSERT_TRUE(platform::writeFileAtomic(script, std::string_view("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.calls\"\n")));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  platform::Settings::currentUser(viewer::kViewerGoogleEarthKey).writeString(viewer::kGoogleEarthValue, script.string());
  platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, map.string());
  queue(chooseAction(0));
  ASSERT_TRUE(start({QString::fromStdString(sample.string())}));
  const std::string handed = frame().googleEarth().lastPath();
  ASSERT_FALSE(handed.empty());
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(script.string() + ".calls"); }));
  pump(200);
  auto text = [](const std::filesystem::path& p) {
    auto t = platform::readFileText(p);
    return t ? *t : std::string();
  };
  EXPECT_EQ(text(script.string() + ".calls"), handed + "\n") << "Google Earth started once, on the file";
  EXPECT_NE(text(handed).find("</kml>"), std::string::npos);
  EXPECT_NE(text(handed).find("Placemark"), std::string::npos);
  EXPECT_TRUE(frame().isVisible());
}

// A file that cannot be read, or that holds no track points, is said once with its name and why;
// no period is asked for, no window opens and nothing goes on the recent list. A map area opens
// without the choice. A recording whose first record is damaged offers the period from its first
// usable record.
TEST_F(AppTest, AFileWithoutATrackIsSaidOnceAndOpensNothing) {
  std::filesystem::create_directories(data / "folder.qrv");
  ASSERT_TRUE(platform::writeFileAtomic(data / "empty.qrv", std::string_view()));
  ASSERT_TRUE(platform::writeFileAtomic(data / "notes.qrv", std::string(640, 'x')));
  ASSERT_TRUE(platform::writeFileAtomic(data / "zeros.qrv", std::string(6400, '\0')));
  struct Case {
    std::string file;
    std::vector<std::string> said;  // what the one message holds
  };
  const Case cases[] = {
      {"nothere.qrv", {"nothere.qrv", "cannot be opened", "No such file or directory"}},
      {"folder.qrv", {"folder.qrv", "cannot be opened", "not a regular file"}},
      {"empty.qrv", {"empty.qrv", "holds neither track points nor a map area"}},
      {"notes.qrv", {"notes.qrv", "holds neither track points nor a map area"}},
      {"zeros.qrv", {"zeros.qrv", "holds neither track points nor a map area"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (data / c.file).string();
    queue(PromptAnswer::messageButton(platform::kIdOk, QString::fromStdString(c.said[0])));
    ASSERT_TRUE(start({QString::fromStdString(path)}));
    const auto said = platform::PromptService::instance().history();
    ASSERT_EQ(said.size(), 1u) << "one message, and no period to choose";
    for (const std::string& part : c.said) EXPECT_NE(said[0].text.toStdString().find(part), std::string::npos) << part;
    EXPECT_TRUE(documents().empty());
    EXPECT_TRUE(recent().isEmpty());
    EXPECT_TRUE(frame().isVisible());
    stop();
    platform::PromptService::instance().clearHistory();
  }

  // A map area: its window, without the choice.
  const std::filesystem::path area = data / "town.are";
  ASSERT_TRUE(recorder::writeAreaFile(area, {-122.5, 38.25, -121.5, 37.75}));
  ASSERT_TRUE(start({QString::fromStdString(area.string())}));
  EXPECT_TRUE(platform::PromptService::instance().history().empty());
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->area());
  stop();

  // A damaged first record: the period starts at the next one.
  const auto options = cityTrack(300);
  const std::filesystem::path damaged = writeTrack(data / "damaged.qrv", options);
  auto bytes = platform::readFileBytes(damaged);
  ASSERT_TRUE(bytes);
  std::fill(bytes->begin(), bytes->begin() + 64, uint8_t{0xFF});
  ASSERT_TRUE(platform::writeFileAtomic(damaged, std::span<const uint8_t>(*bytes)));
  queue(PromptAnswer::dialogButton(platform::kIdCancel));
  ASSERT_TRUE(start({QString::fromStdString(damaged.string())}));
  EXPECT_EQ(settings().actionStart, civil(2007, 6, 14, 15, 0, 1)) << "one second after the first record";
  EXPECT_TRUE(documents().empty());
}

// Ctrl+N, the accelerator of New, opens a new empty window titled "Quorix", with and without a
// track window open (the view passes the command on).
TEST_F(AppTest, CtrlNOpensANewEmptyWindow) {
  ASSERT_TRUE(start());
  frame().show();
  QApplication::setActiveWindow(&frame());
  ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }, 5000));
  QTest::keyClick(&frame(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(pumpUntil([this] { return documents().size() == 1; }, 5000));
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->title(), "Quorix");
  EXPECT_EQ(doc->store().GetPointCount(0), 0);
  pump(100);
  QTest::keyClick(&frame(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(pumpUntil([this] { return documents().size() == 2; }, 5000));
}

// The frame's commands: the tool bar in its order, the time zone's clock format (kept after
// Cancel), the display unit, the low-speed option, the about box and the print dialog's page.
TEST_F(AppTest, TheFramesCommandsAndBars) {
  ASSERT_TRUE(start());
  namespace c = viewer::cmd;
  namespace p = platform::cmd;
  EXPECT_EQ(frame().toolBar()->layout(),
            (std::vector<int>{p::kFileOpen, c::kDownloadTool, 0, c::kSatelliteTool, c::kActivityReportTool, 0, c::kOpenMap,
                              c::kNavigateTool, 0, p::kFileSaveAs, 0, p::kFilePrint, 0, c::kPlayTool, c::kStepPlayTool,
                              c::kPlaySlowerTool, c::kPlayFasterTool, c::kMapResetTool, 0, c::kZoomAllTool, c::kZoomInTool,
                              c::kZoomOutTool, c::kPanWest, c::kPanEast, c::kPanNorth, c::kPanSouth, 0, c::kTimeBubbleTool,
                              c::kTimerStartTool, c::kStopBubbleTool, 0, c::kDistanceTool}));
  EXPECT_EQ(frame().toolBar()->toolTip(p::kFileOpen), "Open Existing Record");
  EXPECT_EQ(frame().shownMenu()->resourceId(), 128);
  EXPECT_TRUE(frame().commandState(c::kUpdateFirmware).enabled == false);

  settings().ifUse12HFormat = 1;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [](platform::Window& w) {
    static_cast<platform::Dialog&>(w).item(recorder::CTimeZoneDlg::kId24H).setCheck(1);
  }));
  frame().routeCommand(c::kSetTimeZone);
  EXPECT_EQ(settings().ifUse12HFormat, 1);
  queue(PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    static_cast<platform::Dialog&>(w).item(recorder::CTimeZoneDlg::kId24H).setCheck(1);
  }));
  frame().routeCommand(c::kSetTimeZone);
  EXPECT_EQ(settings().ifUse12HFormat, 0);

  queue(PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    static_cast<platform::Dialog&>(w).item(recorder::CDisplayUnitDlg::kIdKm).setCheck(1);
  }));
  frame().routeCommand(c::kSetDisplayUnit);
  EXPECT_EQ(settings().displayUnit, 0);

  settings().ifDisplayLowSpeed = 1;
  queue(PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    auto& d = static_cast<platform::Dialog&>(w);
    d.item(viewer::CLowSpeedDlg::kIdDisable).setCheck(1);
    d.command(viewer::CLowSpeedDlg::kIdDisable);
    d.item(viewer::CLowSpeedDlg::kIdLimit).setText("12");
  }));
  frame().routeCommand(c::kLowSpeed);
  EXPECT_EQ(settings().ifDisplayLowSpeed, 0);
  EXPECT_EQ(settings().speedDisplayLimit, 12);

  QString about;
  queue(PromptAnswer::dialogButton(platform::kIdOk, [&about](platform::Window& w) { about = w.windowTitle(); }));
  frame().routeCommand(p::kAppAbout);
  EXPECT_EQ(about, "About Quorix");

  queue(PromptAnswer::printAccepted());
  EXPECT_EQ(app->DoPrintDialog(platform::PageOrientation::Landscape), platform::kIdOk);
  EXPECT_EQ(platform::PrinterSelection::instance().settings().orientation, platform::PageOrientation::Landscape);
  queue(PromptAnswer::printCancelled());
  EXPECT_EQ(app->DoPrintDialog(platform::PageOrientation::Portrait), platform::kIdCancel);
}

// A track window's requests: Open closes the window first and then the frame asks for the file;
// the text export runs on the document's points; Set Area stores the map's extent as an area file.
TEST_F(AppTest, TheViewsCommandsReachTheDocumentAndTheFrame) {
  const std::filesystem::path sample = writeTrack(data / "trip.qrv", cityTrack(600));
  queue(chooseAction(1));
  ASSERT_TRUE(start({QString::fromStdString(sample.string())}));
  recorder::CNimbrelDoc* doc = onlyDocument();
  ASSERT_NE(doc, nullptr);
  viewer::CNimbrelView* view = viewOf(doc);
  ASSERT_TRUE(waitForExtent(view));

  QString exportTitle;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [&exportTitle](platform::Window& w) { exportTitle = w.windowTitle(); }));
  frame().routeCommand(viewer::cmd::kExportText);
  EXPECT_EQ(exportTitle, "Data Export");

  const std::filesystem::path area = data / "Area" / "trip.are";
  queue(PromptAnswer::file(QString::fromStdString(area.string())));
  frame().routeCommand(viewer::cmd::kSetArea);
  const auto stored = recorder::readAreaFile(area);
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->west, *view->vexel().GetLonLeft());
  EXPECT_DOUBLE_EQ(stored->south, *view->vexel().GetLatBottom());

  queue(PromptAnswer::fileCancelled());  // the frame's "Open Data File", after the window closed
  frame().routeCommand(platform::cmd::kFileOpen);
  ASSERT_TRUE(pumpUntil([this] { return documents().empty() && platform::PromptService::instance().pendingAnswers() == 0; }));
  EXPECT_EQ(platform::PromptService::instance().history().back().text, "Open Data File");
}
