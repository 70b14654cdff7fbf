#include "loadfixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "platform/core/files.h"

namespace loadtest {

std::filesystem::path scratchDir(const std::string& name) { return testsupport::scratchDir("mapengine_load", name); }

std::map<std::string, ManifestEntry> readManifest(const std::filesystem::path& folder) {
  std::map<std::string, ManifestEntry> m;
  std::istringstream in(readText(folder / "manifest.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    ManifestEntry e;
    f >> e.archive >> e.member >> e.records >> e.extent[0] >> e.extent[1] >> e.extent[2] >> e.extent[3];
    m[e.member] = e;
  }
  return m;
}

std::vector<std::string> registeredNames() {
  std::vector<std::string> names;
  auto& files = mapengine::mapFiles();
  for (int i = 1; i <= files.count(); ++i) names.push_back(files.entry(i).name.str());
  return names;
}

}  // namespace loadtest

void LoadFixture::SetUp() {
  using namespace mapengine;
  engine().start();
  ResetConfigSettings();
  mapFiles().clear();
  mapFiles().rotated = false;
  mapFiles().StreetDetailScale = 0.5;
  ForgetMissingTiles();
  viewLoadState() = ViewLoadState{};
  startupState() = StartupState{};
  configState().ConfigDir.clear();
  configState().DataConfigDir.clear();
  configState().AutoConfig = true;
  configState().extensions.clear();
  InitClassDefaults();
  dir = loadtest::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  engine().DataDir = dir.string() + "/";
}

void LoadFixture::TearDown() {
  using namespace mapengine;
  mapFiles().clear();
  vjkLoader().resources = nullptr;
  vjkLoader().featureClass = nullptr;
  engine().stop();
}
