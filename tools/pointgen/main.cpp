// pointgen: writes a synthetic point file, and optionally the summary that the dump command
// should print for it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "pointgenerator.h"
#include "tools/common/optionvalues.h"

namespace {

// Turns command-line options into a pointgen::Options, has pointgen::generate build the records in
// memory, and writes them to the path given as the first argument. All arguments are parsed and
// checked before the output is opened, so a refused option leaves an existing file untouched. The
// record file and the optional expected summary come from one Generated value and therefore
// describe the same drive. The exit code is 2 for the bad arguments caught here, 1 for a failed
// write and 0 otherwise.
constexpr const char* kUsage =
    "usage: pointgen OUTPUT [--points N] [--start YYYY-MM-DDTHH:MM:SS] [--lat DEG] [--lon DEG]\n"
    "       [--heading DEG] [--moving S] [--stop S] [--gap S] [--short-stop S] [--altitude M]\n"
    "       [--no-spikes] [--no-damage] [--tail BYTES] [--seed N] [--box WEST,SOUTH,EAST,NORTH]\n"
    "       [--expect FILE --zone H --unit 0|1|2 --stop-duration S]\n"
    "Writes a synthetic 1 Hz point file (stops, gaps, spikes and damaged records) and, with\n"
    "--expect, the summary that trackdump should print for it. With --box the drive stays inside\n"
    "the box (degrees; the start must lie inside it).\n";

constexpr tooloptions::OptionValues kOptions("pointgen");

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  pointgen::Options o;
  std::string expectPath;
  // These three matter only with --expect. The default 900 s lies above the default short stop
  // (120) and below the default stop (1200) and gap (1500), so the summary lists the latter two
  // and omits short stops.
  int zone = 0, unit = 0, stopDuration = 900;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as it stands, so a negative number such as "--lat -33" works. It
    // advances i past the value; a was copied earlier, so messages still name the option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "pointgen: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    // A number within [lo, hi].
    auto number = [&](double lo, double hi) { return kOptions.number(a, value(), lo, hi); };
    auto whole = [&](int64_t lo, int64_t hi) { return kOptions.whole(a, value(), lo, hi); };
    // Keeps the casts to int below lossless.
    constexpr int64_t kMaxInt = 2147483647;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--points") o.points = whole(1, kMaxInt);
    else if (a == "--start") {
      const std::string v = value();
      // The || chain reaches the calendar checks only when all six fields were read.
      if (std::sscanf(v.c_str(), "%d-%d-%dT%d:%d:%d", &o.startYear, &o.startMonth, &o.startDay, &o.startHour,
                      &o.startMinute, &o.startSecond) != 6 ||
          !platform::isValidDate(o.startYear, o.startMonth, o.startDay) ||
          !platform::isValidTime(o.startHour, o.startMinute, o.startSecond)) {
        kOptions.refuse(a, v, "expected a date and time YYYY-MM-DDTHH:MM:SS");
      }
    } else if (a == "--lat") o.latitude = number(-90, 90);
    else if (a == "--lon") o.longitude = number(-180, 180);
    else if (a == "--heading") o.heading = number(-360, 360);
    else if (a == "--moving") o.movingRun = static_cast<int>(whole(1, kMaxInt));
    else if (a == "--stop") o.stopSeconds = static_cast<int>(whole(0, kMaxInt));
    else if (a == "--gap") o.gapSeconds = static_cast<int>(whole(0, kMaxInt));
    else if (a == "--short-stop") o.shortStopSeconds = static_cast<int>(whole(0, kMaxInt));
    else if (a == "--altitude") o.altitude = static_cast<int>(whole(-2000, 63535));
    else if (a == "--no-spikes") o.spikes = false;
    else if (a == "--no-damage") o.damaged = false;
    else if (a == "--tail") o.truncatedTail = static_cast<int>(whole(0, 63));
    else if (a == "--seed") o.seed = static_cast<uint32_t>(whole(0, 4294967295LL));
    else if (a == "--box") {
      const std::string v = value();
      pointgen::Options::Box b;
      // Catches trailing text: "1,2,3,4x" converts five items instead of four and is refused.
      char tail = 0;
      // %lf also accepts nan and inf. The strict order refuses empty boxes and those across the
      // 180 degree meridian, such as west 170, east -170.
      if (std::sscanf(v.c_str(), "%lf,%lf,%lf,%lf%c", &b.west, &b.south, &b.east, &b.north, &tail) != 4 ||
          !std::isfinite(b.west) || !std::isfinite(b.south) || !std::isfinite(b.east) || !std::isfinite(b.north) ||
          b.west < -180 || b.east > 180 || b.south < -80 || b.north > 80 || !(b.west < b.east) || !(b.south < b.north)) {
        kOptions.refuse(a, v, "expected WEST,SOUTH,EAST,NORTH in degrees, west below east and south below north");
      }
      o.box = b;
    } else if (a == "--expect") expectPath = value();
    else if (a == "--zone") zone = static_cast<int>(whole(-32768, 32767));
    else if (a == "--unit") unit = static_cast<int>(whole(0, 2));
    else if (a == "--stop-duration") stopDuration = static_cast<int>(whole(0, 32767));
    else {
      std::fprintf(stderr, "pointgen: unknown argument %s\n", a.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // Checked after the loop because --lat, --lon and --box may come in any order. The edges count
  // as inside. A box away from the default start needs --lat and --lon too.
  if (o.box && (o.latitude < o.box->south || o.latitude > o.box->north || o.longitude < o.box->west ||
                o.longitude > o.box->east)) {
    std::fprintf(stderr, "pointgen: the start %.6f, %.6f lies outside --box\n", o.latitude, o.longitude);
    return 2;
  }
  const pointgen::Generated g = pointgen::generate(o);
  if (!pointgen::writeFile(argv[1], g)) {
    std::fprintf(stderr, "pointgen: cannot write %s\n", argv[1]);
    return 1;
  }
  // Records equal kept plus damaged plus spikes. Slow runs count short stops too, from the moment
  // they begin: the default 10000 points give 3 slow runs and 1 gap.
  std::printf("wrote %zu records (%lld damaged, %lld spikes, %d slow runs, %d gaps, %zu kept) to %s\n",
              g.records.size(), static_cast<long long>(g.damagedCount), static_cast<long long>(g.spikeCount),
              g.slowRuns, g.gaps, g.kept.size(), argv[1]);
  if (!expectPath.empty()) {
    const std::string text = pointgen::expectedSummary(g, zone, unit, stopDuration);
    std::FILE* f = std::fopen(expectPath.c_str(), "w");
    // Buffered text may fail to reach the disk only at fclose, so its result counts as well.
    if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
      std::fprintf(stderr, "pointgen: cannot write %s\n", expectPath.c_str());
      return 1;
    }
  }
  return 0;
}
