/*
 * Runs the viewer against a simulated NMEA receiver and reads back what the real-time window
 * stored. The receiver is built silent, its device path is mapped to a COM port through an
 * environment variable, the viewer opens that port, and only then does the receiver speak. The
 * document and view pointers set on opening serve the later calls until the window is closed.
 * Stored points are compared with the simulator's own track, within the rounding of the NMEA text.
 */
#include "tests/viewer_live/livefixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/calendar.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/areafile.h"

namespace livetest {

Receiver::Receiver(const recsim::NmeaTracking& mode, int fixes) {
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  config.nmeaBaud = 4800;
  config.tracking = mode;
  config.faults.silent = true;
  config.emptyLog = true;
  track = recsim::makeTrack(recsim::cityTrackShape(fixes));
  runner = std::make_unique<recsim::PtyRunner>(config, track);
}

void Receiver::switchOn() {
  runner->withUnit([](recsim::Unit& u) { u.setSilent(false); });
}

bool Receiver::allSent() {
  return runner->withUnit([this](recsim::Unit& u) { return u.epochsReached() >= track.size(); });
}

void mapReceiverPort(recorder::ViewerAppSettings& settings, const std::string& device, int zone,
                     const std::filesystem::path& areaFile) {
  ::setenv("PLATFORM_COM_PORTS", (std::string(kPort) + "=" + device).c_str(), 1);
  settings.port = kPort;
  settings.nmeaBaud = 4800;
  settings.ifUseComputerTime = 0;
  settings.gmtOffset = zone;
  // The corners go west, north, east, south.
  ASSERT_TRUE(recorder::writeAreaFile(areaFile, {-121.86, 37.96, -121.52, 37.68}));
}

// The variable belongs to the whole process, so left in place it would still map the port for the
// next test.
void LiveFixture::TearDown() {
  vtest::AppFixture::TearDown();
  ::unsetenv("PLATFORM_COM_PORTS");
}

void LiveFixture::useReceiverAt(const std::string& device, int zone) {
  mapReceiverPort(settings(), device, zone, app->realTimeAreaPath());
}

viewer::CNimbrelView* LiveFixture::openRealTime() {
  frame().NavigateCurrentPosition();
  doc = onlyDocument();
  view = viewOf(doc);
  if (!view) return nullptr;
  viewer::CNimbrelView* v = view;
  // The first wait also ends once the map extent is applied, which can come before the port opens;
  // the second gives the port 2000 ms more. A non-null result therefore does not prove that
  // tracking runs.
  vtest::pumpUntil([v] { return v->liveTracking().running() || v->extentApplied(); });
  vtest::pumpUntil([v] { return v->liveTracking().running(); }, 2000);
  return view;
}

bool LiveFixture::followPort(const std::string& device, int zone) {
  if (!start()) return false;
  useReceiverAt(device, zone);
  // The null check must come first, since live() dereferences view.
  return openRealTime() != nullptr && live().running();
}

bool LiveFixture::follow(Receiver& receiver, int zone) {
  if (!receiver.start() || !followPort(receiver.runner->slavePath(), zone)) return false;
  receiver.switchOn();
  return true;
}

// Clearing both pointers makes a second call harmless and livePoints() empty; live() must not be
// called until a window is open again.
void LiveFixture::closeRealTime() {
  if (doc) doc->onCloseDocument();
  doc = nullptr;
  view = nullptr;
}

std::vector<recorder::TrackPointRecord> LiveFixture::livePoints() const {
  std::vector<recorder::TrackPointRecord> out;
  if (!doc) return out;
  const recorder::CTrackApi& store = doc->store();
  for (int i = 0; i < store.GetPointCount(1); ++i) {
    recorder::TrackPointRecord r;
    store.CopyRecord(&r, 1, i);
    out.push_back(r);
  }
  return out;
}

void LiveFixture::tolerateWatchdog() {
  platform::PromptService::instance().setFailureHandler([this](const std::string& text) {
    if (text.find(viewer::LiveTracking::kNoUnit) != std::string::npos) {
      ++watchdogs;
    } else {
      ADD_FAILURE() << text;
    }
  });
}

void expectMatchesTruth(const recorder::TrackPointRecord& p, const std::vector<recsim::TruthFix>& track, size_t i,
                        int zone, const std::string& where) {
  SCOPED_TRACE(where);
  const recsim::TruthFix& truth = track[i];
  // The zone is added before the split into fields, so the date moves too: 02:00 UTC at zone -5 is
  // 21:00 of the day before.
  const platform::CivilTime t = platform::civilFromSeconds(truth.utcSeconds + int64_t(zone) * 3600);
  // Time is packed as hhmmss: 09:05:07 gives 90507.
  EXPECT_DOUBLE_EQ(p.time, t.hour * 10000.0 + t.minute * 100.0 + t.second);
  EXPECT_EQ(p.day, t.date.day);
  EXPECT_EQ(p.month, t.date.month);
  EXPECT_EQ(p.year, t.date.year - 2000);
  // NMEA carries four decimals of a minute.
  const double minute = 1.0 / 60.0 / 10000.0;
  EXPECT_NEAR(p.latitude, truth.latitude, minute / 2 + 1e-12);
  EXPECT_NEAR(p.longitude, truth.longitude, minute / 2 + 1e-12);
  EXPECT_NEAR(p.speedKmh, truth.speedKmh, 0.05 * 1.852 + 1e-4);
  EXPECT_NEAR(p.speedKnots, truth.speedKmh / 1.852, 0.05 + 1e-4);
  // The course the receiver gives is the way to the next fix (the last fix has none to go to).
  const double course = recsim::fixFields(truth, track[std::min(i + 1, track.size() - 1)]).course;
  // Smallest angle between the courses, across north as well: 359.9 against 0.1 gives 899.8, then
  // 179.8, then 0.2 degrees.
  const double apart = std::fabs(std::fmod(double(p.trueCourse) - course + 540.0, 360.0) - 180.0);
  EXPECT_LE(apart, 0.05 + 1e-4) << p.trueCourse << " for " << course;
  // The receiver gives the height above sea level (47 m of geoid), whole metres.
  EXPECT_NEAR(int(p.altitude) - 2000, truth.height - 47.0, 1.0);
}

}  // namespace livetest
