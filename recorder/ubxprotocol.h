#pragma once
// The UBX logger and configuration protocol: the frame, the messages the programs send (as exact
// bytes) and the checks and decoders of the messages they understand. Values are little-endian.
// No state and no I/O here: the read-out lives in ubxreadout.h.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace recorder::ubx {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kSync1 = 0xB5, kSync2 = 0x62;
inline constexpr std::size_t kFrameOverhead = 8;
inline constexpr std::size_t kMaxPayload = 1023;

inline constexpr uint8_t kClassAck = 0x05, kAckNak = 0x00, kAckAck = 0x01;
inline constexpr uint8_t kClassCfg = 0x06, kCfgPrt = 0x00, kCfgRate = 0x08, kCfgCfg = 0x09, kCfgRxm = 0x11;
inline constexpr uint8_t kClassLog = 0x21, kLogInfo = 0x02, kLogErase = 0x03, kLogData = 0x05;

inline constexpr uint16_t kProtoUbx = 0x0001, kProtoNmea = 0x0002;
inline constexpr std::size_t kLogRecordSize = 24;
inline constexpr std::size_t kLogInfoLength = 64;

struct Checksum {
  uint8_t a = 0;
  uint8_t b = 0;
};
// 8-bit Fletcher sums over class, id, length and payload (the bytes given).
Checksum checksum(std::span<const uint8_t> bytes);
// B5 62, class, id, length, payload, CK_A, CK_B.
Bytes frame(uint8_t cls, uint8_t id, std::span<const uint8_t> payload);

// The baud of a port block: `baud`, or for 0 the NMEA baud (9600 when nmeaBaud is 9600, else 4800).
int effectiveBaud(int baud, int nmeaBaud);
// CFG-PRT for port 1, 8N1, UBX in, the given output protocol.
Bytes portConfig(int baud, int nmeaBaud, uint16_t outputProtocol = kProtoUbx);
// CFG-PRT back to NMEA output at the NMEA baud.
Bytes restoreNmea(int nmeaBaud);
// CFG-PRT with blocks for ports 1 and 2 at one baud, UBX in and NMEA out (40-byte payload).
Bytes portConfigTwoPorts(int baud);
// CFG-RXM 03 00 (continuous) or 03 01 (power save).
Bytes continuousMode();
Bytes powerSaveMode();
// CFG-RATE: measurement period 1000 ms, the navigation rate, time reference 0.
Bytes rate(uint16_t navigationRate);
// CFG-CFG: clear 0, the save mask, load 0.
Bytes saveConfig(uint32_t saveMask);
Bytes pollLogInfo();   // 21 02, empty
Bytes eraseLog();      // 21 03, empty
Bytes requestLogData(uint32_t firstIndex, uint32_t count);  // 21 05

enum class FrameCheck {
  Ok,
  TooShort,       // 8 bytes or fewer: ignored
  LeadingMarker,  // "Leading Marker Error!"
  TooLong,        // "Data longer than 1023 bytes!"
  Checksum,       // "Checksum Error!" (every message, log records included)
};
FrameCheck checkFrame(std::span<const uint8_t> frame);
std::string_view checkText(FrameCheck check);

struct Message {
  uint8_t cls = 0;
  uint8_t id = 0;
  std::span<const uint8_t> payload;
};
// Class, id and payload of a frame that passed checkFrame.
std::optional<Message> frameMessage(std::span<const uint8_t> frame);

struct Ack {
  bool accepted = false;  // ACK-ACK; false for ACK-NAK
  uint8_t cls = 0;
  uint8_t id = 0;
};
std::optional<Ack> decodeAck(const Message& m);

struct LogInfo {
  uint32_t countA = 0;   // offset 16
  uint32_t countB = 0;   // offset 20
  uint32_t records = 0;  // offset 24
  bool empty() const { return countA == countB; }
};
// LOG-INFO; a short payload reads its missing bytes as 0.
std::optional<LogInfo> decodeLogInfo(const Message& m);

// One LOG-DATA record, kept raw (decoded by the log decoder).
struct LogRecord {
  uint8_t numberInRequest = 0;  // byte 2
  std::span<const uint8_t> bytes;  // 24 bytes
};
std::optional<LogRecord> decodeLogData(const Message& m);

uint16_t readLe16(const uint8_t* p);
uint32_t readLe32(const uint8_t* p);

}  // namespace recorder::ubx
