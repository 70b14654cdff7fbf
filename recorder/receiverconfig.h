#pragma once
// The receiver operations of the advanced set-up, without windows: setting the NMEA speed of a
// USB unit, the sampling rate of a mini tracker, switching its power saving off and restoring its
// receiver's factory configuration. Each operation is queued by a button, opens the port, waits for
// the unit's first NMEA sentence and then sends its UBX messages one by one, reading the unit's
// acknowledgement of each before the next goes out; what the unit refused or left unanswered is
// reported instead of a success.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

// One message of an operation: the bytes sent and the pause after its acknowledgement.
struct ConfigStep {
  std::string name;             // "CFG-PRT", ...
  std::vector<uint8_t> bytes;   // a whole UBX frame, or text
  int pauseAfterMs = 500;
  bool expectsAck = true;       // false for the NMEA text command
};

// The factory configuration of the mini tracker's receiver, message by message.
std::vector<ConfigStep> factoryRestoreSteps();
// The switch that puts the receiver into UBX at its NMEA speed (the SiRF command, then CFG-PRT).
std::vector<ConfigStep> receiverSwitchSteps(int nmeaBaudSetting);

enum class ConfigOperation { None = 0, BaudChange = 1, SamplingRate = 4, SaveAfterBaud = 5, FactoryRestore = 6,
                             PowerSavingOff = 7 };

inline constexpr int kTimerConfigListen = 2001;
// Listen periods of 1500 ms without a sentence before a silent unit is given up.
inline constexpr int kMaxListenRounds = 4;
inline constexpr int kTimerConfigAck = 2002;
inline constexpr int kConfigAckMs = 1500;

enum class ConfigIcon { Warning, Error, Information };

class ReceiverConfigShell {
 public:
  virtual ~ReceiverConfigShell() = default;
  virtual void message(std::string_view text, std::string_view caption, ConfigIcon icon) = 0;
  virtual void startTimer(int id, int ms) = 0;
  virtual void stopTimer(int id) = 0;
  virtual void pause(int ms) = 0;
  virtual void startReader() = 0;
  virtual void stopReader() = 0;
  virtual void beginWait() = 0;
  virtual void endWait() = 0;
};

class ReceiverConfig {
 public:
  // `serialKind` is "SERIAL"; `nmeaBaudSetting` is "NMEA BAUD", which a baud change writes.
  ReceiverConfig(CTrackApi& api, ReceiverConfigShell& shell, int serialKind, int& nmeaBaudSetting);
  ~ReceiverConfig();

  std::string portName;

  ReceiveShared& shared() { return shared_; }
  ConfigOperation queued() const { return queued_; }
  int openBaud() const { return openBaud_; }
  int targetBaud() const { return targetBaud_; }
  bool portOpen() { return api_.Link().isOpen(); }
  bool busy() const { return running_; }
  // Names of the messages the unit refused and left unanswered in the last operation.
  const std::vector<std::string>& refused() const { return refused_; }
  const std::vector<std::string>& unanswered() const { return unanswered_; }

  void onInit();
  void set4800();
  void set9600();
  // False (after the message) when the rate is no whole number of at least 1.
  bool setSamplingRate(std::string_view rateText);
  void restoreFirmware();      // after the user's Yes
  void disablePowerSaving();   // after the user's Yes

  bool openPort();
  void closePort();

  void onNmeaLine(std::string_view line);
  void onUbxFrame(std::span<const uint8_t> frame);
  void onTimer(int id);

 private:
  void start(ConfigOperation op);
  void runSteps(std::vector<ConfigStep> steps, ConfigOperation op);
  void sendStep();
  void stepDone();
  void finish();
  void reportOrAnnounce(std::string_view success, std::string_view caption);
  void write(const std::vector<uint8_t>& bytes);

  CTrackApi& api_;
  ReceiverConfigShell& shell_;
  int serialKind_;
  int& nmeaBaudSetting_;
  ReceiveShared shared_;
  ConfigOperation queued_ = ConfigOperation::None;
  int openBaud_ = 4800;
  int targetBaud_ = 4800;
  bool doneThisOpening_ = false;
  int listenRounds_ = 0;  // listen periods without a sentence since the port opened
  int samplingRate_ = 1;
  // The operation under way.
  bool running_ = false;
  ConfigOperation runningOp_ = ConfigOperation::None;
  std::vector<ConfigStep> steps_;
  std::size_t step_ = 0;
  std::vector<std::string> refused_;
  std::vector<std::string> unanswered_;
  bool portChangeRefused_ = false;
};

}  // namespace recorder
