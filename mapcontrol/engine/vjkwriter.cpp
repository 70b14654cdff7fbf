#include "mapcontrol/engine/vjkwriter.h"

#include <algorithm>

#include "mapcontrol/engine/vjkdump.h"

namespace mapengine {

using namespace vjkdump;

VjkWriter::VjkWriter(int16_t marker, int16_t version, int32_t firstId)
    : id_(firstId), nameBase_(firstId - 1) {
  i16(marker);
  i16(version);
}

void VjkWriter::i16(int32_t v) {
  u8(uint32_t(v));
  u8(uint32_t(v) >> 8);
}
void VjkWriter::i24(int32_t v) {
  u8(uint32_t(v));
  u8(uint32_t(v) >> 8);
  u8(uint32_t(v) >> 16);
}
void VjkWriter::i32(int32_t v) {
  i16(v & 0xFFFF);
  i16(int32_t(uint32_t(v) >> 16));
}
void VjkWriter::pstr(std::string_view s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  u8(uint32_t(n));
  out_.insert(out_.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
}

void VjkWriter::raw(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void VjkWriter::blockMarker(char letter, const std::array<uint8_t, 8>& bytes) {
  u8(0);
  u8(uint8_t(letter));
  raw(bytes);
  if (letter == 'M' || letter == 'S' || letter == 'C') std::copy(bytes.begin() + 4, bytes.end(), tag_.begin());
  if (letter == 'T') nameBase_ = id_ - 1;
}

void VjkWriter::end() {
  u8(1);
  ended_ = true;
}

void VjkWriter::fileHeader(int16_t scaleFlag) {
  u8(2);
  i24(0);
  i24(0);
  raw(std::array<uint8_t, 6>{0x83, 0, 0, 0, 0, 0x20});  // the version as a six-byte real: 5.0
  i16(scaleFlag);
  i16(0);
  i16(0);
  for (int k = 0; k < 4; ++k) i24(0);
  scaled_ = scaleFlag == 1;
}

void VjkWriter::blockExtent(int32_t xa, int32_t xb, int32_t ya, int32_t yb) {
  u8(3);
  i24(-xa);
  i24(-xb);
  i24(ya);
  i24(yb);
  baseX_ = xa;
  baseY_ = ya;
  nameBase_ = id_ - 1;
}

void VjkWriter::featureCode(uint8_t code) {
  u8(4);
  u8(code);
  code_ = code;
}

void VjkWriter::text(std::string_view s) {
  u8(5);
  pstr(s);
  const int32_t id = nextId();
  expect(textLine(id, s.substr(0, 255)));
}

void VjkWriter::nameRef(int32_t delta) {
  u8(6);
  i32(delta);
  const int32_t id = nextId();
  expect(nameRefLine(id, nameBase_ + delta));
}

void VjkWriter::nameRef16(uint16_t delta) {
  u8(10);
  i16(delta);
  const int32_t id = nextId();
  expect(nameRefLine(id, nameBase_ + delta));
}

void VjkWriter::box(uint8_t style, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t n) {
  u8(7);
  u8(style);
  for (int32_t v : {a1, a2, a3, a4, n}) i32(v);
  if (a1 && a2 && a3 && a4 && n > 1) {
    const int32_t v[4] = {a1, a2, a3, a4};
    const int32_t id = nextId();
    expect(boxLine(id, style, int16_t(n), tag_, v));
  } else if (n >= 1) {
    expect(separatorLine(nextId()));
  }
}

void VjkWriter::values(const std::vector<int32_t>& v) {
  u8(8);
  i16(int32_t(v.size()));
  for (int32_t x : v) i32(x);
  if (v.size() <= 255) expect(valuesLine(nextId(), v));
}

void VjkWriter::separator() {
  u8(9);
  expect(separatorLine(nextId()));
}

void VjkWriter::nop() { u8(11); }
void VjkWriter::stop(uint8_t opcode) {
  u8(opcode);
  ended_ = true;
}

void VjkWriter::unsignedLabel(int32_t x, int32_t y, std::string_view s) {
  u8(23);
  i16(x - baseX_);
  i16(y - baseY_);
  pstr(s);
  if (!s.empty()) expect(labelLine(nextId(), code_, 0, x, y, s.substr(0, 120)));
}

void VjkWriter::place(int32_t x, int32_t y, int32_t a, int32_t b, int16_t c, std::string_view s) {
  u8(84);
  i24(-x);
  i24(y);
  i24(a);
  i24(b);
  i16(c);
  pstr(s);
  if (!s.empty()) expect(placeLine(nextId(), code_, x, y, a, b, c, s.substr(0, 120)));
}

void VjkWriter::label(uint8_t opcode, int32_t x, int32_t y, std::string_view s) {
  u8(opcode);
  i24(-x);
  i24(y);
  pstr(s);
  if (!s.empty()) expect(labelLine(nextId(), code_, 0, x, y, s.substr(0, 120)));
}

uint8_t VjkWriter::addressBits(const VjkAddress& a) {
  switch (a.encoding) {
    case VjkAddress::None: return 0;
    case VjkAddress::Short16: return 0x20;
    case VjkAddress::Long32: return 0x80;
    case VjkAddress::Compact: return 0xA0;
  }
  return 0;
}

void VjkWriter::address(const VjkAddress& a) {
  switch (a.encoding) {
    case VjkAddress::None: break;
    case VjkAddress::Short16:
      i16(a.start);
      i16(a.end);
      u8(a.flags);
      break;
    case VjkAddress::Long32:
      i32(a.start);
      i32(a.end);
      u8(a.flags);
      break;
    case VjkAddress::Compact:
      i16(a.start);
      u8(uint32_t(a.end - a.start + 127));
      u8(a.flags);
      break;
  }
}

void VjkWriter::pointOperand(bool absolute, int32_t x, int32_t y) {
  if (absolute) {
    i24(-x);
    i24(y);
  } else {
    i16(x - baseX_);
    i16(y - baseY_);
  }
}

uint8_t VjkWriter::point(const VjkAddress& a, bool absolute, int32_t x, int32_t y, const std::array<uint8_t, 8>& data) {
  const uint8_t bits = addressBits(a);
  // With an address range the point bit means a relative point.
  const uint8_t op = uint8_t(25 | bits | ((bits ? !absolute : absolute) ? 0x40 : 0));
  u8(op);
  address(a);
  pointOperand(absolute, x, y);
  raw(data);
  const bool has = bits != 0;
  expect(pointLine(nextId(), code_, x, y, data, has ? a.start : 0, has ? int16_t(a.end - a.start) : 0,
                                has ? a.flags : 0));
  return op;
}

uint8_t VjkWriter::shortSegment(const VjkAddress& a, bool absolute, int32_t x, int32_t y, int16_t dx, int16_t dy) {
  const uint8_t bits = addressBits(a);
  const uint8_t op = uint8_t(26 | bits | (absolute ? 0x40 : 0));
  u8(op);
  address(a);
  pointOperand(absolute, x, y);
  i16(dx);
  i16(dy);
  const bool has = bits != 0;
  expect(shortSegmentLine(nextId(), code_, x, y, dx, dy, has ? a.start : 0,
                                       has ? int16_t(a.end - a.start) : 0, has ? a.flags : 0));
  return op;
}

uint8_t VjkWriter::segment(const VjkAddress& a, bool absolute, int32_t x, int32_t y, int dx, int dy) {
  const uint8_t bits = addressBits(a);
  const uint8_t op = uint8_t(27 | bits | (absolute ? 0x40 : 0));
  u8(op);
  address(a);
  pointOperand(absolute, x, y);
  u8(uint32_t(dx + 127));
  u8(uint32_t(dy + 127));
  const bool has = bits != 0;
  expect(segmentLine(nextId(), has, code_, x, y, dx, dy, has ? a.start : 0,
                                  has ? int16_t(a.end - a.start) : 0, has ? a.flags : 0));
  return op;
}

uint8_t VjkWriter::polyline(int kind, const VjkAddress& a, bool absolute, int32_t x, int32_t y,
                            const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  const uint8_t op = uint8_t(kind | 0x10 | addressBits(a) | (absolute ? 0x40 : 0));
  u8(op);
  address(a);
  pointOperand(absolute, x, y);
  i16(int32_t(pairs.size()));
  std::vector<uint8_t> steps;
  for (const auto& [dx, dy] : pairs) {
    for (int32_t v : {dx, dy}) {
      if (kind == 12) {
        for (int k = 0; k < 4; ++k) steps.push_back(uint8_t(uint32_t(v) >> (8 * k)));
      } else if (kind == 13) {
        steps.push_back(uint8_t(v));
        steps.push_back(uint8_t(uint32_t(v) >> 8));
      } else {
        steps.push_back(uint8_t(v));
      }
    }
  }
  raw(steps);
  int32_t start = a.encoding == VjkAddress::None ? 0 : a.start;
  if (code_ == 8) start = int32_t((uint32_t(start) & 0xFF000000u) | tag_[0] | tag_[1] << 8 | tag_[2] << 16);
  const int32_t span = a.encoding == VjkAddress::None ? 0 : a.end - a.start;
  const int limit = kind == 12 ? 2000 : 3300;
  if (int(pairs.size()) <= limit) {
    expect(polylineLine(nextId(), kind + (scaled_ ? 128 : 0), code_, int(pairs.size()), start, span,
                                     a.encoding == VjkAddress::None ? 0 : a.flags, x, y, steps));
  }
  return op;
}

void VjkWriter::polylineCount(int kind, int16_t n, int32_t x, int32_t y, std::span<const uint8_t> pairBytes) {
  u8(uint32_t(kind | 0x10 | 0x40));
  pointOperand(true, x, y);
  i16(n);
  raw(pairBytes);
}

}  // namespace mapengine
