// The utility object's serial half on pseudo-terminals mapped to COM names: the test plays the
// modem on the master side. Texts cross whole, WaitForText finds a text split over several reads
// and gives up at its time-out leaving every byte for later, ReadBytes takes what came in time,
// the hang-up sends the escape and "ATH", closing ends the reader at once while the modem keeps
// talking, and a port that cannot be opened is named with the reason.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>


#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/serialport.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cutility.h"
#include "recorder/dialogs/viewerhost.h"
#include "tests/platform_serial/lineprobe.h"
#include "tests/platform_serial/pty.h"

namespace recorder {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The utility's serial half asks nothing of the viewer but a parent for its message box.
class NoViewer : public ViewerHost {
 public:
  ViewerAppSettings& appSettings() override { return settings_; }
  platform::Document* OpenDocumentFile(const std::string&) override { return nullptr; }
  std::filesystem::path realTimeAreaPath() const override { return {}; }
  QWidget* mainWindow() const override { return nullptr; }
  RecorderServices& recorderServices() override { return services_; }

 private:
  ViewerAppSettings settings_;
  ConsoleRecorderServices services_{true};
};

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class UtilitySerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem.ok());
    ASSERT_TRUE(other.ok());
    // COM5 is the modem; COM1, which other numbers fall back on, another line; COM6 names a
    // device that is not there; COM7 is not mapped at all.
    const std::string map = "COM1=" + other.path() + ";COM5=" + modem.path() + ";COM6=/dev/no-such-serial-port";
    ::setenv("PLATFORM_COM_PORTS", map.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("PLATFORM_COM_PORTS"); }

  serialtest::Pty modem, other;
  NoViewer host;
  CUtility utility{host};
};

TEST_F(UtilitySerialTest, OpensThroughThePortMapAndTextsCrossWhole) {
  struct Case {
    int number;
    serialtest::Pty* line;
    int baud;
  };
  const Case cases[] = {{5, &modem, 9600}, {9, &other, 19200}, {0, &other, 2400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ASSERT_EQ(utility.OpenPort(c.number, c.baud), 1);
    EXPECT_TRUE(utility.IsPortOpen());
    const serialtest::LineProbe line = serialtest::probeLine(c.line->master());
    EXPECT_EQ(line.baud, c.baud);
    EXPECT_TRUE(line.raw);
    EXPECT_TRUE(line.eightN1);

    EXPECT_EQ(utility.Send("AT&F\r"), 1);
    EXPECT_EQ(text(c.line->readMaster(5, 2000)), "AT&F\r");
    ASSERT_TRUE(c.line->writeMaster("OK\r\n"));
    uint8_t reply[4] = {};
    EXPECT_EQ(utility.Read(reply, 4), 4);
    EXPECT_EQ(std::string(reply, reply + 4), "OK\r\n");

    // A long answer comes in many pieces and is taken whole.
    std::string page;
    for (int i = 0; page.size() < 5000; ++i) page += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(c.line->writeMaster(page));
    std::vector<uint8_t> got(page.size());
    EXPECT_EQ(utility.ReadBytes(got.data(), static_cast<int>(got.size()), 5), static_cast<int>(page.size()));
    EXPECT_EQ(text(got), page);
    EXPECT_EQ(utility.ClosePort(), 1);
    EXPECT_FALSE(utility.IsPortOpen());
  }
  EXPECT_EQ(utility.ClosePort(), 0);
  uint8_t b = 0;
  EXPECT_EQ(utility.Write(&b, 1), -1);
  EXPECT_EQ(utility.Send(&b, 1), 0);
  EXPECT_EQ(utility.Read(&b, 1), -1);
  EXPECT_EQ(utility.ReadBytes(&b, 1, 0), -1);
}

TEST_F(UtilitySerialTest, WaitForTextFindsATextSplitOverSeveralReads) {
  ASSERT_EQ(utility.OpenPort(5, 9600), 1);
  std::thread peer([this] {
    for (const char* piece : {"RING\r\nCONN", "ect 9", "600", "\r\nrest"}) {
      modem.writeMaster(std::string(piece));
      std::this_thread::sleep_for(30ms);
    }
  });
  char buffer[64];
  const int at = utility.WaitForText(buffer, sizeof buffer, "connect 9600", 5);
  peer.join();
  EXPECT_EQ(at, 18);  // the position of the last byte of the text
  EXPECT_EQ(std::string(buffer), "RING\r\nCONNect 9600");
  // What came after the text is left for the next read.
  uint8_t rest[6] = {};
  EXPECT_EQ(utility.ReadBytes(rest, 6, 2), 6);
  EXPECT_EQ(std::string(rest, rest + 6), "\r\nrest");

  // A buffer that fills before the text comes: 0, the bytes taken.
  ASSERT_TRUE(modem.writeMaster("BUSY\r\n"));
  char small[4];
  EXPECT_EQ(utility.WaitForText(small, sizeof small, "CONNECT", 5), 0);
  EXPECT_EQ(std::string(small, small + 4), "BUSY");
  uint8_t tail[2] = {};
  EXPECT_EQ(utility.ReadBytes(tail, 2, 2), 2);
  // An empty text is found by the first byte.
  ASSERT_TRUE(modem.writeMaster("x"));
  EXPECT_EQ(utility.WaitForText(buffer, sizeof buffer, "", 5), 1);
}

TEST_F(UtilitySerialTest, WaitForTextGivesUpAtItsTimeOutAndLeavesTheBytes) {
  platform::ScopedTimeScale fast(0.05);
  ASSERT_EQ(utility.OpenPort(5, 9600), 1);
  ASSERT_TRUE(modem.writeMaster("NO CARRIER\r\n"));
  char buffer[64];
  const int64_t start = platform::Clock::nowMs();
  EXPECT_EQ(utility.WaitForText(buffer, sizeof buffer, "CONNECT", 2), -1);
  EXPECT_GE(platform::Clock::nowMs() - start, 2000);
  // Nothing was taken: the read position is back where the call began.
  uint8_t again[12] = {};
  EXPECT_EQ(utility.ReadBytes(again, 12, 1), 12);
  EXPECT_EQ(std::string(again, again + 12), "NO CARRIER\r\n");
}

TEST_F(UtilitySerialTest, ReadBytesTakesWhatCameWithinItsTime) {
  platform::ScopedTimeScale fast(0.05);
  ASSERT_EQ(utility.OpenPort(5, 38400), 1);
  // Three of five bytes: not enough within the time, and nothing is taken.
  ASSERT_TRUE(modem.writeMaster("abc"));
  uint8_t buffer[5] = {};
  const int64_t start = platform::Clock::nowMs();
  EXPECT_EQ(utility.ReadBytes(buffer, 5, 1), -1);
  EXPECT_GE(platform::Clock::nowMs() - start, 2000);  // the given seconds and one more
  // The rest comes while the next call waits: all five.
  std::thread peer([this] {
    std::this_thread::sleep_for(20ms);
    modem.writeMaster("de");
  });
  EXPECT_EQ(utility.ReadBytes(buffer, 5, 10), 5);
  peer.join();
  EXPECT_EQ(std::string(buffer, buffer + 5), "abcde");
  EXPECT_EQ(utility.ReadBytes(buffer, 0, 0), 0);
  // More than the ring can ever hold at once cannot come.
  std::vector<uint8_t> huge(ReceiveRing::kDefaultCapacity + 1);
  EXPECT_EQ(utility.ReadBytes(huge.data(), static_cast<int>(huge.size()), 0), -1);
  // A read that takes what comes until the line pauses.
  ASSERT_TRUE(modem.writeMaster("xyz"));
  EXPECT_EQ(utility.Read(buffer, 5), 3);
  EXPECT_EQ(utility.Read(buffer, 5), 0);
}

TEST_F(UtilitySerialTest, HangUpSendsTheEscapeThenAthAndCloses) {
  ASSERT_EQ(utility.OpenPort(5, 9600), 1);
  struct Piece {
    std::string text;
    Steady::time_point at;
  };
  std::vector<Piece> pieces;
  // Each piece as it arrives.
  std::thread listener([&] {
    size_t heard = 0;
    const auto end = Steady::now() + 10s;
    while (heard < 7 && Steady::now() < end) {
      pollfd p{modem.master(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[16];
      const ssize_t n = ::read(modem.master(), buf, sizeof buf);
      if (n <= 0) continue;
      pieces.push_back({std::string(buf, static_cast<size_t>(n)), Steady::now()});
      heard += static_cast<size_t>(n);
    }
  });
  EXPECT_EQ(utility.HangUpModem(), 1);
  listener.join();
  std::string heard;
  for (const Piece& p : pieces) heard += p.text;
  EXPECT_EQ(heard, "+++ATH\r");
  ASSERT_GE(pieces.size(), 2u);
  // The escape is three characters 400 ms apart: "ATH" comes at least 800 ms after the first.
  EXPECT_EQ(pieces.front().text, "+");
  EXPECT_GE(pieces.back().at - pieces.front().at, 780ms);
  EXPECT_FALSE(utility.IsPortOpen());
  EXPECT_EQ(utility.HangUpModem(), 0);
}

// The modem keeps talking while the port closes: the close ends the reader at once, a caller
// waiting in ReadBytes gets -1, and the line is free again.
TEST_F(UtilitySerialTest, ClosingWhileThePeerKeepsSendingEndsTheReaderAtOnce) {
  ASSERT_EQ(utility.OpenPort(5, 115200), 1);
  std::atomic<bool> talking{true};
  std::thread peer([&] {
    const std::vector<uint8_t> chunk = bytes(std::string(64, 'z'));
    while (talking) {
      ::write(modem.master(), chunk.data(), chunk.size());  // the master is non-blocking
      std::this_thread::sleep_for(1ms);
    }
  });
  std::atomic<int> waiting{-2};
  std::thread reader([&] {
    std::vector<uint8_t> never(ReceiveRing::kDefaultCapacity);
    waiting = utility.ReadBytes(never.data(), static_cast<int>(never.size()), 600);
  });
  std::this_thread::sleep_for(200ms);
  const auto start = Steady::now();
  EXPECT_EQ(utility.ClosePort(), 1);
  const auto took = Steady::now() - start;
  reader.join();
  talking = false;
  peer.join();
  EXPECT_LT(took, 1000ms);
  EXPECT_EQ(waiting.load(), -1);
  EXPECT_FALSE(utility.IsPortOpen());
  platform::SerialPort again;
  EXPECT_TRUE(again.open("COM5", {9600}).ok());
}

TEST_F(UtilitySerialTest, APortThatCannotBeOpenedIsNamedWithTheReason) {
  struct Case {
    int number;
    int baud;
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {7, 9600, "COM7", "not mapped"},
      {6, 9600, "COM6", "no such device"},
      {5, 10, "COM5", "unsupported speed 10 baud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTestPrompts prompts([](const std::string& t) { ADD_FAILURE() << t; });
    platform::PromptService::instance().clearHistory();
    platform::PromptService::instance().queue(
        platform::PromptAnswer::messageButton(platform::kIdOk, CUtility::kPortFailed));
    EXPECT_EQ(utility.OpenPort(c.number, c.baud), 0);
    EXPECT_FALSE(utility.IsPortOpen());
    const auto history = platform::PromptService::instance().history();
    ASSERT_EQ(history.size(), 1u);
    const std::string message = history[0].text.toStdString();
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace recorder
