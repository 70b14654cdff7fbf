#include "viewer/common/reporttext.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/numbers.h"

namespace viewer {

namespace {

// The length of the valid UTF-8 sequence at `s[i]`, 0 when there is none (overlong forms,
// surrogates and code points above U+10FFFF included).
size_t utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

template <bool Escape>
void appendClean(std::string& out, std::string_view text) {
  // Text that is UTF-8 throughout stays as it is; anything else is taken for Latin-1 whole, so a
  // legacy name does not come out half converted.
  bool utf8 = true;
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8Length(text, i);
    if (n == 0) {
      utf8 = false;
      break;
    }
    i += n;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (utf8) {
        out += static_cast<char>(c);
      } else if (c < 0xA0) {
        out += ' ';  // C1 controls of Latin-1
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      out += c == '\t' ? '\t' : ' ';
      continue;
    }
    if constexpr (Escape) {
      switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
      }
    }
    out += static_cast<char>(c);
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) { appendClean<true>(out, text); }

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  appendEscaped(out, text);
  return out;
}

std::string cleanUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendClean<false>(out, text);
  return out;
}

namespace {

// "00" to "99": coordinates are written two digits at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[size_t(2 * i)] = char('0' + i / 10);
    t[size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return t;
}();

char* putPair(char* p, unsigned v) {
  p -= 2;
  std::memcpy(p, &kDigitPairs[size_t(2 * v)], 2);
  return p;
}

}  // namespace

void appendFixed6(std::string& out, double value) {
  // value * 1e6 is off the exact product by far less than 0.001 for any coordinate-sized value,
  // so away from a tie its nearest integer is what printf rounds to; ties take printf itself.
  if (std::isfinite(value) && std::fabs(value) < 1e9) {
    const double magnitude = std::fabs(value * 1e6);
    const uint64_t units = static_cast<uint64_t>(magnitude + 0.5);  // exact below 2^52
    if (std::fabs(magnitude - static_cast<double>(units)) < 0.499) {
      char buf[32];
      char* p = buf + sizeof buf;
      auto frac = static_cast<unsigned>(units % 1000000);
      uint64_t whole = units / 1000000;
      p = putPair(p, frac % 100);
      p = putPair(p, frac / 100 % 100);
      p = putPair(p, frac / 10000);
      *--p = '.';
      while (whole >= 100) {
        p = putPair(p, static_cast<unsigned>(whole % 100));
        whole /= 100;
      }
      if (whole >= 10) p = putPair(p, static_cast<unsigned>(whole));
      else *--p = static_cast<char>('0' + whole);
      if (std::signbit(value)) *--p = '-';
      out.append(p, static_cast<size_t>(buf + sizeof buf - p));
      return;
    }
  }
  out += platform::cformat("%.6f", value);
}

std::string fixed6(double value) {
  std::string s;
  appendFixed6(s, value);
  return s;
}

bool isPlottable(double latitude, double longitude) {
  return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

}  // namespace viewer
