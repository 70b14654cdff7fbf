#pragma once
// The read-out and erase procedures of the SiRF logger as a state machine without windows: the
// download dialog (or the companion) feeds it the frames its receive thread cuts and the expiry of
// the timers it asked for, and carries out what the machine asks of it through ReadoutHost. The
// UBX read-out (ubxreadout.h) uses the same host.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recorder {

// Timer ids of the download.
inline constexpr int kTimerNoLogInfo = 2003;
inline constexpr int kTimerRequest = 2004;
inline constexpr int kTimerErase = 2005;

// The largest log a unit may report; anything above is a corrupt answer, not an allocation.
inline constexpr uint32_t kMaxLogBytes = 64u * 1024 * 1024;

enum class ReadoutEvent {
  MemoryEmpty,    // the unit holds no log
  LogComplete,    // every logged byte arrived: decode now
  LogIncomplete,  // the read-out was cut short (UBX watchdog): decode what arrived
  EraseComplete,  // the erase finished; finish code in `code`
  Finished,       // the download is over; finish code in `code` (0 downloaded, 1 erase failed, 2 nothing to keep)
  Failed,         // the exchange failed; the text was shown, the link should close
};

class ReadoutHost {
 public:
  virtual ~ReadoutHost() = default;
  virtual void send(std::span<const uint8_t> bytes) = 0;  // one write on the port
  virtual void startTimer(int id, int ms) = 0;           // (re)starts a timer
  virtual void stopTimer(int id) = 0;
  virtual void status(std::string_view text) = 0;        // status line
  virtual void progress(int percent) = 0;                // progress bar 0..100
  virtual void pause(int ms) = 0;                        // a fixed wait between messages
  virtual void setLineBaud(int baud) = 0;                // the PC side of the port
  virtual void beep() = 0;
  virtual void showError(std::string_view text) = 0;     // a message box
  virtual void armWatchdog(bool armed) = 0;              // the UBX silence watchdog
  virtual void event(ReadoutEvent e, int code) = 0;
};

// The failure texts of the read-outs; each program may give its own.
struct ReadoutTexts {
  std::string noLogInfo = "Download failed!  Please exit the program, reset power to the unit and try again.";
  std::string transferFailed = "Transfer failed!  Please recycle unit's power and try again.";
  std::string sirfEraseFailed = "Erase Faileed!";
  std::string ubxEraseFailed = "Failed to erase unit!  Please recycle unit's power and try again!";
};

// Rounded percentage: add 0.5 and drop the fraction.
int roundedPercent(double part, double whole);

class SirfReadout {
 public:
  enum class State { Idle, WaitingLogInfo, Reading, Complete, Erasing, Done, Failed };

  explicit SirfReadout(ReadoutHost& host, ReadoutTexts texts = {}) : host_(host), texts_(std::move(texts)) {}

  State state() const { return state_; }
  int retryCount() const { return retries_; }
  uint32_t totalBytes() const { return total_; }
  uint32_t receivedBytes() const { return received_; }
  bool reportedLoggedBytes() const { return total_ > 0; }
  uint8_t firstSector() const { return firstSector_; }
  uint8_t lastSector() const { return lastSector_; }
  const std::array<uint16_t, 7>& parameters() const { return parameters_; }
  // The log bytes that arrived (all of them once the read-out is complete).
  std::span<const uint8_t> log() const { return {log_.data(), received_}; }
  void releaseLog();
  uint64_t staleAnswers() const { return stale_; }

  // 0xBB, waiting for the log information (timer 2003, 3000 ms).
  void requestLogInfo();
  // Checks a whole frame and acts on its message; false when it failed the checks (the status
  // line then shows why).
  bool onFrame(std::span<const uint8_t> frame);
  void onTimer(int id);
  // Erases the sectors of the last log information one by one (0xB6 per sector).
  void startErase();
  void sendEraseAll();
  void requestParameters();
  void writeParameters();

 private:
  void onLogInfo(std::span<const uint8_t> payload);
  void onLogBlock(std::span<const uint8_t> payload);
  void onEraseAck(std::span<const uint8_t> payload);
  void requestBlock(uint32_t address);
  void eraseSector(uint8_t sector);
  void fail(std::string_view text, bool messageBox);

  ReadoutHost& host_;
  ReadoutTexts texts_;
  State state_ = State::Idle;
  std::vector<uint8_t> log_;
  uint32_t total_ = 0;
  uint32_t received_ = 0;
  uint32_t receivedBefore_ = 0;
  uint32_t nextAddress_ = 0;
  uint32_t lastRequested_ = 0;
  uint8_t firstSector_ = 0;
  uint8_t lastSector_ = 0;
  uint8_t erasing_ = 0;
  int retries_ = 0;
  uint64_t stale_ = 0;
  std::array<uint16_t, 7> parameters_{};
};

}  // namespace recorder
