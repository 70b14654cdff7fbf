#pragma once
// The control's start-up work: the view defaults when a control is created, and the initial load
// (configuration folder, feature classes, the base map from the control's resources, the user's
// autoload files).
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace mapengine {

struct StartupState {
  // The folder that holds the control's map resources ("VEXEL.ZIP", "HMAP.ZIP"); empty: the data
  // directory at the start-up load.
  std::string ResourceDir;
  // Readers of the user's autoload files, set by the units that own them (city labels, and the
  // map object's user street reader). Unset readers skip their file.
  std::function<void(const std::string& path)> loadCityFile;
  std::function<void(const std::string& path)> loadStreetFile;
  // The resource archives read by the current start-up load, by path.
  std::map<std::string, std::vector<uint8_t>> resources;
  // The map control's initial load ran in this engine start: every later control shares what it
  // loaded (the base map, the autoload files, the configuration) instead of loading it again.
  bool ControlLoaded = false;
};

StartupState& startupState();

// The control's data directory as a whole path, and setting it.

// The bytes of the control's resource archive of a type ("VEXEL", "HMAP"): from ResourceDir, else
// the data directory, else the state data folder; empty when missing. The bytes stay valid until
// the next start-up load.
std::span<const uint8_t> MapResource(std::string_view type);

// Called by the map control's constructor.
void InitViewDefaults();
// Called by the map control's initial load. The map stays usable without a base map; the result
// says why the base map did not load, for the host to show or trace.
platform::Status StartupLoad();

}  // namespace mapengine
