// companionrun: what the companion does, from the command line.
//   companionrun report FILE OUT.htm [--unit 0|1|2] [--zone H | --computer-zone] [--24h | --12h]
//                [--stop-period S]
//       loads FILE as the companion loads a recording and writes its HTML activity report. The
//       settings default to the companion's stored ones.
//   companionrun set-password
//       reads the advanced-setup password from standard input (one line) and stores its salted
//       hash in the companion's settings; an empty line removes it.
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "companion/activityreport.h"
#include "companion/advancepassword.h"
#include "companion/companionsettings.h"
#include "companion/recordingload.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: companionrun report FILE OUT.htm [--unit 0|1|2] [--zone H | --computer-zone] [--24h | --12h]\n"
               "                   [--stop-period S]\n"
               "       companionrun set-password   (reads the password from standard input)\n");
}

// Fills the settings from the stored ones, lets the options replace them one by one, then loads
// the recording and saves the report from the store. Returns 2 for a bad command line, 1 when the
// load or the save fails and 0 when the report is written.
int report(int argc, char** argv) {
  if (argc < 4) {
    usage();
    return 2;
  }
  // A local copy: the options change it for this run, and nothing here saves it back.
  companion::CompanionSettings settings;
  settings.load();
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    // Reads the option's value by moving `i` on to it, so the loop does not take the value for an
    // option. A lambda cannot return from report(), hence the exit with status 2.
    auto number = [&]() -> int {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "companionrun: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      const auto d = platform::parseDouble(argv[++i]);
      // The value must equal its own whole part: 2.0 passes as 2, while 2.5 is refused because it
      // becomes 2.
      if (!d || *d != static_cast<int>(*d)) {
        std::fprintf(stderr, "companionrun: %s: not a whole number: %s\n", a.c_str(), argv[i]);
        std::exit(2);
      }
      return static_cast<int>(*d);
    };
    if (a == "--unit") {
      settings.unit = number();
      if (settings.unit < 0 || settings.unit > 2) {
        std::fprintf(stderr, "companionrun: --unit must be 0, 1 or 2\n");
        return 2;
      }
    } else if (a == "--zone") {
      settings.timeZone = number();
      // A given zone has to switch computer time off, or a stored setting would still hold. The
      // later option wins: `--zone 3 --computer-zone` ends with computer time on and the 3 left in
      // timeZone.
      settings.usePcTime = 0;
      if (settings.timeZone < -12 || settings.timeZone > 12) {
        std::fprintf(stderr, "companionrun: --zone must lie within -12..12\n");
        return 2;
      }
    } else if (a == "--computer-zone") {
      settings.usePcTime = 1;
    } else if (a == "--24h") {
      settings.twelveHour = 0;
    } else if (a == "--12h") {
      settings.twelveHour = 1;
    } else if (a == "--stop-period") {
      settings.stopPeriod = number();
      if (settings.stopPeriod < 10 || settings.stopPeriod > 1800) {
        std::fprintf(stderr, "companionrun: --stop-period must lie within 10..1800 seconds\n");
        return 2;
      }
    } else {
      usage();
      return 2;
    }
  }
  // Declared before the store, which keeps a pointer to it, so that it is destroyed after the
  // store.
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi store(recorder::TrackApiVariant::Companion, &services);
  // The zone and the stop period go in here with the whole settings; the save below is handed only
  // the unit, the clock form and the computer-time flag.
  const companion::LoadOutcome loaded = companion::loadRecording(store, settings, argv[2]);
  if (loaded != companion::LoadOutcome::Loaded) {
    std::fprintf(stderr, "companionrun: %s: %s\n", argv[2], companion::loadOutcomeText(loaded));
    return 1;
  }
  const platform::Status saved =
      companion::saveActivityReport(argv[3], store, {settings.unit, settings.twelveHour, settings.usePcTime});
  if (!saved.ok()) {
    std::fprintf(stderr, "companionrun: cannot write the report: %s\n", saved.message().c_str());
    return 1;
  }
  return 0;
}

// Reads one line and passes it on for storing; returns 1 when the settings cannot take it.
int setPassword() {
  std::string line;
  std::getline(std::cin, line);
  // Input with Windows line ends leaves a carriage return that would become part of the password.
  // A line holding nothing else turns empty here and so counts as a removal.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const platform::Status s = companion::setPassword(QString::fromStdString(line),
                                                    platform::Settings::currentUser(companion::kProfileKey));
  if (!s.ok()) {
    std::fprintf(stderr, "companionrun: cannot store the password: %s\n", s.message().c_str());
    return 1;
  }
  std::printf(line.empty() ? "The advanced-setup password is removed.\n" : "The advanced-setup password is set.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  const std::string command = argv[1];
  if (command == "report") return report(argc, argv);
  // With a further argument the command falls through to the usage text, so a password typed on
  // the command line is not taken.
  if (command == "set-password" && argc == 2) return setPassword();
  usage();
  return 2;
}
