// recsim: a simulated GPS track recorder on a pseudo-terminal, for trying the download by hand
// and for pointing outside tools at.
//
//   recsim [--kind sirf|ubx] [--fixes N] [--nmea-baud 4800|9600] [--usb] [--link PATH] [--capture PREFIX]
//          [--seconds S] [--fast] [--cycle-groups] [--skip-groups] [--week10]
//          [--fault drop=N|delay=N|delay-ms=N|duplicate=N|checksum=N|end=N|length=N|junk=N|limit=N|
//                   bytes|log-checksum|refuse-erase|throttle|silent]...
//   recsim --nmea-track [--order O] [--talker XX] [--empty-vtg] [--satellites N@E,...]
//          [--silence E+N]... [--fixes N] [--nmea-baud B] [--link PATH] [--truth CSV] [--seconds S]
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/numbers.h"
#include "tools/common/optionvalues.h"
#include "tools/recsim/nmeatracking.h"
#include "tools/recsim/ptyrunner.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

constexpr const char* kUsage =
    "usage: recsim [--kind sirf|ubx] [--fixes N] [--nmea-baud 4800|9600] [--usb] [--link PATH] [--capture PREFIX]\n"
    "              [--seconds S] [--fast] [--cycle-groups] [--skip-groups] [--week10] [--fault F]...\n"
    "       recsim --nmea-track [--order O] [--talker XX] [--empty-vtg] [--satellites S] [--silence E+N]...\n"
    "              [--fixes N] [--nmea-baud B] [--link PATH] [--truth CSV] [--seconds S]\n"
    "Plays a track recorder (SiRF or u-blox logger) on a pseudo-terminal and prints its device path.\n"
    "  --kind K         sirf (default) or ubx\n"
    "  --fixes N        logged fixes, 1 or more (default 120)\n"
    "  --nmea-baud B    the unit's NMEA speed, 4800 (default) or 9600\n"
    "  --usb            a unit behind USB (the mini tracker): it talks whatever speed the port is set to\n"
    "  --link PATH      also make PATH a link to the device (only where nothing is, or a link of ours)\n"
    "  --capture PREFIX write every byte each way to PREFIX.unit.bin, PREFIX.host.bin, PREFIX.log\n"
    "  --seconds S      stop after S seconds (default: until interrupted)\n"
    "  --fast           add legs at 720 and 1023 km/h (dropped by the viewer's default filters)\n"
    "  --cycle-groups, --skip-groups   SiRF log: cycle the change groups, add skip groups\n"
    "  --week10         UBX log: store the week as a 10-bit counter\n"
    "  --fault F        drop=N, delay=N, delay-ms=N, duplicate=N, checksum=N, end=N, length=N, junk=N,\n"
    "                   limit=N, bytes, log-checksum, refuse-erase, throttle or silent (may be repeated)\n"
    "NMEA tracking mode: a GPS receiver reporting a drive through the synthetic city once a second.\n"
    "  --nmea-track     one epoch (GGA, RMC, VTG) of the track a second; --fixes epochs (default 120)\n"
    "  --order O        the sentences of an epoch: gga-rmc-vtg (default), rmc-gga-vtg, rmc-vtg-gga,\n"
    "                   gga-vtg-rmc, vtg-gga-rmc, vtg-rmc-gga, or without VTG gga-rmc, rmc-gga\n"
    "  --talker XX      the talker that names the sentences: GP (default), GN (several systems), GL, GA, GB\n"
    "  --empty-vtg      send every VTG without values, as some receivers do\n"
    "  --satellites S   satellites in use from an epoch on: N@E,... (default 8; below 3 there is no fix)\n"
    "  --silence E+N    send nothing for N epochs from epoch E (may be repeated)\n"
    "  --truth CSV      write the ground truth: epoch,utc,latitude,longitude,height,kmh,fix\n";

constexpr tooloptions::OptionValues kOptions("recsim");

bool applyFault(recsim::Faults& f, const std::string& spec) {
  const auto eq = spec.find('=');
  const std::string name = spec.substr(0, eq);
  auto count = [&]() {
    if (eq == std::string::npos) return 1;
    return static_cast<int>(kOptions.whole("--fault " + name, spec.substr(eq + 1), 0, 1000000000));
  };
  if (name == "drop") f.drop = count();
  else if (name == "delay") f.delay = count();
  else if (name == "delay-ms") f.delayMs = count();
  else if (name == "duplicate") f.duplicate = count();
  else if (name == "checksum") f.corruptChecksum = count();
  else if (name == "end") f.corruptEnd = count();
  else if (name == "length") f.badLength = count();
  else if (name == "junk") f.junk = count();
  else if (name == "limit") f.limit = count();
  else if (eq != std::string::npos) return false;  // the switches below take no value
  else if (name == "bytes") f.byteByByte = true;
  else if (name == "log-checksum") f.logChecksum = true;
  else if (name == "refuse-erase") f.refuseErase = true;
  else if (name == "throttle") f.throttle = true;
  else if (name == "silent") f.silent = true;
  else return false;
  return true;
}

// recsim makes its link to a pseudo-terminal's device: a link like that (left by an earlier run)
// may be replaced; anything else at the path is someone's file and stays.
bool isOurLink(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return false;
  const std::string target = std::filesystem::read_symlink(path, ec).string();
  return !ec && target.rfind("/dev/pts/", 0) == 0;
}

bool writeTruth(const std::string& path, const std::vector<recsim::TruthFix>& track, const recsim::NmeaTracking& mode) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "epoch,utc,latitude,longitude,height,kmh,fix\n");
  for (std::size_t i = 0; i < track.size(); ++i) {
    const recsim::TruthFix& t = track[i];
    std::fprintf(f, "%zu,%lld,%.9f,%.9f,%.3f,%u,%d\n", i, static_cast<long long>(t.utcSeconds), t.latitude,
                 t.longitude, t.height, t.speedKmh, mode.givesFix(static_cast<int>(i)) ? 1 : 0);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  recsim::UnitConfig config;
  recsim::TrackShape shape;
  shape.speeds = recsim::kPlausibleSpeeds;
  std::string link, capture, truth;
  double seconds = 0;
  bool tracking = false;
  recsim::NmeaTracking trackingMode;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "recsim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--kind") {
      const std::string k = value();
      if (k == "sirf") config.kind = recsim::UnitKind::Sirf;
      else if (k == "ubx") config.kind = recsim::UnitKind::Ubx;
      else kOptions.refuse(a, k, "unknown kind (sirf or ubx)");
    } else if (a == "--fixes") {
      shape.fixes = static_cast<int>(kOptions.whole(a, value(), 1, 10000000));
    } else if (a == "--nmea-baud") {
      const std::string v = value();
      config.nmeaBaud = static_cast<int>(kOptions.whole(a, v, 0, 1000000));
      if (config.nmeaBaud != 4800 && config.nmeaBaud != 9600) kOptions.refuse(a, v, "not 4800 or 9600");
    } else if (a == "--usb") {
      config.usb = true;
    } else if (a == "--link") {
      link = value();
    } else if (a == "--capture") {
      capture = value();
    } else if (a == "--seconds") {
      seconds = kOptions.number(a, value(), 0, HUGE_VAL);
    } else if (a == "--fast") {
      shape.speeds = recsim::kEveryChangeSpeeds;
    } else if (a == "--cycle-groups") {
      config.sirf.cycleGroups = true;
    } else if (a == "--skip-groups") {
      config.sirf.skipGroups = true;
    } else if (a == "--week10") {
      config.ubxWeek10 = true;
    } else if (a == "--nmea-track") {
      tracking = true;
    } else if (a == "--order") {
      const std::string v = value();
      const auto o = recsim::parseOrder(v);
      if (!o) kOptions.refuse(a, v, "not an order of gga, rmc and vtg such as rmc-vtg-gga, or gga-rmc, rmc-gga");
      trackingMode.order = *o;
    } else if (a == "--talker") {
      const std::string v = value();
      if (!recsim::validTalker(v)) kOptions.refuse(a, v, "not two capital letters such as GP or GN");
      trackingMode.talker = v;
    } else if (a == "--empty-vtg") {
      trackingMode.emptyVtg = true;
    } else if (a == "--satellites") {
      const std::string v = value();
      const auto steps = recsim::parseSatelliteSchedule(v);
      if (!steps) kOptions.refuse(a, v, "not a schedule N@E,... (N satellites from epoch E on)");
      trackingMode.satellites = *steps;
    } else if (a == "--silence") {
      const std::string v = value();
      const auto silence = recsim::parseSilence(v);
      if (!silence) kOptions.refuse(a, v, "not E+N (N epochs from epoch E)");
      trackingMode.silences.push_back(*silence);
    } else if (a == "--truth") {
      truth = value();
    } else if (a == "--fault") {
      const std::string f = value();
      if (!applyFault(config.faults, f)) kOptions.refuse(a, f, "unknown fault");
    } else {
      std::fprintf(stderr, "recsim: unknown argument %s\n", a.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  std::error_code ec;
  if (!link.empty() && std::filesystem::symlink_status(link, ec).type() != std::filesystem::file_type::not_found &&
      !isOurLink(link)) {
    std::fprintf(stderr, "recsim: will not replace %s: it is not a link that recsim made\n", link.c_str());
    return 1;
  }
  const bool trackingOptions = !trackingMode.satellites.empty() || !trackingMode.silences.empty() ||
                               trackingMode.order != recsim::SentenceOrder::GgaRmcVtg ||
                               trackingMode.talker != "GP" || trackingMode.emptyVtg || !truth.empty();
  if (trackingOptions && !tracking) {
    std::fprintf(stderr,
                 "recsim: --order, --talker, --empty-vtg, --satellites, --silence and --truth need --nmea-track\n");
    return 2;
  }
  if (tracking) {
    const int fixes = shape.fixes;
    shape = recsim::cityTrackShape(fixes);
    config.tracking = trackingMode;
    config.emptyLog = true;  // a receiver, not a logger
  }
  const std::vector<recsim::TruthFix> track = recsim::makeTrack(shape);
  if (!truth.empty() && !writeTruth(truth, track, trackingMode)) {
    std::fprintf(stderr, "recsim: cannot write %s\n", truth.c_str());
    return 1;
  }
  recsim::PtyRunner runner(config, track);
  if (!runner.start()) {
    std::fprintf(stderr, "recsim: %s\n", runner.errorText().c_str());
    return 1;
  }
  if (!link.empty()) {
    std::filesystem::remove(link, ec);  // absent, or a stale link of ours
    std::filesystem::create_symlink(runner.slavePath(), link, ec);
    if (ec) {
      std::fprintf(stderr, "recsim: cannot link %s: %s\n", link.c_str(), ec.message().c_str());
      return 1;
    }
  }
  std::printf("%s\n", runner.slavePath().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  const platform::Deadline end(static_cast<int64_t>(seconds * 1000));
  while (!g_stop && (seconds <= 0 || !end.expired())) platform::Clock::sleepMs(50);
  runner.stop();
  // Our link goes again, unless something else took its place meanwhile.
  if (!link.empty() && std::filesystem::read_symlink(link, ec) == runner.slavePath()) std::filesystem::remove(link, ec);
  if (!capture.empty() && !runner.writeCapture(capture)) {
    std::fprintf(stderr, "recsim: cannot write the capture %s\n", capture.c_str());
    return 1;
  }
  return 0;
}
