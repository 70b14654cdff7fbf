#pragma once
// The Shannon-Fano code tables of imploded zip members: how a list of bit lengths becomes codes,
// shared by the decoder and the encoder so that both agree bit for bit.
#include <array>
#include <cstdint>
#include <span>

namespace mapengine {

inline constexpr int kImplodeMaxCodeBits = 16;

// Codes for n symbols (n = 64 or 256) from their bit lengths (1..16), assigned the published way:
// symbols sorted by (length, value), codes counted up from zero starting with the longest, each
// written to the stream most significant bit first. `reversed[s]` is symbol s's code as it is
// read least significant bit first. Returns false when the lengths do not make a prefix code.
bool implodeAssignCodes(std::span<const uint8_t> lengths, std::span<uint16_t> reversed);

// Reverses the low `bits` bits of v.
uint32_t reverseBits(uint32_t v, int bits);

}  // namespace mapengine
