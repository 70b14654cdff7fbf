#include "recorder/sirfprotocol.h"

#include <cstdio>

namespace recorder::sirf {

namespace {
void putBe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void putBe32(Bytes& out, uint32_t v) {
  putBe16(out, static_cast<uint16_t>(v >> 16));
  putBe16(out, static_cast<uint16_t>(v));
}
}  // namespace

uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t readBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint16_t checksum(std::span<const uint8_t> payload) {
  uint32_t sum = 0;
  for (uint8_t b : payload) sum = (sum + b) & 0x7FFF;
  return static_cast<uint16_t>(sum);
}

Bytes frame(std::span<const uint8_t> payload) {
  Bytes out;
  out.reserve(payload.size() + kFrameOverhead);
  out.push_back(kStart1);
  out.push_back(kStart2);
  putBe16(out, static_cast<uint16_t>(payload.size() & 0x7FFF));
  out.insert(out.end(), payload.begin(), payload.end());
  putBe16(out, checksum(payload));
  out.push_back(kEnd1);
  out.push_back(kEnd2);
  return out;
}

std::string switchToBinaryCommand() {
  const std::string body = "PSRF100,0,38400,8,1,0";
  uint8_t x = 0;
  for (char c : body) x ^= static_cast<uint8_t>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  return "$" + body + tail;
}

Bytes requestLogInfo() { return frame(Bytes{kLogInfoRequest}); }

Bytes requestLogBlock(uint32_t address) {
  Bytes p{kLogBlockRequest};
  putBe32(p, address);
  return frame(p);
}

Bytes eraseSector(uint8_t sector) { return frame(Bytes{kErase, sector}); }
Bytes eraseAll() { return frame(Bytes{kErase, kEraseAllSector}); }
Bytes requestParameters() { return frame(Bytes{kParametersRequest}); }

Bytes writeParameters(const std::array<uint16_t, 7>& words) {
  Bytes p{kParametersWrite};
  for (uint16_t w : words) putBe16(p, w);
  return frame(p);
}

Bytes restoreNmea(int nmeaBaud) {
  Bytes p{kSwitchToNmea, 0x02};
  static constexpr uint8_t kRates[10] = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  for (uint8_t rate : kRates) {
    p.push_back(rate);
    p.push_back(1);
  }
  putBe16(p, nmeaBaud == 9600 ? 9600 : 4800);
  return frame(p);
}

FrameCheck checkFrame(std::span<const uint8_t> f) {
  if (f.size() <= kFrameOverhead) return FrameCheck::TooShort;
  if (f[0] != kStart1 || f[1] != kStart2) return FrameCheck::LeadingMarker;
  const std::size_t n = f.size();
  if (f[n - 2] != kEnd1 || f[n - 1] != kEnd2) return FrameCheck::TrailingMarker;
  if (f[2] & 0x80) return FrameCheck::LengthTopBit;
  if (readBe16(&f[2]) > kMaxPayload) return FrameCheck::TooLong;
  // The sum runs over the frame's own payload span; a length field that disagrees with the
  // frame size is a corrupt frame as well.
  const auto payload = f.subspan(4, n - kFrameOverhead);
  if (readBe16(&f[2]) != payload.size()) return FrameCheck::Checksum;
  if ((f[n - 4] & 0x80) || readBe16(&f[n - 4]) != checksum(payload)) return FrameCheck::Checksum;
  return FrameCheck::Ok;
}

std::string_view checkText(FrameCheck check) {
  switch (check) {
    case FrameCheck::LeadingMarker: return "Leading Marker Error!";
    case FrameCheck::TrailingMarker: return "Trailing Marker Error!";
    case FrameCheck::TooLong: return "Data longer than 1023 bytes!";
    case FrameCheck::Checksum: return "Checksum Error!";
    default: return {};
  }
}

std::span<const uint8_t> framePayload(std::span<const uint8_t> f) {
  if (f.size() <= kFrameOverhead) return {};
  return f.subspan(4, f.size() - kFrameOverhead);
}

std::optional<LogInfo> decodeLogInfo(std::span<const uint8_t> p) {
  if (p.size() != kLogInfoLength || p[0] != kLogInfo) return std::nullopt;
  LogInfo info;
  info.firstSector = p[1];
  info.lastSector = p[2];
  info.memoryStart = readBe32(&p[3]);
  info.memoryEnd = readBe32(&p[7]);
  info.firstLoggedAddress = readBe32(&p[11]);
  info.loggedBytes = readBe32(&p[15]);
  return info;
}

std::optional<LogBlock> decodeLogBlock(std::span<const uint8_t> p) {
  if (p.size() != kLogBlockLength || p[0] != kLogBlock) return std::nullopt;
  return LogBlock{readBe32(&p[1]), p.subspan(5, kBlockSize)};
}

std::optional<uint8_t> decodeEraseAck(std::span<const uint8_t> p) {
  if (p.size() != kEraseAckLength || p[0] != kEraseAck) return std::nullopt;
  return p[1];
}

std::optional<std::array<uint16_t, 7>> decodeParameters(std::span<const uint8_t> p) {
  if (p.size() != kParametersLength || p[0] != kParameters) return std::nullopt;
  std::array<uint16_t, 7> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = readBe16(&p[1 + 2 * i]);
  return words;
}

}  // namespace recorder::sirf
