#pragma once
// The simulated recorder itself, without any I/O: bytes from the host go in with the line speed
// the host set, and timed chunks of bytes for the host come out. A SiRF unit talks NMEA until the
// "$PSRF100" switch and then the SiRF logger protocol; a u-blox unit talks NMEA and understands
// UBX configuration and logger messages at any time. Fault switches damage or hold back answers.
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/recsim/groundtruth.h"
#include "tools/recsim/logencoder.h"
#include "tools/recsim/nmeatracking.h"
#include "tools/recsim/simcodec.h"

namespace recsim {

enum class UnitKind { Sirf, Ubx };

// Each numeric fault applies to every n-th answer frame (0 = off), at most `limit` times (0 = no
// limit).
struct Faults {
  int drop = 0;
  int delay = 0;
  int delayMs = 3000;
  int duplicate = 0;
  int corruptChecksum = 0;
  int corruptEnd = 0;
  int badLength = 0;
  int junk = 0;
  int limit = 0;
  bool byteByByte = false;
  // Every UBX log record goes out with a wrong checksum, its payload intact, as some units send
  // them.
  bool logChecksum = false;
  bool refuseErase = false;
  bool refuseSave = false;  // refuses CFG-CFG, the saving of the configuration
  bool throttle = false;
  bool silent = false;  // answers nothing at all
};

struct UnitConfig {
  UnitKind kind = UnitKind::Sirf;
  int nmeaBaud = 4800;
  // A unit behind USB (the mini tracker): the speed the host sets on its port never reaches a
  // wire, so the unit hears and is heard at any speed. A serial unit only at its own.
  bool usb = false;
  // SiRF memory layout.
  uint32_t memoryStart = 0;
  uint32_t sectorSize = 0x10000;
  int sectors = 16;
  int firstLogSector = 1;
  SirfEncodeOptions sirf;
  bool ubxWeek10 = false;
  // A SiRF unit in binary mode sends its navigation data (MID 2) once a second.
  bool sirfNavigation = true;
  // The memory holds no log (an erased unit); the track still drives the NMEA output.
  bool emptyLog = false;
  Faults faults;
  // NMEA tracking mode: the NMEA output is one epoch of the track a second in this order, with
  // this satellite schedule and these silences, and ends with the track.
  std::optional<NmeaTracking> tracking;
};

struct OutChunk {
  int64_t dueMs = 0;
  Bytes bytes;
  bool byteByByte = false;
};

class Unit {
 public:
  Unit(const UnitConfig& config, std::vector<TruthFix> track);

  // Bytes from the host; `lineBaud` is the speed the host set on its side.
  void fromHost(const uint8_t* data, std::size_t size, int lineBaud, int64_t nowMs);
  // Periodic NMEA output while in NMEA mode.
  void tick(int64_t nowMs);
  // Makes the unit answer nothing at all (as the "silent" fault does), or talk again: a receiver
  // switched off and on. A test switches it on once the program has its port open.
  void setSilent(bool on) { config_.faults.silent = on; }
  // Chunks due by `nowMs`, in order.
  std::vector<OutChunk> takeDue(int64_t nowMs);
  int64_t nextDueMs() const;  // -1 when nothing is queued

  int speed() const { return speed_; }
  bool binary() const { return binary_; }
  const Bytes& memory() const { return memory_; }
  uint32_t loggedBytes() const { return logged_; }
  std::size_t ubxRecords() const { return ubxLog_.size(); }
  const std::vector<TruthFix>& track() const { return track_; }
  // NMEA epochs (one a second) the unit has reached so far, sent or silent.
  std::size_t epochsReached() const { return truthIndex_; }
  const std::vector<SirfGroup>& sirfGroups() const { return groups_; }
  int erasedSectors() const { return erasedSectors_; }
  bool logErased() const { return logErased_; }
  uint64_t garbledBytes() const { return garbled_; }
  // How often a counted fault (drop, delay, duplicate, damage, junk) was applied.
  int faultsApplied() const {
    int n = 0;
    for (int a : applied_) n += a;
    return n;
  }
  std::array<uint16_t, 7> parameters() const { return params_; }

 private:
  void onSirf(const Bytes& payload, int64_t now);
  void onUbx(uint8_t cls, uint8_t id, const Bytes& payload, int64_t now);
  void onLine(const std::string& line, int64_t now);
  void answer(Bytes frame, int64_t now, bool isSirf, int64_t extraDelay = 0);
  void ubxAck(uint8_t cls, uint8_t id, bool ok, int64_t now, int64_t extraDelay = 0);
  bool hit(int period, int& counter);
  void queue(Bytes bytes, int64_t due, bool byByte = false);
  std::string nmeaBurst(int64_t now);
  Bytes navigationMessage();

  UnitConfig config_;
  std::vector<TruthFix> track_;
  HostParser parser_;
  std::vector<OutChunk> out_;
  int speed_;
  bool binary_ = false;
  bool nmeaOut_ = true;
  int64_t nextTick_ = 0;
  std::size_t truthIndex_ = 0;
  Bytes memory_;
  uint32_t firstAddress_ = 0;
  uint32_t logged_ = 0;
  std::vector<SirfGroup> groups_;
  std::vector<Bytes> ubxLog_;
  int erasedSectors_ = 0;
  bool logErased_ = false;
  uint64_t garbled_ = 0;
  uint64_t answers_ = 0;
  int applied_[8] = {};
  std::array<uint16_t, 7> params_{0x0101, 0x0005, 0x0A00, 0x0032, 0x0001, 0x0000, 0x7FFF};
};

}  // namespace recsim
