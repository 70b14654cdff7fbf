#include "recorder/receivering.h"

#include <algorithm>
#include <cstring>

#include "platform/core/clock.h"

namespace recorder {
namespace {

size_t roundUpToPowerOfTwo(size_t n) {
  size_t p = 16;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

ReceiveRing::ReceiveRing(size_t capacity)
    : bytes_(new uint8_t[roundUpToPowerOfTwo(capacity)]()), mask_(roundUpToPowerOfTwo(capacity) - 1) {}

uint64_t ReceiveRing::consumerStart() const {
  return std::max(read_.load(std::memory_order_acquire), discard_.load(std::memory_order_acquire));
}

size_t ReceiveRing::freeSpace() const {
  const uint64_t used = write_.load(std::memory_order_relaxed) - consumerStart();
  return used >= capacity() ? 0 : size_t(capacity() - used);
}

size_t ReceiveRing::write(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t room = freeSpace();
  const size_t n = std::min(room, size);
  uint64_t w = write_.load(std::memory_order_relaxed);
  for (size_t done = 0; done < n;) {
    const size_t at = size_t(w) & mask_;
    const size_t chunk = std::min(n - done, capacity() - at);
    std::memcpy(bytes_.get() + at, data + done, chunk);
    done += chunk;
    w += chunk;
  }
  write_.store(w, std::memory_order_release);
  if (n < size) {
    dropped_.fetch_add(size - n, std::memory_order_acq_rel);
    if (!lastWriteDropped_) overruns_.fetch_add(1, std::memory_order_acq_rel);
    lastWriteDropped_ = true;
  } else {
    lastWriteDropped_ = false;
  }
  if (n > 0) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    cv_.notify_all();
  }
  return n;
}

size_t ReceiveRing::available() const {
  const uint64_t w = write_.load(std::memory_order_acquire);
  const uint64_t start = consumerStart();
  return w > start ? size_t(w - start) : 0;
}

size_t ReceiveRing::copyOut(uint64_t from, uint8_t* buffer, size_t size) const {
  const uint64_t w = write_.load(std::memory_order_acquire);
  const size_t n = w > from ? size_t(std::min<uint64_t>(w - from, size)) : 0;
  uint64_t r = from;
  for (size_t done = 0; done < n;) {
    const size_t at = size_t(r) & mask_;
    const size_t chunk = std::min(n - done, capacity() - at);
    std::memcpy(buffer + done, bytes_.get() + at, chunk);
    done += chunk;
    r += chunk;
  }
  return n;
}

size_t ReceiveRing::read(uint8_t* buffer, size_t size) {
  const uint64_t start = consumerStart();
  const size_t n = copyOut(start, buffer, size);
  read_.store(start + n, std::memory_order_release);
  return n;
}

size_t ReceiveRing::peek(size_t offset, uint8_t* buffer, size_t size) const {
  return copyOut(consumerStart() + offset, buffer, size);
}

size_t ReceiveRing::read(uint8_t* buffer, size_t size, uint64_t* discards) {
  // Under the lock a discard comes wholly before or wholly after: the bytes and the count agree.
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t n = read(buffer, size);
  *discards = discards_.load(std::memory_order_relaxed);
  return n;
}

bool ReceiveRing::readByte(uint8_t& byte) { return read(&byte, 1) == 1; }

bool ReceiveRing::waitForData(const std::atomic<int>& stop, int timeoutMs, size_t atLeast) {
  atLeast = std::max<size_t>(atLeast, 1);
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t seen = wakeups_;
  auto ready = [&] {
    return available() >= atLeast || stop.load(std::memory_order_acquire) != 0 || wakeups_ != seen;
  };
  if (timeoutMs < 0) {
    cv_.wait(lock, ready);
  } else {
    cv_.wait_for(lock, platform::Clock::realDuration(timeoutMs), ready);
  }
  return available() >= atLeast;
}

void ReceiveRing::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakeups_;
  }
  cv_.notify_all();
}

void ReceiveRing::discard() {
  std::lock_guard<std::mutex> lock(mutex_);
  discards_.fetch_add(1, std::memory_order_acq_rel);
  const uint64_t w = write_.load(std::memory_order_acquire);
  uint64_t d = discard_.load(std::memory_order_acquire);
  while (d < w && !discard_.compare_exchange_weak(d, w, std::memory_order_acq_rel)) {
  }
}

void ReceiveRing::reset() {
  write_.store(0);
  read_.store(0);
  discard_.store(0);
  dropped_.store(0);
  overruns_.store(0);
  lastWriteDropped_ = false;
}

}  // namespace recorder
