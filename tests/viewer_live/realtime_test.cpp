// Navigate Current Position following the simulated receiver (recsim's NMEA tracking mode) on a
// pseudo-terminal mapped as "5820 PORT": the satellite popup and the watchdog say what they
// should, closing while lines stream never hangs, an open port that hears nothing costs no
// processor time, an epoch left waiting for its VTG is given when the receiver pauses, and Save
// As of the window writes nothing. (The points of today's receivers, in every sentence order:
// receivers_test.cpp.)
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "tests/platform_serial/pty.h"
#include "tests/viewer_live/livefixture.h"
#include "tools/recsim/nmeatracking.h"
#include "tools/recsim/simcodec.h"
#include "viewer/tracksaveas.h"

namespace {

using livetest::LiveFixture;
using livetest::Receiver;
using platform::PromptAnswer;
using recsim::nmeaSentence;

double processCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Silent for eight seconds twice: the watchdog speaks once, four seconds into the first silence,
// and the epochs after each silence still become points.
TEST_F(LiveFixture, TheWatchdogSpeaksOnceAfterASilence) {
  // A line a quarter of a second apart, the watchdog two seconds after the last: wide apart.
  platform::ScopedTimeScale fast(0.5);
  recsim::NmeaTracking mode;
  mode.silences = {{3, 8}, {14, 8}};
  Receiver receiver(mode, 25);
  ASSERT_TRUE(follow(receiver));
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
  ASSERT_TRUE(followPort(pty.path()));
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::LiveTracking::kNoUnit));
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
  ASSERT_TRUE(followPort(pty.path()));
  const std::string epoch1 = nmeaSentence("GPGGA,101500.00,3750.0000,N,12140.0000,W,1,06,1.0,50.0,M,47.0,M,,") +
                             nmeaSentence("GPRMC,101500.00,A,3750.0000,N,12140.0000,W,5.4,90.0,150524,,,A") +
                             nmeaSentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A");
  std::string longLine = "$GPRMC,101501.00,A,3750.0100,N," + std::string(5000, '7') + "\r\n";
  std::string damaged = nmeaSentence("GPGGA,101502.00,3750.0200,N,12140.0200,W,1,06,1.0,50.0,M,47.0,M,,");
  damaged[20] = '9';
  const std::string epoch3 = nmeaSentence("GPRMC,101503.00,A,3750.0300,N,12140.0300,W,5.4,90.0,150524,,,A") +
                             nmeaSentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A") +
                             nmeaSentence("GPGGA,101503.00,3750.0300,N,12140.0300,W,1,06,1.0,50.0,M,47.0,M,,");
  ASSERT_TRUE(pty.writeMaster("noise before the first line\r\n" + epoch1 + "junk" + longLine + damaged +
                              nmeaSentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A") + "\x01\x02 more junk " + epoch3));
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

// A receiver that sends its VTG last, unplugged after the GGA and RMC of its second epoch: that
// epoch is given, with the RMC's motion, once the receiver has been silent for longer than a cycle.
TEST_F(LiveFixture, AnEpochWaitingForItsVtgIsGivenWhenTheReceiverPauses) {
  platform::ScopedTimeScale fast(0.25);
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  tolerateWatchdog();
  ASSERT_TRUE(followPort(pty.path()));
  ASSERT_TRUE(pty.writeMaster(nmeaSentence("GNGGA,101500.00,3750.0000,N,12140.0000,W,1,06,1.0,50.0,M,47.0,M,,") +
                              nmeaSentence("GNRMC,101500.00,A,3750.0000,N,12140.0000,W,5.4,90.0,150524,,,A") +
                              nmeaSentence("GNVTG,90.0,T,,M,5.4,N,10.0,K,A") +
                              nmeaSentence("GNGGA,101501.00,3750.0010,N,12140.0000,W,1,06,1.0,50.0,M,47.0,M,,") +
                              nmeaSentence("GNRMC,101501.00,A,3750.0010,N,12140.0000,W,6.0,80.0,150524,,,A")));
  ASSERT_TRUE(vtest::pumpUntil([&] { return live().pointsAdded() == 1; }, 20000));
  ASSERT_TRUE(vtest::pumpUntil([&] { return live().pointsAdded() == 2; }, 20000));
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].speedKmh, 10.0f);
  EXPECT_DOUBLE_EQ(points[1].time, 101501);
  EXPECT_FLOAT_EQ(points[1].speedKnots, 6.0f);
  EXPECT_FLOAT_EQ(points[1].speedKmh, float(6.0 * 1.852));
  EXPECT_FLOAT_EQ(points[1].trueCourse, 80.0f);
}

// Save As in the real-time window: its live points are not in its document's file ("Last.are"),
// so it says that there are no stored points, asks for no file name and writes nothing.
TEST_F(LiveFixture, SaveAsInTheRealTimeWindowSaysThereIsNothingToSave) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  tolerateWatchdog();
  ASSERT_TRUE(followPort(pty.path()));
  ASSERT_TRUE(pty.writeMaster(nmeaSentence("GPGGA,101500.00,3750.0000,N,12140.0000,W,1,06,1.0,50.0,M,47.0,M,,") +
                              nmeaSentence("GPRMC,101500.00,A,3750.0000,N,12140.0000,W,5.4,90.0,150524,,,A") +
                              nmeaSentence("GPVTG,90.0,T,,M,5.4,N,10.0,K,A")));
  ASSERT_TRUE(vtest::pumpUntil([&] { return live().pointsAdded() == 1; }, 20000));
  const auto before = platform::PromptService::instance().history().size();
  queue(PromptAnswer::messageButton(platform::kIdOk, viewer::kSaveAsNothing));
  frame().routeCommand(platform::cmd::kFileSaveAs);
  const auto history = platform::PromptService::instance().history();
  ASSERT_EQ(history.size(), before + 1);
  EXPECT_EQ(history.back().kind, platform::PromptKind::Message);
  EXPECT_EQ(history.back().text, viewer::kSaveAsNothing);
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
  // The window goes on following the receiver.
  EXPECT_TRUE(live().running());
  EXPECT_EQ(livePoints().size(), 1u);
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
