/*
 * Adds reading and writing a configuration file by path to the map object, refusing an empty path
 * before the engine is asked.
 */
#include "mapcontrol/control/mapobject/tvxmap.h"

#include "mapcontrol/engine/mapconfig.h"

namespace mapcontrol {

Tvxmap::Tvxmap(QWidget* parent) : TVxObject(parent) { setDesignWord("GEODREL VERSION"); }

platform::Status Tvxmap::LoadConfig(const std::string& path) {
  if (path.empty()) return platform::Status::failure("No configuration file was named");
  // The engine's status is returned unchanged.
  return mapengine::ReadConfigFile(path);
}

platform::Status Tvxmap::SaveConfig(const std::string& path) {
  if (path.empty()) return platform::Status::failure("No configuration file was named");
  return mapengine::WriteConfigFile(path);
}

}  // namespace mapcontrol
