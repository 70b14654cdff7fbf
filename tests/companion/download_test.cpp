// The Download page end to end, offscreen, against the simulated recorder on a pseudo-terminal
// mapped to COM3, with every prompt answered in advance and the program clock at a tenth.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "companion/ccontrolpage1.h"
#include "companion/ccontrolpage3.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "downloadharness.h"
#include "platform/core/calendar.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "tests/platform_serial/pty.h"
#include "tools/recsim/simcodec.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

constexpr const char* kNotSaved = "Are you sure you don't want to save it?";

class CompanionDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dltest::guiApp();
    comptest::clearSettings();
    PromptService::instance().clearHistory();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root = dltest::freshFolder("companion-" + name);
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "cwd");
    ::setenv("MERIDANE_DATA_DIR", (root / "data").c_str(), 1);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(root / "cwd");
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    ::unsetenv("MERIDANE_DATA_DIR");
    ::unsetenv("PLATFORM_COM_PORTS");
  }

  std::unique_ptr<dltest::SimPort> startUnit(recsim::UnitKind kind, int fixes, int nmeaBaud = 4800,
                                             bool emptyLog = false, recsim::Faults faults = {}) {
    recsim::UnitConfig config;
    config.kind = kind;
    config.nmeaBaud = nmeaBaud;
    config.emptyLog = emptyLog;
    config.faults = faults;
    return dltest::unitOnCom3(config, fixes);
  }

  // The faults of a unit with one switch on.
  static recsim::Faults fault(bool recsim::Faults::*on) {
    recsim::Faults f;
    f.*on = true;
    return f;
  }

  // The sheet for a unit on COM3, with the given erase box.
  void setUp(CTrackingSheet& s, bool erase, int nmeaBaud = 4800) {
    s.settings.devicePort = "COM3";
    s.settings.feedPort = "UNASSIGNED";
    s.settings.nmeaBaud = nmeaBaud;
    s.settings.erase = erase ? 1 : 0;
    s.settings.usePcTime = 0;
  }

  // Download on the Download page, then waits until the link is idle and closed and every queued
  // answer is taken; `inspect` looks at the sheet before Exit.
  void download(CTrackingSheet& sheet, const std::vector<PromptAnswer>& answers,
                const std::function<void(CTrackingSheet&)>& inspect = {}) {
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      s.setActivePage(3);
      s.downloadPage.command(CControlPage3::kIdDownload);
      EXPECT_TRUE(waitForIdle(s)) << "status: " << s.status().toStdString();
      if (inspect) inspect(s);
    }, answers);
  }

  static bool waitForIdle(CTrackingSheet& s, int realMs = 60000) {
    recorder::DownloadSequence* link = s.downloadSequence();
    return dltest::pumpUntil(
        [&] {
          return link->mode() == recorder::DownloadSequence::kIdle && !link->portOpen() &&
                 PromptService::instance().pendingAnswers() == 0;
        },
        realMs);
  }

  std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), dir).string());
    }
    return names;
  }

  bool promptedForFile() {
    for (const auto& p : PromptService::instance().history()) {
      if (p.kind == platform::PromptKind::File) return true;
    }
    return false;
  }

  std::filesystem::path root, previous;
  platform::ScopedTimeScale scale{0.1};
};

// The UBX log requests (first record, count) the unit heard, in order.
std::vector<std::pair<uint32_t, uint32_t>> logRequests(recsim::PtyRunner& runner) {
  recsim::HostParser parser;
  for (uint8_t b : runner.capturedBytes(false)) parser.push(b);
  std::vector<std::pair<uint32_t, uint32_t>> out;
  while (auto h = parser.pop()) {
    if (h->kind != recsim::Heard::Kind::Ubx || h->cls != 0x21 || h->id != 0x05 || h->payload.size() < 8) continue;
    const auto& p = h->payload;
    const uint32_t first = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    const uint32_t count = p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24;
    out.emplace_back(first, count);
  }
  return out;
}

std::string proposedName(const std::vector<recsim::TruthFix>& truth) {
  const platform::CivilTime t = platform::civilFromSeconds(truth.back().utcSeconds);
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d.dat", t.date.month, t.date.day, t.date.year % 100);
  return name;
}

}  // namespace

// 450 records in requests of 200, 200 and 50; the saved file is the unit's track and is loaded on
// the Play page, which is shown; the temporary file is gone.
TEST_F(CompanionDownloadTest, UbxLogInBatchesOf200SavedAndLoadedForPlayback) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 450);
  const std::filesystem::path target = root / "saved.dat";
  CTrackingSheet sheet("Meridane");
  setUp(sheet, false);
  download(sheet, {PromptAnswer::file(QString::fromStdString(target.string()))}, [&](CTrackingSheet& s) {
    EXPECT_EQ(s.activeIndex(), 0);
    EXPECT_EQ(s.playPage.fileName(), target.string());
    EXPECT_EQ(s.dataFilePath, target.string());
    EXPECT_EQ(s.playPage.loadedFlag, 1);
    EXPECT_EQ(s.store().GetFilePath(), target.string());
    EXPECT_GT(s.store().GetPointCount(0), 0);
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPosition).rangeHigh(), s.store().GetPointCount(0) - 1);
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    EXPECT_FALSE(s.button(kIdStop).isEnabled());
    EXPECT_TRUE(s.downloadPage.item(CControlPage3::kIdDownload).isEnabled());
    EXPECT_EQ(s.downloadPage.item(CControlPage3::kIdProgress).pos(), 100);
  });
  EXPECT_EQ(logRequests(unit->runner()),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 200}, {200, 200}, {400, 50}}));
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
  const auto history = PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text, "Save Current Data As");
  EXPECT_EQ(history.back().caption.toStdString(), proposedName(unit->truth()));
  EXPECT_EQ(filesIn(root / "data"), std::vector<std::string>{}) << "the temporary file is moved, not copied";
}

// A unit that sends every log record with a wrong checksum is read out all the same, in the same
// three requests: each record is the one awaited.
TEST_F(CompanionDownloadTest, UbxRecordsWithAWrongChecksumAreStored) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 450, 4800, false, fault(&recsim::Faults::logChecksum));
  const std::filesystem::path target = root / "damaged-records.dat";
  CTrackingSheet sheet("Meridane");
  setUp(sheet, false);
  download(sheet, {PromptAnswer::file(QString::fromStdString(target.string()))});
  EXPECT_EQ(logRequests(unit->runner()),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 200}, {200, 200}, {400, 50}}));
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
}

// A SiRF log whose size is not a whole number of 512-byte blocks ends with a short block.
TEST_F(CompanionDownloadTest, SirfLogThatIsNotAMultipleOf512) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Sirf, 300, 9600);
  const uint32_t logged = unit->runner().withUnit([](recsim::Unit& u) { return u.loggedBytes(); });
  ASSERT_NE(logged % 512, 0u) << logged;
  const std::filesystem::path target = root / "sirf.dat";
  CTrackingSheet sheet("Meridane");
  setUp(sheet, false, 9600);
  download(sheet, {PromptAnswer::file(QString::fromStdString(target.string()))}, [](CTrackingSheet& s) {
    EXPECT_EQ(s.downloadPage.item(CControlPage3::kIdProgress).pos(), 100);
  });
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
}

// An empty unit with the erase box checked: no save dialog, and the end notice.
TEST_F(CompanionDownloadTest, EmptyMemoryWithEraseOffersNoSave) {
  for (const auto kind : {recsim::UnitKind::Sirf, recsim::UnitKind::Ubx}) {
    SCOPED_TRACE(kind == recsim::UnitKind::Sirf ? "SiRF" : "UBX");
    platform::ScopedTestPrompts prompts(failTest);
    PromptService::instance().clearHistory();
    auto unit = startUnit(kind, 20, 4800, true);
    CTrackingSheet sheet("Meridane");
    setUp(sheet, true);
    download(sheet, {}, [&](CTrackingSheet& s) {
      EXPECT_EQ(s.downloadPage.item(CControlPage3::kIdDownload).isEnabled(), true);
      if (kind == recsim::UnitKind::Sirf) {
        EXPECT_EQ(s.waitPopup().text(), " It is now safe to turn the unit off. ");
        EXPECT_GT(unit->runner().withUnit([](recsim::Unit& u) { return u.erasedSectors(); }), 0);
      } else {
        EXPECT_EQ(s.status(), "Memory Empty.  No Downloadable Data.");
      }
    });
    EXPECT_FALSE(promptedForFile());
    EXPECT_EQ(filesIn(root / "cwd"), std::vector<std::string>{});
  }
}

// A unit that refuses the erase: the download is saved, the page says that the erase failed and
// does not go on to say that the unit may be turned off.
TEST_F(CompanionDownloadTest, AFailedEraseIsNotFollowedByTheSafeToTurnOffNotice) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 60, 4800, false, fault(&recsim::Faults::refuseErase));
  const std::filesystem::path target = root / "kept.dat";
  const std::string failed = "Unit erase failed!  You should still be able to use the unit to record new data.";
  CTrackingSheet sheet("Meridane");
  setUp(sheet, true);
  download(sheet,
           {PromptAnswer::file(QString::fromStdString(target.string())),
            PromptAnswer::messageButton(platform::kIdOk, QString::fromStdString(failed))},
           [&](CTrackingSheet& s) {
             EXPECT_EQ(s.status().toStdString(), failed);
             EXPECT_NE(s.waitPopup().text(), " It is now safe to turn the unit off. ");
           });
  EXPECT_FALSE(unit->runner().withUnit([](recsim::Unit& u) { return u.logErased(); }));
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
}

// With the erase box checked the unit is erased only once the file is saved. "Yes" to "... don't
// want to save it?" discards the file and the unit keeps its data; "No" offers the save dialog
// again, and nothing is written to the current folder in either case.
TEST_F(CompanionDownloadTest, TheSaveQuestionAndTheEraseAfterIt) {
  struct Case {
    const char* what;
    int answer;  // to the question after a cancelled save dialog
    bool savedAndErased;
  };
  const Case cases[] = {{"Yes discards", platform::kIdYes, false}, {"No asks again", platform::kIdNo, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedTestPrompts prompts(failTest);
    PromptService::instance().clearHistory();
    auto unit = startUnit(recsim::UnitKind::Ubx, 120);
    const std::filesystem::path target = root / (std::string(c.what) + ".dat");
    std::vector<PromptAnswer> answers{PromptAnswer::fileCancelled(), PromptAnswer::messageButton(c.answer, kNotSaved)};
    if (c.answer == platform::kIdNo) answers.push_back(PromptAnswer::file(QString::fromStdString(target.string())));
    CTrackingSheet sheet("Meridane");
    setUp(sheet, true);
    download(sheet, answers, [&](CTrackingSheet& s) {
      if (c.savedAndErased) {
        EXPECT_EQ(s.playPage.fileName(), target.string());
      } else {
        EXPECT_EQ(s.playPage.fileName(), "");
        EXPECT_EQ(s.store().GetPointCount(0), 0);
      }
    });
    const bool erased = unit->runner().withUnit([](recsim::Unit& u) { return u.logErased(); });
    EXPECT_EQ(erased, c.savedAndErased);
    EXPECT_EQ(std::filesystem::exists(target), c.savedAndErased);
    if (c.savedAndErased) EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
    EXPECT_EQ(filesIn(root / "cwd"), std::vector<std::string>{});
    EXPECT_EQ(filesIn(root / "data"), std::vector<std::string>{});
    int fileDialogs = 0;
    for (const auto& p : PromptService::instance().history()) fileDialogs += p.kind == platform::PromptKind::File;
    EXPECT_EQ(fileDialogs, c.answer == platform::kIdNo ? 2 : 1);
    std::filesystem::remove(target);
  }
}

// Auto find over three ports, two of them silent: the talking one becomes the device port. Play
// stays greyed while the search runs. With no unit talking the port becomes unassigned.
TEST_F(CompanionDownloadTest, AutoFindOverThreePorts) {
  recsim::UnitConfig quiet;
  quiet.faults.silent = true;
  dltest::SimPort a(quiet, 10), b(quiet, 10);
  recsim::UnitConfig talking;
  dltest::SimPort unit(talking, 10);
  ASSERT_TRUE(a.ok() && b.ok() && unit.ok());
  const std::string drive = comptest::writeDrive("find.dat", "2007-06-15T12:00:00", 30, 3600);
  struct Case {
    std::string before;  // the device port when the search starts
    std::vector<std::pair<int, std::string>> ports;
    std::string found;
    std::vector<PromptAnswer> answers;
  };
  const auto deviceFound = PromptAnswer::messageButton(platform::kIdOk, "Device Found");
  const std::vector<Case> cases = {
      {"COM7", {{1, a.path()}, {2, b.path()}, {3, unit.path()}}, "COM3", {deviceFound}},
      // The page greys Download while the port is unassigned; the port found makes it usable.
      {"UNASSIGNED", {{1, a.path()}, {2, b.path()}, {3, unit.path()}}, "COM3",
       {PromptAnswer::messageButton(platform::kIdOk, "Recording device's port unassigned!"), deviceFound}},
      {"COM7", {{1, a.path()}, {2, b.path()}}, "UNASSIGNED",
       {PromptAnswer::messageButton(platform::kIdOk, "Recording device not found.\r\nPlease check power and port connections.")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " to " + c.found);
    platform::ScopedTestPrompts prompts(failTest);
    dltest::mapPorts(c.ports);
    CTrackingSheet sheet("Meridane");
    sheet.settings.devicePort = c.before;
    sheet.settings.nmeaBaud = 4800;
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(drive));
      EXPECT_TRUE(s.button(kIdPlay).isEnabled());
      s.setActivePage(3);
      s.downloadPage.command(CControlPage3::kIdAutoFind);
      EXPECT_FALSE(s.button(kIdPlay).isEnabled()) << "greyed while searching";
      s.OnPlay();
      EXPECT_EQ(s.playbackTimerId, 0) << "Play is refused while a port is searched";
      EXPECT_TRUE(waitForIdle(s));
      EXPECT_EQ(s.settings.devicePort, c.found);
      const bool found = c.found != "UNASSIGNED";
      EXPECT_EQ(s.downloadPage.item(CControlPage3::kIdPortLabel).text().toStdString(), found ? "ASSIGNED" : "UNASSIGNED");
      EXPECT_EQ(s.downloadPage.item(CControlPage3::kIdDownload).isEnabled(), found);
      EXPECT_TRUE(s.downloadPage.item(CControlPage3::kIdAutoFind).isEnabled());
      EXPECT_EQ(s.status().toStdString(), found ? "Device Found" : "Recording device not found.");
      EXPECT_TRUE(s.button(kIdPlay).isEnabled()) << "back once the search is over";
    }, c.answers);
  }
}

// A download started while the replay feeds COM2 stops the replay and closes the feed first: the
// feed's far end gets whole NMEA sentences and not one byte of the download, and gpsd's decoder
// reads what it got.
TEST_F(CompanionDownloadTest, ADownloadDuringPlaybackLeavesTheFeedPureNmea) {
  platform::ScopedTestPrompts prompts(failTest);
  serialtest::Pty feed;
  ASSERT_TRUE(feed.ok());
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  dltest::SimPort unit(config, 300);
  ASSERT_TRUE(unit.ok());
  dltest::mapPorts({{2, feed.path()}, {3, unit.path()}});
  const std::string drive = comptest::writeDrive("feed.dat", "2007-06-15T12:00:00", 200, 3600);
  const std::filesystem::path target = root / "during.dat";
  std::string fed;
  CTrackingSheet sheet("Meridane");
  setUp(sheet, false);
  sheet.settings.feedPort = "COM2";
  comptest::runSheet(sheet, [&](CTrackingSheet& s) {
    s.setActivePage(3);  // the page exists from here on
    s.setActivePage(0);
    s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(drive));
    s.OnPlay();
    ASSERT_NE(s.feedPortHandle, -1);
    auto drain = [&] {
      const auto bytes = feed.readMaster(1 << 16, 5);
      fed.append(bytes.begin(), bytes.end());
    };
    EXPECT_TRUE(dltest::pumpUntil([&] {
      drain();
      return std::count(fed.begin(), fed.end(), '\n') >= 15;
    }, 30000));
    s.downloadPage.command(CControlPage3::kIdDownload);
    EXPECT_EQ(s.playbackTimerId, 0);
    EXPECT_EQ(s.feedPortHandle, -1);
    EXPECT_FALSE(s.button(kIdPlay).isEnabled()) << "greyed while the link runs";
    EXPECT_TRUE(waitForIdle(s)) << s.status().toStdString();
    drain();
  }, {PromptAnswer::file(QString::fromStdString(target.string()))});
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit.truth()), "");
  {
    const auto rest = feed.readMaster(1 << 16, 200);
    fed.append(rest.begin(), rest.end());
  }
  // Whole sentences only, each with its checksum, nothing else.
  const std::regex sentence(R"(\$GP(RMC|VTG|GGA),[ -~]*\*[0-9A-F]{2})");
  size_t at = 0, count = 0;
  for (size_t end; (end = fed.find("\r\n", at)) != std::string::npos; at = end + 2, ++count) {
    const std::string line = fed.substr(at, end - at);
    ASSERT_TRUE(std::regex_match(line, sentence)) << "line " << count << ": " << line;
    unsigned x = 0;
    for (size_t i = 1; i < line.size() - 3; ++i) x ^= static_cast<unsigned char>(line[i]);
    EXPECT_EQ(std::stoul(line.substr(line.size() - 2), nullptr, 16), x) << line;
  }
  EXPECT_EQ(at, fed.size()) << "a part sentence at the end";
  ASSERT_GE(count, 15u);
  const std::filesystem::path capture = root / "feed.nmea";
  std::ofstream(capture, std::ios::binary) << fed;
  std::string decoded;
  ASSERT_EQ(dltest::runProgram({"gpsdecode"}, capture, decoded), 0) << decoded;
  size_t tpv = 0, other = 0;
  std::istringstream lines(decoded);
  for (std::string l; std::getline(lines, l);) (l.find("\"class\":\"TPV\"") != std::string::npos ? tpv : other)++;
  EXPECT_EQ(other, 0u) << decoded;
  EXPECT_GE(tpv, count / 3 - 1) << decoded;  // gpsd reports a fix when the next one begins
}
