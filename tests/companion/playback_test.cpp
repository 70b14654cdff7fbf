// The replay and its NMEA feed on the sheet, offscreen: the feed port is a pseudo-terminal mapped
// to COM2 whose far end the test reads. The replay's ticks are taken one by one (the program clock
// runs slowly enough that its own timer never fires meanwhile), so each test sees exactly the
// bytes of the ticks it asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "companion/ccontrolpage1.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "recorder/pointfile.h"
#include "tests/platform_serial/pty.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

class TickSheet : public CTrackingSheet {
 public:
  using CTrackingSheet::CTrackingSheet;
  void tick() { PlaybackStep(); }
};

// The sentences of one tick, each without its CR LF.
using Tick = std::vector<std::string>;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) out.push_back(text.substr(at, end - at));
  if (at < text.size()) out.push_back(text.substr(at) + "<no CR LF>");
  return out;
}

std::string fieldOf(const std::string& sentence, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) at = sentence.find(',', at) + 1;
  return sentence.substr(at, sentence.find_first_of(",*", at) - at);
}

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comptest::guiApp();
    comptest::clearSettings();
    PromptService::instance().clearHistory();
    ASSERT_TRUE(feed.ok());
    ::setenv("PLATFORM_COM_PORTS", ("COM2=" + feed.path()).c_str(), 1);
    // 2007-06-15 from 12:00:00 UTC, one moving point a second.
    file = comptest::writeDrive("drive.dat", "2007-06-15T12:00:00", 120, 3600);
  }
  void TearDown() override { ::unsetenv("PLATFORM_COM_PORTS"); }

  // What the feed's far end has received since the last call (waiting a little for more).
  std::string received() {
    const auto bytes = feed.readMaster(1 << 20, 100);
    return std::string(bytes.begin(), bytes.end());
  }
  // One tick and its sentences: the writes are done when the tick returns, so three lines are
  // read as soon as they are there.
  Tick tick(TickSheet& s) {
    s.tick();
    std::string text;
    for (int lines = 0; lines < 3;) {
      const auto b = feed.readMaster(1, 2000);
      if (b.empty()) break;
      text += static_cast<char>(b[0]);
      if (b[0] == '\n') ++lines;
    }
    return splitLines(text);
  }
  // Names the test's recording on the Play page and starts the replay.
  void play(TickSheet& s) {
    s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(file));
    s.OnPlay();
  }

  serialtest::Pty feed;
  std::string file;
  // The program clock runs a hundred times slower than real time: the replay's own one-second
  // timer would take 100 s to fire, so only the test's ticks move the replay.
  platform::ScopedTimeScale slow{100.0};
};

}  // namespace

TEST_F(PlaybackTest, EachTickFeedsOnePointAndTheReplayEndsAfterTheLast) {
  platform::ScopedTestPrompts prompts(failTest);
  TickSheet sheet("Meridane");
  sheet.settings.usePcTime = 0;
  comptest::runSheet(sheet, [this](CTrackingSheet& cs) {
    auto& s = static_cast<TickSheet&>(cs);
    play(s);
    ASSERT_NE(s.feedPortHandle, -1);
    EXPECT_EQ(s.status(), "Playback data ...");
    EXPECT_FALSE(s.button(kIdPlay).isEnabled());
    EXPECT_TRUE(s.button(kIdPause).isEnabled());
    const int count = s.store().GetPointCount(0);
    ASSERT_EQ(count, 120);
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPosition).rangeHigh(), 119);
    const Tick first = tick(s);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].substr(0, 17), "$GPRMC,120000.00,");
    EXPECT_EQ(first[1].substr(0, 7), "$GPVTG,");
    EXPECT_EQ(first[2].substr(0, 16), "$GPGGA,120000.0,");
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120001.00");
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPositionText).text(), "1");
    Tick last;
    for (int i = 2; i < count; ++i) last = tick(s);  // read as it comes: the line holds only so much
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(fieldOf(last[2], 1), "120159.0");
    s.tick();  // past the last point
    EXPECT_EQ(received(), "");
    EXPECT_EQ(s.status(), "End of data reached");
    EXPECT_EQ(s.playbackTimerId, 0);
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    EXPECT_FALSE(s.button(kIdStop).isEnabled());
    // The next Play starts from the beginning.
    s.OnPlay();
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120000.00");
  });
}

// Pause, Stop, the speed slider, the position slider and an unassigned feed.
TEST_F(PlaybackTest, PauseStopSpeedPositionAndNoFeed) {
  platform::ScopedTestPrompts prompts(failTest);
  TickSheet sheet("Meridane");
  sheet.settings.usePcTime = 0;
  comptest::runSheet(sheet, [this](CTrackingSheet& cs) {
    auto& s = static_cast<TickSheet&>(cs);
    play(s);
    tick(s);
    tick(s);
    // Paused, every tick writes the same point again, byte for byte.
    s.PausePlayback();
    EXPECT_EQ(s.status(), "Playback paused");
    const Tick held = tick(s);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(fieldOf(held[0], 1), "120002.00");
    EXPECT_EQ(tick(s), held);
    EXPECT_EQ(tick(s), held);
    s.OnPlay();
    EXPECT_EQ(tick(s), held);  // the held point once more, then on
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120003.00");

    // Speed 24: one point in 24 is fed.
    s.playPage.item(CControlPage1::kIdSpeed).setPos(24);
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120004.00");
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120028.00");
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120052.00");
    s.playPage.item(CControlPage1::kIdSpeed).setPos(1);

    // Releasing the position slider: the tick after the next continues from there.
    s.playPage.item(CControlPage1::kIdPosition).setPos(100);
    s.playPage.command(CControlPage1::kIdPosition, platform::Notify::Released);
    EXPECT_EQ(s.positionMoved, 1);
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120116.00");
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120140.00");
    EXPECT_EQ(fieldOf(tick(s)[0], 1), "120141.00");

    // Stop goes back to the start and keeps the feed open.
    const int handle = s.feedPortHandle;
    s.StopPlayback();
    EXPECT_EQ(s.status(), "Playback stopped");
    EXPECT_EQ(s.feedPortHandle, handle);
    EXPECT_NE(s.store().Link().port(handle), nullptr);
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPositionText).text(), "0");

    // With no feed port the replay and the Meters page go on and nothing is written.
    s.settings.feedPort = "unassigned";
    s.setActivePage(1);
    s.OnPlay();
    EXPECT_EQ(s.feedPortHandle, -1);
    s.tick();
    s.tick();
    EXPECT_EQ(received(), "");
    EXPECT_FALSE(s.metersPage.item(CControlPage2::kIdTime).text().isEmpty());
    EXPECT_EQ(s.playPage.item(CControlPage1::kIdPositionText).text(), "1");
  });
}

// The feed carries the device's UTC whatever zone the store shows and whatever the settings say
// later: a load in zone -5 then a change to +3 and to the computer's zone still feeds 12:00:00.
TEST_F(PlaybackTest, TheFeedCarriesUtcWhateverTheZone) {
  platform::ScopedTestPrompts prompts(failTest);
  TickSheet sheet("Meridane");
  sheet.settings.usePcTime = 0;
  sheet.settings.timeZone = -5;
  comptest::runSheet(sheet, [this](CTrackingSheet& cs) {
    auto& s = static_cast<TickSheet&>(cs);
    play(s);
    EXPECT_EQ(s.store().GetHour(0, 0, 0), 7);  // shown in the zone
    s.settings.timeZone = 3;
    s.settings.usePcTime = 1;
    const Tick t = tick(s);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(fieldOf(t[0], 1), "120000.00");
    EXPECT_EQ(fieldOf(t[0], 9), "150607");
    EXPECT_EQ(fieldOf(t[2], 1), "120000.0");
  });
}

// A missing or empty file, or a feed port that does not open: the Part's messages, no replay, and
// the store keeps the recording it held.
TEST_F(PlaybackTest, BadInputStartsNothing) {
  const std::string empty = comptest::scratch("empty.dat").string();
  std::ofstream(empty).close();
  const std::string shortFile = comptest::scratch("short.dat").string();
  std::ofstream(shortFile) << std::string(63, 'x');
  struct Case {
    const char* what;
    std::string file;
    std::string feedPort;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"missing file", comptest::scratch("missing.dat").string(), "COM2",
       {"File does not exist!  Please make sure that the file exist."}},
      {"empty file", empty, "COM2",
       {"Encounter a problem with the file!  Please make sure that the file is generated by a QRV unit."}},
      {"less than one record", shortFile, "COM2",
       {"Encounter a problem with the file!  Please make sure that the file is generated by a QRV unit."}},
      {"feed port not mapped", file, "COM9",
       {"Cannot open port.", "Fail to open port!  Please go to setup tab and reset the ports."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedTestPrompts prompts(failTest);
    PromptService::instance().clearHistory();
    TickSheet sheet("Meridane");
    std::vector<PromptAnswer> answers;
    for (const auto& m : c.messages) answers.push_back(PromptAnswer::messageButton(platform::kIdOk, QString::fromStdString(m)));
    comptest::runSheet(sheet, [this, &c](CTrackingSheet& cs) {
      auto& s = static_cast<TickSheet&>(cs);
      ASSERT_TRUE(s.LoadRecording(file));
      const int held = s.store().GetPointCount(0);
      s.settings.feedPort = c.feedPort;
      s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(c.file));
      s.OnPlay();
      EXPECT_EQ(s.playbackTimerId, 0);
      EXPECT_FALSE(s.button(kIdStop).isEnabled());
      EXPECT_EQ(s.playPage.loadedFlag, 0);
      EXPECT_EQ(s.store().GetPointCount(0), held);
      EXPECT_EQ(received(), "") << "nothing is fed";
    }, answers);
    EXPECT_EQ(PromptService::instance().pendingAnswers(), 0u);
  }
}
