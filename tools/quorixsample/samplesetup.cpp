// quorix-sample: the sample the run command opens, made at build time (nothing of it is kept in
// the tree): a recording driven through the synthetic city and a machine settings hive that names
// the sample's map folder as the map data path, as an installation would. The map data folder
// ("map/data", made before by samplemap.sh) gets its search dialogs' zoom preset to 1 mile per inch,
// where the view around the presets' ZIP code and city (94607, Oakland) holds West Oakland's streets,
// and the place preset "Oakland, CA", which finds that Oakland among the country's (the run command
// hands these settings to the control as those of a user who has none yet).
//   quorix-sample OUTPUT-FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "platform/core/settings.h"
#include "tools/pointgen/pointgenerator.h"
#include "tools/quorixsample/sampletrack.h"
#include "viewer/viewersettings.h"

namespace {

// The remembered zoom choice of the ZIP code (2), area code (3) and place (4) dialogs: the third
// item, "1" mile per inch, in each of their lists; the place dialog's text names the state.
platform::Status presetSearches(const std::string& config) {
  using namespace mapengine;
  engine().start();
  ResetConfigSettings();
  if (auto s = ReadConfigFile(config); !s) return s;
  for (int dialog : {2, 3, 4}) mapSettings().ListChoices[size_t(dialog - 1)][0] = 2;
  mapSettings().LastPlace = "Oakland, CA";
  auto s = WriteConfigFile(config);
  engine().stop();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorix-sample OUTPUT-FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path out = fs::absolute(argv[1]);
  const fs::path data = out / "map" / "data";
  // The viewer looks for the state archive in "<map path>/data".
  if (!fs::exists(data / "06.AEF")) {
    std::fprintf(stderr, "quorix-sample: %s holds no map data (06.AEF)\n", data.c_str());
    return 1;
  }
  if (auto s = presetSearches((data / "Geodrel40.cfg").string()); !s) {
    std::fprintf(stderr, "quorix-sample: %s\n", s.message().c_str());
    return 1;
  }
  // The writer keeps the file it replaced as a backup; the sample needs none.
  fs::remove(data / "Geodrel40.cfb", ec);

  const pointgen::Options o = quorixsample::sampleTrack();
  if (!pointgen::writeFile((out / "sample.qrv").string(), pointgen::generate(o))) {
    std::fprintf(stderr, "quorix-sample: cannot write %s\n", (out / "sample.qrv").c_str());
    return 1;
  }

  // The machine hive lives under the first of XDG_CONFIG_DIRS with the user hive's layout: written
  // through the settings store as a user's value under that root.
  const fs::path machine = out / "machine";
  fs::create_directories(machine, ec);
  ::setenv("XDG_CONFIG_HOME", machine.c_str(), 1);
  platform::Settings key = platform::Settings::currentUser(viewer::kMachineKey);
  if (!key.writeString(viewer::kMapDataPathValue, (out / "map").string())) {
    std::fprintf(stderr, "quorix-sample: cannot write the machine settings under %s\n", machine.c_str());
    return 1;
  }
  std::printf("sample %s, map %s, machine settings %s\n", (out / "sample.qrv").c_str(), (out / "map").c_str(),
              machine.c_str());
  return 0;
}
