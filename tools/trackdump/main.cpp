// trackdump: loads a point file into a track store with chosen filters and zone and prints the
// kept count, bounds, day list, stop list, maximum speed and total distance.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"
#include "tracksummary.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: trackdump FILE [--zone H | --computer-zone] [--unit 0|1|2] [--stop-duration S]\n"
               "       [--no-filter] [--max-speed KMH] [--min-alt M] [--max-alt M] [--alt-jump M]\n"
               "       [--dist-jump KM] [--low-speed LIMIT [--low-speed-unit 0|1|2]]\n"
               "       [--window START END] (device times, seconds since 1970) [--companion]\n"
               "Filter values default to the viewer's settings (250 km/h, -400..5000 m, 50 m, 0.08 km).\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    usage();
    return 2;
  }
  recorder::ViewerStoreSettings settings;
  int zone = 0, unit = 0, stopDuration = 900, lowUnit = 1;
  bool computerZone = false, companion = false, lowSpeed = false;
  double lowLimit = 0;
  int64_t start = 0, end = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto number = [&]() {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "trackdump: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      const auto d = platform::parseDouble(argv[++i]);
      if (!d) {
        std::fprintf(stderr, "trackdump: %s: not a number: %s\n", a.c_str(), argv[i]);
        std::exit(2);
      }
      return *d;
    };
    if (a == "--zone") zone = static_cast<int>(number());
    else if (a == "--computer-zone") computerZone = true;
    else if (a == "--unit") unit = static_cast<int>(number());
    else if (a == "--stop-duration") stopDuration = static_cast<int>(number());
    else if (a == "--no-filter") settings.disableFilter = 1;
    else if (a == "--max-speed") settings.maxSpeed = number();
    else if (a == "--min-alt") settings.minAlt = number();
    else if (a == "--max-alt") settings.maxAlt = number();
    else if (a == "--alt-jump") settings.minAltChange = number();
    else if (a == "--dist-jump") settings.minDistChange = number();
    else if (a == "--low-speed") lowSpeed = true, lowLimit = number();
    else if (a == "--low-speed-unit") lowUnit = static_cast<int>(number());
    else if (a == "--window") {
      start = static_cast<int64_t>(number());
      end = static_cast<int64_t>(number());
    } else if (a == "--companion") companion = true;
    else {
      usage();
      return 2;
    }
  }
  if (unit < 0 || unit > 2) {
    std::fprintf(stderr, "trackdump: --unit must be 0, 1 or 2\n");
    return 2;
  }
  recorder::ConsoleRecorderServices services;
  recorder::CTrackApi store(companion ? recorder::TrackApiVariant::Companion : recorder::TrackApiVariant::Viewer,
                            &services);
  store.SetTimeZone(computerZone ? 1 : 0, static_cast<int16_t>(zone));
  store.SetStopDuration(static_cast<int16_t>(stopDuration));
  store.SetLowSpeedFilter(lowSpeed ? 0 : 1, static_cast<float>(lowLimit), static_cast<int16_t>(lowUnit));
  const recorder::LoadFilterArgs args = recorder::LoadFilterArgs::fromSettings(settings, start, end);
  if (store.LoadFile(argv[1], args) < 0) {
    std::fprintf(stderr, "trackdump: no point kept from %s\n", argv[1]);
    return 1;
  }
  std::fputs(trackdump::formatSummary(trackdump::summarize(store), unit).c_str(), stdout);
  return 0;
}
