// quorix-sample: the sample the run command opens, made at build time (nothing of it is kept in
// the tree): a recording driven through the synthetic city, a map data folder whose "data" is the
// city's map data, and a machine settings hive that names that folder as the map data path, as
// an installation would.
//   quorix-sample OUTPUT-FOLDER SYNTHETIC-MAP-FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/settings.h"
#include "tools/pointgen/pointgenerator.h"
#include "viewer/sample/sampletrack.h"
#include "viewer/viewersettings.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorix-sample OUTPUT-FOLDER SYNTHETIC-MAP-FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path out = fs::absolute(argv[1]);
  const fs::path synthetic = fs::absolute(argv[2]);
  fs::create_directories(out / "map", ec);

  const pointgen::Options o = quorixsample::sampleTrack();
  if (!pointgen::writeFile((out / "sample.qrv").string(), pointgen::generate(o))) {
    std::fprintf(stderr, "quorix-sample: cannot write %s\n", (out / "sample.qrv").c_str());
    return 1;
  }

  // The map data folder: the viewer looks for its state archive in "<map path>/data".
  const fs::path data = out / "map" / "data";
  fs::remove(data, ec);
  fs::create_directory_symlink(synthetic, data, ec);
  if (ec) {
    std::fprintf(stderr, "quorix-sample: cannot link %s to %s: %s\n", data.c_str(), synthetic.c_str(), ec.message().c_str());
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
