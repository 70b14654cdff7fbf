// The companion's window offscreen: the sheet and its controls, closing, the Setup and
// Stops/Report pages, the report from the page, the password and the About box.
#include <QAction>
#include <QMenu>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "companion/activityreport.h"
#include "companion/advancepassword.h"
#include "companion/cadvancepassworddlg.h"
#include "companion/companionsettings.h"
#include "companion/computerzone.h"
#include "companion/ctrackingapp.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/app/singleinstance.h"
#include "platform/gui/promptservice.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comptest::guiApp();
    comptest::clearSettings();
    PromptService::instance().clearHistory();
  }

  // Runs a sheet modally; `act` works on it while it is shown, then Exit closes it. `inner`
  // answers the prompts that come up meanwhile, in order.
  void runSheet(CTrackingSheet& sheet, const std::function<void(CTrackingSheet&)>& act,
                const std::vector<PromptAnswer>& inner = {}) {
    PromptService::instance().queue(
        PromptAnswer::dialogButton(kIdExit, [&act](platform::Window& w) { act(static_cast<CTrackingSheet&>(w)); }));
    for (const PromptAnswer& a : inner) PromptService::instance().queue(a);
    sheet.runModal();
  }

  static platform::DialogItem setupItem(CTrackingSheet& s, int id) { return s.setupPage.item(id); }
};

std::map<std::string, std::string> storedValues() {
  const platform::Settings key = platform::Settings::currentUser(kProfileKey);
  std::map<std::string, std::string> v;
  for (const std::string& name : key.valueNames()) {
    if (auto d = key.readDword(name)) v[name] = std::to_string(static_cast<int>(*d));
    else v[name] = key.readString(name).value_or("?");
  }
  return v;
}

}  // namespace

TEST_F(SheetTest, TabsButtonsAndStatusLine) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  runSheet(sheet, [](CTrackingSheet& s) {
    ASSERT_EQ(s.pageCount(), 5);
    const char* tabs[] = {"Play", "Meters", "Stops/Report", "Download", "Setup"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.tabText(i), tabs[i]);
    EXPECT_EQ(s.activeIndex(), 0);
    for (int id : {kIdPlay, kIdPause, kIdStop}) EXPECT_FALSE(s.button(id).isEnabled()) << id;
    for (int id : {kIdHide, kIdExit}) EXPECT_TRUE(s.button(id).isEnabled()) << id;
    for (int id : {platform::kIdOk, platform::kIdCancel}) EXPECT_FALSE(s.item(id).isShown()) << id;
    const int b = s.height();
    EXPECT_EQ(s.button(kIdExit).widget()->geometry(), QRect(343, b - 29, 72, 22));
    EXPECT_EQ(s.button(kIdPlay).widget()->geometry(), QRect(6, b - 57, 72, 22));
    EXPECT_EQ(s.item(kIdStatusEdit).widget()->geometry(), QRect(7, b - 28, 320, 21));
    // The pages sit above the sheet's own controls.
    EXPECT_LE(s.playPage.mapTo(&s, QPoint(0, s.playPage.height())).y(), b - 57);
  });
  EXPECT_EQ(sheet.endCode(), platform::kIdOk);
}

// The close box stores the settings exactly as Exit does, the Setup page's shown values included.
TEST_F(SheetTest, CloseBoxWritesWhatExitWrites) {
  std::map<std::string, std::string> after[2];
  for (int viaCloseBox = 0; viaCloseBox < 2; ++viaCloseBox) {
    platform::ScopedTestPrompts prompts(failTest);
    comptest::clearSettings();
    CTrackingApp app;
    auto change = [](platform::Window& w) {
      auto& s = static_cast<CTrackingSheet&>(w);
      s.setActivePage(2);
      s.stopsPage.item(CControlPage5::kIdMinutes).setText("2");
      s.stopsPage.item(CControlPage5::kIdSeconds).setText("5");
      s.setActivePage(4);
      s.setupPage.item(CControlPage4::kIdKnot).setCheck(1);
      s.setupPage.item(CControlPage4::kId24H).setCheck(1);
      s.setupPage.item(CControlPage4::kId9600).setCheck(1);
      s.setupPage.command(CControlPage4::kIdComputerTime);  // unchecked: the slider is the zone
      s.setupPage.item(CControlPage4::kIdComputerTime).setCheck(0);
      s.setupPage.command(CControlPage4::kIdComputerTime);
      s.setupPage.item(CControlPage4::kIdZoneSlider).setPos(-7);
    };
    if (viaCloseBox) {
      PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdCancel, [change](platform::Window& w) {
        change(w);
        w.close();
      }));
    } else {
      PromptService::instance().queue(PromptAnswer::dialogButton(kIdExit, change));
    }
    EXPECT_EQ(app.run(), 0);
    after[viaCloseBox] = storedValues();
  }
  EXPECT_EQ(after[0], after[1]);
  EXPECT_EQ(after[0]["UNIT"], "2");
  EXPECT_EQ(after[0]["12H"], "0");
  EXPECT_EQ(after[0]["ZOD BAUDRATE"], "9600");
  EXPECT_EQ(after[0]["USE PC TIME"], "0");
  EXPECT_EQ(after[0]["TIME ZONE"], "-7");
  EXPECT_EQ(after[0]["STOP PERIOD"], "125");
  EXPECT_EQ(after[0].count("GOOGLE"), 0u);
  EXPECT_EQ(after[0].count("GOOGLE LINECOLOR"), 0u);
}

TEST_F(SheetTest, SetupPageShowsAndKeepsTheSettings) {
  platform::ScopedTestPrompts prompts(failTest);
  ::setenv("PLATFORM_COM_PORTS", "COM3=/dev/null;COM5=/dev/zero", 1);
  CTrackingSheet sheet("Meridane");
  sheet.settings.unit = 3;
  sheet.settings.usePcTime = 1;
  sheet.settings.timeZone = 4;
  sheet.settings.feedBaud = 4800;
  runSheet(sheet, [](CTrackingSheet& s) {
    auto item = [&s](int id) { return s.setupPage.item(id); };
    s.setActivePage(4);
    EXPECT_EQ(item(CControlPage4::kIdMapPort).text(), "UNASSIGNED");
    // The feed's port list: none, then the known ports; the stored "COM2" that the map does
    // not know stays the choice.
    auto feed = item(CControlPage4::kIdFeedPort);
    ASSERT_EQ(feed.count(), 4);
    EXPECT_EQ(feed.string(0), "UNASSIGNED");
    EXPECT_EQ(feed.string(1), "COM3");
    EXPECT_EQ(feed.string(2), "COM5");
    EXPECT_EQ(feed.text(), "COM2");
    for (int id : {CControlPage4::kIdMetrics, CControlPage4::kIdMile, CControlPage4::kIdKnot}) {
      EXPECT_EQ(item(id).check(), 0) << id;
    }
    EXPECT_EQ(item(CControlPage4::kIdComputerTime).check(), 1);
    EXPECT_FALSE(item(CControlPage4::kIdZoneSlider).isEnabled());
    EXPECT_EQ(item(CControlPage4::kIdZoneSlider).pos(), computerTimeZone());
    EXPECT_EQ(item(CControlPage4::kId4800).check(), 1);

    // Leaving with "Use computer time" stores the computer's offset; no unit chosen keeps 3.
    s.setActivePage(0);
    EXPECT_EQ(s.settings.timeZone, computerTimeZone());
    EXPECT_EQ(s.settings.unit, 3);

    s.setActivePage(4);
    item(CControlPage4::kIdComputerTime).setCheck(0);
    s.setupPage.command(CControlPage4::kIdComputerTime);
    EXPECT_EQ(s.settings.usePcTime, 0);
    EXPECT_TRUE(item(CControlPage4::kIdZoneSlider).isEnabled());
    EXPECT_EQ(item(CControlPage4::kIdZoneSlider).pos(), computerTimeZone());
    feed.setCurSel(2);
    item(CControlPage4::kIdMapPort).setText("COM9");
    item(CControlPage4::kIdMile).setCheck(1);
    s.setActivePage(1);
    EXPECT_EQ(s.settings.feedPort, "COM5");
    EXPECT_EQ(s.settings.mapPort, "COM9");
    EXPECT_EQ(s.settings.unit, 1);

    // Showing the page during a replay holds it.
    s.button(kIdStop).enable(true);
    s.button(kIdPause).enable(true);
    s.setActivePage(4);
    EXPECT_EQ(s.paused, 1);
    EXPECT_EQ(s.status(), "Playback paused");
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    EXPECT_FALSE(s.button(kIdPause).isEnabled());
  });
  ::unsetenv("PLATFORM_COM_PORTS");
}

// Previous, Next and "Go to stop #" on a recording with stops at 12:29:59, 1:19:59 and 2:46:58 pm.
TEST_F(SheetTest, StopsPageStepsFromStopToStop) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::string file = comptest::writeDrive("three_stops.dat", "2007-06-15T12:00:00", 10320, 1800);
  CTrackingSheet sheet("Meridane");
  sheet.settings.usePcTime = 0;
  runSheet(sheet, [&file](CTrackingSheet& s) {
    ASSERT_TRUE(s.LoadRecording(file));
    s.setActivePage(2);
    auto item = [&s](int id) { return s.stopsPage.item(id); };
    EXPECT_FALSE(item(CControlPage5::kIdNext).isEnabled());  // no recording chosen yet
    s.button(kIdPlay).enable(true);
    s.setActivePage(0);
    s.setActivePage(2);
    EXPECT_TRUE(item(CControlPage5::kIdNext).isEnabled());
    EXPECT_EQ(item(CControlPage5::kIdStopsGroup).text(), " Total Stops: 3 ");
    s.stopsPage.command(CControlPage5::kIdNext);
    EXPECT_EQ(item(CControlPage5::kIdStopNumber).text(), "1");
    EXPECT_EQ(item(CControlPage5::kIdStopDate).text(), "Friday, 15 June 2007");
    EXPECT_EQ(item(CControlPage5::kIdStopTime).text(), "12:29:59pm     Stop Duration:  20m:01s");
    EXPECT_EQ(s.playbackIndex, s.store().GetStopList()[0].firstIndex);
    EXPECT_EQ(s.status(), "Playback paused");
    s.stopsPage.command(CControlPage5::kIdNext);
    s.stopsPage.command(CControlPage5::kIdPrevious);
    EXPECT_EQ(item(CControlPage5::kIdStopNumber).text(), "1");
    s.stopsPage.command(CControlPage5::kIdPrevious);
    EXPECT_EQ(item(CControlPage5::kIdStopNumber).text(), "START");
    EXPECT_EQ(item(CControlPage5::kIdStopTime).text(), "12:00:00pm    Begining of data");
    item(CControlPage5::kIdStopNumber).setText("3");
    s.stopsPage.command(CControlPage5::kIdGoToStop);
    EXPECT_EQ(item(CControlPage5::kIdStopTime).text(), "02:46:58pm    Stop Duration:  20m:01s");
    item(CControlPage5::kIdStopNumber).setText("4");
    s.stopsPage.command(CControlPage5::kIdGoToStop);  // the message
    EXPECT_EQ(s.playbackIndex, s.store().GetStopList()[2].firstIndex);
  }, {PromptAnswer::messageButton(platform::kIdOk, "Stop point out range!")});
}

// The interval is stored when the page's window goes; a value outside 10 s..30 min is refused.
TEST_F(SheetTest, StopIntervalIsCheckedWhenThePageGoes) {
  struct Case {
    const char* minutes;
    const char* seconds;
    int stored;
  };
  for (const Case& c : {Case{"1", "1", 61}, Case{"0", "9", 900}, Case{"30", "1", 900}, Case{"30", "0", 1800}}) {
    SCOPED_TRACE(std::string(c.minutes) + ":" + c.seconds);
    platform::ScopedTestPrompts prompts(failTest);
    CTrackingSheet sheet("Meridane");
    std::vector<PromptAnswer> inner;
    if (c.stored == 900) {
      inner.push_back(PromptAnswer::messageButton(
          platform::kIdOk, "Stop interval not properly set.  It should be set between 10 seconds and 30 minutes"));
    }
    runSheet(sheet, [&c](CTrackingSheet& s) {
      s.setActivePage(2);
      EXPECT_EQ(s.stopsPage.item(CControlPage5::kIdMinutes).text(), "15");
      EXPECT_EQ(s.stopsPage.item(CControlPage5::kIdSeconds).text(), "0");
      s.stopsPage.item(CControlPage5::kIdMinutes).setText(c.minutes);
      s.stopsPage.item(CControlPage5::kIdSeconds).setText(c.seconds);
    }, inner);
    EXPECT_EQ(sheet.settings.stopPeriod, c.stored);
  }
}

// The Report button loads the Play page's file, asks where to save, writes the page and opens it.
TEST_F(SheetTest, ReportFromThePage) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::string file = comptest::writeDrive("report.dat", "2006-06-15T12:00:00", 10320, 1800);
  const std::string target = comptest::scratch("page report.htm").string();
  std::filesystem::remove(target);
  comptest::LaunchRecorder browser;
  CTrackingSheet sheet("Meridane");
  sheet.settings.usePcTime = 0;
  runSheet(sheet, [&file](CTrackingSheet& s) {
    s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(file));
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    s.setActivePage(2);
    s.stopsPage.command(CControlPage5::kIdReport);
  }, {PromptAnswer::file(QString::fromStdString(target))});
  const auto history = PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().caption, "Report 061506.htm");  // the proposed name
  // The platform's launcher starts the browser (here its stand-in) with the page's path.
  ASSERT_TRUE(comptest::pumpUntil([&] { return !browser.lines().empty(); }, 20000));
  EXPECT_EQ(browser.lines(), std::vector<std::string>{"browser " + target});
  std::ifstream in(target, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ostringstream want;
  writeActivityReport(want, sheet.store(), {0, 1, 0});
  EXPECT_EQ(written, want.str());
  EXPECT_FALSE(sheet.waitPopup().isShown());
}

// A target that cannot be written is reported: no browser, no file.
TEST_F(SheetTest, AReportThatCannotBeWrittenOpensNoBrowser) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::string file = comptest::writeDrive("report2.dat", "2007-06-15T12:00:00", 3000, 100000);
  const std::string target = "/proc/companion-report.htm";  // no one may create files here
  comptest::LaunchRecorder browser;
  const qint64 lastBrowser = platform::Launcher::instance().lastProcessId(platform::ProgramKind::Browser);
  CTrackingSheet sheet("Meridane");
  runSheet(sheet, [&file](CTrackingSheet& s) {
    ASSERT_TRUE(s.LoadRecording(file));
    s.button(kIdPlay).enable(true);
    s.setActivePage(2);
    s.stopsPage.command(CControlPage5::kIdReport);
  }, {PromptAnswer::file(QString::fromStdString(target)),
      PromptAnswer::messageButton(platform::kIdOk,
                                  "The activity report could not be written to " + QString::fromStdString(target))});
  EXPECT_EQ(platform::Launcher::instance().lastProcessId(platform::ProgramKind::Browser), lastBrowser);
  EXPECT_TRUE(browser.lines().empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

// A missing or empty file gets its message; the store keeps what it held and no report is asked for.
TEST_F(SheetTest, MissingAndEmptyFiles) {
  platform::ScopedTestPrompts prompts(failTest);
  const std::string file = comptest::writeDrive("kept.dat", "2007-06-15T12:00:00", 3000, 100000);
  const std::string empty = comptest::scratch("empty.dat").string();
  std::ofstream(empty).close();
  CTrackingSheet sheet("Meridane");
  const PromptAnswer missing =
      PromptAnswer::messageButton(platform::kIdOk, "File does not exist!  Please make sure that the file exist.");
  const PromptAnswer bad = PromptAnswer::messageButton(
      platform::kIdOk, "Encounter a problem with the file!  Please make sure that the file is generated by a QRV unit.");
  runSheet(sheet, [&](CTrackingSheet& s) {
    ASSERT_TRUE(s.LoadRecording(file));
    const int points = s.store().GetPointCount(0);
    EXPECT_FALSE(s.LoadRecording(comptest::scratch("missing.dat").string()));
    EXPECT_FALSE(s.LoadRecording(empty));
    EXPECT_EQ(s.store().GetPointCount(0), points);
    // The Report button with an empty store and a file name that names nothing.
    s.store().FreeAll();
    s.playPage.item(CControlPage1::kIdFileName).setText("/nonexistent/x.dat");
    s.setActivePage(2);
    s.stopsPage.command(CControlPage5::kIdReport);
  }, {missing, bad, missing});
}

// The password dialog against a hash stored by the report tool's set-password command.
TEST_F(SheetTest, PasswordInAnyCase) {
  platform::ScopedTestPrompts prompts(failTest);
  std::string out;
  ASSERT_EQ(comptest::runProgram(PROJECT_BINARY_DIR "/tools/companionrun/companionrun set-password", "Tr4ck-Pa55\n",
                                 out),
            0)
      << out;
  const std::string stored = storedPasswordHash(platform::Settings::currentUser(kProfileKey));
  EXPECT_EQ(stored.rfind("sha256$", 0), 0u);
  PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
    auto& d = static_cast<CAdvancePasswordDlg&>(w);
    d.item(CAdvancePasswordDlg::kIdPassword).setText("Tr4ck-Pa5");
    d.command(platform::kIdOk);  // refused: the message, the edit emptied, the dialog stays
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.item(CAdvancePasswordDlg::kIdPassword).text(), "");
    d.item(CAdvancePasswordDlg::kIdPassword).setText("tR4CK-pA55");
  }));
  PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "Incorrect password!  Please try again."));
  CAdvancePasswordDlg dlg;
  EXPECT_EQ(dlg.runModal(), platform::kIdOk);

  // Without a stored password an empty entry passes.
  ASSERT_EQ(comptest::runProgram(PROJECT_BINARY_DIR "/tools/companionrun/companionrun set-password", "\n", out), 0);
  PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdOk));
  CAdvancePasswordDlg open;
  EXPECT_EQ(open.runModal(), platform::kIdOk);
}

// A second copy of the program says that one runs already and ends; the first goes on.
TEST_F(SheetTest, ASecondInstanceEnds) {
  const QString program = PROJECT_BINARY_DIR "/companion/Meridane";
  QProcess first;
  first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  first.start(program, {});
  ASSERT_TRUE(first.waitForStarted(20000));
  // The first copy holds the lock once it has started up (watched without touching the lock, so
  // the watching never makes the first copy find it taken).
  const std::string pid = " " + std::to_string(first.processId()) + " ";
  auto holdsLock = [&pid] {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("FLOCK") != std::string::npos && line.find(pid) != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(comptest::pumpUntil(holdsLock, 60000)) << first.readAllStandardError().toStdString();
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PLATFORM_PROMPTS", "test");  // its message goes to its error output, unanswered
  second.setProcessEnvironment(env);
  second.start(program, {});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_NE(second.readAllStandardError().indexOf("An instance of Meridane program is already running."), -1);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished(20000);
  // With the first copy gone the lock is free again.
  EXPECT_TRUE(platform::SingleInstance("Meridane").acquire());
}

// The Download page's Advanced button: the password first; the setup only after it is given.
TEST_F(SheetTest, AdvancedButtonAsksForThePasswordFirst) {
  platform::ScopedTestPrompts prompts(failTest);
  ASSERT_TRUE(setPassword("Secret", platform::Settings::currentUser(kProfileKey)).ok());
  CTrackingSheet sheet("Meridane");
  sheet.settings.devicePort = "COM4";  // a page with an unassigned port would say so first
  auto titles = [] {
    std::vector<QString> t;
    for (const auto& p : PromptService::instance().history()) {
      if (p.kind == platform::PromptKind::Dialog) t.push_back(p.text);
    }
    return t;
  };
  runSheet(sheet, [](CTrackingSheet& s) {
    s.setActivePage(3);
    s.downloadPage.command(CControlPage3::kIdAdvanced);  // cancelled at the password
    s.downloadPage.command(CControlPage3::kIdAdvanced);  // given: the setup follows
  }, {PromptAnswer::dialogButton(platform::kIdCancel),
      PromptAnswer::dialogButton(platform::kIdOk, [](platform::Window& w) {
        static_cast<CAdvancePasswordDlg&>(w).item(CAdvancePasswordDlg::kIdPassword).setText("SECRET");
      }),
      PromptAnswer::dialogButton(platform::kIdOk)});
  EXPECT_EQ(titles(), (std::vector<QString>{"Meridane", "Advance Setup Password", "Advance Setup Password",
                                            "Advance Setup"}));
}

TEST_F(SheetTest, AboutFromTheContextMenu) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  PromptService::instance().queue(PromptAnswer::dialogButton(platform::kIdOk));
  ASSERT_NE(sheet.contextMenu(), nullptr);
  ASSERT_EQ(sheet.contextMenu()->actions().size(), 1);
  EXPECT_EQ(sheet.contextMenu()->actions()[0]->text(), "&About Meridane...");
  sheet.contextMenu()->actions()[0]->trigger();
  bool shown = false;
  for (const auto& p : PromptService::instance().history()) shown = shown || p.text == "About Meridane";
  EXPECT_TRUE(shown);
}

TEST_F(SheetTest, PauseAndStopTexts) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  runSheet(sheet, [](CTrackingSheet& s) {
    s.playbackIndex = 40;
    s.button(kIdPause).enable(true);
    s.button(kIdStop).enable(true);
    s.pressButton(kIdPause);
    EXPECT_EQ(s.status(), "Playback paused");
    EXPECT_EQ(s.paused, 1);
    EXPECT_EQ(s.playbackIndex, 40);
    s.pressButton(kIdStop);
    EXPECT_EQ(s.status(), "Playback stopped");
    EXPECT_EQ(s.paused, 0);
    EXPECT_EQ(s.playbackIndex, 0);
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPositionText).text(), "0");
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    EXPECT_FALSE(s.button(kIdPause).isEnabled());
    EXPECT_FALSE(s.button(kIdStop).isEnabled());
  });
}

// The Download page's controls from the settings and back: the port label by the port map, the
// speed radios (a stored 0 checks none and stays 0), the erase box and the non-USB box.
TEST_F(SheetTest, DownloadPageControlsAndSettings) {
  struct Case {
    std::string port;
    bool assigned;
    bool warnedOnShow;
  };
  const Case cases[] = {
      {"COM3", true, false},
      {"com12", true, false},           // a COM name in any letter case
      {"/dev/ttyUSB0", true, false},    // a device path
      {"X1", false, false},             // not a port name: greyed, but no message
      {"unassigned", false, true},      // "UNASSIGNED" in any case: the message too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    platform::ScopedTestPrompts prompts(failTest);
    CTrackingSheet sheet("Meridane");
    sheet.settings.devicePort = c.port;
    sheet.settings.downloadSpeed = 0;
    sheet.settings.erase = 1;
    sheet.settings.serial = 0;
    sheet.settings.nmeaBaud = 9600;
    std::vector<PromptAnswer> answers;
    if (c.warnedOnShow) {  // each time the page is shown, then at Download
      answers.push_back(PromptAnswer::messageButton(platform::kIdOk, "Recording device's port unassigned!"));
      answers.push_back(PromptAnswer::messageButton(platform::kIdOk, "Recording device's port unassigned!"));
      answers.push_back(PromptAnswer::messageButton(platform::kIdOk, "Recording device port unassigned!"));
    }
    runSheet(sheet, [&c](CTrackingSheet& s) {
      s.setActivePage(3);
      auto item = [&s](int id) { return s.downloadPage.item(id); };
      EXPECT_EQ(item(CControlPage3::kIdPortLabel).text(), c.assigned ? "ASSIGNED" : "UNASSIGNED");
      EXPECT_EQ(item(CControlPage3::kIdDownload).isEnabled(), c.assigned);
      for (int id : {CControlPage3::kIdStandard, CControlPage3::kIdFaster, CControlPage3::kIdFastest})
        EXPECT_EQ(item(id).check(), 0) << id;
      EXPECT_EQ(item(CControlPage3::kIdErase).check(), 1);
      // The non-USB box changes the device's speed at once.
      item(CControlPage3::kIdNonUsb).setCheck(1);
      s.downloadPage.command(CControlPage3::kIdNonUsb);
      EXPECT_EQ(s.deviceBaud, 4800);
      EXPECT_EQ(s.settings.serial, 1);
      EXPECT_FALSE(item(CControlPage3::kIdAdvanced).isEnabled());
      item(CControlPage3::kIdNonUsb).setCheck(0);
      s.downloadPage.command(CControlPage3::kIdNonUsb);
      EXPECT_EQ(s.deviceBaud, 9600);
      EXPECT_EQ(s.settings.serial, 0);
      EXPECT_TRUE(item(CControlPage3::kIdAdvanced).isEnabled());
      item(CControlPage3::kIdErase).setCheck(0);
      s.downloadPage.command(CControlPage3::kIdErase);
      s.setActivePage(0);
      EXPECT_EQ(s.settings.downloadSpeed, 0) << "no radio checked keeps the stored speed";
      EXPECT_EQ(s.settings.erase, 0);
      s.setActivePage(3);
      item(CControlPage3::kIdFastest).setCheck(1);
      s.setActivePage(0);
      EXPECT_EQ(s.settings.downloadSpeed, 3);
      EXPECT_EQ(s.downloadBaud, 9600) << "the transfer speed changes at the next start";
      if (c.warnedOnShow) s.downloadPage.OnDownload();  // the greyed button, pressed all the same
    }, answers);
  }
}
