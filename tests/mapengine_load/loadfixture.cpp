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

std::filesystem::path scratchDir(const std::string& name) {
  auto cache = platform::userFolder(platform::UserFolder::Cache, "mapengine_load");
  std::filesystem::path p = (cache ? *cache : std::filesystem::temp_directory_path()) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

int run(const std::string& command, std::string* out) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    if (out) out->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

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
