#pragma once
// Signed fields of the map, street and picture files, read in place from a byte buffer at any
// alignment. The files are little-endian, as are the machines the engine runs on.
#include <cstdint>
#include <cstring>

namespace mapengine {

inline int32_t rd32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline int16_t rd16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace mapengine
