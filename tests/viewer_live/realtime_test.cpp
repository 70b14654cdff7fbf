// Navigate Current Position following the simulated receiver (recsim's NMEA tracking mode) on a
// pseudo-terminal mapped as "5820 PORT": the live points are the receiver's ground truth in every
// sentence order, the satellite popup and the watchdog say what they should, closing while lines
// stream never hangs, and an open port that hears nothing costs no processor time.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "tests/platform_serial/pty.h"
#include "tests/viewer_live/livefixture.h"
#include "tools/recsim/nmeatracking.h"

namespace {

using livetest::LiveFixture;
using livetest::Receiver;
using platform::PromptAnswer;

double processCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class LiveOrder : public LiveFixture, public ::testing::WithParamInterface<recsim::SentenceOrder> {};

// Forty epochs across midnight UTC, the first of July, three hours east: every one becomes a live
// point equal to the receiver's truth, in the order the receiver sent them.
TEST_P(LiveOrder, LivePointsAreTheReceiversTruth) {
  platform::ScopedTimeScale fast(0.1);
  tolerateWatchdog();
  recsim::NmeaTracking mode;
  mode.order = GetParam();
  Receiver receiver(mode, 40);
  ASSERT_TRUE(receiver.start()) << receiver.runner->errorText();
  ASSERT_TRUE(start());
  useReceiverAt(receiver.runner->slavePath(), 3);
  ASSERT_NE(openRealTime(), nullptr);
  ASSERT_TRUE(live().running());
  receiver.switchOn();
  ASSERT_TRUE(vtest::pumpUntil([&] { return receiver.allSent() && live().pointsAdded() == 40; }, 60000))
      << live().pointsAdded() << " points";
  vtest::pump(300);  // nothing more comes
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  ASSERT_EQ(points.size(), 40u);
  for (size_t i = 0; i < points.size(); ++i)
    livetest::expectMatchesTruth(points[i], receiver.track[i], 3, "epoch " + std::to_string(i));
  // The plot coordinates are relative to the map's extent when tracking began (the city).
  EXPECT_GT(doc->store().GetPlotX(1, -1), 0.0);
  EXPECT_LT(doc->store().GetPlotX(1, -1), 1.0);
  EXPECT_GT(doc->store().GetPlotY(1, -1), 0.0);
  EXPECT_LT(doc->store().GetPlotY(1, -1), 1.0);
  closeRealTime();
  EXPECT_EQ(settings().openMode, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, LiveOrder,
                         ::testing::Values(recsim::SentenceOrder::GgaRmcVtg, recsim::SentenceOrder::RmcGgaVtg,
                                           recsim::SentenceOrder::RmcVtgGga),
                         [](const auto& info) {
                           switch (info.param) {
                             case recsim::SentenceOrder::GgaRmcVtg: return std::string("GgaRmcVtg");
                             case recsim::SentenceOrder::RmcGgaVtg: return std::string("RmcGgaVtg");
                             case recsim::SentenceOrder::RmcVtgGga: return std::string("RmcVtgGga");
                           }
                           return std::string();
                         });

// No satellites, then two, then eight: the popup acquires, then counts two, then goes; points
// come only with the fix.
TEST_F(LiveFixture, TheSatellitePopupFollowsTheSatellitesInView) {
  platform::ScopedTimeScale fast(0.25);
  tolerateWatchdog();
  recsim::NmeaTracking mode;
  mode.satellites = {{0, 0}, {8, 2}, {16, 8}};
  Receiver receiver(mode, 24);
  ASSERT_TRUE(receiver.start());
  ASSERT_TRUE(start());
  useReceiverAt(receiver.runner->slavePath());
  ASSERT_NE(openRealTime(), nullptr);
  receiver.switchOn();

  std::vector<QString> shown;  // each text the popup showed, once, in order
  auto watch = [&] {
    const QString text = live().satellitePopupShown() ? live().satellitePopupText() : QString();
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  };
  ASSERT_TRUE(vtest::pumpUntil(
      [&] {
        watch();
        return live().pointsAdded() == 8;
      },
      60000));
  const std::vector<QString> expected = {" Acquiring GPS satellites.  Please wait... ",
                                         " 2 GPS satellites in view.  Please wait... ", QString()};
  // The popup may not have been up yet when the first line came.
  if (!shown.empty() && shown.front().isEmpty()) shown.erase(shown.begin());
  // A watchdog under load closes the popup until the next GGA opens it again with the same text.
  if (watchdogs > 0) {
    for (size_t i = 1; i + 1 < shown.size();) {
      if (shown[i].isEmpty() && shown[i - 1] == shown[i + 1]) {
        shown.erase(shown.begin() + i, shown.begin() + i + 2);
      } else {
        ++i;
      }
    }
  }
  EXPECT_EQ(shown, expected);
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  ASSERT_EQ(points.size(), 8u);
  livetest::expectMatchesTruth(points.front(), receiver.track[16], 0, "the first fix");
}

// Silent for eight seconds twice: the watchdog speaks once, four seconds into the first silence,
// and the epochs after each silence still become points.
TEST_F(LiveFixture, TheWatchdogSpeaksOnceAfterASilence) {
  // A line a quarter of a second apart, the watchdog two seconds after the last: wide apart.
  platform::ScopedTimeScale fast(0.5);
  recsim::NmeaTracking mode;
  mode.silences = {{3, 8}, {14, 8}};
  Receiver receiver(mode, 25);
  ASSERT_TRUE(receiver.start());
  ASSERT_TRUE(start());
  useReceiverAt(receiver.runner->slavePath());
  ASSERT_NE(openRealTime(), nullptr);
  receiver.switchOn();
  int pointsWhenWarned = -1;
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::LiveTracking::kNoUnit));
  ASSERT_TRUE(vtest::pumpUntil(
      [&] {
        // The message is answered inside the watchdog's own handler; the receiver is silent then.
        if (pointsWhenWarned < 0 && platform::PromptService::instance().pendingAnswers() == 0)
          pointsWhenWarned = live().pointsAdded();
        return receiver.allSent() && live().pointsAdded() == 25 - 16;
      },
      60000));
  vtest::pump(200);
  EXPECT_EQ(pointsWhenWarned, 3) << "the watchdog speaks in the first silence, after the three epochs before it";
  EXPECT_FALSE(live().watchdogRunning());
  EXPECT_EQ(livePoints().size(), 9u);
  const auto history = platform::PromptService::instance().history();
  int said = 0;
  for (const auto& h : history) said += h.text == viewer::LiveTracking::kNoUnit;
  EXPECT_EQ(said, 1);
}

// Fifty real-time windows closed while the receiver streams: each close ends the line reader and
// the port in good time, and the port is free for the next window.
TEST_F(LiveFixture, ClosingWhileLinesStreamNeverHangs) {
  platform::ScopedTimeScale fast(0.02);
  tolerateWatchdog();
  recsim::NmeaTracking mode;
  Receiver receiver(mode, 100000);
  ASSERT_TRUE(receiver.start());
  ASSERT_TRUE(start());
  useReceiverAt(receiver.runner->slavePath());
  receiver.switchOn();
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NE(openRealTime(), nullptr);
    ASSERT_TRUE(live().running());
    viewer::CNimbrelView* v = view;
    ASSERT_TRUE(vtest::pumpUntil([v] { return v->liveTracking().linesHandled() >= 2; }, 20000));
    viewer::LiveTracking& tracking = live();
    const auto began = std::chrono::steady_clock::now();
    closeRealTime();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_FALSE(tracking.running());
    ASSERT_TRUE(vtest::pumpUntil([this] { return documents().empty(); }, 10000));
  }
}

// An open port that hears nothing: the ring reader and the line reader wait, they do not spin.
TEST_F(LiveFixture, ASilentOpenPortCostsNoProcessorTime) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(start());
  useReceiverAt(pty.path());
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::LiveTracking::kNoUnit));
  ASSERT_NE(openRealTime(), nullptr);
  ASSERT_TRUE(live().running());
  vtest::pump(100);
  // The user-interface thread sleeps too: what is left is the two readers.
  const double before = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const double used = processCpuSeconds() - before;
  EXPECT_LT(used, 0.2) << used << " s of processor time in 2 s";
  // The watchdog (which the sleep held back) now says the unit is silent.
  ASSERT_TRUE(vtest::pumpUntil([] { return platform::PromptService::instance().pendingAnswers() == 0; }, 20000));
}

// Junk between lines, a damaged sentence and a 5,000-byte line are let go; the epochs around them
// count, and bytes between a line end and the next "$" are ignored.
TEST_F(LiveFixture, JunkAndOverlongLinesAreDropped) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  tolerateWatchdog();
  ASSERT_TRUE(start());
  useReceiverAt(pty.path());
  ASSERT_NE(openRealTime(), nullptr);
  ASSERT_TRUE(live().running());
  auto sentence = [](const std::string& body) {
    unsigned x = 0;
    for (unsigned char c : body) x ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
    return "$" + body + tail;
  };
  const std::string epoch1 = sentence("GPGGA,101500.00,3750.0000,N,12140.0000,W,1,06,1.0,50.0,M,47.0,M,,") +
                             sentence("GPRMC,101500.00,A,3750.0000,N,12140.0000,W,5.4,90.0,150524,,,A") +
                             sentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A");
  std::string longLine = "$GPRMC,101501.00,A,3750.0100,N," + std::string(5000, '7') + "\r\n";
  std::string damaged = sentence("GPGGA,101502.00,3750.0200,N,12140.0200,W,1,06,1.0,50.0,M,47.0,M,,");
  damaged[20] = '9';
  const std::string epoch3 = sentence("GPRMC,101503.00,A,3750.0300,N,12140.0300,W,5.4,90.0,150524,,,A") +
                             sentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A") +
                             sentence("GPGGA,101503.00,3750.0300,N,12140.0300,W,1,06,1.0,50.0,M,47.0,M,,");
  ASSERT_TRUE(pty.writeMaster("noise before the first line\r\n" + epoch1 + "junk" + longLine + damaged +
                              sentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A") + "\x01\x02 more junk " + epoch3));
  ASSERT_TRUE(vtest::pumpUntil([&] { return live().pointsAdded() == 2; }, 20000));
  vtest::pump(200);
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].time, 101500);
  EXPECT_DOUBLE_EQ(points[1].time, 101503);
  EXPECT_NEAR(points[1].latitude, 37 + 50.03 / 60, 1e-12);
  EXPECT_EQ(points[1].day, 15);
  EXPECT_EQ(points[1].month, 5);
}

// A port that cannot be opened: said once, with the port and the reason; the map still shows and
// redrawing does not say it again.
TEST_F(LiveFixture, APortThatCannotBeOpenedIsToldOnce) {
  ASSERT_TRUE(start());
  useReceiverAt("/dev/nonexistent-gps-port");
  queue(PromptAnswer::messageButton(platform::kIdOk, "COM7 (/dev/nonexistent-gps-port): no such device"));
  ASSERT_NE(openRealTime(), nullptr);
  ASSERT_TRUE(waitForExtent(view));
  EXPECT_FALSE(live().running());
  EXPECT_FALSE(live().watchdogRunning());
  view->RewindPlayback();
  vtest::pump(200);
  ASSERT_TRUE(waitForExtent(view));
  EXPECT_EQ(platform::PromptService::instance().history().size(), 1u);
  closeRealTime();
}

}  // namespace
