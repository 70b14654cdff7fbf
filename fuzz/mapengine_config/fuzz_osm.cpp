// The OpenStreetMap XML reader on arbitrary input: no crash, every failure an error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapcontrol/engine/engine.h"
#include "osmimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mapengine::engine().start();
  auto d = mapbuild::readOsmXml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (d) (void)d->streets.size();
  return 0;
}
