// The track store's serial link on pseudo-terminals: the test plays the receiver on the master.
#include <gtest/gtest.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"
#include "tests/platform_serial/lineprobe.h"
#include "tests/platform_serial/pty.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Takes what the ring holds until `count` bytes came or `realMs` passed, waiting on the ring.
std::vector<uint8_t> drainRing(CTrackApi& api, size_t count, int realMs) {
  std::vector<uint8_t> got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  uint8_t buffer[4096];
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    api.Ring().waitForData(api.StopFlag(), 20);
    const size_t n = api.Ring().read(buffer, sizeof buffer);
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

class SerialLinkTest : public testing::Test {
 protected:
  platform::ScopedTimeScale fast_{0.01};  // the one-second settling takes 10 ms
  serialtest::Pty pty_;
};

TEST_F(SerialLinkTest, MissingPortGivesMinusOne) {
  CTrackApi api;
  EXPECT_EQ(api.OpenPort("/dev/no-such-serial-port", 4800, 1, 0), -1);
  EXPECT_EQ(api.Link().portHandle(), -1);
  EXPECT_FALSE(api.Link().readerRunning());
  EXPECT_FALSE(api.Link().lastError().message.empty());
}

TEST_F(SerialLinkTest, AcceptedSpeeds) {
  for (int baud : {110, 300, 600, 1200, 2400, 4800, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
    EXPECT_EQ(SerialLink::acceptedBaud(baud), baud);
  for (int baud : {9600, 31250, 0, -1, 230400}) EXPECT_EQ(SerialLink::acceptedBaud(baud), 9600) << baud;
}

// Every speed the recorders' protocols use, and the fallback, as the far end sees the line.
TEST_F(SerialLinkTest, OpensAtEachSpeedSeenFromTheOtherSide) {
  ASSERT_TRUE(pty_.ok());
  struct Case {
    int asked;
    int seen;
    bool flow;
  };
  const Case cases[] = {{4800, 4800, false},   {9600, 9600, false},   {14400, 14400, false},
                        {19200, 19200, false}, {38400, 38400, false}, {57600, 57600, false},
                        {115200, 115200, true}, {31250, 9600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    CTrackApi api;
    const int handle = api.OpenPort(pty_.path(), c.asked, 1, c.flow);
    ASSERT_GE(handle, 0) << api.Link().lastError().message;
    const serialtest::LineProbe line = serialtest::probeLine(pty_.master());
    ASSERT_TRUE(line.ok);
    EXPECT_EQ(line.baud, c.seen);
    EXPECT_TRUE(line.raw);
    EXPECT_TRUE(line.eightN1);
    EXPECT_EQ(line.rtsCts, c.flow);
    api.ClosePort(-1, 1);
  }
}

TEST_F(SerialLinkTest, BytesFlowBothWaysAndCloseRestoresTheLine) {
  ASSERT_TRUE(pty_.ok());
  const serialtest::LineProbe before = serialtest::probeLine(pty_.master());
  CTrackApi api;
  const int handle = api.OpenPort(pty_.path(), 4800, 1, 0);
  ASSERT_GE(handle, 0) << api.Link().lastError().message;
  EXPECT_EQ(api.Link().portHandle(), handle);
  EXPECT_TRUE(api.Link().readerRunning());
  EXPECT_EQ(api.Ring().writePosition(), 0u);

  ASSERT_TRUE(pty_.writeMaster("$GPGGA,1*00\r\n"));
  const auto got = drainRing(api, 13, 2000);
  EXPECT_EQ(std::string(got.begin(), got.end()), "$GPGGA,1*00\r\n");

  const std::string command = "$PSRF100,0,9600,8,1,0*0C\r\n";
  EXPECT_EQ(api.WriteBytes(reinterpret_cast<const uint8_t*>(command.data()), int(command.size()), -1), 1);
  const auto sent = pty_.readMaster(command.size(), 2000);
  EXPECT_EQ(std::string(sent.begin(), sent.end()), command);

  api.ClosePort(-1, 1);
  EXPECT_FALSE(api.Link().readerRunning());
  EXPECT_EQ(api.Link().portHandle(), -1);
  EXPECT_TRUE(serialtest::probeLine(pty_.master()).sameAs(before));
  // The port is free again.
  EXPECT_GE(api.OpenPort(pty_.path(), 9600, 1, 0), 0);
}

TEST_F(SerialLinkTest, SecondOpenReusesThePortAndItsReader) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  const int handle = api.OpenPort(pty_.path(), 4800, 1, 1);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(api.OpenPort(pty_.path(), 57600, 1, 1), handle);
  const serialtest::LineProbe line = serialtest::probeLine(pty_.master());
  EXPECT_EQ(line.baud, 57600);
  EXPECT_FALSE(line.rtsCts);  // a reused port runs without flow control
  EXPECT_TRUE(api.Link().readerRunning());
  ASSERT_TRUE(pty_.writeMaster("abc"));
  EXPECT_EQ(drainRing(api, 3, 2000).size(), 3u);
  api.ClosePort(-1, 1);
  EXPECT_FALSE(api.Link().readerRunning());
  EXPECT_EQ(api.Link().portHandle(), -1);
}

TEST_F(SerialLinkTest, CallerHeldPortClosesAloneAndLeavesTheStorePort) {
  serialtest::Pty other;
  ASSERT_TRUE(pty_.ok());
  ASSERT_TRUE(other.ok());
  CTrackApi api;
  const int own = api.OpenPort(pty_.path(), 4800, 1, 0);
  const int held = api.OpenPort(other.path(), 38400, 0, 0);
  ASSERT_GE(own, 0);
  ASSERT_GE(held, 0);
  EXPECT_NE(own, held);
  EXPECT_EQ(api.Link().portHandle(), own);
  EXPECT_EQ(serialtest::probeLine(other.master()).baud, 38400);
  EXPECT_EQ(api.WriteBytes(reinterpret_cast<const uint8_t*>("xy"), 2, held), 1);
  EXPECT_EQ(other.readMaster(2, 2000).size(), 2u);

  api.ClosePort(held, 0);
  EXPECT_EQ(api.WriteBytes(reinterpret_cast<const uint8_t*>("xy"), 2, held), 0);
  EXPECT_EQ(api.Link().portHandle(), own);
  EXPECT_TRUE(api.Link().readerRunning());
  ASSERT_TRUE(pty_.writeMaster("still"));
  EXPECT_EQ(drainRing(api, 5, 2000).size(), 5u);
  api.ClosePort(-1, 1);
}

// The reader cannot outlive the port it reads: closing the store's port ends it even when the
// caller did not ask for that.
TEST_F(SerialLinkTest, ClosingTheStorePortAlwaysEndsItsReader) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 4800, 1, 0), 0);
  api.ClosePort(-1, 0);
  EXPECT_FALSE(api.Link().readerRunning());
  EXPECT_EQ(api.Link().portHandle(), -1);
  EXPECT_GE(api.OpenPort(pty_.path(), 4800, 1, 0), 0);
  EXPECT_TRUE(api.Link().readerRunning());
}  // the store's destructor stops the reader and closes the port

// The companion's store never uses flow control and does not wait after a speed change.
TEST(SerialLinkCompanion, NoFlowControlAndNoSettling) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  CTrackApi viewer;
  CTrackApi companion(TrackApiVariant::Companion);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_GE(companion.OpenPort(pty.path(), 57600, 1, 1), 0);
  companion.SetBaudRate(115200, -1, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);  // real time: no one-second waits
  const serialtest::LineProbe line = serialtest::probeLine(pty.master());
  EXPECT_EQ(line.baud, 115200);
  EXPECT_FALSE(line.rtsCts);
  companion.ClosePort(-1, 1);
  EXPECT_EQ(viewer.Link().settleMs(), 1000);
  EXPECT_EQ(companion.Link().settleMs(), 0);
}

TEST_F(SerialLinkTest, BlockedWriteGivesUpAfterItsWindow) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 115200, 1, 0), 0);
  // Nobody reads the master: the terminal's buffers fill and the write can never finish.
  std::vector<uint8_t> big(1 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(api.WriteBytes(big.data(), int(big.size()), -1), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  // Three program seconds at a hundredth of real time.
  EXPECT_GE(took, 25ms);
  EXPECT_LT(took, 2000ms);
  api.ClosePort(-1, 1);
}

TEST_F(SerialLinkTest, SpeedChangeEmptiesTheRing) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 4800, 1, 0), 0);
  ASSERT_TRUE(pty_.writeMaster("old bytes"));
  for (int i = 0; i < 200 && api.Ring().available() < 9; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(api.Ring().available(), 9u);
  api.SetBaudRate(9600, -1, 0);
  EXPECT_TRUE(api.Ring().empty());
  EXPECT_EQ(api.StopFlag().load(), 0);
  ASSERT_TRUE(pty_.writeMaster("new"));
  const auto got = drainRing(api, 3, 2000);
  EXPECT_EQ(std::string(got.begin(), got.end()), "new");
  api.ClosePort(-1, 1);
}

// The stopper's order: raise the flag, wait for the consumer, then close (which waits for the
// reader). The consumer blocks on the ring and still sees the flag at once.
TEST_F(SerialLinkTest, StopperEndsConsumerThenReader) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 4800, 1, 0), 0);
  std::atomic<bool> consumerEnded{false};
  std::thread consumer([&] {
    uint8_t b;
    while (api.StopFlag().load() == 0) {
      api.Ring().waitForData(api.StopFlag(), -1);
      while (api.Ring().readByte(b)) {
      }
    }
    consumerEnded = true;
  });
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  api.RequestStop();
  consumer.join();
  api.ClosePort(-1, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_TRUE(consumerEnded);
  EXPECT_EQ(api.StopFlag().load(), 1);  // left set
  EXPECT_FALSE(api.Link().readerRunning());
}

TEST_F(SerialLinkTest, IdleLinkCostsNoProcessorTime) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 4800, 1, 0), 0);
  std::thread consumer([&] {
    while (api.StopFlag().load() == 0) {
      api.Ring().waitForData(api.StopFlag(), -1);
      uint8_t b;
      while (api.Ring().readByte(b)) {
      }
    }
  });
  std::this_thread::sleep_for(100ms);
  const double cpuBefore = processCpuSeconds();
  std::this_thread::sleep_for(1500ms);
  const double cpu = processCpuSeconds() - cpuBefore;
  api.RequestStop();
  consumer.join();
  api.ClosePort(-1, 1);
  // A spinning reader or consumer would burn about 1.5 s here.
  EXPECT_LT(cpu, 0.05);
}

// 1 MB/s for five seconds through the pseudo-terminal: every byte arrives in order, no overrun.
TEST_F(SerialLinkTest, OneMegabytePerSecondForFiveSecondsLosesNothing) {
  ASSERT_TRUE(pty_.ok());
  CTrackApi api;
  ASSERT_GE(api.OpenPort(pty_.path(), 115200, 1, 0), 0);
  constexpr size_t kPerSecond = 1000000;
  constexpr size_t kTotal = 5 * kPerSecond;
  auto byteAt = [](size_t i) { return uint8_t((i * 31) ^ (i >> 11)); };

  std::thread device([&] {
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> chunk(10000);
    size_t sent = 0;
    while (sent < kTotal) {
      const auto due = start + std::chrono::microseconds(sent * 1000000 / kPerSecond);
      std::this_thread::sleep_until(due);
      const size_t n = std::min(chunk.size(), kTotal - sent);
      for (size_t i = 0; i < n; ++i) chunk[i] = byteAt(sent + i);
      size_t done = 0;
      while (done < n) {
        const ssize_t w = ::write(pty_.master(), chunk.data() + done, n - done);
        if (w > 0) {
          done += size_t(w);
        } else {
          pollfd p{pty_.master(), POLLOUT, 0};
          ::poll(&p, 1, 100);
        }
      }
      sent += n;
    }
  });

  size_t received = 0;
  size_t wrong = 0;
  uint8_t buffer[65536];
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (received < kTotal && std::chrono::steady_clock::now() < end) {
    api.Ring().waitForData(api.StopFlag(), 100);
    const size_t n = api.Ring().read(buffer, sizeof buffer);
    for (size_t i = 0; i < n; ++i) wrong += buffer[i] != byteAt(received + i);
    received += n;
  }
  device.join();
  api.RequestStop();
  api.ClosePort(-1, 1);
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(api.Ring().overrunCount(), 0u);
  EXPECT_EQ(api.Ring().droppedBytes(), 0u);
}

}  // namespace
}  // namespace recorder

namespace recorder {
namespace {

// The receive loop across a change of line speed: a frame begun at the old speed never ends, the
// unit answers at the new speed while the change still settles. What was held is forgotten at the
// change itself, so the answer is cut at once, whole, with no complaint about the old bytes; held
// on until after the settling, the old start would swallow it and fail its checksum.
TEST(ReceiveLoopSpeedChange, WhatComesDuringTheSettlingIsCutOnItsOwn) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  CTrackApi api;  // the viewer's store: a speed change settles for a second
  ASSERT_GE(api.OpenPort(pty.path(), 4800, 1, 0), 0) << api.Link().lastError().message;
  ReceiveShared shared;
  shared.mode.store(2);
  shared.kind.store(2);
  std::mutex mutex;
  std::vector<ReceiveItem> items;
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    ReceiveLoop loop(api, shared);
    loop.run([&] { return stop.load(); }, [&](ReceiveItem& item) {
      std::lock_guard<std::mutex> lock(mutex);
      items.push_back(item);
      return true;
    });
  });
  auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return items.size();
  };

  // A log record's start at the old speed, taken out of the ring and held by the cutter.
  ASSERT_TRUE(pty.writeMaster(std::vector<uint8_t>{0xB5, 0x62, 0x21, 0x05, 0x18, 0x00}));
  const auto end = std::chrono::steady_clock::now() + 5s;
  while ((api.Ring().writePosition() < 6 || api.Ring().available() > 0) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(api.Ring().available(), 0u);

  std::atomic<bool> changed{false};
  std::thread change([&] {
    api.SetBaudRate(38400, -1, 0);
    changed = true;
  });
  // Once the new speed is set (the input is cleared right after it), the unit answers: an
  // acknowledgement, then sentence text.
  while (serialtest::probeLine(pty.master()).baud != 38400 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);
  const std::vector<uint8_t> ack = {0xB5, 0x62, 0x05, 0x01, 0x02, 0x00, 0x06, 0x00, 0x0E, 0x37};
  std::vector<uint8_t> answer = ack;
  const std::string text = "$GPTXT,01,01*6E\r\n";
  answer.insert(answer.end(), text.begin(), text.end());
  ASSERT_TRUE(pty.writeMaster(answer));
  while (count() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
  const bool duringTheSettling = !changed.load();
  change.join();
  std::this_thread::sleep_for(100ms);
  stop = true;
  api.RequestStop();
  receiver.join();
  api.ClosePort(-1, 1);

  ASSERT_EQ(items.size(), 1u) << (items.empty() ? "" : items[0].text);
  EXPECT_EQ(items[0].type, ReceiveItem::Type::UbxFrame);
  EXPECT_EQ(items[0].bytes, ack);
  EXPECT_TRUE(duringTheSettling);
}

}  // namespace
}  // namespace recorder
