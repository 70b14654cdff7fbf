#pragma once
// The map control's file version and its making date, as the about box shows them and as the
// server library reports them. The version has four parts; the about box shows the first two
// and the fourth, in hexadecimal.
#include <cstdint>

namespace mapcontrol {

struct FileVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t release = 0;
  uint16_t build = 0;

  // The two double words of a version record: major and minor, release and build.
  constexpr uint32_t mostSignificant() const { return uint32_t(major) << 16 | minor; }
  constexpr uint32_t leastSignificant() const { return uint32_t(release) << 16 | build; }
};

inline constexpr FileVersion kControlFileVersion{4, 0, 0, 3};
inline constexpr const char* kControlCreated = "6/2/25";

}  // namespace mapcontrol
