#include "tools/recsim/simcodec.h"

#include <cstdio>

namespace recsim {

void appendBe16(Bytes& b, uint32_t v) {
  b.push_back((v >> 8) & 0xFF);
  b.push_back(v & 0xFF);
}
void appendBe32(Bytes& b, uint32_t v) {
  appendBe16(b, v >> 16);
  appendBe16(b, v & 0xFFFF);
}
void appendLe16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void appendLe32(Bytes& b, uint32_t v) {
  appendLe16(b, v & 0xFFFF);
  appendLe16(b, v >> 16);
}

Bytes sirfFrame(const Bytes& payload) {
  Bytes f{0xA0, 0xA2};
  appendBe16(f, static_cast<uint32_t>(payload.size()));
  unsigned sum = 0;
  for (uint8_t b : payload) {
    f.push_back(b);
    sum = (sum + b) % 32768;
  }
  appendBe16(f, sum);
  f.push_back(0xB0);
  f.push_back(0xB3);
  return f;
}

Bytes ubxFrame(uint8_t cls, uint8_t id, const Bytes& payload) {
  Bytes f{0xB5, 0x62, cls, id};
  appendLe16(f, static_cast<uint32_t>(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  unsigned a = 0, b = 0;
  for (std::size_t i = 2; i < f.size(); ++i) {
    a = (a + f[i]) & 0xFF;
    b = (b + a) & 0xFF;
  }
  f.push_back(static_cast<uint8_t>(a));
  f.push_back(static_cast<uint8_t>(b));
  return f;
}

std::string nmeaSentence(const std::string& body) {
  unsigned x = 0;
  for (unsigned char c : body) x ^= c;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x & 0xFF);
  return "$" + body + tail;
}

void HostParser::push(uint8_t byte) {
  buf_.push_back(byte);
  scan();
}

std::optional<Heard> HostParser::pop() {
  if (ready_.empty()) return std::nullopt;
  Heard h = std::move(ready_.front());
  ready_.erase(ready_.begin());
  return h;
}

void HostParser::scan() {
  for (;;) {
    if (buf_.empty()) return;
    const uint8_t b0 = buf_[0];
    if (b0 == '$') {
      // A text line up to LF; give up on lines that grow absurd.
      bool broken = false;
      for (std::size_t i = 1; i < buf_.size(); ++i) {
        if (buf_[i] != '\n' && buf_[i] != '\r' && (buf_[i] < 0x20 || buf_[i] > 0x7E)) {
          broken = true;  // not a text line after all: look for a start in what follows
          break;
        }
        if (buf_[i] == '\n') {
          Heard h;
          h.kind = Heard::Kind::Line;
          h.line.assign(buf_.begin(), buf_.begin() + static_cast<long>(i) + 1);
          buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(i) + 1);
          ready_.push_back(std::move(h));
          goto again;
        }
      }
      if (broken || buf_.size() > 200) {
        buf_.erase(buf_.begin());
        continue;
      }
      return;
    }
    if (b0 == 0xA0) {
      if (buf_.size() < 2) return;
      if (buf_[1] != 0xA2) {
        buf_.erase(buf_.begin());
        continue;
      }
      if (buf_.size() < 4) return;
      const std::size_t n = (static_cast<std::size_t>(buf_[2]) << 8) | buf_[3];
      if (n > 2048) {
        ++bad_;
        buf_.erase(buf_.begin());
        continue;
      }
      if (buf_.size() < n + 8) return;
      unsigned sum = 0;
      for (std::size_t i = 0; i < n; ++i) sum = (sum + buf_[4 + i]) % 32768;
      const unsigned got = (static_cast<unsigned>(buf_[4 + n]) << 8) | buf_[5 + n];
      if (sum != got || buf_[6 + n] != 0xB0 || buf_[7 + n] != 0xB3) {
        ++bad_;
        buf_.erase(buf_.begin());
        continue;
      }
      Heard h;
      h.kind = Heard::Kind::Sirf;
      h.payload.assign(buf_.begin() + 4, buf_.begin() + 4 + static_cast<long>(n));
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(n) + 8);
      ready_.push_back(std::move(h));
      continue;
    }
    if (b0 == 0xB5) {
      if (buf_.size() < 2) return;
      if (buf_[1] != 0x62) {
        buf_.erase(buf_.begin());
        continue;
      }
      if (buf_.size() < 6) return;
      const std::size_t n = buf_[4] | (static_cast<std::size_t>(buf_[5]) << 8);
      if (n > 2048) {
        ++bad_;
        buf_.erase(buf_.begin());
        continue;
      }
      if (buf_.size() < n + 8) return;
      unsigned a = 0, b = 0;
      for (std::size_t i = 2; i < n + 6; ++i) {
        a = (a + buf_[i]) & 0xFF;
        b = (b + a) & 0xFF;
      }
      if (a != buf_[n + 6] || b != buf_[n + 7]) {
        ++bad_;
        buf_.erase(buf_.begin());
        continue;
      }
      Heard h;
      h.kind = Heard::Kind::Ubx;
      h.cls = buf_[2];
      h.id = buf_[3];
      h.payload.assign(buf_.begin() + 6, buf_.begin() + 6 + static_cast<long>(n));
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(n) + 8);
      ready_.push_back(std::move(h));
      continue;
    }
    buf_.erase(buf_.begin());
  again:;
  }
}

}  // namespace recsim
