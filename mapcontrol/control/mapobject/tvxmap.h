#pragma once
// Tvxmap: the map object as the control registers it. It adds no state of its own: its published
// properties and operations are the map object's; it adds reading and writing a configuration
// file by path, which repaints nothing and copies nothing back into the map object's fields.
#include <string>

#include "mapcontrol/control/mapobject/tvxobject.h"
#include "platform/core/result.h"

namespace mapcontrol {

class Tvxmap : public TVxObject {
 public:
  explicit Tvxmap(QWidget* parent = nullptr);

  // The configuration file at `path` (a whole UTF-8 path); failures say why.
  platform::Status LoadConfig(const std::string& path);
  platform::Status SaveConfig(const std::string& path);
};

}  // namespace mapcontrol
