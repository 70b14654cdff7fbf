#include "recorder/receiverconfig.h"

#include <array>
#include <cctype>
#include <cstring>

#include "platform/core/numbers.h"
#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"

namespace recorder {

namespace {

bool startsWithGp(std::string_view line) {
  return line.size() >= 3 && line[0] == '$' && std::toupper(static_cast<unsigned char>(line[1])) == 'G' &&
         std::toupper(static_cast<unsigned char>(line[2])) == 'P';
}

using Bytes = std::vector<uint8_t>;

void le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

Bytes portBlock(uint8_t port, uint32_t mode, uint32_t baud, uint16_t in, uint16_t out) {
  Bytes b{port, 0, 0, 0};
  le32(b, mode);
  le32(b, baud);
  le16(b, in);
  le16(b, out);
  le32(b, 0);
  return b;
}

// CFG-MSG entries: class, id and four rates each.
Bytes msgRates(std::initializer_list<std::array<uint8_t, 6>> entries) {
  Bytes b;
  for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

ConfigStep step(std::string name, uint8_t cls, uint8_t id, const Bytes& payload, int pause = 500) {
  return ConfigStep{std::move(name), ubx::frame(cls, id, payload), pause, true};
}

}  // namespace

std::vector<ConfigStep> receiverSwitchSteps(int nmeaBaudSetting) {
  const std::string text = sirf::switchToBinaryCommand();
  return {ConfigStep{"$PSRF100", Bytes(text.begin(), text.end()), 500, false},
          ConfigStep{"CFG-PRT", ubx::portConfig(0, nmeaBaudSetting), 500, true}};
}

std::vector<ConfigStep> factoryRestoreSteps() {
  std::vector<ConfigStep> s;
  s.push_back(step("CFG-ANT", 0x06, 0x13, {0x0B, 0x00, 0x0F, 0x38}));
  s.push_back(step("CFG-DAT", 0x06, 0x06, {0x00, 0x00}));
  s.push_back(step("CFG-FXN", 0x06, 0x0E,
                   {0x12, 0x00, 0x00, 0x00, 0x80, 0xA9, 0x03, 0x00, 0xE0, 0x93, 0x04, 0x00, 0x18, 0xDD, 0xF5, 0x05,
                    0x18, 0xDD, 0xF5, 0x05, 0x90, 0x5F, 0x01, 0x00, 0x18, 0xDD, 0xF5, 0x05, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00}));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x87, 0x00, 0x87,
                    0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0x01, 0x01, 0, 0, 0, 0}, {0x01, 0x02, 0, 0, 1, 0}, {0x01, 0x03, 0, 0, 1, 0},
                             {0x01, 0x04, 0, 0, 0, 0}, {0x01, 0x06, 0, 0, 1, 0}, {0x01, 0x08, 0, 0, 0, 0},
                             {0x01, 0x11, 0, 0, 0, 0}})));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0x01, 0x12, 0, 0, 0, 0}, {0x01, 0x20, 0, 0, 0, 0}, {0x01, 0x21, 0, 0, 0, 0},
                             {0x01, 0x22, 0, 0, 0, 0}, {0x01, 0x30, 0, 0, 1, 0}, {0x01, 0x31, 0, 0, 0, 0},
                             {0x01, 0x32, 0, 0, 0, 0}})));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0x02, 0x10, 0, 0, 0, 0}, {0x02, 0x11, 0, 0, 0, 0}, {0x02, 0x20, 0, 0, 0, 0},
                             {0x0A, 0x01, 0, 0, 1, 0}, {0x0A, 0x02, 0, 0, 1, 0}, {0x0A, 0x03, 0, 0, 0, 0},
                             {0x0A, 0x06, 0, 0, 0, 0}})));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0x0A, 0x07, 0, 0, 0, 0}, {0x0A, 0x08, 0, 0, 1, 0}, {0x0A, 0x09, 0, 0, 0, 0},
                             {0x0B, 0x00, 0, 0, 0, 0}, {0x0B, 0x30, 0, 0, 0, 0}, {0x0B, 0x31, 0, 0, 0, 0},
                             {0x0D, 0x01, 0, 0, 0, 0}})));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0x0D, 0x03, 0, 0, 0, 0}, {0xF0, 0x00, 0, 0, 0, 1}, {0xF0, 0x01, 0, 0, 0, 1},
                             {0xF0, 0x02, 0, 0, 0, 1}, {0xF0, 0x03, 0, 0, 0, 1}, {0xF0, 0x04, 0, 0, 0, 1},
                             {0xF0, 0x05, 0, 0, 0, 1}})));
  s.push_back(step("CFG-MSG", 0x06, 0x01,
                   msgRates({{0xF0, 0x06, 0, 0, 0, 0}, {0xF0, 0x07, 0, 0, 0, 0}, {0xF0, 0x08, 0, 0, 0, 1},
                             {0xF1, 0x00, 0, 0, 0, 0}, {0xF1, 0x01, 0, 0, 0, 0}, {0xF1, 0x03, 0, 0, 0, 0},
                             {0xF1, 0x04, 0, 0, 0, 0}})));
  Bytes nav2{0x03, 0x00, 0x00, 0x00, 0x03, 0x03, 0x10, 0x02, 0x50, 0xC3, 0x00, 0x00, 0x0F, 0x0A,
             0x05, 0x3C, 0x00, 0x01, 0x00, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0x64, 0x00, 0x2C, 0x01};
  nav2.resize(40, 0);
  s.push_back(step("CFG-NAV2", 0x06, 0x1A, nav2));
  s.push_back(step("CFG-NMEA", 0x06, 0x17, {0x03, 0x00, 0x00, 0x00}));
  s.push_back(step("CFG-PRT", 0x06, 0x00, portBlock(1, 0x8D0, 4800, 0x0001, 0x0002)));
  s.push_back(step("CFG-PRT", 0x06, 0x00, portBlock(2, 0x808D0, 57600, 0x0007, 0x0003)));
  s.push_back(step("CFG-PRT", 0x06, 0x00, portBlock(3, 0, 0, 0x0003, 0x0003)));
  s.push_back(step("CFG-RATE", 0x06, 0x08, {0xE8, 0x03, 0x01, 0x00, 0x00, 0x00}));
  s.push_back(step("CFG-RXM", 0x06, 0x11, {0x03, 0x01}));
  s.push_back(step("CFG-SBAS", 0x06, 0x16, {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
  s.push_back(step("CFG 06 19", 0x06, 0x19, {0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x14, 0x01, 0x00, 0x00}));
  s.push_back(step("CFG 06 19", 0x06, 0x19, {0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x14, 0x01, 0x00, 0x00}));
  s.push_back(step("CFG-TP", 0x06, 0x07,
                   {0x40, 0x42, 0x0F, 0x00, 0xA0, 0x86, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x32, 0x00, 0x34, 0x03,
                    0x00, 0x00, 0x00, 0x00}));
  Bytes usb{0x46, 0x15, 0xA4, 0x01, 0x00, 0x00, 0x01, 0x00, 0x64, 0x00, 0x02, 0x00};
  auto field = [&usb](const char* text) {
    Bytes f(32, 0);
    std::memcpy(f.data(), text, std::strlen(text));
    usb.insert(usb.end(), f.begin(), f.end());
  };
  field("u-blox AG");
  field("ANTARIS(r) 4  -  GPS Receiver");
  field("");
  s.push_back(step("CFG-USB", 0x06, 0x1B, usb));
  Bytes cfg;
  le32(cfg, 0);
  le32(cfg, 0x43F);
  le32(cfg, 0);
  s.push_back(step("CFG-CFG", 0x06, 0x09, cfg, 100));
  return s;
}

ReceiverConfig::ReceiverConfig(CTrackApi& api, ReceiverConfigShell& shell, int serialKind, int& nmeaBaudSetting)
    : api_(api), shell_(shell), serialKind_(serialKind), nmeaBaudSetting_(nmeaBaudSetting) {
  shared_.mode.store(4);
  shared_.kind.store(2);
}

ReceiverConfig::~ReceiverConfig() = default;

void ReceiverConfig::onInit() {
  openBaud_ = nmeaBaudSetting_;
  targetBaud_ = openBaud_;
}

void ReceiverConfig::set4800() {
  openBaud_ = 9600;
  targetBaud_ = 4800;
  start(ConfigOperation::BaudChange);
}

void ReceiverConfig::set9600() {
  openBaud_ = 4800;
  targetBaud_ = 9600;
  start(ConfigOperation::BaudChange);
}

bool ReceiverConfig::setSamplingRate(std::string_view rateText) {
  const auto value = platform::parseDouble(rateText);
  if (!value || *value < 1 || *value != static_cast<double>(static_cast<int64_t>(*value)) || *value > 65535) {
    shell_.message("In correct sampling rate!  The sampling rate is an integer large or equal to 1.", "Quorix",
                   ConfigIcon::Warning);
    return false;
  }
  samplingRate_ = static_cast<int>(*value);
  start(ConfigOperation::SamplingRate);
  return true;
}

void ReceiverConfig::restoreFirmware() { start(ConfigOperation::FactoryRestore); }
void ReceiverConfig::disablePowerSaving() { start(ConfigOperation::PowerSavingOff); }

void ReceiverConfig::start(ConfigOperation op) {
  if (running_) return;
  // Operations other than the speed change listen at the unit's NMEA speed.
  if (op != ConfigOperation::BaudChange) targetBaud_ = openBaud_;
  queued_ = op;
  if (!openPort()) {
    // Nothing stays queued for a later opening to run by surprise.
    queued_ = ConfigOperation::None;
    shell_.message(platform::cformat("Could not open port %s.", portName.c_str()), "Warning", ConfigIcon::Warning);
  }
}

bool ReceiverConfig::openPort() {
  shell_.beginWait();
  struct End {
    ReceiverConfigShell& s;
    ~End() { s.endWait(); }
  } end{shell_};
  if (portOpen()) {
    api_.SetBaudRate(openBaud_ == 9600 ? 9600 : 4800, -1, 0);
    return true;
  }
  if (portName.empty()) return false;
  const bool flow = serialKind_ > 1;
  if (api_.OpenPort(portName, flow ? 4800 : openBaud_, 1, flow ? 1 : 0) < 0) return false;
  if (queued_ == ConfigOperation::None) queued_ = ConfigOperation::BaudChange;
  doneThisOpening_ = false;
  listenRounds_ = 0;
  shell_.startReader();
  shell_.pause(1000);
  if (portOpen()) shell_.startTimer(kTimerConfigListen, 1500);
  return true;
}

void ReceiverConfig::closePort() {
  shell_.beginWait();
  shell_.stopTimer(kTimerConfigListen);
  shell_.stopReader();
  if (portOpen()) api_.ClosePort(-1, 1);
  shell_.endWait();
}

void ReceiverConfig::write(const std::vector<uint8_t>& bytes) {
  if (portOpen()) api_.WriteBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
}

void ReceiverConfig::onNmeaLine(std::string_view line) {
  if (!startsWithGp(line) || running_) return;
  shell_.stopTimer(kTimerConfigListen);
  listenRounds_ = 0;
  switch (queued_) {
    case ConfigOperation::SamplingRate: {
      auto steps = receiverSwitchSteps(nmeaBaudSetting_);
      steps.push_back(ConfigStep{"CFG-RATE", ubx::rate(static_cast<uint16_t>(samplingRate_)), 500, true});
      steps.push_back(ConfigStep{"CFG-CFG", ubx::saveConfig(0x08), 100, true});
      runSteps(std::move(steps), queued_);
      break;
    }
    case ConfigOperation::FactoryRestore: {
      auto steps = receiverSwitchSteps(nmeaBaudSetting_);
      for (auto& s : factoryRestoreSteps()) steps.push_back(std::move(s));
      runSteps(std::move(steps), queued_);
      break;
    }
    case ConfigOperation::PowerSavingOff: {
      auto steps = receiverSwitchSteps(nmeaBaudSetting_);
      steps.push_back(ConfigStep{"CFG-RXM", ubx::continuousMode(), 500, true});
      steps.push_back(ConfigStep{"CFG-CFG", ubx::saveConfig(0x10), 100, true});
      runSteps(std::move(steps), queued_);
      break;
    }
    case ConfigOperation::BaudChange:
      if (doneThisOpening_) return;
      doneThisOpening_ = true;
      refused_.clear();
      unanswered_.clear();
      portChangeRefused_ = false;
      if (openBaud_ == targetBaud_) {
        nmeaBaudSetting_ = targetBaud_;
        closePort();
        queued_ = ConfigOperation::None;
        shell_.message(platform::cformat("Unit Baudrate set at %d", targetBaud_), "Quorix", ConfigIcon::Information);
        return;
      }
      // The unit answers this one at the new speed, on the port opened again below.
      write(ubx::portConfigTwoPorts(targetBaud_));
      shell_.pause(100);
      closePort();
      openBaud_ = targetBaud_;
      openPort();
      queued_ = ConfigOperation::SaveAfterBaud;
      if (portOpen()) api_.SetBaudRate(targetBaud_, -1, 0);
      break;
    case ConfigOperation::SaveAfterBaud:
      if (doneThisOpening_) return;
      doneThisOpening_ = true;
      runSteps({ConfigStep{"CFG-CFG", ubx::saveConfig(0x01), 100, true}}, queued_);
      break;
    case ConfigOperation::None: break;
  }
}

void ReceiverConfig::runSteps(std::vector<ConfigStep> steps, ConfigOperation op) {
  running_ = true;
  runningOp_ = op;
  steps_ = std::move(steps);
  step_ = 0;
  if (op != ConfigOperation::SaveAfterBaud) {
    refused_.clear();
    unanswered_.clear();
  }
  sendStep();
}

void ReceiverConfig::sendStep() {
  while (running_ && step_ < steps_.size()) {
    const ConfigStep& s = steps_[step_];
    write(s.bytes);
    if (s.expectsAck) {
      shell_.startTimer(kTimerConfigAck, kConfigAckMs);
      return;  // the acknowledgement (or its time-out) goes on
    }
    shell_.pause(s.pauseAfterMs);
    ++step_;
  }
  if (running_) finish();
}

void ReceiverConfig::stepDone() {
  shell_.stopTimer(kTimerConfigAck);
  shell_.pause(steps_[step_].pauseAfterMs);
  ++step_;
  sendStep();
}

void ReceiverConfig::onUbxFrame(std::span<const uint8_t> frame) {
  if (ubx::checkFrame(frame) != ubx::FrameCheck::Ok) return;
  const auto m = ubx::frameMessage(frame);
  if (!m) return;
  const auto ack = ubx::decodeAck(*m);
  if (!ack) return;
  if (!running_) {
    // The answer to a speed change comes at the new speed, while the port listens there.
    if (ack->cls == ubx::kClassCfg && ack->id == ubx::kCfgPrt && !ack->accepted) portChangeRefused_ = true;
    return;
  }
  if (step_ >= steps_.size()) return;
  const ConfigStep& s = steps_[step_];
  if (!s.expectsAck || s.bytes.size() < 4 || ack->cls != s.bytes[2] || ack->id != s.bytes[3]) return;
  if (!ack->accepted) refused_.push_back(s.name);
  stepDone();
}

void ReceiverConfig::onTimer(int id) {
  shell_.stopTimer(id);
  if (id == kTimerConfigAck && running_ && step_ < steps_.size()) {
    unanswered_.push_back(steps_[step_].name);
    stepDone();
  } else if (id == kTimerConfigListen && portOpen()) {
    // A unit that stays silent must not keep the port open and the operation queued for ever.
    if (++listenRounds_ >= kMaxListenRounds) {
      closePort();
      queued_ = ConfigOperation::None;
      shell_.message(platform::cformat("The unit on port %s does not answer.", portName.c_str()), "Warning",
                     ConfigIcon::Warning);
      return;
    }
    // The unit may talk at the other speed: listen there.
    openBaud_ = targetBaud_;
    api_.SetBaudRate(targetBaud_, -1, 0);
    shell_.startTimer(kTimerConfigListen, 1500);
  }
}

void ReceiverConfig::reportOrAnnounce(std::string_view success, std::string_view caption) {
  if (refused_.empty() && unanswered_.empty() && !portChangeRefused_) {
    if (!success.empty()) shell_.message(success, caption, ConfigIcon::Information);
    return;
  }
  auto join = [](const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
  };
  std::string text;
  std::vector<std::string> refused = refused_;
  if (portChangeRefused_) refused.insert(refused.begin(), "CFG-PRT");
  if (!refused.empty()) text += "The unit refused: " + join(refused) + ".";
  if (!unanswered_.empty()) text += std::string(text.empty() ? "" : "\r\n") + "The unit did not answer: " + join(unanswered_) + ".";
  shell_.message(text, "Warning", ConfigIcon::Warning);
}

void ReceiverConfig::finish() {
  running_ = false;
  const ConfigOperation op = runningOp_;
  runningOp_ = ConfigOperation::None;
  closePort();
  queued_ = ConfigOperation::None;
  switch (op) {
    case ConfigOperation::SamplingRate: reportOrAnnounce({}, {}); break;
    case ConfigOperation::FactoryRestore: reportOrAnnounce("Fireware settings has been restored.", "Restored"); break;
    case ConfigOperation::PowerSavingOff:
      reportOrAnnounce(
          "Power save mode has been disabled.  Please use firmware setting restoration to enable power save mode.",
          "Remember...");
      break;
    case ConfigOperation::SaveAfterBaud:
      // The setting follows the unit only when the unit took and kept the new speed; what it
      // refused or left unanswered is reported instead.
      if (refused_.empty() && unanswered_.empty() && !portChangeRefused_) nmeaBaudSetting_ = openBaud_;
      reportOrAnnounce(platform::cformat("Unit Baudrate set at %d", targetBaud_), "Quorix");
      break;
    default: break;
  }
}

}  // namespace recorder
