// The overlay text reader on arbitrary text, then drawing and hit-testing what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_overlay_common.h"
#include "mapcontrol/engine/draw/overlayfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzoverlay::startEngine();
  mapengine::ReadZxqText(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzzoverlay::exercise();
  mapengine::ClearOverlays();
  return 0;
}
