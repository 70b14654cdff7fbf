#include "recorder/ubxreadout.h"

#include <algorithm>
#include <cstring>

#include "platform/core/numbers.h"

namespace recorder {

void UbxReadout::releaseLog() {
  log_.clear();
  log_.shrink_to_fit();
  received_ = 0;
}

void UbxReadout::sendStep(State next, std::vector<uint8_t> message) {
  state_ = next;
  stepMessage_ = std::move(message);
  stepTries_ = 1;
  host_.send(stepMessage_);
  host_.startTimer(kTimerUbxStep, kUbxStepMs);
}

void UbxReadout::start() {
  readoutOver_ = false;
  sendStep(State::PortSwitch, ubx::portConfig(0, settings_.nmeaBaud));
}

void UbxReadout::restoreNmea() {
  host_.send(ubx::restoreNmea(settings_.nmeaBaud));
  settings_.currentBaud = ubx::effectiveBaud(0, settings_.nmeaBaud);
}

bool UbxReadout::awaitedDamagedRecord(std::span<const uint8_t> f) const {
  constexpr std::size_t kRecord = 24;
  if (state_ != State::Reading || requests_.empty()) return false;
  if (f.size() != kRecord + ubx::kFrameOverhead || f[0] != ubx::kSync1 || f[1] != ubx::kSync2 ||
      f[2] != ubx::kClassLog || f[3] != ubx::kLogData || ubx::readLe16(&f[4]) != kRecord)
    return false;
  const Request& pending = requests_.front();
  const uint32_t n = f[6 + 2];
  return n == pending.next && n < pending.count && pending.first + n == received_ / 24;
}

bool UbxReadout::onFrame(std::span<const uint8_t> frame) {
  const ubx::FrameCheck check = ubx::checkFrame(frame);
  if (check == ubx::FrameCheck::Checksum && awaitedDamagedRecord(frame)) {
    ++damagedRecordsTaken_;
    onLogData(ubx::Message{frame[2], frame[3], frame.subspan(6, frame.size() - ubx::kFrameOverhead)});
    return true;
  }
  if (check != ubx::FrameCheck::Ok) {
    const std::string_view text = ubx::checkText(check);
    if (!text.empty()) host_.status(text);
    if (check == ubx::FrameCheck::Checksum && frame.size() >= 4 && frame[2] == ubx::kClassLog &&
        frame[3] == ubx::kLogData) {
      ++rejectedRecords_;
    }
    return false;
  }
  const ubx::Message m = *ubx::frameMessage(frame);
  if (auto ack = ubx::decodeAck(m)) {
    onAck(*ack);
  } else if (m.cls == ubx::kClassLog && m.id == ubx::kLogInfo) {
    onLogInfo(m);
  } else if (m.cls == ubx::kClassLog && m.id == ubx::kLogData) {
    onLogData(m);
  } else if (m.cls == ubx::kClassLog && m.id == ubx::kLogErase) {
    if (state_ == State::Erasing) erased();
  }
  return true;
}

void UbxReadout::onAck(const ubx::Ack& ack) {
  if (ack.cls == ubx::kClassCfg && ack.id == ubx::kCfgPrt) {
    if (state_ != State::PortSwitch) return;
    if (!ack.accepted) {
      host_.beep();
      return;
    }
    host_.stopTimer(kTimerUbxStep);
    if (settings_.eraseOnly) {
      host_.status("Erasing");
      state_ = State::Erasing;
      host_.send(ubx::eraseLog());
      host_.startTimer(kTimerErase, kUbxEraseMs);
    } else if (settings_.serialKind > 1) {
      host_.pause(500);
      sendStep(State::ContinuousMode, ubx::continuousMode());
    } else if (settings_.currentBaud == settings_.downloadBaud) {
      host_.pause(500);
      pollLogInfo();
    } else {
      host_.send(ubx::portConfig(settings_.downloadBaud, settings_.nmeaBaud));
      host_.pause(500);
      host_.setLineBaud(settings_.downloadBaud);
      settings_.currentBaud = settings_.downloadBaud;
      host_.pause(1000);
      // The unit acknowledges again at the new speed; a repeat goes out at that speed too.
      state_ = State::PortSwitch;
      stepMessage_ = ubx::portConfig(settings_.downloadBaud, settings_.nmeaBaud);
      stepTries_ = 1;
      host_.startTimer(kTimerUbxStep, kUbxStepMs);
    }
  } else if (ack.cls == ubx::kClassCfg && ack.id == ubx::kCfgRxm) {
    if (!ack.accepted) return;
    if (state_ == State::ContinuousMode) {
      host_.stopTimer(kTimerUbxStep);
      pollLogInfo();
    } else if (state_ == State::PowerSave) {
      host_.stopTimer(kTimerUbxStep);
      finish(total_ > 0 ? 0 : 2);
    }
  } else if (ack.cls == ubx::kClassLog && ack.id == ubx::kLogErase) {
    if (state_ != State::Erasing) return;
    if (!ack.accepted) {
      // The unit refused: its log is still there, and the user must be told so.
      host_.stopTimer(kTimerErase);
      host_.status(settings_.texts.ubxEraseFailed);
      host_.showError(settings_.texts.ubxEraseFailed);
      finish(1);
      return;
    }
    erased();
  }
}

void UbxReadout::pollLogInfo() { sendStep(State::WaitingLogInfo, ubx::pollLogInfo()); }

void UbxReadout::onLogInfo(const ubx::Message& m) {
  if (state_ != State::WaitingLogInfo) return;
  host_.stopTimer(kTimerUbxStep);
  const ubx::LogInfo info = *ubx::decodeLogInfo(m);
  if (info.empty() || info.records == 0) {
    total_ = 0;
    state_ = State::Idle;
    host_.beep();
    host_.event(ReadoutEvent::MemoryEmpty, 2);
    return;
  }
  if (info.records > kMaxUbxRecords) {
    fail(platform::cformat("The unit reported %u log records, more than its memory can hold.", info.records));
    return;
  }
  records_ = info.records;
  total_ = records_ * 24;
  log_.assign(total_, 0);
  received_ = 0;
  retries_ = 0;
  requests_.clear();
  lastRecord_.clear();
  host_.progress(0);
  host_.armWatchdog(true);
  state_ = State::Reading;
  sendRequest();
  host_.status("Downloading...");
}

uint32_t UbxReadout::missingCount() const {
  const uint32_t missing = total_ - received_;
  return missing < settings_.batch * 24 ? missing / 24 : settings_.batch;
}

bool UbxReadout::covered(uint32_t index) const {
  for (const Request& r : requests_) {
    if (index >= r.first + r.next && index < r.first + r.count) return true;
  }
  return false;
}

void UbxReadout::sendRequest() {
  Request r{received_ / 24, missingCount(), 0};
  // Old requests that were never answered stay listed a while; keep the list short.
  if (requests_.size() >= 8) requests_.pop_front();
  requests_.push_back(r);
  ++retries_;
  host_.send(ubx::requestLogData(r.first, r.count));
  startRequestTimer();
}

void UbxReadout::startRequestTimer() {
  requestOut_ = true;
  host_.startTimer(kTimerRequest, 1000);
}

void UbxReadout::stopRequestTimer() {
  requestOut_ = false;
  host_.stopTimer(kTimerRequest);
}

void UbxReadout::onLogData(const ubx::Message& m) {
  if (state_ != State::Reading) return;  // no read-out running: nothing to store or ask
  stopRequestTimer();
  retries_ = 0;
  const auto record = ubx::decodeLogData(m);
  const uint32_t needed = received_ / 24;
  if (!record) {
    ++rejectedRecords_;  // its place stays a gap that the next record or the timer reveals
  } else if (lastRecord_.size() == 24 && std::memcmp(lastRecord_.data(), record->bytes.data(), 24) == 0) {
    // The same record twice in a row.
  } else {
    lastRecord_.assign(record->bytes.begin(), record->bytes.end());
    const uint32_t n = record->numberInRequest;
    bool placed = false;
    uint32_t index = 0;
    while (!requests_.empty()) {
      Request& head = requests_.front();
      if (n >= head.next && n < head.count) {
        index = head.first + n;
        head.next = n + 1;
        if (head.next >= head.count) requests_.pop_front();
        placed = true;
        break;
      }
      requests_.pop_front();  // that answer is over (its tail was lost): the record opens a later one
    }
    if (!placed || index > needed) {
      ++rejectedRecords_;  // a record went missing before this one, or it fits no request
    } else if (index == needed) {
      std::memcpy(log_.data() + received_, record->bytes.data(), 24);
      received_ += 24;
      if (n % 10 == 0) {
        host_.progress(roundedPercent(received_, total_));
        host_.status(platform::cformat("Downloading: %d of %d Bytes", static_cast<int>(received_),
                                       static_cast<int>(total_)));
      }
      if (received_ >= total_) {
        host_.armWatchdog(false);
        host_.progress(100);
        host_.status("Download completed.");
        state_ = State::Complete;
        readoutOver_ = true;
        host_.event(ReadoutEvent::LogComplete, 0);
        return;
      }
    }
    // index below needed: a record stored already, from a repeated answer.
  }
  // Ask from the first missing record unless an answer on its way still brings it.
  if (!covered(received_ / 24)) {
    sendRequest();
  } else {
    startRequestTimer();
  }
}

void UbxReadout::onWatchdog() {
  if (state_ != State::Reading) return;
  // While a record request is out, silence is its time-out's business: it asks again and ends the
  // read-out after the last try. The watchdog only re-arms then, so a silent unit ends the same
  // way however the two timers fall on a busy machine.
  if (requestOut_) {
    host_.armWatchdog(true);
    return;
  }
  stopRequestTimer();
  host_.armWatchdog(false);
  host_.beep();
  host_.status("Download does not seem to finish normally.");
  state_ = State::Complete;
  readoutOver_ = true;
  host_.event(ReadoutEvent::LogIncomplete, 0);
}

void UbxReadout::afterDecode(bool erase) {
  readoutOver_ = true;
  if (erase) {
    host_.status("Erasing...");
    host_.progress(0);
    state_ = State::Erasing;
    host_.send(ubx::eraseLog());
    host_.startTimer(kTimerErase, kUbxEraseMs);
  } else if (settings_.serialKind > 1) {
    sendPowerSave();
  } else {
    finish(0);
  }
}

void UbxReadout::afterEmpty() {
  readoutOver_ = true;
  if (settings_.serialKind > 1) sendPowerSave();
}

void UbxReadout::sendPowerSave() { sendStep(State::PowerSave, ubx::powerSaveMode()); }

void UbxReadout::erased() {
  host_.stopTimer(kTimerErase);
  host_.progress(100);
  host_.status("Logged Data Erased");
  if (settings_.eraseOnly) {
    settings_.eraseOnly = false;
    finish(2);
  } else if (settings_.serialKind > 1) {
    sendPowerSave();
  } else {
    finish(total_ > 0 ? 0 : 2);
  }
}

void UbxReadout::fail(std::string_view text) {
  state_ = State::Failed;
  stopRequestTimer();
  host_.stopTimer(kTimerUbxStep);
  host_.armWatchdog(false);
  releaseLog();
  host_.status(text);
  host_.showError(text);
  host_.event(ReadoutEvent::Failed, 0);
}

void UbxReadout::finish(int code) {
  state_ = State::Done;
  host_.event(ReadoutEvent::Finished, code);
}

void UbxReadout::onTimer(int id) {
  host_.stopTimer(id);
  if (id == kTimerRequest) requestOut_ = false;
  if (id == kTimerRequest && state_ == State::Reading) {
    if (retries_ > 3) {
      fail(settings_.texts.transferFailed);
    } else {
      sendRequest();
    }
  } else if (id == kTimerErase && state_ == State::Erasing) {
    host_.status(settings_.texts.ubxEraseFailed);
    host_.showError(settings_.texts.ubxEraseFailed);
    finish(1);
  } else if (id == kTimerUbxStep) {
    const bool waiting = state_ == State::PortSwitch || state_ == State::ContinuousMode ||
                         state_ == State::WaitingLogInfo || state_ == State::PowerSave;
    if (waiting && stepTries_ <= 3) {
      ++stepTries_;
      host_.send(stepMessage_);
      host_.startTimer(kTimerUbxStep, kUbxStepMs);
      return;
    }
    switch (state_) {
      case State::PortSwitch: fail("The unit did not answer the port configuration."); break;
      case State::ContinuousMode: fail("The unit did not answer the change of its receiver mode."); break;
      case State::WaitingLogInfo: fail("The unit did not send its log information."); break;
      // The log is already decoded: a unit that stays awake loses nothing.
      case State::PowerSave: finish(total_ > 0 ? 0 : 2); break;
      default: break;
    }
  }
}

}  // namespace recorder
