#pragma once
// The viewer following a receiver: the fixture maps "5820 PORT" (COM7) to a pseudo-terminal,
// opens Navigate Current Position, and reads back the live points of the real-time window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/trackpointrecord.h"
#include "tests/viewer/appfixture.h"
#include "tools/recsim/groundtruth.h"

namespace livetest {

class LiveFixture : public vtest::AppFixture {
 protected:
  static constexpr const char* kPort = "COM7";

  void TearDown() override;

  // "5820 PORT" is COM7, mapped to `device`; the receiver speaks at 4800 baud; times are shown
  // `zone` hours from UTC.
  void useReceiverAt(const std::string& device, int zone = 0);
  // Navigate Current Position; waits until the real-time window has its port open (or has said
  // it cannot). Returns the view, or null.
  viewer::CNimbrelView* openRealTime();
  // Closes the real-time window's document (which ends live tracking).
  void closeRealTime();

  std::vector<recorder::TrackPointRecord> livePoints() const;
  viewer::LiveTracking& live() { return view->liveTracking(); }

  // The watchdog's message may come under load where a test is not about it: counted instead of
  // failing the test. Other unexpected prompts still fail it.
  void tolerateWatchdog();

  recorder::CNimbrelDoc* doc = nullptr;
  viewer::CNimbrelView* view = nullptr;
  int watchdogs = 0;
};

// The live point of a truth fix as a reader must make it: the zone-shifted time and date of the
// fix's UTC second, its position to the ten-thousandth of a minute, its speed.
void expectMatchesTruth(const recorder::TrackPointRecord& p, const recsim::TruthFix& truth, int zone,
                        const std::string& where);

}  // namespace livetest
