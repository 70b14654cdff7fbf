/*
 * Drives a ReceiveRing through wrapping, filling up, discarding, resetting and waiting. The first
 * three tests stay on one thread, so exact positions and counters can be checked between calls.
 * The last two add a thread that writes, or raises the stop flag, while the main thread waits and
 * reads. Test bytes are computed from their place in the stream, so a lost or swapped byte shows
 * as a wrong value.
 */
#include "recorder/receivering.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/clock.h"

namespace recorder {
namespace {

// Passing the running total as `from` carries the pattern on from call to call: counting(11, 11)
// starts at 11 * 7 + 3 = 80. As 7 is odd, no value recurs within 256 bytes.
std::vector<uint8_t> counting(size_t n, size_t from = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((from + i) * 7 + 3);
  return v;
}

TEST(ReceiveRing, WrapsAndKeepsOrder) {
  ReceiveRing ring(16);
  EXPECT_EQ(ring.capacity(), 16u);
  EXPECT_TRUE(ring.empty());
  uint8_t out[16];
  size_t total = 0;
  for (int round = 0; round < 5; ++round) {  // positions pass the end of the array several times
    const auto in = counting(11, total);
    EXPECT_EQ(ring.write(in.data(), in.size()), 11u);
    EXPECT_EQ(ring.available(), 11u);
    EXPECT_EQ(ring.read(out, sizeof out), 11u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 11), in);
    total += 11;
  }
  // Positions count on instead of wrapping: five rounds of 11 give 55, and 55 % 16 = 7 is the
  // offset within the ring.
  EXPECT_EQ(ring.writePosition(), 55u);
  EXPECT_EQ(ring.writePosition() % ring.capacity(), 7u);
  EXPECT_EQ(ring.readPosition(), 55u);
  uint8_t b;
  EXPECT_FALSE(ring.readByte(b));
  EXPECT_EQ(ring.overrunCount(), 0u);
}

TEST(ReceiveRing, FullRingDropsNewBytesAndCountsOneOverrunPerGap) {
  ReceiveRing ring(4096);
  const auto in = counting(5000);
  // 5000 bytes with no consumer: the first 4096 stay intact, the rest are dropped and counted.
  EXPECT_EQ(ring.write(in.data(), in.size()), 4096u);
  EXPECT_EQ(ring.droppedBytes(), 904u);
  EXPECT_EQ(ring.overrunCount(), 1u);
  EXPECT_EQ(ring.write(in.data(), 10), 0u);  // the same gap goes on
  EXPECT_EQ(ring.overrunCount(), 1u);
  std::vector<uint8_t> out(4096);
  EXPECT_EQ(ring.read(out.data(), out.size()), 4096u);
  EXPECT_EQ(out, std::vector<uint8_t>(in.begin(), in.begin() + 4096));
  EXPECT_EQ(ring.write(in.data(), 10), 10u);
  // Ten bytes are still unread, so 4096 - 10 = 4086 fit and 914 are dropped. The write before this
  // one succeeded, which ended the first gap and makes this a new overrun.
  EXPECT_EQ(ring.write(in.data(), 5000), 4086u);  // a second gap
  EXPECT_EQ(ring.overrunCount(), 2u);
  EXPECT_EQ(ring.droppedBytes(), 904u + 10u + 914u);
}

TEST(ReceiveRing, DiscardEmptiesWhileBothSidesCarryOn) {
  ReceiveRing ring(64);
  const auto in = counting(40);
  ring.write(in.data(), 30);
  uint8_t out[64];
  uint64_t discards = 99;
  EXPECT_EQ(ring.read(out, 5, &discards), 5u);
  EXPECT_EQ(discards, 0u);
  ring.discard();
  EXPECT_EQ(ring.discardCount(), 1u);
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(ring.freeSpace(), 64u);
  ring.write(in.data() + 30, 10);
  EXPECT_EQ(ring.read(out, sizeof out, &discards), 10u);
  EXPECT_EQ(discards, 1u);  // these bytes came after the discard
  EXPECT_EQ(std::vector<uint8_t>(out, out + 10), std::vector<uint8_t>(in.begin() + 30, in.end()));
  ring.reset();
  EXPECT_EQ(ring.writePosition(), 0u);
  EXPECT_EQ(ring.readPosition(), 0u);
}

TEST(ReceiveRing, WaitReturnsOnDataStopWakeAndTimeout) {
  ReceiveRing ring(64);
  std::atomic<int> stop{0};
  platform::ScopedTimeScale fast(0.01);
  EXPECT_FALSE(ring.waitForData(stop, 50));  // time-out

  std::thread producer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint8_t b = 42;
    ring.write(&b, 1);
  });
  EXPECT_TRUE(ring.waitForData(stop, -1));
  producer.join();
  uint8_t b = 0;
  EXPECT_TRUE(ring.readByte(b));
  EXPECT_EQ(b, 42);

  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The flag goes up before wake(): woken first, the waiter could find it still 0 and go on
    // waiting with no time-out.
    stop = 1;
    ring.wake();
  });
  EXPECT_FALSE(ring.waitForData(stop, -1));
  stopper.join();
}

// A producer pushing 16 MB in uneven chunks against a consumer that blocks when the ring is
// empty: every byte arrives, in order, and a ring with room never overruns.
TEST(ReceiveRing, ProducerAndConsumerLoseNothing) {
  ReceiveRing ring;
  std::atomic<int> stop{0};
  constexpr size_t kTotal = size_t(16) << 20;
  std::thread producer([&] {
    std::vector<uint8_t> chunk(3001);
    size_t sent = 0;
    while (sent < kTotal) {
      const size_t n = std::min(chunk.size() - (sent % 7), kTotal - sent);
      // Only this thread adds bytes, so free space cannot shrink between this check and the write,
      // and the whole chunk fits.
      if (ring.freeSpace() < n) {
        std::this_thread::yield();
        continue;
      }
      // The shifted term adds 1 every 512 bytes; without it the pattern would repeat every 256,
      // and the values would still match after a lost block of 512.
      for (size_t i = 0; i < n; ++i) chunk[i] = uint8_t((sent + i) * 131 + ((sent + i) >> 9));
      ASSERT_EQ(ring.write(chunk.data(), n), n);
      sent += n;
    }
  });
  std::vector<uint8_t> buffer(5000);
  size_t received = 0;
  bool inOrder = true;
  while (received < kTotal) {
    ring.waitForData(stop, 1000);
    const size_t n = ring.read(buffer.data(), buffer.size());
    for (size_t i = 0; i < n; ++i)
      inOrder &= buffer[i] == uint8_t((received + i) * 131 + ((received + i) >> 9));
    received += n;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(ring.overrunCount(), 0u);
}

}  // namespace
}  // namespace recorder
