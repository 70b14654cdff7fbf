#pragma once
// The receive ring between the serial reader thread (the one producer) and the one consumer that
// cuts frames and sentences out of it. The producer never overwrites bytes that the consumer has
// not taken: when the ring is full, new bytes are dropped and counted as an overrun, so that a
// framer sees the gap (overrunCount() changed) and resynchronises instead of reading a spliced
// stream. The consumer waits on a condition variable, never spins.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace recorder {

class ReceiveRing {
 public:
  // 256 KiB: more than 20 s of a 115200-baud link, far beyond the longest pause of any protocol
  // handler (the one-second settling of a speed change, the five-second watchdog).
  static constexpr size_t kDefaultCapacity = size_t(1) << 18;

  explicit ReceiveRing(size_t capacity = kDefaultCapacity);  // rounded up to a power of two
  ReceiveRing(const ReceiveRing&) = delete;
  ReceiveRing& operator=(const ReceiveRing&) = delete;

  size_t capacity() const { return mask_ + 1; }

  // Producer side. Stores what fits and drops the rest (counted); returns the bytes stored.
  size_t write(const uint8_t* data, size_t size);
  // Room the producer has before bytes would be dropped.
  size_t freeSpace() const;

  // Consumer side. Copies up to `size` waiting bytes; returns how many.
  size_t read(uint8_t* buffer, size_t size);
  // The same, and `*discards` is the number of discard() calls made before these bytes came: a
  // consumer that sees it change knows that whatever it kept from earlier reads came before a
  // discard (a change of line speed) and does not belong with these bytes.
  size_t read(uint8_t* buffer, size_t size, uint64_t* discards);
  // One byte; false when the ring is empty.
  bool readByte(uint8_t& byte);
  // Copies up to `size` waiting bytes from `offset` bytes past the read position without taking
  // them; returns how many.
  size_t peek(size_t offset, uint8_t* buffer, size_t size) const;
  size_t available() const;
  bool empty() const { return available() == 0; }

  // Waits until at least `atLeast` bytes are waiting, `stop` is nonzero, wake() is called, or
  // `timeoutMs` of program time has passed (negative: no limit). Returns true when they are.
  bool waitForData(const std::atomic<int>& stop, int timeoutMs, size_t atLeast = 1);
  // Wakes every waiting consumer (the stopper calls it after raising the stop flag).
  void wake();

  // Forgets every waiting byte; the consumer then sees an empty ring and carries on from the new
  // position. Safe while the producer and the consumer run.
  void discard();
  // How often discard() was called (never reset).
  uint64_t discardCount() const { return discards_.load(std::memory_order_acquire); }
  // Back to empty with zero positions and counts; only while neither thread runs.
  void reset();

  // Positions since the last reset; the ring's indexes are these modulo the capacity.
  uint64_t writePosition() const { return write_.load(std::memory_order_acquire); }
  uint64_t readPosition() const { return read_.load(std::memory_order_acquire); }
  // Bytes dropped because the ring was full, and how many separate overruns that was.
  uint64_t droppedBytes() const { return dropped_.load(std::memory_order_acquire); }
  uint64_t overrunCount() const { return overruns_.load(std::memory_order_acquire); }

 private:
  uint64_t consumerStart() const;
  // Copies up to `size` bytes from position `from` on, as far as the producer has written.
  size_t copyOut(uint64_t from, uint8_t* buffer, size_t size) const;

  std::unique_ptr<uint8_t[]> bytes_;
  size_t mask_;
  std::atomic<uint64_t> write_{0};    // moved by the producer only
  std::atomic<uint64_t> read_{0};     // moved by the consumer only
  std::atomic<uint64_t> discard_{0};  // bytes before this position are forgotten
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> overruns_{0};
  std::atomic<uint64_t> discards_{0};  // moved under mutex_
  bool lastWriteDropped_ = false;     // producer only: one overrun per run of dropped bytes
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t wakeups_ = 0;  // guarded by mutex_
};

}  // namespace recorder
