#pragma once
// The SiRF binary logger protocol: the frame, the messages the programs send (as exact bytes) and
// the checks and decoders of the messages they understand. Multi-byte values are big-endian in
// the frame and inside payloads. No state and no I/O here: the read-out lives in sirfreadout.h and
// the port in the serial link.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recorder::sirf {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kStart1 = 0xA0, kStart2 = 0xA2, kEnd1 = 0xB0, kEnd2 = 0xB3;
inline constexpr std::size_t kFrameOverhead = 8;
inline constexpr std::size_t kMaxPayload = 1023;
inline constexpr std::size_t kBlockSize = 512;

// Message ids.
inline constexpr uint8_t kLogInfoRequest = 0xBB, kLogBlockRequest = 0xB8, kErase = 0xB6,
                         kParametersRequest = 0xBF, kParametersWrite = 0xBE, kSwitchToNmea = 0x81;
inline constexpr uint8_t kLogInfo = 0x7C, kLogBlock = 0x79, kEraseAck = 0x7B, kParameters = 0x7E;
inline constexpr uint8_t kEraseAllSector = 0xFF;

// Payload sum, reduced to 15 bits after every addition.
uint16_t checksum(std::span<const uint8_t> payload);
// A0 A2, length, payload, checksum, B0 B3.
Bytes frame(std::span<const uint8_t> payload);

// The NMEA command that switches the unit to SiRF binary at 38400 baud.
std::string switchToBinaryCommand();

Bytes requestLogInfo();                  // 0xBB
Bytes requestLogBlock(uint32_t address); // 0xB8 + address
Bytes eraseSector(uint8_t sector);       // 0xB6 + sector
Bytes eraseAll();                        // 0xB6 0xFF
Bytes requestParameters();               // 0xBF
Bytes writeParameters(const std::array<uint16_t, 7>& words);  // 0xBE + seven words
// 0x81: GGA, RMC and VTG at rate 1 and the NMEA baud (9600 when nmeaBaud is 9600, else 4800).
Bytes restoreNmea(int nmeaBaud);

// Validation of a whole received frame, in the order the status line reports.
enum class FrameCheck {
  Ok,
  TooShort,          // 8 bytes or fewer: ignored without a text
  LeadingMarker,     // "Leading Marker Error!"
  TrailingMarker,    // "Trailing Marker Error!"
  LengthTopBit,      // top bit of the length set: ignored without a text
  TooLong,           // "Data longer than 1023 bytes!"
  Checksum,          // "Checksum Error!"
};
FrameCheck checkFrame(std::span<const uint8_t> frame);
// The status-line text of a check, empty for Ok and the silent cases.
std::string_view checkText(FrameCheck check);
// The payload of a frame that passed checkFrame (its length is taken from the frame size).
std::span<const uint8_t> framePayload(std::span<const uint8_t> frame);

// Messages understood from the unit. Each decoder checks the id and the exact length.
struct LogInfo {
  uint8_t firstSector = 0;
  uint8_t lastSector = 0;
  uint32_t memoryStart = 0;
  uint32_t memoryEnd = 0;
  uint32_t firstLoggedAddress = 0;
  uint32_t loggedBytes = 0;
};
inline constexpr std::size_t kLogInfoLength = 19, kLogBlockLength = 517, kEraseAckLength = 2,
                             kParametersLength = 15;
std::optional<LogInfo> decodeLogInfo(std::span<const uint8_t> payload);

struct LogBlock {
  uint32_t address = 0;
  std::span<const uint8_t> data;  // 512 bytes, inside the payload
};
std::optional<LogBlock> decodeLogBlock(std::span<const uint8_t> payload);
std::optional<uint8_t> decodeEraseAck(std::span<const uint8_t> payload);
std::optional<std::array<uint16_t, 7>> decodeParameters(std::span<const uint8_t> payload);

uint16_t readBe16(const uint8_t* p);
uint32_t readBe32(const uint8_t* p);

}  // namespace recorder::sirf
