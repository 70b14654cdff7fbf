#include "recorder/ubxreadout.h"

#include <algorithm>
#include <cstring>

#include "platform/core/numbers.h"

namespace recorder {

namespace {
constexpr std::string_view kEraseFailedText = "Failed to erase unit!  Please recycle unit's power and try again!";
}

void UbxReadout::releaseLog() {
  log_.clear();
  log_.shrink_to_fit();
  received_ = 0;
}

void UbxReadout::waitStep(State next) {
  state_ = next;
  host_.startTimer(kTimerUbxStep, kUbxStepMs);
}

void UbxReadout::start() {
  readoutOver_ = false;
  host_.send(ubx::portConfig(0, settings_.nmeaBaud));
  waitStep(State::PortSwitch);
}

void UbxReadout::restoreNmea() {
  host_.send(ubx::restoreNmea(settings_.nmeaBaud));
  settings_.currentBaud = ubx::effectiveBaud(0, settings_.nmeaBaud);
}

bool UbxReadout::onFrame(std::span<const uint8_t> frame) {
  const ubx::FrameCheck check = ubx::checkFrame(frame);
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
      host_.send(ubx::continuousMode());
      waitStep(State::ContinuousMode);
    } else if (settings_.currentBaud == settings_.downloadBaud) {
      host_.pause(500);
      pollLogInfo();
    } else {
      host_.send(ubx::portConfig(settings_.downloadBaud, settings_.nmeaBaud));
      host_.pause(500);
      host_.setLineBaud(settings_.downloadBaud);
      settings_.currentBaud = settings_.downloadBaud;
      host_.pause(1000);
      waitStep(State::PortSwitch);  // the unit acknowledges again at the new speed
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
      host_.status(kEraseFailedText);
      host_.showError(kEraseFailedText);
      finish(1);
      return;
    }
    erased();
  }
}

void UbxReadout::pollLogInfo() {
  host_.send(ubx::pollLogInfo());
  waitStep(State::WaitingLogInfo);
}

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
  host_.progress(0);
  host_.armWatchdog(true);
  state_ = State::Reading;
  requestFirst_ = 0;
  requestCount_ = std::min(records_, kUbxBatch);
  expected_ = 0;
  resyncing_ = false;
  ++retries_;
  host_.send(ubx::requestLogData(requestFirst_, requestCount_));
  host_.startTimer(kTimerRequest, 1000);
  host_.status("Downloading...");
}

uint32_t UbxReadout::missingCount() const {
  const uint32_t missing = total_ - received_;
  return missing < 1200 ? missing / 24 : kUbxBatch;
}

void UbxReadout::requestMissing() {
  requestFirst_ = received_ / 24;
  requestCount_ = missingCount();
  expected_ = 0;
  resyncing_ = true;
  ++retries_;
  host_.send(ubx::requestLogData(requestFirst_, requestCount_));
  host_.startTimer(kTimerRequest, 1000);
}

void UbxReadout::onLogData(const ubx::Message& m) {
  if (state_ != State::Reading) return;  // no read-out running: nothing to store or ask
  host_.stopTimer(kTimerRequest);
  retries_ = 0;
  const auto record = ubx::decodeLogData(m);
  if (!record) {
    ++rejectedRecords_;
    requestMissing();
    return;
  }
  if (resyncing_) {
    // Records still in flight from the abandoned request are skipped until the new answer starts.
    if (record->numberInRequest != 0) {
      host_.startTimer(kTimerRequest, 1000);
      return;
    }
    resyncing_ = false;
  }
  if (record->numberInRequest != expected_ || expected_ >= requestCount_) {
    const bool repeat = received_ >= 24 && std::memcmp(log_.data() + received_ - 24, record->bytes.data(), 24) == 0;
    if (repeat) {
      host_.startTimer(kTimerRequest, 1000);
      return;  // the same record twice
    }
    ++rejectedRecords_;
    requestMissing();  // a record went missing: ask again from the first one not stored
    return;
  }
  std::memcpy(log_.data() + received_, record->bytes.data(), 24);
  received_ += 24;
  ++expected_;
  if (record->numberInRequest % 10 == 0) {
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
  if (expected_ >= requestCount_) {
    requestFirst_ = received_ / 24;
    requestCount_ = missingCount();
    expected_ = 0;
    ++retries_;
    host_.send(ubx::requestLogData(requestFirst_, requestCount_));
  }
  host_.startTimer(kTimerRequest, 1000);
}

void UbxReadout::onWatchdog() {
  if (state_ != State::Reading) return;
  host_.stopTimer(kTimerRequest);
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

void UbxReadout::sendPowerSave() {
  host_.send(ubx::powerSaveMode());
  waitStep(State::PowerSave);
}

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
  host_.stopTimer(kTimerRequest);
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
  if (id == kTimerRequest && state_ == State::Reading) {
    if (retries_ > 3) {
      fail("Transfer failed!  Please recycle unit's power and try again.");
    } else {
      requestMissing();
    }
  } else if (id == kTimerErase && state_ == State::Erasing) {
    host_.status(kEraseFailedText);
    host_.showError(kEraseFailedText);
    finish(1);
  } else if (id == kTimerUbxStep) {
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
