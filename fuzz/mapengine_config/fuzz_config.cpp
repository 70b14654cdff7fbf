// The configuration file reader on arbitrary text: no crash, no read outside the settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mapengine::engine().start();
  mapengine::ResetConfigSettings();
  mapengine::ReadConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
  // What was read can always be written again.
  (void)mapengine::ConfigFileText();
  return 0;
}
