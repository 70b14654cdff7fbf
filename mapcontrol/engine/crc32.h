#pragma once
// CRC-32 of zip members (the reflected polynomial 0xEDB88320, as every zip tool computes it).
#include <cstddef>
#include <cstdint>
#include <span>

namespace mapengine {

// Continues a CRC over more bytes; start with crc32Update(0, ...).
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size);

inline uint32_t crc32Of(std::span<const uint8_t> bytes) { return crc32Update(0, bytes.data(), bytes.size()); }

}  // namespace mapengine
