// Class and interface ids read from the settings store and from command lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/comlite/guid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto g = comlite::Guid::parse(text)) {
    // Whatever parses formats back to a text that parses to the same identity.
    const std::string again = g->toString();
    if (comlite::Guid::parse(again) != g || again.size() != 38) std::abort();
  }
  return 0;
}
