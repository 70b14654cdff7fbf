// Number texts from files and the serial line: parsing never crashes, and what parses formats back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::parseDouble(text);
  platform::parseInt(text);
  platform::leadingDouble(text);
  platform::leadingInt(text);
  if (auto deg = platform::parseDegreesMinutes(text)) {
    if (*deg < 1e6) {
      const std::string back = platform::formatDegreesMinutes(*deg, 3, 6);
      const auto again = platform::parseDegreesMinutes(back);
      if (!again || std::fabs(*again - *deg) > 1e-6) __builtin_trap();
    }
  }
  return 0;
}
