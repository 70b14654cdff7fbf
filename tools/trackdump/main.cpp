// trackdump: loads a point file into a track store with chosen filters and zone and prints the
// kept count, bounds, day list, stop list, maximum speed and total distance.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "recorder/pointfile.h"
#include "recorder/recorderservices.h"
#include "tools/common/optionvalues.h"
#include "tracksummary.h"

namespace {

constexpr const char* kUsage =
    "usage: trackdump FILE [--zone H | --computer-zone] [--unit 0|1|2] [--stop-duration S]\n"
    "       [--no-filter] [--max-speed KMH] [--min-alt M] [--max-alt M] [--alt-jump M]\n"
    "       [--dist-jump KM] [--low-speed LIMIT [--low-speed-unit 0|1|2]]\n"
    "       [--window START END] (device times, seconds since 1970) [--companion] [--points]\n"
    "Loads a point file as the viewer (or the companion) does and prints what it kept; with\n"
    "--points also each kept point's date bytes and time and the date and time shown for it.\n"
    "Filter values default to the viewer's settings (250 km/h, -400..5000 m, 50 m, 0.08 km).\n";

constexpr tooloptions::OptionValues kOptions("trackdump");

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  recorder::ViewerStoreSettings settings;
  int zone = 0, unit = 0, stopDuration = 900, lowUnit = 1;
  bool computerZone = false, companion = false, lowSpeed = false, points = false;
  double lowLimit = 0;
  int64_t start = 0, end = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto text = [&]() {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "trackdump: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    auto number = [&]() { return kOptions.finite(a, text()); };
    // A whole number within [lo, hi].
    auto whole = [&](int64_t lo, int64_t hi) { return kOptions.whole(a, text(), lo, hi); };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--zone") zone = static_cast<int>(whole(-32768, 32767));
    else if (a == "--computer-zone") computerZone = true;
    else if (a == "--unit") unit = static_cast<int>(whole(0, 2));
    else if (a == "--stop-duration") stopDuration = static_cast<int>(whole(0, 32767));
    else if (a == "--no-filter") settings.disableFilter = 1;
    else if (a == "--max-speed") settings.maxSpeed = number();
    else if (a == "--min-alt") settings.minAlt = number();
    else if (a == "--max-alt") settings.maxAlt = number();
    else if (a == "--alt-jump") settings.minAltChange = number();
    else if (a == "--dist-jump") settings.minDistChange = number();
    else if (a == "--low-speed") lowSpeed = true, lowLimit = number();
    else if (a == "--low-speed-unit") lowUnit = static_cast<int>(whole(0, 2));
    else if (a == "--window") {
      start = whole(INT64_MIN, INT64_MAX);
      end = whole(INT64_MIN, INT64_MAX);
    } else if (a == "--companion") companion = true;
    else if (a == "--points") points = true;
    else {
      std::fprintf(stderr, "trackdump: unknown argument %s\n", a.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // A file that cannot be opened is said with its reason, and nothing more is tried.
  auto file = recorder::OpenPointFile::open(argv[1]);
  if (!file) {
    std::fprintf(stderr, "trackdump: %s\n", file.error().message.c_str());
    return 1;
  }
  recorder::ConsoleRecorderServices services;
  recorder::CTrackApi store(companion ? recorder::TrackApiVariant::Companion : recorder::TrackApiVariant::Viewer,
                            &services);
  store.SetTimeZone(computerZone ? 1 : 0, static_cast<int16_t>(zone));
  store.SetStopDuration(static_cast<int16_t>(stopDuration));
  store.SetLowSpeedFilter(lowSpeed ? 0 : 1, static_cast<float>(lowLimit), static_cast<int16_t>(lowUnit));
  const recorder::LoadFilterArgs args = recorder::LoadFilterArgs::fromSettings(settings, start, end);
  if (store.LoadFromFile(*file, args.noFilter, args.maxSpeed, args.minAltitude, args.maxAltitude, args.altitudeJump,
                         args.distanceJump, &args.startTime, &args.endTime) < 0) {
    std::fprintf(stderr, "trackdump: no point kept from %s\n", argv[1]);
    return 1;
  }
  std::fputs(trackdump::formatSummary(trackdump::summarize(store), unit).c_str(), stdout);
  if (points) std::fputs(trackdump::formatPoints(store).c_str(), stdout);
  return 0;
}
