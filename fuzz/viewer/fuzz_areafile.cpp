// Area files as the viewer reads them (an opened document, "Last.are", the stored areas): any
// bytes are read or refused, never past their end; an extent that is read writes back to the same
// 40 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "recorder/dialogs/areafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto area = recorder::parseAreaFile(std::span<const uint8_t>(data, size));
  if (!area) return 0;
  const auto bytes = recorder::areaFileBytes(*area);
  if (std::memcmp(bytes.data(), data, bytes.size()) != 0) std::abort();
  const auto again = recorder::parseAreaFile(bytes);
  if (!again || again->west != area->west || again->north != area->north || again->east != area->east ||
      again->south != area->south)
    std::abort();
  return 0;
}
