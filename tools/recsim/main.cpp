// recsim: a simulated GPS track recorder on a pseudo-terminal, for trying the download by hand
// and for pointing outside tools at.
//
//   recsim [--kind sirf|ubx] [--fixes N] [--nmea-baud 4800|9600] [--link PATH] [--capture PREFIX]
//          [--seconds S] [--cycle-groups] [--skip-groups] [--week10]
//          [--fault drop=N|delay=N|duplicate=N|checksum=N|end=N|length=N|junk=N|limit=N|
//                   bytes|refuse-erase|throttle|silent]...
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/clock.h"
#include "tools/recsim/ptyrunner.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

bool applyFault(recsim::Faults& f, const std::string& spec) {
  const auto eq = spec.find('=');
  const std::string name = spec.substr(0, eq);
  const int value = eq == std::string::npos ? 1 : std::atoi(spec.c_str() + eq + 1);
  if (name == "drop") f.drop = value;
  else if (name == "delay") f.delay = value;
  else if (name == "delay-ms") f.delayMs = value;
  else if (name == "duplicate") f.duplicate = value;
  else if (name == "checksum") f.corruptChecksum = value;
  else if (name == "end") f.corruptEnd = value;
  else if (name == "length") f.badLength = value;
  else if (name == "junk") f.junk = value;
  else if (name == "limit") f.limit = value;
  else if (name == "bytes") f.byteByByte = true;
  else if (name == "refuse-erase") f.refuseErase = true;
  else if (name == "throttle") f.throttle = true;
  else if (name == "silent") f.silent = true;
  else return false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  recsim::UnitConfig config;
  recsim::TrackShape shape;
  std::string link, capture;
  double seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "recsim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--kind") {
      const std::string k = value();
      if (k == "sirf") config.kind = recsim::UnitKind::Sirf;
      else if (k == "ubx") config.kind = recsim::UnitKind::Ubx;
      else {
        std::fprintf(stderr, "recsim: unknown kind %s (sirf or ubx)\n", k.c_str());
        return 2;
      }
    } else if (a == "--fixes") {
      shape.fixes = std::atoi(value().c_str());
    } else if (a == "--nmea-baud") {
      config.nmeaBaud = std::atoi(value().c_str());
    } else if (a == "--link") {
      link = value();
    } else if (a == "--capture") {
      capture = value();
    } else if (a == "--seconds") {
      seconds = std::atof(value().c_str());
    } else if (a == "--cycle-groups") {
      config.sirf.cycleGroups = true;
    } else if (a == "--skip-groups") {
      config.sirf.skipGroups = true;
    } else if (a == "--week10") {
      config.ubxWeek10 = true;
    } else if (a == "--fault") {
      const std::string f = value();
      if (!applyFault(config.faults, f)) {
        std::fprintf(stderr, "recsim: unknown fault %s\n", f.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "recsim: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  recsim::PtyRunner runner(config, recsim::makeTrack(shape));
  if (!runner.start()) {
    std::fprintf(stderr, "recsim: %s\n", runner.errorText().c_str());
    return 1;
  }
  if (!link.empty()) {
    std::error_code ec;
    std::filesystem::remove(link, ec);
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
  if (!link.empty()) std::filesystem::remove(link);
  if (!capture.empty() && !runner.writeCapture(capture)) {
    std::fprintf(stderr, "recsim: cannot write the capture %s\n", capture.c_str());
    return 1;
  }
  return 0;
}
