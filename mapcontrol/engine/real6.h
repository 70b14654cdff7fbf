#pragma once
// Six-byte reals, map units and the saturating roundings that bring engine arithmetic back to
// integers.
//
// A six-byte real is little-endian: byte 0 the exponent biased by 129 (0 = the value zero,
// whatever else the bytes hold), bytes 1..4 mantissa bits 0..31, byte 5 bits 0..6 mantissa bits
// 32..38 and bit 7 the sign. Value = (-1)^sign * (1 + m / 2^39) * 2^(e - 129). Arithmetic is done
// in double; a value "held as" a six-byte real is a double rounded to what the six bytes keep.
#include <array>
#include <cstdint>
#include <optional>

namespace mapengine {

// A signed 32-bit map coordinate in 1/15625 degree (64 millionths of a degree).
using MapUnit = int32_t;

inline constexpr double kDegPerUnit = 6.4e-5;
inline constexpr double kUnitsPerDeg = 15625.0;

class Real6 {
 public:
  Real6() = default;

  // Nullopt on overflow (a biased exponent above 255, infinity, NaN). Values too small for
  // the format become zero. The mantissa is rounded to 39 bits, halves away from zero.
  static std::optional<Real6> fromDouble(double d);
  // Exact.
  double toDouble() const;

  static Real6 fromBytes(const uint8_t* p) {
    Real6 r;
    for (int i = 0; i < 6; ++i) r.b_[static_cast<size_t>(i)] = p[i];
    return r;
  }
  void toBytes(uint8_t* out) const {
    for (int i = 0; i < 6; ++i) out[i] = b_[static_cast<size_t>(i)];
  }
  const std::array<uint8_t, 6>& bytes() const { return b_; }

  friend bool operator==(const Real6& a, const Real6& b) { return a.b_ == b.b_; }

 private:
  std::array<uint8_t, 6> b_{};
};

// d rounded to the precision of a six-byte real; nullopt on overflow.
std::optional<double> asReal6(double d);
// The same for values known to be in range (tables, constants, scales); an overflow gives d as
// it is and notes the fault with NoteError.
double heldReal6(double d);

// Round to the nearest integer, halves to the even neighbour, saturated: values whose magnitude
// reaches 2147483647 give 2147483647 when positive and -2147483647 otherwise (NaN included).
// Never fails.
int32_t SafeRound(double r);

// Round, halves to even, when |d| < 2147483647; otherwise 1 with EngineError set, so that an
// absurd scale shows up as an error instead of a wrapped coordinate.
int32_t SafeRoundDbl(double d);

// Round halves to even / truncate toward zero into *out; false when the result does not fit in
// 32 bits or d is not finite (the engine's arithmetic failure).
bool roundToInt32(double d, int32_t* out);
bool truncToInt32(double d, int32_t* out);

}  // namespace mapengine
