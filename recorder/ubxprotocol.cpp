#include "recorder/ubxprotocol.h"

namespace recorder::ubx {

namespace {
void putLe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putLe32(Bytes& out, uint32_t v) {
  putLe16(out, static_cast<uint16_t>(v));
  putLe16(out, static_cast<uint16_t>(v >> 16));
}
void putPortBlock(Bytes& p, uint8_t port, int baud, uint16_t output) {
  p.push_back(port);
  p.insert(p.end(), 3, 0);
  putLe32(p, 0x8D0);
  // The whole 32-bit baud: speeds above 65535 (115200) must not lose their high half.
  putLe32(p, static_cast<uint32_t>(baud));
  putLe16(p, kProtoUbx);
  putLe16(p, output);
  p.insert(p.end(), 4, 0);
}
}  // namespace

uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

Checksum checksum(std::span<const uint8_t> bytes) {
  Checksum c;
  for (uint8_t b : bytes) {
    c.a = static_cast<uint8_t>(c.a + b);
    c.b = static_cast<uint8_t>(c.b + c.a);
  }
  return c;
}

Bytes frame(uint8_t cls, uint8_t id, std::span<const uint8_t> payload) {
  Bytes out{kSync1, kSync2, cls, id};
  putLe16(out, static_cast<uint16_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  const Checksum c = checksum(std::span<const uint8_t>(out).subspan(2));
  out.push_back(c.a);
  out.push_back(c.b);
  return out;
}

int effectiveBaud(int baud, int nmeaBaud) {
  if (baud != 0) return baud;
  return nmeaBaud == 9600 ? 9600 : 4800;
}

Bytes portConfig(int baud, int nmeaBaud, uint16_t outputProtocol) {
  Bytes p;
  putPortBlock(p, 1, effectiveBaud(baud, nmeaBaud), outputProtocol);
  return frame(kClassCfg, kCfgPrt, p);
}

Bytes restoreNmea(int nmeaBaud) { return portConfig(0, nmeaBaud, kProtoNmea); }

Bytes portConfigTwoPorts(int baud) {
  Bytes p;
  putPortBlock(p, 1, baud, kProtoNmea);
  putPortBlock(p, 2, baud, kProtoNmea);
  return frame(kClassCfg, kCfgPrt, p);
}

Bytes continuousMode() { return frame(kClassCfg, kCfgRxm, Bytes{0x03, 0x00}); }
Bytes powerSaveMode() { return frame(kClassCfg, kCfgRxm, Bytes{0x03, 0x01}); }

Bytes rate(uint16_t navigationRate) {
  Bytes p;
  putLe16(p, 1000);
  putLe16(p, navigationRate);
  putLe16(p, 0);
  return frame(kClassCfg, kCfgRate, p);
}

Bytes saveConfig(uint32_t saveMask) {
  Bytes p;
  putLe32(p, 0);
  putLe32(p, saveMask);
  putLe32(p, 0);
  return frame(kClassCfg, kCfgCfg, p);
}

Bytes pollLogInfo() { return frame(kClassLog, kLogInfo, {}); }
Bytes eraseLog() { return frame(kClassLog, kLogErase, {}); }

Bytes requestLogData(uint32_t firstIndex, uint32_t count) {
  Bytes p;
  putLe32(p, firstIndex);
  putLe32(p, count);
  return frame(kClassLog, kLogData, p);
}

FrameCheck checkFrame(std::span<const uint8_t> f) {
  if (f.size() <= kFrameOverhead) return FrameCheck::TooShort;
  if (f[0] != kSync1 || f[1] != kSync2) return FrameCheck::LeadingMarker;
  const std::size_t length = readLe16(&f[4]);
  if (length > kMaxPayload) return FrameCheck::TooLong;
  if (length + kFrameOverhead != f.size()) return FrameCheck::Checksum;
  const Checksum c = checksum(f.subspan(2, f.size() - 4));
  if (c.a != f[f.size() - 2] || c.b != f[f.size() - 1]) return FrameCheck::Checksum;
  return FrameCheck::Ok;
}

std::string_view checkText(FrameCheck check) {
  switch (check) {
    case FrameCheck::LeadingMarker: return "Leading Marker Error!";
    case FrameCheck::TooLong: return "Data longer than 1023 bytes!";
    case FrameCheck::Checksum: return "Checksum Error!";
    default: return {};
  }
}

std::optional<Message> frameMessage(std::span<const uint8_t> f) {
  if (checkFrame(f) != FrameCheck::Ok) return std::nullopt;
  return Message{f[2], f[3], f.subspan(6, f.size() - kFrameOverhead)};
}

std::optional<Ack> decodeAck(const Message& m) {
  if (m.cls != kClassAck || (m.id != kAckAck && m.id != kAckNak) || m.payload.size() < 2) return std::nullopt;
  return Ack{m.id == kAckAck, m.payload[0], m.payload[1]};
}

std::optional<LogInfo> decodeLogInfo(const Message& m) {
  if (m.cls != kClassLog || m.id != kLogInfo) return std::nullopt;
  uint8_t full[kLogInfoLength] = {};
  for (std::size_t i = 0; i < m.payload.size() && i < kLogInfoLength; ++i) full[i] = m.payload[i];
  return LogInfo{readLe32(&full[16]), readLe32(&full[20]), readLe32(&full[24])};
}

std::optional<LogRecord> decodeLogData(const Message& m) {
  if (m.cls != kClassLog || m.id != kLogData || m.payload.size() != kLogRecordSize) return std::nullopt;
  return LogRecord{m.payload[2], m.payload};
}

}  // namespace recorder::ubx
