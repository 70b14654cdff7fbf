#pragma once
// Writer of VJK map data streams, used by the map-data builder. Every opcode family can be
// written; coordinates are given as map units (west negative) and turned into the stream's
// absolute or relative points. Beside the bytes, the writer keeps the lines (in the dump's text
// form) of the records that a load of the stream should make, so that a test can compare the two.
// That model covers every record the opcodes make; route labels are not modelled.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mapengine {

struct VjkAddress {
  enum Encoding { None, Short16, Long32, Compact };  // 0, 5, 9 or 4 bytes
  Encoding encoding = None;
  int32_t start = 0;
  int32_t end = 0;
  uint8_t flags = 0;
};

class VjkWriter {
 public:
  // The header; `firstId` is the id the first record of the load will take.
  explicit VjkWriter(int16_t marker = 0, int16_t version = 131, int32_t firstId = 1);

  void blockMarker(char letter, const std::array<uint8_t, 8>& bytes);  // 0
  void end();  // 1: later records are written but not expected
  void fileHeader(int16_t scaleFlag);                                  // 2
  void blockExtent(int32_t xa, int32_t xb, int32_t ya, int32_t yb);    // 3
  void featureCode(uint8_t code);                                      // 4
  void text(std::string_view s);                                       // 5
  void nameRef(int32_t delta);                                         // 6
  void nameRef16(uint16_t delta);                                      // 10
  void box(uint8_t style, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t n);  // 7
  void values(const std::vector<int32_t>& v);                          // 8
  void separator();                                                    // 9
  void nop();                                                          // 11
  void stop(uint8_t opcode);                                           // 12..16 or any unused
  void unsignedLabel(int32_t x, int32_t y, std::string_view s);        // 23: offsets 0..65535 from the base
  void place(int32_t x, int32_t y, int32_t a, int32_t b, int16_t c, std::string_view s);  // 84
  void label(uint8_t opcode, int32_t x, int32_t y, std::string_view s);                    // 87, 88

  // The families; `absolute` picks the point form (relative points are offsets from the base
  // point of the last block extent and must fit 16 bits). Each returns the opcode written.
  uint8_t point(const VjkAddress& a, bool absolute, int32_t x, int32_t y, const std::array<uint8_t, 8>& data);
  uint8_t shortSegment(const VjkAddress& a, bool absolute, int32_t x, int32_t y, int16_t dx, int16_t dy);
  uint8_t segment(const VjkAddress& a, bool absolute, int32_t x, int32_t y, int dx, int dy);  // -127..128
  // Kind 12..15; `pairs` as stored (kinds 14 and 15: byte values 0..255).
  uint8_t polyline(int kind, const VjkAddress& a, bool absolute, int32_t x, int32_t y,
                   const std::vector<std::pair<int32_t, int32_t>>& pairs);
  // A polyline whose declared count differs from the pairs that follow (for skip tests).
  void polylineCount(int kind, int16_t n, int32_t x, int32_t y, std::span<const uint8_t> pairBytes);

  void raw(std::span<const uint8_t> bytes);

  const std::vector<uint8_t>& bytes() const { return out_; }
  const std::vector<std::string>& expected() const { return expected_; }

 private:
  void u8(uint32_t v) { out_.push_back(uint8_t(v)); }
  void i16(int32_t v);
  void i24(int32_t v);
  void i32(int32_t v);
  void pstr(std::string_view s);
  void address(const VjkAddress& a);
  void pointOperand(bool absolute, int32_t x, int32_t y);
  static uint8_t addressBits(const VjkAddress& a);
  int32_t nextId() { return id_++; }
  void expect(std::string line) {
    if (!ended_) expected_.push_back(std::move(line));
  }

  std::vector<uint8_t> out_;
  std::vector<std::string> expected_;
  int32_t id_;
  uint8_t code_ = 23;
  int32_t baseX_ = 0, baseY_ = 0;
  int32_t nameBase_;
  std::array<uint8_t, 4> tag_{};
  bool scaled_ = false;
  bool ended_ = false;
};

}  // namespace mapengine
