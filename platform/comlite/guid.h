#pragma once
// 128-bit identities of classes, interfaces and type libraries, written "{8-4-4-4-12}".
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comlite/export.h"

namespace comlite {

struct COMLITE_API Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  // "{01234567-89AB-CDEF-0123-456789ABCDEF}"; braces are required, hex digits of either case,
  // nothing else around it. nullopt for any other text.
  static std::optional<Guid> parse(std::string_view text);
  // For compiled-in identities; a malformed literal is a programming error and aborts.
  static Guid literal(std::string_view text);
  // Upper-case hex digits in braces, the form written into the settings store.
  std::string toString() const;
  bool isNull() const { return *this == Guid{}; }

  friend bool operator==(const Guid&, const Guid&) = default;
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

}  // namespace comlite
