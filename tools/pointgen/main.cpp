// pointgen: writes a synthetic point file, and optionally the summary that the dump command
// should print for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/numbers.h"
#include "pointgenerator.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: pointgen OUTPUT [--points N] [--start YYYY-MM-DDTHH:MM:SS] [--lat DEG] [--lon DEG]\n"
               "       [--heading DEG] [--moving S] [--stop S] [--gap S] [--short-stop S] [--altitude M]\n"
               "       [--no-spikes] [--no-damage] [--tail BYTES] [--seed N]\n"
               "       [--expect FILE --zone H --unit 0|1|2 --stop-duration S]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    usage();
    return 2;
  }
  pointgen::Options o;
  std::string expectPath;
  int zone = 0, unit = 0, stopDuration = 900;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "pointgen: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    auto number = [&]() {
      const std::string v = value();
      const auto d = platform::parseDouble(v);
      if (!d) {
        std::fprintf(stderr, "pointgen: %s: not a number: %s\n", a.c_str(), v.c_str());
        std::exit(2);
      }
      return *d;
    };
    if (a == "--points") o.points = static_cast<int64_t>(number());
    else if (a == "--start") {
      const std::string v = value();
      if (std::sscanf(v.c_str(), "%d-%d-%dT%d:%d:%d", &o.startYear, &o.startMonth, &o.startDay, &o.startHour,
                      &o.startMinute, &o.startSecond) != 6) {
        std::fprintf(stderr, "pointgen: --start: expected YYYY-MM-DDTHH:MM:SS\n");
        return 2;
      }
    } else if (a == "--lat") o.latitude = number();
    else if (a == "--lon") o.longitude = number();
    else if (a == "--heading") o.heading = number();
    else if (a == "--moving") o.movingRun = static_cast<int>(number());
    else if (a == "--stop") o.stopSeconds = static_cast<int>(number());
    else if (a == "--gap") o.gapSeconds = static_cast<int>(number());
    else if (a == "--short-stop") o.shortStopSeconds = static_cast<int>(number());
    else if (a == "--altitude") o.altitude = static_cast<int>(number());
    else if (a == "--no-spikes") o.spikes = false;
    else if (a == "--no-damage") o.damaged = false;
    else if (a == "--tail") o.truncatedTail = static_cast<int>(number()) % 64;
    else if (a == "--seed") o.seed = static_cast<uint32_t>(number());
    else if (a == "--expect") expectPath = value();
    else if (a == "--zone") zone = static_cast<int>(number());
    else if (a == "--unit") unit = static_cast<int>(number());
    else if (a == "--stop-duration") stopDuration = static_cast<int>(number());
    else {
      usage();
      return 2;
    }
  }
  const pointgen::Generated g = pointgen::generate(o);
  if (!pointgen::writeFile(argv[1], g)) {
    std::fprintf(stderr, "pointgen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("wrote %zu records (%lld damaged, %lld spikes, %d slow runs, %d gaps, %zu kept) to %s\n",
              g.records.size(), static_cast<long long>(g.damagedCount), static_cast<long long>(g.spikeCount),
              g.slowRuns, g.gaps, g.kept.size(), argv[1]);
  if (!expectPath.empty()) {
    const std::string text = pointgen::expectedSummary(g, zone, unit, stopDuration);
    std::FILE* f = std::fopen(expectPath.c_str(), "w");
    if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
      std::fprintf(stderr, "pointgen: cannot write %s\n", expectPath.c_str());
      return 1;
    }
  }
  return 0;
}
