#pragma once
// The UBX download as a state machine without windows: port switch, optional continuous mode,
// log information, log records in batches, erase and the return to power-save mode. Driven like
// SirfReadout through ReadoutHost: frames in, timer expiry and the watchdog in, actions out.
// Every step that waits for the unit runs a timer, so a silent unit ends the download with a
// message instead of hanging it.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "recorder/sirfreadout.h"
#include "recorder/ubxprotocol.h"

namespace recorder {

// A waiting step (port switch, receiver mode, log information) not answered in time.
inline constexpr int kTimerUbxStep = 2003;
inline constexpr int kUbxStepMs = 3000;
inline constexpr int kUbxEraseMs = 10000;
// Records asked for in one request (the viewer's; the companion asks for 200).
inline constexpr uint32_t kUbxBatch = 50;
inline constexpr uint32_t kMaxUbxRecords = kMaxLogBytes / 24;

struct UbxSettings {
  int serialKind = 0;     // 0 USB unit, 1 serial unit, 2 mini tracker (power save)
  int nmeaBaud = 4800;
  int downloadBaud = 38400;
  int currentBaud = 4800;  // what the unit talks now
  bool eraseOnly = false;
  uint32_t batch = kUbxBatch;  // records per request, at least 1
  ReadoutTexts texts;
};

class UbxReadout {
 public:
  enum class State {
    Idle, PortSwitch, ContinuousMode, WaitingLogInfo, Reading, Complete, Erasing, PowerSave, Done, Failed
  };

  UbxReadout(ReadoutHost& host, const UbxSettings& settings) : host_(host), settings_(settings) {
    settings_.batch = settings_.batch == 0 ? 1 : std::min<uint32_t>(settings_.batch, 10000);
  }

  State state() const { return state_; }
  int retryCount() const { return retries_; }
  int currentBaud() const { return settings_.currentBaud; }
  uint32_t recordCount() const { return records_; }
  uint32_t totalBytes() const { return total_; }
  uint32_t receivedBytes() const { return received_; }
  // The records that arrived, in index order with no gap.
  std::span<const uint8_t> log() const { return {log_.data(), received_}; }
  void releaseLog();
  uint64_t rejectedRecords() const { return rejectedRecords_; }
  // Log records taken although their checksum was wrong.
  uint64_t damagedRecordsTaken() const { return damagedRecordsTaken_; }

  // Sends CFG-PRT at the NMEA baud (UBX in and out) and waits for its acknowledgement.
  void start();
  // A frame as received, checked here: true when it was taken. A frame whose checksum is wrong is
  // refused with "Checksum Error!", except a log record whose length and number are those of the
  // record the read-out waits for (its request's next one, at the end of what is stored): units
  // send such records, and refusing each would end the read-out "Transfer failed!".
  bool onFrame(std::span<const uint8_t> frame);
  void onTimer(int id);
  // The receive thread saw no UBX frame for too long during the read-out. A record request's
  // time-out still running owns the silence: the watchdog then only re-arms.
  void onWatchdog();
  // After the decoder: erase when asked, else power save (mini tracker) or finish.
  void afterDecode(bool erase);
  // After an empty log: power save for the mini tracker (finishes on its acknowledgement).
  void afterEmpty();
  // CFG-PRT back to NMEA output at the NMEA baud.
  void restoreNmea();

 private:
  // A log record whose checksum is wrong that is the very record the read-out waits for.
  bool awaitedDamagedRecord(std::span<const uint8_t> frame) const;
  void onAck(const ubx::Ack& ack);
  void onLogInfo(const ubx::Message& m);
  void onLogData(const ubx::Message& m);
  void erased();
  void pollLogInfo();
  void sendPowerSave();
  void sendRequest();
  // The record request's time-out; while it runs a request is out (and the silence is its).
  void startRequestTimer();
  void stopRequestTimer();
  bool covered(uint32_t index) const;
  uint32_t missingCount() const;
  // Sends a step's message and waits for its answer; a time-out sends it again, up to three times.
  void sendStep(State next, std::vector<uint8_t> message);
  void fail(std::string_view text);
  void finish(int code);

  ReadoutHost& host_;
  UbxSettings settings_;
  State state_ = State::Idle;
  std::vector<uint8_t> log_;
  uint32_t records_ = 0;
  uint32_t total_ = 0;
  uint32_t received_ = 0;
  // Record requests whose answers may still be on their way, oldest first. The unit answers
  // requests in order, numbering each answer's records from 0, so a record's place in the log is
  // found by matching its number against these.
  struct Request {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t next = 0;  // number of the next record expected in its answer
  };
  std::deque<Request> requests_;
  std::vector<uint8_t> lastRecord_;
  std::vector<uint8_t> stepMessage_;
  int stepTries_ = 0;
  int retries_ = 0;
  uint64_t rejectedRecords_ = 0;
  uint64_t damagedRecordsTaken_ = 0;
  bool readoutOver_ = false;  // the read-out ended; the power-save acknowledgement finishes
  bool requestOut_ = false;   // the record request's time-out runs
};

}  // namespace recorder
