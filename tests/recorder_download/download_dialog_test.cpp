// The download dialog end to end: offscreen, against the simulated recorder on a pseudo-terminal,
// with every prompt answered in advance.
#include "recorder/dialogs/cdownloaddlg.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <vector>
#include <thread>
#include <atomic>
#include <ctime>
#include <sys/resource.h>

#include "downloadharness.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/core/serialport.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

// A run of the dialog: `act` presses its buttons; the run waits until the dialog ends or `until`
// holds, then presses `button` (Exit unless said otherwise).
struct DialogRun {
  std::function<void(CDownloadDlg&)> act;
  std::function<bool(CDownloadDlg&)> until;
  int button = platform::kIdCancel;
  int realMs = 60000;
};

class DownloadDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dltest::guiApp();
    platform::resetBeeps();
    data = dltest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    settings.port = "COM3";
    settings.erase = 0;
    settings.serial = 0;
    settings.nmeaBaud = 4800;
    settings.downloadSpeed = 2;
    settings.dataFilePath = data.string();
    // The runs here go at ten times the pace, which shrinks the three seconds a write may wait for
    // the line to 300 ms; on a loaded machine the pseudo-terminal can hold a write that long, and
    // a request cut short there would be sent again. A wide window keeps every frame whole.
    api.Link().setWriteWindowMs(60000);
  }

  // SiRF units talk NMEA at 9600 here and u-blox units at 4800, so both speeds are covered.
  std::unique_ptr<dltest::SimPort> startUnit(recsim::UnitKind kind, int fixes, recsim::Faults faults = {},
                                             int nmeaBaud = 0) {
    if (nmeaBaud == 0) nmeaBaud = kind == recsim::UnitKind::Sirf ? 9600 : 4800;
    settings.nmeaBaud = nmeaBaud;
    recsim::UnitConfig config;
    config.kind = kind;
    config.nmeaBaud = nmeaBaud;
    config.faults = faults;
    return dltest::unitOnCom3(config, fixes);
  }

  // Runs the viewer's Download command; `inner` answers the prompts the run puts.
  std::optional<std::string> run(const DialogRun& r, const std::vector<PromptAnswer>& inner) {
    PromptService& prompts = PromptService::instance();
    prompts.queue(PromptAnswer::dialogButton(r.button, [r](platform::Window& w) {
      auto& dlg = static_cast<CDownloadDlg&>(w);
      dialog = &dlg;
      if (r.act) r.act(dlg);
      const bool done = dltest::pumpUntil([&] { return dlg.ended() || (r.until && r.until(dlg)); }, r.realMs);
      EXPECT_TRUE(done) << "the download did not come to an end; status: "
                        << dlg.item(CDownloadDlg::kIdStatus).text().toStdString();
      lastStatus = dlg.item(CDownloadDlg::kIdStatus).text().toStdString();
      portWasOpen = dlg.sequence().portOpen();
      mode = dlg.sequence().mode();
      downloadEnabled = dlg.item(CDownloadDlg::kIdDownload).isEnabled();
    }));
    for (const auto& a : inner) prompts.queue(a);
    auto opened = runDownloadCommand(api, settings, nullptr);
    dialog = nullptr;
    return opened;
  }

  static bool idleAndClosed(CDownloadDlg& d) {
    return d.sequence().mode() == DownloadSequence::kIdle && !d.sequence().portOpen() &&
           PromptService::instance().pendingAnswers() == 0;
  }

  static DialogRun download(int realMs = 60000) {
    DialogRun r;
    r.act = [](CDownloadDlg& d) { d.command(CDownloadDlg::kIdDownload); };
    r.until = idleAndClosed;
    r.realMs = realMs;
    return r;
  }

  std::filesystem::path data;
  RecorderSettings settings;
  CTrackApi api;
  static inline CDownloadDlg* dialog = nullptr;
  static inline std::string lastStatus;
  static inline bool portWasOpen = false;
  static inline int mode = -1;
  static inline bool downloadEnabled = false;
};

std::string proposedName(const std::vector<recsim::TruthFix>& truth) {
  const platform::CivilTime t = platform::civilFromSeconds(truth.back().utcSeconds);
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d.qrv", t.date.month, t.date.day, t.date.year % 100);
  return name;
}

std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

bool fileExists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

}  // namespace

// A full read-out of each kind of unit: the saved file holds the unit's fixes, the proposed name
// is the date of the last fix, the caller gets the file to open and the port and erase flag back,
// and the unit is left talking NMEA at its own speed.
TEST_F(DownloadDialogTest, ReadsEachKindOfUnitIntoASavedFileEqualToTheGroundTruth) {
  struct Case {
    recsim::UnitKind kind;
    int fixes;
    int downloadSpeed;
  };
  for (const Case& c : {Case{recsim::UnitKind::Sirf, 3000, 2}, Case{recsim::UnitKind::Ubx, 2500, 3}}) {
    SCOPED_TRACE(c.kind == recsim::UnitKind::Sirf ? "SiRF" : "UBX");
    platform::ScopedTimeScale scale(0.1);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(c.kind, c.fixes);
    settings.downloadSpeed = c.downloadSpeed;
    const std::filesystem::path target = data / (c.kind == recsim::UnitKind::Sirf ? "sirf.qrv" : "ubx.qrv");
    auto opened = run(download(), {PromptAnswer::file(QString::fromStdString(target.string()))});
    const std::filesystem::path capture = data / (c.kind == recsim::UnitKind::Sirf ? "sirf" : "ubx");
    ASSERT_TRUE(unit->runner().writeCapture(capture));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, target.string());
    const auto history = PromptService::instance().history();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history.back().text, "Save Current Data As");
    EXPECT_EQ(history.back().caption.toStdString(), proposedName(unit->truth()));
    EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
    EXPECT_EQ(platform::Settings::currentUser(kViewerProfileKey).readString("5820 PORT"), "COM3");
    EXPECT_EQ(platform::Settings::currentUser(kViewerProfileKey).readDword("5820 ERASE"), 0u);
    unit->runner().withUnit([this](recsim::Unit& u) {
      EXPECT_FALSE(u.binary());
      EXPECT_EQ(u.speed(), settings.nmeaBaud);
      return 0;
    });
    // The capture of the run, read by gpsd's own decoders: every frame of both directions is
    // recognised whole. On a loaded machine a request can time out and be sent again, and the
    // unit then answers it twice: each block is asked for and answered at least once, and never
    // answered more often than asked for.
    std::string out;
    if (c.kind == recsim::UnitKind::Sirf) {
      const std::size_t blocks = (unit->runner().withUnit([](recsim::Unit& u) { return u.loggedBytes(); }) + 511) / 512;
      ASSERT_EQ(dltest::runProgram({"gpsdecode", "-D", "5"}, capture.string() + ".unit.bin", out), 0);
      const std::size_t answers = countOf(out, "SiRF: Unknown packet id 121 (0x79) length 517");
      EXPECT_GE(answers, blocks);
      EXPECT_EQ(countOf(out, "SiRF: Unknown packet id 124 (0x7c) length 19"), 1u);
      ASSERT_EQ(dltest::runProgram({"gpsdecode", "-D", "5"}, capture.string() + ".host.bin", out), 0);
      const std::size_t requests = countOf(out, "SiRF: Unknown packet id 184 (0xb8) length 5");
      EXPECT_GE(requests, answers);
      EXPECT_EQ(countOf(out, "SiRF: Unknown packet id 187 (0xbb) length 1"), 1u);
      EXPECT_EQ(countOf(out, "SiRF: Unknown packet id 129 (0x81) length 24"), 2u)
          << "what the host wrote:\n" << dltest::captureLines(capture, "host");
    } else {
      const std::size_t batches = (unit->truth().size() + 49) / 50;
      ASSERT_EQ(dltest::runProgram({"ubxtool", "-f", capture.string() + ".unit.bin", "-v", "3"}, {}, out), 0);
      const std::size_t records = countOf(out, "Class x21 (LOG) ID x05, len: 0x18");
      EXPECT_GE(records, unit->truth().size());
      EXPECT_EQ(countOf(out, "Class x21 (LOG) ID x02, len: 0x40"), 1u);
      EXPECT_GE(countOf(out, "ACK to Class x06 (CFG) ID x00 (PRT)"), 2u);
      ASSERT_EQ(dltest::runProgram({"ubxtool", "-f", capture.string() + ".host.bin", "-v", "3"}, {}, out), 0);
      const std::size_t requests = countOf(out, "Class x21 (LOG) ID x05, len: 0x8");
      EXPECT_GE(requests, batches);
      EXPECT_LE(records, requests * 50);
      EXPECT_EQ(countOf(out, "UBX-CFG-PRT:"), 4u)  // NMEA speed, download speed, NMEA back twice
          << "what the host wrote:\n" << dltest::captureLines(capture, "host");
    }
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(data)) EXPECT_NE(e.path().extension(), ".tmp");
  }
}

// A port name that is no COM name leaves Download and Erase Unit disabled; asked anyway, the
// dialog only tells the user to find the port.
TEST_F(DownloadDialogTest, AnUnassignedPortOnlyTellsTheUserToFindIt) {
  platform::ScopedTestPrompts prompts(failTest);
  for (const char* name : {"UNASSIGNED", "unassigned", "UnAssigned"}) {
    settings.port = name;
    DialogRun r;
    bool enabledAtStart = true;
    r.act = [&enabledAtStart](CDownloadDlg& d) {
      enabledAtStart = d.item(CDownloadDlg::kIdDownload).isEnabled() || d.item(CDownloadDlg::kIdEraseUnit).isEnabled();
      d.sequence().onDownload();
      d.sequence().onEraseUnit();
    };
    r.realMs = 100;
    r.until = [](CDownloadDlg&) { return true; };
    EXPECT_FALSE(run(r, {}).has_value());
    EXPECT_FALSE(enabledAtStart);
    EXPECT_EQ(lastStatus,
              "Download port not assigned.  Please connect the unit and click on the \"Find\" button to locate the port.");
    EXPECT_FALSE(portWasOpen);
    EXPECT_EQ(settings.port, name);
  }
}

// Erase Unit empties the unit without a read-out and without a save; the next download finds the
// memory empty and returns to idle.
TEST_F(DownloadDialogTest, AnErasedUnitIsEmptyAtTheNextDownload) {
  for (auto kind : {recsim::UnitKind::Sirf, recsim::UnitKind::Ubx}) {
    SCOPED_TRACE(kind == recsim::UnitKind::Sirf ? "SiRF" : "UBX");
    platform::ScopedTimeScale scale(0.1);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(kind, 200);
    {
      DialogRun erase;
      erase.act = [](CDownloadDlg& d) { d.command(CDownloadDlg::kIdEraseUnit); };
      EXPECT_FALSE(run(erase, {PromptAnswer::messageButton(platform::kIdYes, "Are you sure you want to erase")}).has_value());
      EXPECT_EQ(lastStatus, "Logged Data Erased");
    }
    EXPECT_FALSE(run(download(), {}).has_value());
    EXPECT_EQ(lastStatus, "Memory Empty.  No Downloadable Data.");
    EXPECT_FALSE(portWasOpen);
    EXPECT_TRUE(downloadEnabled);
    unit->runner().withUnit([](recsim::Unit& u) {
      EXPECT_FALSE(u.binary());
      return 0;
    });
  }
}

// Erasing comes after the file is saved; a unit that refuses or does not answer is reported and
// the saved file stays.
TEST_F(DownloadDialogTest, EraseAfterDownloadErasesOnlyOnceTheFileIsSaved) {
  struct Case {
    const char* name;
    recsim::UnitKind kind;
    bool refuse;
    bool expectErased;
    const char* failure;
  };
  const Case cases[] = {
      {"SiRF acknowledged", recsim::UnitKind::Sirf, false, true, nullptr},
      {"UBX acknowledged", recsim::UnitKind::Ubx, false, true, nullptr},
      {"UBX refused", recsim::UnitKind::Ubx, true, false,
       "Failed to erase unit!  Please recycle unit's power and try again!"},
      {"SiRF silent", recsim::UnitKind::Sirf, true, false, "Erase Faileed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTimeScale scale(0.1);
    platform::ScopedTestPrompts prompts(failTest);
    recsim::Faults faults;
    faults.refuseErase = c.refuse;
    auto unit = startUnit(c.kind, 300, faults);
    settings.erase = 1;
    const std::filesystem::path target = data / (std::string(c.name) + ".qrv");
    std::vector<PromptAnswer> answers{PromptAnswer::file(QString::fromStdString(target.string()))};
    if (c.failure) answers.push_back(PromptAnswer::messageButton(platform::kIdOk, c.failure));
    auto opened = run(download(), answers);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
    const bool erased = unit->runner().withUnit([&](recsim::Unit& u) {
      return c.kind == recsim::UnitKind::Sirf ? u.loggedBytes() == 0 : u.logErased();
    });
    EXPECT_EQ(erased, c.expectErased);
    EXPECT_EQ(platform::Settings::currentUser(kViewerProfileKey).readDword("5820 ERASE"), 1u);
  }
}

TEST_F(DownloadDialogTest, DecliningTheSaveKeepsTheRecordingOnTheUnit) {
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 200);
  settings.erase = 1;
  auto opened = run(download(), {PromptAnswer::fileCancelled(),
                                 PromptAnswer::messageButton(platform::kIdNo, "You have not saved this data.")});
  EXPECT_FALSE(opened.has_value());
  EXPECT_FALSE(portWasOpen);
  unit->runner().withUnit([](recsim::Unit& u) {
    EXPECT_FALSE(u.logErased());
    EXPECT_EQ(u.ubxRecords(), 200u);
    return 0;
  });
  for (const auto& e : std::filesystem::directory_iterator(data)) ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(DownloadDialogTest, ASecondChanceAtTheSaveDialogSavesNormally) {
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Sirf, 100);
  const std::filesystem::path target = data / "again.qrv";
  auto opened = run(download(), {PromptAnswer::fileCancelled(),
                                 PromptAnswer::messageButton(platform::kIdYes, "You have not saved this data."),
                                 PromptAnswer::file(QString::fromStdString(target.string()))});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
}

// A save that cannot be moved into place is reported, and the user may save elsewhere.
TEST_F(DownloadDialogTest, AFailedSaveIsReportedAndTheFileCanBeSavedElsewhere) {
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 100);
  const std::filesystem::path bad = data / "no such folder" / "x.qrv";
  const std::filesystem::path good = data / "good.qrv";
  auto opened = run(download(), {PromptAnswer::file(QString::fromStdString(bad.string())),
                                 PromptAnswer::messageButton(platform::kIdOk, "could not be saved"),
                                 PromptAnswer::messageButton(platform::kIdYes, "You have not saved this data."),
                                 PromptAnswer::file(QString::fromStdString(good.string()))});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, good.string());
  EXPECT_FALSE(fileExists(bad));
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(good), unit->truth()), "");
}

// Damage on the line: lost, late, doubled, damaged and split answers and noise between frames.
TEST_F(DownloadDialogTest, RecoversFromLostLateDuplicatedAndDamagedAnswers) {
  struct Case {
    const char* name;
    recsim::UnitKind kind;
    recsim::Faults faults;
    // Bytes written one by one cost real time of their own, so those runs go nearer real time.
    double scale = 0.1;
    int fixes = 1200;
  };
  auto make = [](auto f) {
    recsim::Faults x;
    f(x);
    return x;
  };
  const Case cases[] = {
      {"SiRF one block dropped", recsim::UnitKind::Sirf, make([](auto& f) { f.drop = 7; f.limit = 1; })},
      {"UBX one record dropped", recsim::UnitKind::Ubx, make([](auto& f) { f.drop = 70; f.limit = 1; })},
      {"SiRF late duplicate", recsim::UnitKind::Sirf, make([](auto& f) { f.delay = 5; f.delayMs = 2000; f.limit = 1; })},
      {"UBX late duplicate", recsim::UnitKind::Ubx, make([](auto& f) { f.delay = 40; f.delayMs = 1500; f.limit = 1; })},
      {"SiRF doubled", recsim::UnitKind::Sirf, make([](auto& f) { f.duplicate = 4; })},
      {"SiRF junk, split writes", recsim::UnitKind::Sirf, make([](auto& f) { f.junk = 3; f.byteByByte = true; }), 0.5, 300},
      {"UBX junk, split writes", recsim::UnitKind::Ubx, make([](auto& f) { f.junk = 11; f.byteByByte = true; }), 0.5, 300},
      {"SiRF bad checksum", recsim::UnitKind::Sirf, make([](auto& f) { f.corruptChecksum = 6; f.limit = 2; })},
      {"SiRF bad length", recsim::UnitKind::Sirf, make([](auto& f) { f.badLength = 6; f.limit = 1; })},
      {"UBX bad end", recsim::UnitKind::Ubx, make([](auto& f) { f.corruptEnd = 33; f.limit = 2; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTimeScale scale(c.scale);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(c.kind, c.fixes, c.faults);
    const std::filesystem::path target = data / (std::string(c.name) + ".qrv");
    auto opened = run(download(), {PromptAnswer::file(QString::fromStdString(target.string()))});
    if (!opened) unit->runner().writeCapture(data / "failed");
    ASSERT_TRUE(opened.has_value()) << lastStatus;
    EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
  }
}

// How many UBX messages of class `cls` and id `id` the unit heard.
std::size_t heardUbx(recsim::PtyRunner& runner, uint8_t cls, uint8_t id) {
  recsim::HostParser parser;
  for (uint8_t b : runner.capturedBytes(false)) parser.push(b);
  std::size_t n = 0;
  while (auto h = parser.pop()) n += h->kind == recsim::Heard::Kind::Ubx && h->cls == cls && h->id == id;
  return n;
}

// UBX frames with a wrong checksum: log records that are the ones awaited are taken all the same
// (a unit that checksums every record wrongly is read out whole), any other frame is refused (a
// damaged log information makes the dialog ask for it again).
TEST_F(DownloadDialogTest, UbxRecordsWithAWrongChecksumAreTakenOtherFramesRefused) {
  struct Case {
    const char* name;
    recsim::Faults faults;
    std::size_t logInfoPolls;
  };
  recsim::Faults records;
  records.logChecksum = true;
  recsim::Faults logInfo;  // the third answer: after the two acknowledgements of the port configuration
  logInfo.corruptChecksum = 3;
  logInfo.limit = 1;
  const Case cases[] = {{"every log record", records, 1}, {"the log information", logInfo, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTimeScale scale(0.1);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(recsim::UnitKind::Ubx, 600, c.faults);
    const std::filesystem::path target = data / (std::string(c.name) + ".qrv");
    auto opened = run(download(), {PromptAnswer::file(QString::fromStdString(target.string()))});
    ASSERT_TRUE(opened.has_value()) << lastStatus;
    EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
    EXPECT_EQ(heardUbx(unit->runner(), 0x21, 0x02), c.logInfoPolls);
  }
}

// Busy threads beside a test, to show that its outcome does not hang on the machine's load.
class CpuLoad {
 public:
  explicit CpuLoad(int threads) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
  }
  ~CpuLoad() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The unit goes quiet in the middle of the read-out: the request and three repeats go unanswered.
// For a u-blox unit the five-second watchdog falls among those repeats; it leaves the silence to
// them, so the end is the same at any time scale and under any load.
TEST_F(DownloadDialogTest, FourUnansweredRequestsGiveTransferFailedAndReturnToIdle) {
  struct Case {
    recsim::UnitKind kind;
    double scale;
    int loadThreads;
  };
  const Case cases[] = {
      {recsim::UnitKind::Sirf, 0.1, 0},
      {recsim::UnitKind::Ubx, 0.05, 3},
      {recsim::UnitKind::Ubx, 0.25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::cformat("%s at time scale %.2f", c.kind == recsim::UnitKind::Sirf ? "SiRF" : "UBX", c.scale));
    platform::ScopedTimeScale scale(c.scale);
    platform::ScopedTestPrompts prompts(failTest);
    auto unit = startUnit(c.kind, 3000);
    DialogRun r = download();
    dltest::SimPort* sim = unit.get();
    r.act = [sim](CDownloadDlg& d) {
      d.command(CDownloadDlg::kIdDownload);
      auto reading = [&] {
        const auto* s = d.sequence().sirf();
        const auto* u = d.sequence().ubx();
        return (s && s->state() == SirfReadout::State::Reading && s->receivedBytes() > 0) ||
               (u && u->state() == UbxReadout::State::Reading && u->receivedBytes() > 0);
      };
      ASSERT_TRUE(dltest::pumpUntil(reading, 30000));
      sim->runner().stop();
    };
    std::optional<std::string> opened;
    {
      CpuLoad load(c.loadThreads);
      opened = run(r, {PromptAnswer::messageButton(platform::kIdOk,
                                                   "Transfer failed!  Please recycle unit's power and try again.")});
    }
    EXPECT_FALSE(opened.has_value());
    EXPECT_FALSE(portWasOpen);
    EXPECT_TRUE(downloadEnabled);
    EXPECT_EQ(mode, DownloadSequence::kIdle);
    EXPECT_EQ(lastStatus, "Transfer failed!  Please recycle unit's power and try again.");
  }
}

// Find Port walks the mapped ports and keeps the one where a unit talks NMEA.
TEST_F(DownloadDialogTest, FindPortFindsTheTalkingUnitAmongSilentPorts) {
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  recsim::UnitConfig quiet;
  quiet.faults.silent = true;
  dltest::SimPort a(quiet, 10), b(quiet, 10);
  recsim::UnitConfig talking;
  dltest::SimPort unit(talking, 10);
  ASSERT_TRUE(a.ok() && b.ok() && unit.ok());
  dltest::mapPorts({{1, a.path()}, {2, b.path()}, {5, unit.path()}});
  settings.port = "UNASSIGNED";
  settings.nmeaBaud = 4800;
  DialogRun r;
  r.act = [](CDownloadDlg& d) { d.command(CDownloadDlg::kIdFindPort); };
  r.until = idleAndClosed;
  EXPECT_FALSE(run(r, {PromptAnswer::messageButton(platform::kIdOk, "Device Found.")}).has_value());
  EXPECT_EQ(settings.port, "COM5");
  EXPECT_TRUE(downloadEnabled);
  EXPECT_EQ(platform::Settings::currentUser(kViewerProfileKey).readString("5820 PORT"), "COM5");
  const auto history = PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().caption, "FOUND");

  // With no unit talking the search ends with the port unassigned.
  dltest::mapPorts({{1, a.path()}, {2, b.path()}});
  r.until = idleAndClosed;
  EXPECT_FALSE(run(r, {PromptAnswer::messageButton(platform::kIdOk, "Track recording device not found.")}).has_value());
  EXPECT_EQ(settings.port, "UNASSIGNED");
  EXPECT_EQ(lastStatus, "Track recording device not found.");
  EXPECT_FALSE(downloadEnabled);
}

// A unit that never talks: the port waits with no CPU use, then the time-out closes it.
TEST_F(DownloadDialogTest, ASilentUnitCostsNoCpuAndTimesOut) {
  platform::ScopedTestPrompts prompts(failTest);
  recsim::Faults silent;
  silent.silent = true;
  auto unit = startUnit(recsim::UnitKind::Ubx, 10, silent);
  double cpuSeconds = -1;
  DialogRun r;
  r.act = [&cpuSeconds](CDownloadDlg& d) {
    d.command(CDownloadDlg::kIdDownload);
    ASSERT_TRUE(d.sequence().portOpen());
    auto cpu = [] {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    // The user-interface thread waits in its event loop as a shown dialog does.
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    cpuSeconds = cpu() - before;
    EXPECT_TRUE(d.sequence().portOpen());
  };
  r.until = idleAndClosed;
  EXPECT_FALSE(run(r, {PromptAnswer::messageButton(platform::kIdOk, "Could not find module.")}).has_value());
  EXPECT_GE(cpuSeconds, 0);
  EXPECT_LT(cpuSeconds, 0.2) << "CPU seconds used in two idle seconds";
  std::printf("CPU used while idle with the port open: %.3f s in 2 s\n", cpuSeconds);
  EXPECT_FALSE(portWasOpen);
}

// One run at the real time scale, with the waits and timers a user meets.
TEST_F(DownloadDialogTest, ARealTimeDownloadWithEraseRunsAsAUserMeetsIt) {
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 120);
  settings.erase = 1;
  const std::filesystem::path target = data / "realtime.qrv";
  const auto start = std::chrono::steady_clock::now();
  auto opened = run(download(50000), {PromptAnswer::file(QString::fromStdString(target.string()))});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
  EXPECT_TRUE(unit->runner().withUnit([](recsim::Unit& u) { return u.logErased(); }));
  // The fixed waits alone (port settling, the switch, the speed change, the notice) take seconds.
  EXPECT_GT(seconds, 8.0);
  std::printf("real-time download of %zu fixes with erase: %.1f s\n", unit->truth().size(), seconds);
}

// A mini tracker is a USB device: its port takes any line speed. socat stands between the program's
// port at 115200 with flow control and the simulated unit held at its own speed.
TEST_F(DownloadDialogTest, AMiniTrackerIsReadAt115200AndPutBackToPowerSaving) {
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  auto unit = startUnit(recsim::UnitKind::Ubx, 600);
  const std::filesystem::path link = data / "minitracker";
  QProcess socat;
  socat.start("socat", {QString("pty,raw,echo=0,link=%1").arg(QString::fromStdString(link.string())),
                        QString("%1,raw,echo=0,b4800").arg(QString::fromStdString(unit->path()))});
  ASSERT_TRUE(socat.waitForStarted(5000));
  ASSERT_TRUE(dltest::pumpUntil([&] { return std::filesystem::exists(link); }, 5000));
  dltest::mapPorts({{3, link.string()}});
  settings.serial = 2;
  int pcBaud = 0;
  bool flow = false;
  DialogRun r = download();
  r.act = [&](CDownloadDlg& d) {
    d.command(CDownloadDlg::kIdDownload);
    if (auto* port = api.Link().port()) {
      pcBaud = port->baud();
      flow = port->flow() == platform::FlowControl::RtsCts;
    }
  };
  const std::filesystem::path target = data / "mini.qrv";
  auto opened = run(r, {PromptAnswer::file(QString::fromStdString(target.string()))});
  socat.terminate();
  socat.waitForFinished(5000);
  ASSERT_TRUE(opened.has_value()) << lastStatus;
  EXPECT_EQ(pcBaud, 115200);
  EXPECT_TRUE(flow);
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit->truth()), "");
  std::string host;
  for (uint8_t b : unit->runner().capturedBytes(false)) host.push_back(static_cast<char>(b));
  const std::string continuous("\xB5\x62\x06\x11\x02\x00\x03\x00", 8);
  const std::string powerSave("\xB5\x62\x06\x11\x02\x00\x03\x01", 8);
  EXPECT_NE(host.find(continuous), std::string::npos);
  EXPECT_GT(host.find(powerSave), host.find(continuous));
}

// A unit that talks NMEA but answers nothing after the switch, or a u-blox unit that goes quiet
// after its first acknowledgement: each waiting step times out with its message, and the dialog
// returns to idle with the port closed.
TEST_F(DownloadDialogTest, AnUnansweredStepTimesOutAndReturnsToIdle) {
  struct Case {
    recsim::UnitKind kind;
    bool dropAll;
    const char* message;
  };
  for (const Case& c :
       {Case{recsim::UnitKind::Sirf, true, "Download failed!  Please exit the program, reset power to the unit and try again."},
        Case{recsim::UnitKind::Ubx, false, "The unit did not send its log information."}}) {
    SCOPED_TRACE(c.message);
    platform::ScopedTimeScale scale(0.1);
    platform::ScopedTestPrompts prompts(failTest);
    recsim::Faults faults;
    if (c.dropAll) faults.drop = 1;  // every answer is lost; the NMEA output goes on
    auto unit = startUnit(c.kind, 100, faults);
    DialogRun r = download();
    dltest::SimPort* sim = unit.get();
    if (!c.dropAll) {
      r.act = [sim](CDownloadDlg& d) {
        d.command(CDownloadDlg::kIdDownload);
        ASSERT_TRUE(dltest::pumpUntil([&] { return d.sequence().kind() == DownloadSequence::kUbx; }, 30000));
        sim->runner().stop();
      };
    }
    EXPECT_FALSE(run(r, {PromptAnswer::messageButton(platform::kIdOk, c.message)}).has_value());
    EXPECT_FALSE(portWasOpen);
    EXPECT_TRUE(downloadEnabled);
    EXPECT_EQ(mode, DownloadSequence::kIdle);
    EXPECT_EQ(lastStatus, c.message);
  }
}
