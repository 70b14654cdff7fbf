#pragma once
// Area files (".are", and the real-time area file "Last.are"): a stored map extent, 40 bytes,
// little-endian: int32 -1, the letters "AREA", then four doubles in degrees: west longitude,
// north latitude, east longitude, south latitude. Read and written here only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"

namespace recorder {

inline constexpr size_t kAreaFileSize = 40;

// The extent of an area file's bytes; none unless they start with -1 and "AREA" and hold an
// extent a map can show: four finite numbers within -180..180 and -90..90, west below east and
// south below north (bytes after the 40th are not looked at).
std::optional<GeoArea> parseAreaFile(std::span<const uint8_t> bytes);
std::array<uint8_t, kAreaFileSize> areaFileBytes(const GeoArea& area);

// Reads at most the first 40 bytes of a file; none for a file that cannot be read or is no area file.
std::optional<GeoArea> readAreaFile(const std::filesystem::path& path);
// Writes the file whole (a temporary name renamed into place).
platform::Status writeAreaFile(const std::filesystem::path& path, const GeoArea& area);

}  // namespace recorder
