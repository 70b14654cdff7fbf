#include "recorder/downloadsequence_receiver.h"

#include "platform/core/clock.h"
#include "recorder/ctrackapi.h"

namespace recorder {

namespace {
constexpr std::size_t kLineLimit = 4096;
// The longest pause inside one frame (program time); units send a frame in one go.
constexpr int kFrameGapMs = 300;

bool linesMode(int mode) { return mode == 1 || mode == 3 || mode == 4; }
bool framesMode(int mode) { return mode == 0 || mode == 2 || mode == 4; }
}  // namespace

void ReceiveLoop::accept() {
  const int kind = shared_.kind.load();
  const int mode = shared_.mode.load();
  if (kind == acceptedKind_ && mode == acceptedMode_) return;
  acceptedKind_ = kind;
  acceptedMode_ = mode;
  // The configuration reader and a UBX link look for UBX frames only.
  const bool sirf = mode != 4 && kind == 1;
  cutter_.setAccepted(sirf, true);
}

bool ReceiveLoop::lineByte(uint8_t b, const HandOver& handOver) {
  if (!inLine_) {
    if (b != '$') return true;
    line_.clear();
    inLine_ = true;
  }
  line_.push_back(b);
  if (b == '\n') {
    inLine_ = false;
    ReceiveItem item;
    item.type = ReceiveItem::Type::Line;
    item.bytes.swap(line_);
    return handOver(item);
  }
  if (line_.size() >= kLineLimit) inLine_ = false;  // no line is this long: wait for the next "$"
  return true;
}

bool ReceiveLoop::drainFrames(const HandOver& handOver) {
  while (auto cut = cutter_.next()) {
    ReceiveItem item;
    if (cut->kind == CutFrame::Kind::Frame) {
      if (cut->protocol == FrameProtocol::Ubx) {
        if (shared_.kind.load() != 2 && shared_.mode.load() != 4) {
          shared_.kind.store(2);  // a u-blox unit answered
          accept();
        }
        if (shared_.watchdogArmed.load()) shared_.lastUbxMs.store(platform::Clock::nowMs());
        item.type = ReceiveItem::Type::UbxFrame;
      } else {
        item.type = ReceiveItem::Type::SirfFrame;
      }
      item.bytes = std::move(cut->bytes);
    } else {
      const std::string_view text = cutFrameText(cut->kind);
      if (text.empty()) continue;
      item.type = ReceiveItem::Type::Reject;
      item.text = std::string(text);
      item.rejectKind = cut->kind;
      item.protocol = cut->protocol;
      item.bytes = std::move(cut->bytes);
    }
    if (!handOver(item)) return false;
    if (item.type == ReceiveItem::Type::Reject && item.taken) {
      cutter_.takeRejected();
      if (item.protocol == FrameProtocol::Ubx && shared_.watchdogArmed.load())
        shared_.lastUbxMs.store(platform::Clock::nowMs());
    }
    if (!framesMode(shared_.mode.load())) return true;
  }
  return true;
}

void ReceiveLoop::forgetHeld() {
  cutter_.clear();
  inLine_ = false;
}

void ReceiveLoop::run(const std::function<bool()>& stopRequested, const HandOver& handOver) {
  ReceiveRing& ring = api_.Ring();
  std::atomic<int>& stop = api_.StopFlag();
  auto ended = [&] { return stop.load() != 0 || stopRequested(); };
  uint8_t chunk[1024];
  discards_ = ring.discardCount();
  while (!ended()) {
    // The line speed changed (the ring was emptied at the change): what is held came at the old
    // speed. Forgotten at once, so that what comes at the new speed, also during the settling
    // that follows the change, is cut on its own.
    if (ring.discardCount() != discards_) {
      discards_ = ring.discardCount();
      forgetHeld();
    }
    if (shared_.watchdogArmed.load()) {
      const int64_t silent = platform::Clock::nowMs() - shared_.lastUbxMs.load();
      if (silent > kUbxWatchdogMs) {
        shared_.watchdogArmed.store(false);
        ReceiveItem item;
        item.type = ReceiveItem::Type::Watchdog;
        if (!handOver(item) || ended()) return;
        continue;
      }
    }
    if (shared_.abandonPending.exchange(false)) {
      cutter_.abandonPending();
      if (!drainFrames(handOver) || ended()) return;
    }
    int timeout = -1;
    if (shared_.watchdogArmed.load()) {
      const int64_t left = kUbxWatchdogMs + 1 - (platform::Clock::nowMs() - shared_.lastUbxMs.load());
      timeout = static_cast<int>(left > 1 ? left : 1);
    }
    // A frame whose bytes stop coming had a wrong length field: give it up after a pause, so that
    // the frames held behind its start are cut without waiting for the unit to say more.
    const bool pending = framesMode(shared_.mode.load()) && cutter_.hasPending();
    if (pending && (timeout < 0 || timeout > kFrameGapMs)) timeout = kFrameGapMs;
    if (!ring.waitForData(stop, timeout)) {
      // After a silence nothing held can still be the start of a frame: search it all through,
      // handing over any whole frame found behind a false start.
      while (pending && !ended() && ring.available() == 0 && cutter_.hasPending()) {
        cutter_.abandonPending();
        if (!drainFrames(handOver) || ended()) return;
      }
      continue;
    }
    if (shared_.clearCutter.exchange(false)) forgetHeld();
    uint64_t discards = 0;
    const std::size_t n = ring.read(chunk, sizeof chunk, &discards);
    if (discards != discards_) {
      discards_ = discards;
      forgetHeld();
    }
    std::size_t i = 0;
    while (i < n) {
      accept();
      const int mode = shared_.mode.load();
      if (mode == 4) {
        // Lines and frames side by side: each byte goes to both.
        cutter_.feed(std::span<const uint8_t>(chunk + i, 1));
        if (!lineByte(chunk[i], handOver) || ended()) return;
        ++i;
        if (!drainFrames(handOver) || ended()) return;
      } else if (linesMode(mode)) {
        if (!lineByte(chunk[i++], handOver) || ended()) return;
      } else {
        cutter_.feed(std::span<const uint8_t>(chunk + i, n - i));
        i = n;
        if (!drainFrames(handOver) || ended()) return;
      }
    }
  }
}

}  // namespace recorder
