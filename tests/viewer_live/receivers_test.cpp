// Navigate Current Position following today's receivers, played by recsim's NMEA tracking mode on
// a pseudo-terminal mapped as "5820 PORT" at ten times real speed: every epoch becomes one live
// point equal to the receiver's truth (its own second's speed and course) whichever talker names
// the sentences (GP, GN, GL, GA, GB), in all six orders of GGA, RMC and VTG, without VTG, and with
// VTGs sent empty; and the satellite popup follows a GN receiver's GGA as a GP receiver's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "tests/viewer_live/livefixture.h"
#include "tools/recsim/nmeatracking.h"

namespace {

using livetest::LiveFixture;
using livetest::Receiver;
using recsim::SentenceOrder;

struct ReceiverKind {
  SentenceOrder order;
  const char* talker;
  bool emptyVtg;
};

std::string nameOf(const ReceiverKind& k) {
  std::string name = std::string(k.talker) + "_" + recsim::orderName(k.order) + (k.emptyVtg ? "_empty_vtg" : "");
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

void PrintTo(const ReceiverKind& k, std::ostream* os) { *os << nameOf(k); }

class LiveReceiver : public LiveFixture, public ::testing::WithParamInterface<ReceiverKind> {};

// Forty epochs across midnight UTC, the first of July, three hours east: every one becomes a live
// point equal to the receiver's truth, with its own second's speed and course, in the order the
// receiver sent them. (Which sentence the speed came from, to the last digit, the epoch tests hold.)
TEST_P(LiveReceiver, LivePointsAreTheReceiversTruth) {
  platform::ScopedTimeScale fast(0.1);
  tolerateWatchdog();
  recsim::NmeaTracking mode;
  mode.order = GetParam().order;
  mode.talker = GetParam().talker;
  mode.emptyVtg = GetParam().emptyVtg;
  Receiver receiver(mode, 40);
  ASSERT_TRUE(follow(receiver, 3)) << receiver.runner->errorText();
  ASSERT_TRUE(vtest::pumpUntil([&] { return receiver.allSent() && live().pointsAdded() == 40; }, 60000))
      << live().pointsAdded() << " points";
  vtest::pump(300);  // nothing more comes
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  ASSERT_EQ(points.size(), 40u);
  for (size_t i = 0; i < points.size(); ++i)
    livetest::expectMatchesTruth(points[i], receiver.track, i, 3, "epoch " + std::to_string(i));
  // The plot coordinates are relative to the map's extent when tracking began (the city).
  EXPECT_GT(doc->store().GetPlotX(1, -1), 0.0);
  EXPECT_LT(doc->store().GetPlotX(1, -1), 1.0);
  EXPECT_GT(doc->store().GetPlotY(1, -1), 0.0);
  EXPECT_LT(doc->store().GetPlotY(1, -1), 1.0);
  closeRealTime();
  EXPECT_EQ(settings().openMode, 1);
}

INSTANTIATE_TEST_SUITE_P(Receivers, LiveReceiver,
                         ::testing::Values(ReceiverKind{SentenceOrder::GgaRmcVtg, "GP", false},
                                           ReceiverKind{SentenceOrder::RmcGgaVtg, "GP", false},
                                           ReceiverKind{SentenceOrder::RmcVtgGga, "GP", false},
                                           ReceiverKind{SentenceOrder::GgaVtgRmc, "GN", false},
                                           ReceiverKind{SentenceOrder::VtgGgaRmc, "GP", false},
                                           ReceiverKind{SentenceOrder::VtgRmcGga, "GN", false},
                                           ReceiverKind{SentenceOrder::GgaRmcVtg, "GL", false},
                                           ReceiverKind{SentenceOrder::GgaRmc, "GN", false},
                                           ReceiverKind{SentenceOrder::RmcGga, "GA", false},
                                           ReceiverKind{SentenceOrder::GgaRmcVtg, "GB", true},
                                           ReceiverKind{SentenceOrder::VtgGgaRmc, "GN", true}),
                         [](const auto& info) { return nameOf(info.param); });

class SatellitePopup : public LiveFixture, public ::testing::WithParamInterface<const char*> {};

// No satellites, then two, then eight: the popup acquires, then counts two, then goes; points
// come only with the fix.
TEST_P(SatellitePopup, FollowsTheSatellitesInView) {
  platform::ScopedTimeScale fast(0.25);
  tolerateWatchdog();
  recsim::NmeaTracking mode;
  mode.talker = GetParam();
  mode.satellites = {{0, 0}, {8, 2}, {16, 8}};
  Receiver receiver(mode, 24);
  ASSERT_TRUE(follow(receiver));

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
  livetest::expectMatchesTruth(points.front(), receiver.track, 16, 0, "the first fix");
}

INSTANTIATE_TEST_SUITE_P(Talkers, SatellitePopup, ::testing::Values("GP", "GN"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
