// Whole read-outs over a pseudo-terminal: the program's serial port, frame cutter, read-out and
// log decoder against the simulated recorder, with each of its fault switches in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <type_traits>

#include "platform/core/calendar.h"
#include "platform/core/clock.h"
#include "platform/core/serialport.h"
#include "recorder/framecutter.h"
#include "recorder/logdecode.h"
#include "recorder/pointfile.h"
#include "recorder/sirfprotocol.h"
#include "recorder/sirfreadout.h"
#include "recorder/ubxreadout.h"
#include "toolrun.h"
#include "tools/recsim/ptyrunner.h"

using namespace recorder;
using platform::Clock;

namespace {

// The download's side of the link, as the download dialog will drive it, without the dialog.
class PtyLink : public ReadoutHost {
 public:
  bool open(const std::string& path) { return port.open(path, {4800}).ok(); }

  // A failed ASSERT in a void helper returns from that helper only; the read-out that called it
  // carries on, with the test already marked as failed.
  void send(std::span<const uint8_t> b) override { ASSERT_TRUE(port.write(b.data(), b.size(), 5000).ok()); }
  // Stores the due time, not the delay, so starting an id that is already running moves its
  // deadline. pump() compares these times with the clock.
  void startTimer(int id, int ms) override { timers[id] = Clock::nowMs() + ms; }
  void stopTimer(int id) override { timers.erase(id); }
  void status(std::string_view t) override { statuses.emplace_back(t); }
  void progress(int) override {}
  void pause(int ms) override { Clock::sleepMs(ms); }
  void setLineBaud(int baud) override {
    ASSERT_TRUE(port.configure({baud}).ok());
    cutter.clear();  // a speed change empties the receive ring
  }
  void beep() override {}
  void showError(std::string_view t) override { errors.emplace_back(t); }
  void armWatchdog(bool a) override {
    watchdog = a;
    // Arming counts as a sign of life: the 5000 ms of silence that pump() allows run from here,
    // not from some older frame.
    lastUbxFrame = Clock::nowMs();
  }
  void event(ReadoutEvent e, int code) override {
    lastEvent = e;
    lastCode = code;
    // pump() watches this counter rather than lastEvent, so the same event reported twice in a row
    // is still noticed.
    ++eventCount;
  }

  // Reads NMEA text until a "$GP" sentence arrives.
  bool waitForNmea(int ms) {
    std::string text;
    const platform::Deadline end(ms);
    uint8_t buf[512];
    while (!end.expired()) {
      auto n = port.read(buf, sizeof buf, 50);
      if (!n.ok()) return false;
      text.append(reinterpret_cast<char*>(buf), *n);
      // Text from earlier reads is kept, so a sentence split over several reads is still found.
      // The line end is searched from the tag onward; a $GPGGA without its end keeps the loop
      // reading.
      if (text.find("$GPGGA") != std::string::npos && text.find("\r\n", text.find("$GPGGA")) != std::string::npos)
        return true;
    }
    return false;
  }

  // Feeds received frames to `onFrame` and expired timers to `onTimer` until an event arrives.
  template <typename Readout>
  bool pump(Readout& r, int ms, bool ubxWatchdog = false) {
    // The count at entry is the reference for every loop below: as soon as it moves, no further
    // frame or timer reaches the read-out, and frames not yet cut wait in `cutter` for the next
    // call. The result is true for any event, even Failed, and false on a read error or when `ms`
    // runs out.
    const int before = eventCount;
    const platform::Deadline end(ms);
    uint8_t buf[1024];
    while (eventCount == before && !end.expired()) {
      // The short read time-out brings the loop round often enough to serve timers while the line
      // is silent.
      auto n = port.read(buf, sizeof buf, 10);
      if (!n.ok()) return false;
      cutter.feed(std::span<const uint8_t>(buf, *n));
      // Asked only after a read that brought nothing, so a frame whose bytes are still coming in
      // is not given up halfway.
      if (*n == 0) cutter.abandonIfQuiet(200);
      while (eventCount == before) {
        auto f = cutter.next();
        if (!f) break;
        if (f->kind == CutFrame::Kind::Frame) {
          if (f->protocol == FrameProtocol::Ubx) lastUbxFrame = Clock::nowMs();
          r.onFrame(f->bytes);
        } else if (ubxChecksum(r, *f)) {
          // The read-out has already judged this frame and does its own reporting, so it is only
          // counted; adding a status here would report it twice.
          ++rejects;
        } else {
          ++rejects;
          const auto text = cutFrameText(f->kind);
          if (!text.empty()) statuses.emplace_back(text);
        }
      }
      const int64_t now = Clock::nowMs();
      // onTimer may start or stop timers and so change the map under the iterator. The id is
      // therefore copied, the entry erased before the call, and the scan begun again from the
      // front. `now` stays fixed for the pass: a timer restarted with 500 ms falls due after it
      // and waits for a later round, so the scan ends.
      for (auto it = timers.begin(); it != timers.end() && eventCount == before;) {
        if (it->second <= now) {
          const int id = it->first;
          it = timers.erase(it);
          r.onTimer(id);
          it = timers.begin();
        } else {
          ++it;
        }
      }
      // Compiled for UbxReadout alone, so another read-out type needs no onWatchdog. It fires only
      // if the caller asked for it and the read-out armed it. The flag is cleared before the call,
      // so onWatchdog can arm it again without that being undone.
      if constexpr (std::is_same_v<Readout, UbxReadout>) {
        if (ubxWatchdog && watchdog && now - lastUbxFrame > 5000) {
          watchdog = false;
          r.onWatchdog();
        }
      }
    }
    return eventCount != before;
  }

  // As the download does: the UBX read-out decides on a frame with a wrong checksum (and says
  // "Checksum Error!" itself when it refuses it). True when the reject was the read-out's.
  template <typename Readout>
  bool ubxChecksum(Readout& r, const CutFrame& f) {
    if constexpr (std::is_same_v<Readout, UbxReadout>) {
      // Other kinds of damage, and checksum errors of another protocol, go back to pump(), which
      // reports them itself.
      if (f.kind != CutFrame::Kind::Checksum || f.protocol != FrameProtocol::Ubx) return false;
      // A true result means the read-out took the record despite its checksum. The cutter is then
      // told through takeRejected, and the record counts as a sign of life for the watchdog. If it
      // is refused, neither happens, but the function still returns true because the decision was
      // the read-out's.
      if (r.onFrame(f.bytes)) {
        cutter.takeRejected();
        lastUbxFrame = Clock::nowMs();
      }
      return true;
    } else {
      (void)r;
      (void)f;
      return false;
    }
  }

  platform::SerialPort port;
  FrameCutter cutter;
  std::map<int, int64_t> timers;
  std::vector<std::string> statuses, errors;
  // Starts as Failed with code -1, so a check made before any event cannot pass as a success.
  ReadoutEvent lastEvent = ReadoutEvent::Failed;
  int lastCode = -1;
  int eventCount = 0;
  int rejects = 0;
  bool watchdog = false;
  int64_t lastUbxFrame = 0;
};

// A fixed day handed to both log converters, so this input does not change with the date of the
// test run.
const int64_t kToday = platform::daysFromCivil(2026, 12, 17);

void expectPointsMatch(const std::filesystem::path& file, const std::vector<recsim::TruthFix>& truth) {
  auto points = PointFile::read(file);
  ASSERT_TRUE(points.ok());
  // The sizes must agree before the loop, which indexes the points by the truth's positions.
  ASSERT_EQ(points->size(), truth.size());
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const auto& r = (*points)[i];
    const platform::CivilTime t = platform::civilFromSeconds(truth[i].utcSeconds);
    // Turns the differences into metres: a degree of latitude is about 111320 m, and a degree of
    // longitude shrinks with the cosine of the latitude. The 1 m limit thus allows about 0.000009
    // degrees of latitude.
    const double dn = (ddmmToDegrees(r.latitude) - truth[i].latitude) * 111320;
    const double de = (ddmmToDegrees(r.longitude) - truth[i].longitude) * 111320 * std::cos(truth[i].latitude * M_PI / 180);
    ASSERT_LT(std::hypot(dn, de), 1.0) << i;
    ASSERT_EQ(r.time, timeOfDayValue(t.hour, t.minute, t.second)) << i;
    ASSERT_EQ(r.day, t.date.day) << i;
  }
}

struct FaultCase {
  const char* name;
  recsim::Faults faults;
};

std::vector<FaultCase> faultCases() {
  // Builds a Faults value with the limit of 3 shared by all the faulty cases, then lets the lambda
  // set its own switch. The clean case bypasses it and keeps the defaults.
  auto with = [](auto set) {
    recsim::Faults f;
    f.limit = 3;
    set(f);
    return f;
  };
  return {
      {"clean", recsim::Faults{}},
      {"drop", with([](auto& f) { f.drop = 4; })},
      {"delay", with([](auto& f) {
         f.delay = 3;
         f.delayMs = 2500;
       })},
      {"duplicate", with([](auto& f) { f.duplicate = 2; })},
      {"checksum", with([](auto& f) { f.corruptChecksum = 3; })},
      {"end marker", with([](auto& f) { f.corruptEnd = 3; })},
      {"length", with([](auto& f) { f.badLength = 4; })},
      {"junk", with([](auto& f) { f.junk = 2; })},
      {"byte by byte", with([](auto& f) { f.byteByByte = true; })},
      {"throttled", with([](auto& f) { f.throttle = true; })},
  };
}

}  // namespace

TEST(Download, SirfReadOutAndEraseUnderEveryFault) {
  // Program time is shortened to a quarter while this object lives: a pause of 1000 ms takes about
  // 250 ms.
  platform::ScopedTimeScale fast(0.25);
  for (const auto& c : faultCases()) {
    SCOPED_TRACE(c.name);
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Sirf;
    config.sirf.cycleGroups = true;
    config.faults = c.faults;
    recsim::TrackShape shape;
    shape.fixes = 300;
    const auto truth = recsim::makeTrack(shape);
    recsim::PtyRunner runner(config, truth);
    ASSERT_TRUE(runner.start()) << runner.errorText();
    PtyLink link;
    ASSERT_TRUE(link.open(runner.slavePath()));
    // A sentence read at 4800 shows that the unit is up and the line works before the first
    // command goes out.
    ASSERT_TRUE(link.waitForNmea(4500));
    // The switch as the download sends it, then the SiRF exchange at 38400.
    const std::string cmd = sirf::switchToBinaryCommand();
    link.send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size()));
    link.pause(500);
    link.send(ubx::portConfig(0, 4800));
    // The host keeps its own side at 4800 for 500 + 1000 + 500 = 2000 ms after the last command,
    // and only then follows to 38400.
    link.pause(500 + 1000 + 500);
    link.setLineBaud(38400);
    link.pause(1000);
    SirfReadout readout(link);
    readout.requestLogInfo();
    ASSERT_TRUE(link.pump(readout, 60000));
    // pump() is true for any event, so which one it was needs its own check; the last error text
    // explains a failure.
    ASSERT_EQ(link.lastEvent, ReadoutEvent::LogComplete) << (link.errors.empty() ? "" : link.errors.back());
    EXPECT_EQ(readout.totalBytes(), runner.withUnit([](recsim::Unit& u) { return u.loggedBytes(); }));
    const auto out = std::filesystem::path(::testing::TempDir()) / "download_sirf.tmp";
    CTrackApi api;
    auto decoded = ConvertSirfLog(api, readout.log(), out, {kToday});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expectPointsMatch(out, truth);
    // Released only now, because the conversion above reads the log from the read-out.
    readout.releaseLog();

    readout.startErase();
    ASSERT_TRUE(link.pump(readout, 30000));
    EXPECT_EQ(link.lastEvent, ReadoutEvent::EraseComplete);
    EXPECT_EQ(link.lastCode, 0);
    EXPECT_EQ(runner.withUnit([](recsim::Unit& u) { return u.loggedBytes(); }), 0u);

    // Back to NMEA at 4800.
    link.send(sirf::restoreNmea(4800));
    // The restore command has to leave while both sides are still at 38400. Were the host to drop
    // to 4800 first, the unit could not read it.
    link.pause(500);
    link.setLineBaud(4800);
    EXPECT_TRUE(link.waitForNmea(4000));
    const std::string name = c.name;
    // Shows that the fault really struck, so that a pass is not just an undisturbed run. The clean
    // case sets no fault, and the other two only set a flag for how bytes are delivered.
    if (name != "clean" && name != "byte by byte" && name != "throttled") {
      EXPECT_GT(runner.withUnit([](recsim::Unit& u) { return u.faultsApplied(); }), 0);
    }
    if (name == "clean" && haveTool("gpsdecode")) {
      // The whole session as the unit sent it (NMEA, then SiRF binary) reads cleanly in gpsd.
      runner.stop();
      const auto prefix = std::filesystem::path(::testing::TempDir()) / "download_sirf_session";
      ASSERT_TRUE(runner.writeCapture(prefix));
      const std::string decoded = runTool("gpsdecode -D 9 < " + prefix.string() + ".unit.bin");
      EXPECT_EQ(countOf(decoded, "Character discarded"), 0) << decoded.substr(0, 4000);
      // Zero discarded characters would also hold for empty output; this count shows that packets
      // were really decoded.
      EXPECT_GT(countOf(decoded, "Packet type 4 accepted"), 5);
    }
  }
}

TEST(Download, UbxReadOutAndEraseUnderEveryFault) {
  platform::ScopedTimeScale fast(0.25);
  auto cases = faultCases();
  recsim::Faults logChecksum;
  logChecksum.logChecksum = true;
  // Added here and not in faultCases(), so the SiRF test does not run it.
  cases.push_back({"every log record with a wrong checksum", logChecksum});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Ubx;
    config.faults = c.faults;
    recsim::TrackShape shape;
    // Each fix becomes one log record, so 130 is also the number of damaged records expected in
    // the wrong-checksum case.
    shape.fixes = 130;
    const auto truth = recsim::makeTrack(shape);
    recsim::PtyRunner runner(config, truth);
    ASSERT_TRUE(runner.start()) << runner.errorText();
    PtyLink link;
    ASSERT_TRUE(link.open(runner.slavePath()));
    ASSERT_TRUE(link.waitForNmea(4500));
    UbxSettings settings;
    settings.nmeaBaud = 4800;
    settings.currentBaud = 4800;
    settings.downloadBaud = 38400;
    UbxReadout readout(link, settings);
    // Unlike the SiRF test, no switching commands are sent by hand: the read-out gets the speeds
    // in its settings and changes the line through the link's setLineBaud.
    readout.start();
    // The third argument lets the watchdog fire during the log transfer; the erase further down is
    // pumped without it.
    ASSERT_TRUE(link.pump(readout, 60000, true));
    ASSERT_EQ(link.lastEvent, ReadoutEvent::LogComplete) << (link.errors.empty() ? "" : link.errors.back());
    const auto out = std::filesystem::path(::testing::TempDir()) / "download_ubx.tmp";
    CTrackApi api;
    auto decoded = ConvertUbxLog(api, readout.log(), out, {kToday});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    expectPointsMatch(out, truth);
    // Reports the decode as successful, after which the read-out goes on to the erase. The points
    // are compared first, while the unit still holds its log.
    readout.afterDecode(true);
    ASSERT_TRUE(link.pump(readout, 30000));
    EXPECT_EQ(link.lastEvent, ReadoutEvent::Finished);
    EXPECT_EQ(link.lastCode, 0);
    EXPECT_TRUE(runner.withUnit([](recsim::Unit& u) { return u.logErased(); }));
    readout.restoreNmea();
    link.pause(1000);
    link.setLineBaud(4800);
    EXPECT_TRUE(link.waitForNmea(4000));
    const std::string name = c.name;
    // This case is judged by the read-out's own counters instead of the unit's count of applied
    // faults.
    if (c.faults.logChecksum) {
      // Each record was the one awaited: all taken, none asked for again.
      EXPECT_EQ(readout.damagedRecordsTaken(), 130u);
      EXPECT_EQ(readout.rejectedRecords(), 0u);
    } else if (name != "clean" && name != "byte by byte" && name != "throttled") {
      EXPECT_GT(runner.withUnit([](recsim::Unit& u) { return u.faultsApplied(); }), 0);
    }
    if (name == "clean" && haveTool("ubxtool")) {
      // Both directions of the session decode in ubxtool without a checksum error.
      runner.stop();
      const auto prefix = std::filesystem::path(::testing::TempDir()) / "download_ubx_session";
      ASSERT_TRUE(runner.writeCapture(prefix));
      const std::string unit = runTool("timeout 120 ubxtool -f " + prefix.string() + ".unit.bin");
      EXPECT_EQ(countOf(unit, "ERROR"), 0) << unit.substr(0, 4000);
      // Exact counts suit the clean case only: a fault that forces a repeated request could add
      // further acknowledgements or a second erase.
      EXPECT_EQ(countOf(unit, "UBX-ACK-ACK:"), 4);
      const std::string host = runTool("timeout 120 ubxtool -f " + prefix.string() + ".host.bin");
      EXPECT_EQ(countOf(host, "ERROR"), 0) << host.substr(0, 4000);
      EXPECT_EQ(countOf(host, "UBX-LOG-ERASE:"), 1);
    }
  }
}

TEST(Download, UbxRefusedEraseIsReported) {
  platform::ScopedTimeScale fast(0.25);
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  config.faults.refuseErase = true;
  recsim::PtyRunner runner(config, recsim::makeTrack({}));
  ASSERT_TRUE(runner.start());
  PtyLink link;
  ASSERT_TRUE(link.open(runner.slavePath()));
  ASSERT_TRUE(link.waitForNmea(4500));
  UbxSettings settings;
  // With eraseOnly set, start() is followed by a single pump and no log is converted.
  settings.eraseOnly = true;
  UbxReadout readout(link, settings);
  readout.start();
  ASSERT_TRUE(link.pump(readout, 20000));
  EXPECT_EQ(link.lastEvent, ReadoutEvent::Finished);
  // Finished also arrives when the erase was refused, so the code is what tells them apart: 1
  // here, 0 after the successful erase in the test above.
  EXPECT_EQ(link.lastCode, 1);
  EXPECT_EQ(link.errors.back(), "Failed to erase unit!  Please recycle unit's power and try again!");
  // The default track gives 120 records, and all of them must still be in the unit.
  EXPECT_EQ(runner.withUnit([](recsim::Unit& u) { return u.ubxRecords(); }), 120u);
}

TEST(Download, SilentUnitTimesOut) {
  platform::ScopedTimeScale fast(0.1);
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  config.faults.silent = true;
  recsim::PtyRunner runner(config, recsim::makeTrack({}));
  ASSERT_TRUE(runner.start());
  PtyLink link;
  ASSERT_TRUE(link.open(runner.slavePath()));
  EXPECT_FALSE(link.waitForNmea(1000));
  UbxReadout readout(link, UbxSettings{});
  readout.start();
  // True here means that the read-out gave up by itself and reported it; false would mean that it
  // was still waiting after 20000 ms.
  ASSERT_TRUE(link.pump(readout, 20000));
  EXPECT_EQ(link.lastEvent, ReadoutEvent::Failed);
  EXPECT_EQ(link.errors.back(), "The unit did not answer the port configuration.");
}

// At a speed the unit does not talk, both sides hear only noise: no frame gets through.
TEST(Download, WrongSpeedGivesGarbage) {
  platform::ScopedTimeScale fast(0.25);
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Sirf;
  recsim::PtyRunner runner(config, recsim::makeTrack({}));
  ASSERT_TRUE(runner.start());
  PtyLink link;
  ASSERT_TRUE(link.open(runner.slavePath()));
  // Reading a sentence at the right speed first ties the later failure to the change of speed and
  // not to a dead link.
  ASSERT_TRUE(link.waitForNmea(4500));
  link.setLineBaud(9600);
  EXPECT_FALSE(link.waitForNmea(2500));
  const std::string cmd = sirf::switchToBinaryCommand();
  link.send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size()));
  link.pause(300);
  EXPECT_FALSE(runner.withUnit([](recsim::Unit& u) { return u.binary(); }));
  // Garbled bytes prove that the command did reach the unit and was unreadable there; binary()
  // being false could also mean that nothing arrived.
  EXPECT_GT(runner.withUnit([](recsim::Unit& u) { return u.garbledBytes(); }), 0u);
}

// The simulator alone, seen by gpsd's tools.
TEST(Simulator, GpsToolsRecogniseIt) {
  // One missing tool skips both halves of the test, even though the first half needs only ubxtool.
  if (!haveTool("gpsctl") || !haveTool("ubxtool") || !haveTool("gpsdecode")) GTEST_SKIP() << "gpsd-clients missing";
  {
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Ubx;
    recsim::PtyRunner runner(config, recsim::makeTrack({}));
    ASSERT_TRUE(runner.start());
    const std::string out = runTool("timeout 20 ubxtool -f " + runner.slavePath() + " -s 4800 -p MON-VER");
    EXPECT_NE(out.find("swVersion RECSIM 1.0"), std::string::npos) << out;
  }
  {
    recsim::UnitConfig config;
    config.kind = recsim::UnitKind::Sirf;
    recsim::PtyRunner runner(config, recsim::makeTrack({}));
    ASSERT_TRUE(runner.start());
    const std::string out = runTool("timeout 60 gpsctl -f " + runner.slavePath());
    EXPECT_NE(out.find("identified as a SiRF GSW3.5.0-RECSIM at 4800 baud"), std::string::npos) << out;
    // The unit is stopped before its capture is written, so no more bytes join the session.
    runner.stop();
    // Its capture (NMEA, then SiRF binary) reads without a discarded byte.
    const auto prefix = std::filesystem::path(::testing::TempDir()) / "recsim_gpsctl";
    ASSERT_TRUE(runner.writeCapture(prefix));
    const std::string decoded = runTool("gpsdecode -D 9 < " + prefix.string() + ".unit.bin");
    EXPECT_EQ(countOf(decoded, "Character discarded"), 0) << decoded;
    // Both packet types must turn up, as the session starts in one format and ends in the other.
    EXPECT_GT(countOf(decoded, "Packet type 4 accepted"), 0) << decoded;
    EXPECT_GT(countOf(decoded, "Packet type 1 accepted"), 0) << decoded;
  }
}
