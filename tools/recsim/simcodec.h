#pragma once
// The simulated recorder's own wire codec: SiRF and UBX frames and NMEA sentences as the unit on
// the far end writes and reads them. Written apart from the program's codec on purpose, so that
// tests that pit one against the other really cross-check the two.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace recsim {

using Bytes = std::vector<uint8_t>;

Bytes sirfFrame(const Bytes& payload);
Bytes ubxFrame(uint8_t cls, uint8_t id, const Bytes& payload);
// "$<body>*HH\r\n".
std::string nmeaSentence(const std::string& body);

void appendBe16(Bytes& b, uint32_t v);
void appendBe32(Bytes& b, uint32_t v);
void appendLe16(Bytes& b, uint32_t v);
void appendLe32(Bytes& b, uint32_t v);

// What the unit hears: frames and text lines pulled out of the host's bytes.
struct Heard {
  enum class Kind { Sirf, Ubx, Line };
  Kind kind = Kind::Line;
  uint8_t cls = 0, id = 0;  // UBX
  Bytes payload;            // SiRF and UBX payloads
  std::string line;         // a text line with its CR LF
};

class HostParser {
 public:
  void push(uint8_t byte);
  std::optional<Heard> pop();
  uint64_t badFrames() const { return bad_; }

 private:
  void scan();
  Bytes buf_;
  std::vector<Heard> ready_;
  uint64_t bad_ = 0;
};

}  // namespace recsim
