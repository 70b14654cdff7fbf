#include "recorder/sirfreadout.h"

#include <cstring>

#include "platform/core/numbers.h"
#include "recorder/sirfprotocol.h"

namespace recorder {

int roundedPercent(double part, double whole) {
  if (!(whole > 0)) return 100;
  return static_cast<int>(part / whole * 100 + 0.5);
}

void SirfReadout::releaseLog() {
  log_.clear();
  log_.shrink_to_fit();
  received_ = 0;
}

void SirfReadout::requestLogInfo() {
  state_ = State::WaitingLogInfo;
  host_.send(sirf::requestLogInfo());
  host_.startTimer(kTimerNoLogInfo, 3000);
}

bool SirfReadout::onFrame(std::span<const uint8_t> frame) {
  const sirf::FrameCheck check = sirf::checkFrame(frame);
  if (check != sirf::FrameCheck::Ok) {
    const std::string_view text = sirf::checkText(check);
    if (!text.empty()) host_.status(text);
    return false;
  }
  const auto payload = sirf::framePayload(frame);
  switch (payload[0]) {
    case sirf::kLogInfo: onLogInfo(payload); break;
    case sirf::kLogBlock: onLogBlock(payload); break;
    case sirf::kEraseAck: onEraseAck(payload); break;
    case sirf::kParameters:
      if (auto words = sirf::decodeParameters(payload)) parameters_ = *words;
      break;
    default: break;  // navigation data, acknowledgements, development text: no effect
  }
  return true;
}

void SirfReadout::onLogInfo(std::span<const uint8_t> payload) {
  if (state_ != State::WaitingLogInfo) return;
  host_.stopTimer(kTimerNoLogInfo);
  host_.status("Downloading...");
  const auto info = sirf::decodeLogInfo(payload);
  if (!info) {
    // A short or long log information only ends the wait; the exchange cannot go on.
    fail("The unit's log information was not understood.", true);
    return;
  }
  firstSector_ = info->firstSector;
  lastSector_ = info->lastSector;
  total_ = info->loggedBytes;
  const uint32_t memory = info->memoryEnd > info->memoryStart ? info->memoryEnd - info->memoryStart : 0;
  if (total_ > kMaxLogBytes || (memory > 0 && total_ > memory)) {
    total_ = 0;
    fail(platform::cformat("The unit reported %u logged bytes, more than its memory can hold.",
                           info->loggedBytes),
         true);
    return;
  }
  host_.status(platform::cformat("%d bytes of data to be download.\r\n%d%c of memory used.",
                                 static_cast<int>(total_), roundedPercent(total_, memory), '%'));
  if (total_ == 0) {
    state_ = State::Done;
    host_.event(ReadoutEvent::MemoryEmpty, 2);
    return;
  }
  log_.assign(total_ + 256, 0);
  received_ = 0;
  receivedBefore_ = 0;
  nextAddress_ = info->firstLoggedAddress;
  retries_ = 0;
  state_ = State::Reading;
  requestBlock(nextAddress_);
}

void SirfReadout::requestBlock(uint32_t address) {
  lastRequested_ = address;
  ++retries_;
  host_.send(sirf::requestLogBlock(address));
  host_.startTimer(kTimerRequest, 1500);
}

void SirfReadout::onLogBlock(std::span<const uint8_t> payload) {
  // Only the answer to the block being waited for counts: a late answer to an earlier request,
  // or one after the read-out ended, would store a block twice or write into a released log.
  if (state_ != State::Reading) {
    ++stale_;
    return;
  }
  const auto block = sirf::decodeLogBlock(payload);
  if (!block) {
    // A block of the wrong length stores nothing; ask for it again (the retry limit still holds).
    host_.stopTimer(kTimerRequest);
    requestBlock(lastRequested_);
    return;
  }
  if (block->address != lastRequested_) {
    ++stale_;
    return;
  }
  host_.stopTimer(kTimerRequest);
  retries_ = 0;
  receivedBefore_ = received_;
  const uint32_t remaining = total_ - received_;
  if (remaining < sirf::kBlockSize) {
    std::memcpy(log_.data() + received_, block->data.data(), remaining);
    received_ = total_;
    host_.progress(100);
  } else {
    std::memcpy(log_.data() + received_, block->data.data(), sirf::kBlockSize);
    received_ += sirf::kBlockSize;
    host_.progress(roundedPercent(received_, total_));
    host_.status(platform::cformat("Downloading: %d of %d Bytes", static_cast<int>(received_),
                                   static_cast<int>(total_)));
  }
  if (received_ < total_) {
    nextAddress_ += sirf::kBlockSize;
    requestBlock(nextAddress_);
  } else {
    state_ = State::Complete;
    host_.status("Download completed.");
    host_.event(ReadoutEvent::LogComplete, 0);
  }
}

void SirfReadout::startErase() {
  state_ = State::Erasing;
  retries_ = 0;
  host_.status("Erasing...");
  host_.progress(0);
  eraseSector(firstSector_);
}

void SirfReadout::eraseSector(uint8_t sector) {
  erasing_ = sector;
  ++retries_;
  host_.send(sirf::eraseSector(sector));
  host_.startTimer(kTimerErase, 1500);
}

void SirfReadout::onEraseAck(std::span<const uint8_t> payload) {
  if (state_ != State::Erasing) return;
  const auto sector = sirf::decodeEraseAck(payload);
  if (!sector) {
    host_.stopTimer(kTimerErase);
    eraseSector(erasing_);
    return;
  }
  if (*sector != erasing_) return;  // not the sector being erased
  host_.stopTimer(kTimerErase);
  retries_ = 0;
  const int next = *sector + 1;
  if (next > lastSector_) {
    host_.progress(100);
    host_.status("Logged Data Erased");
    state_ = State::Done;
    host_.event(ReadoutEvent::EraseComplete, total_ > 0 ? 0 : 2);
    return;
  }
  host_.progress(roundedPercent(next - firstSector_, lastSector_ - firstSector_));
  eraseSector(static_cast<uint8_t>(next));
}

void SirfReadout::sendEraseAll() { host_.send(sirf::eraseAll()); }
void SirfReadout::requestParameters() { host_.send(sirf::requestParameters()); }
void SirfReadout::writeParameters() { host_.send(sirf::writeParameters(parameters_)); }

void SirfReadout::fail(std::string_view text, bool messageBox) {
  state_ = State::Failed;
  host_.stopTimer(kTimerRequest);
  host_.stopTimer(kTimerErase);
  releaseLog();
  host_.status(text);
  if (messageBox) host_.showError(text);
  host_.event(ReadoutEvent::Failed, 0);
}

void SirfReadout::onTimer(int id) {
  host_.stopTimer(id);
  if (id == kTimerNoLogInfo && state_ == State::WaitingLogInfo) {
    fail(texts_.noLogInfo, true);
  } else if (id == kTimerRequest && state_ == State::Reading) {
    if (retries_ > 3) {
      fail(texts_.transferFailed, true);
    } else {
      requestBlock(lastRequested_);
    }
  } else if (id == kTimerErase && state_ == State::Erasing) {
    if (retries_ <= 3) {
      eraseSector(erasing_);
    } else {
      state_ = State::Done;
      host_.status(texts_.sirfEraseFailed);
      host_.showError(texts_.sirfEraseFailed);
      host_.event(ReadoutEvent::Finished, 1);
    }
  }
}

}  // namespace recorder
