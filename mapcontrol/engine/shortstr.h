#pragma once
// The engine's text type: a length byte (0..255) and that many 8-bit characters. Every name,
// path, key, message and result row of the map engine is one; a field with a smaller maximum
// is cut with `cut`. Characters are bytes of the map data's code page, never re-encoded.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace mapengine {

class ShortStr {
 public:
  static constexpr int kMax = 255;

  ShortStr() = default;
  ShortStr(std::string_view s) { assign(s); }  // NOLINT: implicit by design, cut at 255
  ShortStr(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT

  // From a length-prefixed byte image; `avail` bounds what may be read (a length byte that
  // claims more than is there is cut to what is there).
  static ShortStr fromBytes(const uint8_t* p, size_t avail) {
    ShortStr s;
    if (!p || avail == 0) return s;
    const size_t n = std::min<size_t>(p[0], avail - 1);
    s.assign(std::string_view(reinterpret_cast<const char*>(p + 1), n));
    return s;
  }
  // Writes the length byte and the characters (size() + 1 bytes).
  void toBytes(uint8_t* out) const {
    out[0] = len_;
    std::memcpy(out + 1, data_.data(), len_);
  }

  void assign(std::string_view s) {
    len_ = static_cast<uint8_t>(std::min<size_t>(s.size(), kMax));
    // An empty view may have no data pointer at all.
    if (len_) std::memcpy(data_.data(), s.data(), len_);
  }
  void clear() { len_ = 0; }

  int size() const { return len_; }
  bool empty() const { return len_ == 0; }
  std::string_view view() const { return {data_.data(), len_}; }
  std::string str() const { return std::string(view()); }
  const char* data() const { return data_.data(); }
  char* data() { return data_.data(); }

  // 0-based access; `at1` is the 1-based access of the engine's algorithms, 0 past the end.
  char& operator[](int i) { return data_[static_cast<size_t>(i)]; }
  char operator[](int i) const { return data_[static_cast<size_t>(i)]; }
  uint8_t byte(int i) const { return static_cast<uint8_t>(data_[static_cast<size_t>(i)]); }
  char at1(int pos) const { return pos >= 1 && pos <= len_ ? data_[static_cast<size_t>(pos - 1)] : '\0'; }

  // Appends what fits below 255 characters.
  ShortStr& append(std::string_view s) {
    const size_t n = std::min<size_t>(s.size(), kMax - len_);
    if (n) std::memcpy(data_.data() + len_, s.data(), n);
    len_ = static_cast<uint8_t>(len_ + n);
    return *this;
  }
  ShortStr& append(char c) {
    if (len_ < kMax) data_[len_++] = c;
    return *this;
  }
  ShortStr& operator+=(std::string_view s) { return append(s); }
  ShortStr& operator+=(const char* s) { return append(std::string_view(s)); }
  ShortStr& operator+=(char c) { return append(c); }
  ShortStr& operator+=(const ShortStr& s) { return append(s.view()); }

  // Cuts the text to at most `max` characters (a field's maximum).
  ShortStr& cut(int max) {
    if (max < 0) max = 0;
    if (len_ > max) len_ = static_cast<uint8_t>(max);
    return *this;
  }
  ShortStr cutTo(int max) const {
    ShortStr s = *this;
    return s.cut(max);
  }
  void resize(int n, char fill = ' ') {
    n = std::clamp(n, 0, kMax);
    for (int i = len_; i < n; ++i) data_[static_cast<size_t>(i)] = fill;
    len_ = static_cast<uint8_t>(n);
  }

  friend bool operator==(const ShortStr& a, const ShortStr& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortStr& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortStr& a, const char* b) { return a.view() == std::string_view(b); }
  friend ShortStr operator+(ShortStr a, const ShortStr& b) { return a.append(b.view()); }
  friend ShortStr operator+(ShortStr a, std::string_view b) { return a.append(b); }
  friend ShortStr operator+(ShortStr a, const char* b) { return a.append(std::string_view(b)); }
  friend ShortStr operator+(ShortStr a, char c) { return a.append(c); }

 private:
  uint8_t len_ = 0;
  std::array<char, kMax> data_{};
};

}  // namespace mapengine
