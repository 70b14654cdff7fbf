// The binary overlay reader on arbitrary bytes, then drawing and hit-testing what it read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_overlay_common.h"
#include "mapcontrol/engine/draw/overlayfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzoverlay::startEngine();
  mapengine::ReadOvrBytes(std::span<const uint8_t>(data, size));
  fuzzoverlay::exercise();
  mapengine::ClearOverlays();
  return 0;
}
