/*
 * Converts a map extent to and from a fixed 40-byte image and moves that image to and from disk.
 * Reading hands whatever the file yields to the parser, which does the checking. Writing checks
 * nothing, so an extent the parser would refuse can be stored but not read back.
 */
#include "recorder/dialogs/areafile.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/files.h"

namespace recorder {

namespace {
constexpr uint8_t kMagic[8] = {0xFF, 0xFF, 0xFF, 0xFF, 'A', 'R', 'E', 'A'};

// Building from the highest byte down makes the result independent of the host's byte order: six
// zero bytes, then F0 and 3F, give 0x3FF0000000000000, which is 1.0.
double readDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void writeDouble(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}
}  // namespace

std::optional<GeoArea> parseAreaFile(std::span<const uint8_t> bytes) {
  // The size test comes first, because the comparison and the last read (8 bytes at offset 32)
  // need all 40 bytes.
  if (bytes.size() < kAreaFileSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  GeoArea a;
  a.west = readDouble(bytes.data() + 8);
  a.north = readDouble(bytes.data() + 16);
  a.east = readDouble(bytes.data() + 24);
  a.south = readDouble(bytes.data() + 32);
  // Only an extent a map can show: numbers, on the globe, west of east and south of north (the
  // writer always stores it so); anything else is ignored like a wrong magic.
  for (double v : {a.west, a.north, a.east, a.south}) {
    // NaN compares false with everything, so the range test below would let it through.
    if (!std::isfinite(v)) return std::nullopt;
  }
  if (a.west < -180 || a.east > 180 || a.south < -90 || a.north > 90) return std::nullopt;
  // Equal edges fail too, and so does an extent across the 180th meridian, such as west 170 and
  // east -170.
  if (!(a.west < a.east) || !(a.south < a.north)) return std::nullopt;
  return a;
}

std::array<uint8_t, kAreaFileSize> areaFileBytes(const GeoArea& area) {
  std::array<uint8_t, kAreaFileSize> out{};
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  writeDouble(out.data() + 8, area.west);
  writeDouble(out.data() + 16, area.north);
  writeDouble(out.data() + 24, area.east);
  writeDouble(out.data() + 32, area.south);
  return out;
}

std::optional<GeoArea> readAreaFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  uint8_t buf[kAreaFileSize];
  in.read(reinterpret_cast<char*>(buf), sizeof buf);
  // A short file gives a smaller count, which the parser's size test refuses.
  return parseAreaFile(std::span<const uint8_t>(buf, static_cast<size_t>(in.gcount())));
}

platform::Status writeAreaFile(const std::filesystem::path& path, const GeoArea& area) {
  const auto bytes = areaFileBytes(area);
  return platform::writeFileAtomic(path, std::span<const uint8_t>(bytes.data(), bytes.size()));
}

}  // namespace recorder
