#pragma once
// CRC-32 of zip members (the reflected polynomial 0xEDB88320, as every zip tool computes it).
#include <cstddef>
#include <cstdint>
#include <span>

namespace mapengine {

// Continues a CRC over more bytes; start with crc32Update(0, ...).
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size);

inline uint32_t crc32Of(std::span<const uint8_t> bytes) { return crc32Update(0, bytes.data(), bytes.size()); }

class Crc32 {
 public:
  void update(const uint8_t* data, size_t size) { value_ = crc32Update(value_, data, size); }
  void update(std::span<const uint8_t> bytes) { update(bytes.data(), bytes.size()); }
  uint32_t value() const { return value_; }
  void reset() { value_ = 0; }

 private:
  uint32_t value_ = 0;
};

}  // namespace mapengine
