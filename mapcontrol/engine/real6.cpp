#include "mapcontrol/engine/real6.h"

#include <cmath>

#include "mapcontrol/engine/engine.h"

namespace mapengine {

std::optional<Real6> Real6::fromDouble(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  Real6 r;
  if (d == 0) return r;
  const bool neg = std::signbit(d);
  int k = 0;
  const double f = std::frexp(std::fabs(d), &k);  // |d| = f * 2^k, f in [0.5, 1)
  // 53-bit integer mantissa with its leading one at bit 52: |d| = M * 2^(k - 53).
  uint64_t M = static_cast<uint64_t>(std::ldexp(f, 53));
  int e = k + 128;  // |d| = (M / 2^52) * 2^(k - 1) and e - 129 = k - 1
  // Keep 40 bits (leading one and 39 mantissa bits); add the highest dropped bit.
  uint64_t m = (M >> 13) + ((M >> 12) & 1u);
  if (m >> 40) {  // the rounding carried into a new leading bit
    m >>= 1;
    ++e;
  }
  if (e <= 0) return r;  // too small: zero
  if (e > 255) return std::nullopt;
  const uint64_t mant = m & ((uint64_t{1} << 39) - 1);
  r.b_[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 4; ++i) r.b_[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(mant >> (8 * i));
  r.b_[5] = static_cast<uint8_t>(((mant >> 32) & 0x7F) | (neg ? 0x80 : 0));
  return r;
}

double Real6::toDouble() const {
  const int e = b_[0];
  if (e == 0) return 0.0;
  uint64_t mant = 0;
  for (int i = 0; i < 4; ++i) mant |= uint64_t{b_[static_cast<size_t>(1 + i)]} << (8 * i);
  mant |= uint64_t{b_[5] & 0x7Fu} << 32;
  const double v = std::ldexp(static_cast<double>(mant | (uint64_t{1} << 39)), e - 129 - 39);
  return (b_[5] & 0x80) ? -v : v;
}

std::optional<double> asReal6(double d) {
  const auto r = Real6::fromDouble(d);
  if (!r) return std::nullopt;
  return r->toDouble();
}

double heldReal6(double d) {
  const auto r = asReal6(d);
  if (!r) {
    NoteError();
    return d;
  }
  return *r;
}

int32_t SafeRound(double r) {
  if (std::fabs(r) < 2147483647.0) {
    const double v = std::nearbyint(r);
    // |r| just below the bound can round up to 2^31 - 1 exactly, which still fits.
    return static_cast<int32_t>(v);
  }
  return r > 0 ? 2147483647 : -2147483647;
}

int32_t SafeRoundDbl(double d) {
  if (std::fabs(d) < 2147483647.0) return static_cast<int32_t>(std::nearbyint(d));
  engine().EngineError = true;
  return 1;
}

bool roundToInt32(double d, int32_t* out) {
  if (!std::isfinite(d)) return false;
  const double v = std::nearbyint(d);
  if (v < -2147483648.0 || v > 2147483647.0) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool truncToInt32(double d, int32_t* out) {
  if (!std::isfinite(d)) return false;
  const double v = std::trunc(d);
  if (v < -2147483648.0 || v > 2147483647.0) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace mapengine
