#include "mapcontrol/engine/startupload.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "platform/core/files.h"

namespace mapengine {
namespace {

std::map<std::string, std::vector<uint8_t>>& resourceCache() { return startupState().resources; }

// Frees the pages of the map files that a repeated start-up load drops. Files under tags above 1
// go by tag; the base map of the first load holds tag 1, which only EmsFreeAll releases, and that
// is done only when every live page belongs to the dropped files.
void freeDroppedFiles() {
  Engine& e = engine();
  MapFiles& files = mapFiles();
  if (files.count() == 0) return;
  std::set<int32_t> tags;
  bool lowTag = false;
  for (int i = 1; i <= files.count(); ++i) {
    const int16_t t = files.entry(i).tag;
    tags.insert(t);
    if (t <= 1) lowTag = true;
  }
  bool onlyFiles = true;
  for (int i = 0; i <= e.pool.highest(); ++i) {
    const int16_t t = e.pool.slot(i).tag;
    if (t != 0 && !tags.count(t)) onlyFiles = false;
  }
  if (lowTag && onlyFiles) {
    e.pool.EmsFreeAll();
  } else {
    for (int i = 1; i <= files.count(); ++i) files.FreeMapFilePages(i);
    if (lowTag) NoteError();  // the tag-1 pages stay until the next EmsFreeAll
  }
  e.records.ResetRecordStore();
  files.clear();
  e.pool.EmsCompact();
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

StartupState& startupState() { return engine().startup(); }

std::span<const uint8_t> MapResource(std::string_view type) {
  std::string dir = startupState().ResourceDir;
  if (dir.empty()) dir = configState().DataConfigDir;
  if (dir.empty()) dir = engine().DataDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string name = std::string(type) + ".ZIP";
  std::string path = dir + name;
  // A host that keeps the resources with its map data (as the map-data builder writes its data
  // folders) finds them in the state data folder it named, when the data directory has none.
  if (!fileExists(path)) {
    std::string states = mapSettings().Path_states;
    if (!states.empty() && states.back() != '/') states += '/';
    if (!states.empty() && fileExists(states + name)) path = states + name;
  }
  auto& cache = resourceCache();
  auto it = cache.find(path);
  if (it == cache.end()) {
    auto bytes = platform::readFileBytes(path);
    it = cache.emplace(path, bytes ? std::move(*bytes) : std::vector<uint8_t>{}).first;
  }
  return it->second;
}

void InitViewDefaults() {
  Engine& e = engine();
  TViewRec& v = CurView();
  // Any aspect that is not a finite positive number would make every scale of the view useless.
  if (!(std::isfinite(v.Aspect) && v.Aspect > 0)) v.Aspect = 1.0;
  e.EngineError = false;
  v.Left = 0;
  v.Bottom = 0;
  v.ScaleX = ScaleForMiles(500);
  v.ScaleY = v.ScaleX / v.Aspect;
  SavePrevView();
  mapSettings().resetListChoices();
  e.records.ResetRecordStore();
  // The pool is shared by every control of the process: while another control has map files
  // registered, their pages stay (freeing them would leave its table pointing at freed pages).
  if (mapFiles().count() == 0) {
    e.pool.EmsFreeAll();
    e.pool.CurrentTag = 0;
  }
}

platform::Status StartupLoad() {
  Engine& e = engine();
  ConfigState& config = configState();
  // The configuration file is the user's own, in the per-user configuration folder; the data
  // folder's file gives the settings of a user who has none yet.
  auto folder = platform::userFolder(platform::UserFolder::Config, "Geodrel40");
  config.ConfigDir = folder ? folder->string() : engine().DataDir;
  if (!config.ConfigDir.empty() && config.ConfigDir.back() != '/') config.ConfigDir += '/';
  config.DataConfigDir = engine().DataDir;
  InitFeatureClasses();
  freeDroppedFiles();
  e.records.ResetRecordStore();
  e.pool.CurrentTag = 0;
  mapFiles().clear();
  resourceCache().clear();
  ForgetMissingTiles();
  InstallZoomWindows();

  VjkLoader& loader = vjkLoader();
  loader.resources = [](std::string_view type) { return MapResource(type); };
  loader.featureClass = [](uint8_t code) { return featureClasses().FeatureClass[code]; };
  e.IoError = false;
  MapFiles& files = mapFiles();
  files.BeginBaseMap();
  loader.LoadNamedMapFile(1, "VEXEL.ZIP");
  files.EndBaseMap();
  platform::Status base;
  if (files.count() == 1) {
    files.SelectMapFile(1);
  } else {
    base = platform::Status::failure("the base map VEXEL.ZIP did not load: " + loader.LoadFailure);
    TraceLine(base.message());
  }

  const std::string dir = engine().DataDir;
  StartupState& s = startupState();
  if (const std::string city = dir + "Autoload.cty"; fileExists(city) && s.loadCityFile) s.loadCityFile(city);
  if (const std::string streets = dir + "Autoload.str"; fileExists(streets) && s.loadStreetFile)
    s.loadStreetFile(streets);
  return base;
}

}  // namespace mapengine
