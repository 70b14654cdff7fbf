#pragma once
// The viewer following a receiver: the fixture maps "5820 PORT" (COM7) to a pseudo-terminal,
// opens Navigate Current Position, and reads back the live points of the real-time window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "recorder/dialogs/viewerappsettings.h"
#include "recorder/trackpointrecord.h"
#include "tests/viewer/appfixture.h"
#include "tools/recsim/groundtruth.h"
#include "tools/recsim/nmeatracking.h"
#include "tools/recsim/ptyrunner.h"

namespace livetest {

// The recorder's port name ("5820 PORT") the tests map to a pseudo-terminal.
inline constexpr const char* kPort = "COM7";

// A receiver (recsim in NMEA tracking mode) on a pseudo-terminal, switched off until the viewer
// has its port open, so that the viewer hears every epoch from the first.
struct Receiver {
  Receiver(const recsim::NmeaTracking& mode, int fixes);
  bool start() { return runner->start(); }
  void switchOn();
  // Every epoch of the track has been reached (sent, or kept silent).
  bool allSent();
  std::vector<recsim::TruthFix> track;
  std::unique_ptr<recsim::PtyRunner> runner;
};

// "5820 PORT" is COM7, mapped to `device`, at 4800 baud; times `zone` hours from UTC; the
// map opens on the synthetic city ("Last.are" at `areaFile`).
void mapReceiverPort(recorder::ViewerAppSettings& settings, const std::string& device, int zone,
                     const std::filesystem::path& areaFile);

class LiveFixture : public vtest::AppFixture {
 protected:
  void TearDown() override;

  // "5820 PORT" is COM7, mapped to `device`; the receiver speaks at 4800 baud; times are shown
  // `zone` hours from UTC.
  void useReceiverAt(const std::string& device, int zone = 0);
  // Navigate Current Position; waits until the real-time window has its port open (or has said
  // it cannot). Returns the view, or null.
  viewer::CNimbrelView* openRealTime();
  // Starts the viewer with "5820 PORT" on `device` and opens Navigate Current Position: true when
  // the window follows the port.
  bool followPort(const std::string& device, int zone = 0);
  // The same on the receiver's pseudo-terminal; the receiver is switched on once the window
  // follows it, so that the window hears every epoch from the first.
  bool follow(Receiver& receiver, int zone = 0);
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

// The live point of fix `i` of `track` as a reader must make it: the zone-shifted time and date of
// the fix's UTC second, its position to the ten-thousandth of a minute, its speed to the tenth of
// a knot (the VTG's km/h, or the RMC's knots of a receiver that sends no usable VTG, or of an
// epoch given when the receiver paused before its VTG), and its course (towards the next fix) to
// the tenth of a degree.
void expectMatchesTruth(const recorder::TrackPointRecord& p, const std::vector<recsim::TruthFix>& track, size_t i,
                        int zone, const std::string& where);

}  // namespace livetest
