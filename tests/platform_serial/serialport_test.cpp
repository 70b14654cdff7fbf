#include "platform/core/serialport.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "lineprobe.h"
#include "platform/core/clock.h"
#include "pty.h"

using namespace platform;
using serialtest::LineProbe;
using serialtest::probeLine;
using serialtest::Pty;

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

int64_t msSince(Steady::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count();
}

std::vector<uint8_t> everyByteValue() {
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

// Reads from the port until `count` bytes came or `realMs` passed.
std::vector<uint8_t> readPort(SerialPort& port, size_t count, int realMs) {
  std::vector<uint8_t> out;
  const auto start = Steady::now();
  while (out.size() < count && msSince(start) < realMs) {
    uint8_t buf[512];
    Result<size_t> n = port.read(buf, std::min(sizeof buf, count - out.size()), 100);
    if (!n) break;
    out.insert(out.end(), buf, buf + *n);
  }
  return out;
}

// Runs `stty -a` on the terminal behind `fd` (given as its standard input) and returns its output.
std::string sttyOf(int fd) {
  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  char arg0[] = "stty";
  char arg1[] = "-a";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "stty", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[1024];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(out[0]);
  return text;
}

bool hasWord(const std::string& text, const std::string& word) {
  size_t at = 0;
  while ((at = text.find(word, at)) != std::string::npos) {
    const bool startOk = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n' || text[at - 1] == ';';
    const size_t end = at + word.size();
    const bool endOk = end == text.size() || text[end] == ' ' || text[end] == '\n' || text[end] == ';';
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

class SerialPortTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ok()) << "no pseudo-terminal"; }
  Pty pty;
};

}  // namespace

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None})) << "open";
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.devicePath(), pty.path());
  EXPECT_EQ(port.baud(), 4800);

  // Carriage returns, line feeds, XON/XOFF, interrupt and erase characters must pass as data.
  const std::vector<uint8_t> bytes = everyByteValue();
  ASSERT_TRUE(port.write(bytes.data(), bytes.size(), 1000));
  EXPECT_EQ(pty.readMaster(bytes.size() + 16, 500), bytes);

  ASSERT_TRUE(pty.writeMaster(bytes));
  EXPECT_EQ(readPort(port, bytes.size(), 2000), bytes);
  // Nothing more arrives: no echo went back, nothing was doubled.
  EXPECT_TRUE(pty.readMaster(1, 100).empty());
  uint8_t extra[4];
  Result<size_t> n = port.read(extra, sizeof extra, 0);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
}

TEST_F(SerialPortTest, LargeWriteArrivesWholeAndInOrder) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {115200, FlowControl::None}));
  std::vector<uint8_t> data(300000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7919) >> 3);
  auto reader = std::async(std::launch::async, [&] { return pty.readMaster(data.size(), 10000); });
  // Far more than the terminal buffers: the write has to wait for room again and again.
  EXPECT_TRUE(port.write(data.data(), data.size(), 10000));
  EXPECT_TRUE(reader.get() == data);
}

struct SpeedCase {
  int baud;
  FlowControl flow;
  bool freeRate;  // no B-constant exists for it
};

class SerialSpeedTest : public SerialPortTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SerialSpeedTest, TheOtherSideSeesTheSpeedAndRawLine) {
  const SpeedCase c = GetParam();
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {c.baud, c.flow}));
  LineProbe line = probeLine(pty.master());
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.baud, c.baud);
  EXPECT_EQ(line.ispeed, static_cast<unsigned>(c.baud));
  EXPECT_EQ(line.freeRate, c.freeRate);
  EXPECT_TRUE(line.raw);
  EXPECT_TRUE(line.eightN1);
  EXPECT_EQ(line.rtsCts, c.flow == FlowControl::RtsCts);
  EXPECT_EQ(port.baud(), c.baud);
  EXPECT_EQ(port.flow(), c.flow);

  // An outside program agrees, reading the line through the test's own descriptor.
  const std::string stty = sttyOf(pty.slave());
  if (stty.empty()) GTEST_SKIP() << "stty did not run";
  if (!c.freeRate) {
    EXPECT_NE(stty.find("speed " + std::to_string(c.baud) + " baud"), std::string::npos) << stty;
  }
  for (const char* word : {"-icanon", "-echo", "-isig", "-opost", "-icrnl", "-ixon", "cs8", "-parenb", "-cstopb", "cread"})
    EXPECT_TRUE(hasWord(stty, word)) << word << " in " << stty;
  EXPECT_TRUE(hasWord(stty, c.flow == FlowControl::RtsCts ? "crtscts" : "-crtscts")) << stty;
}

INSTANTIATE_TEST_SUITE_P(
    RecorderSpeeds, SerialSpeedTest,
    testing::Values(SpeedCase{4800, FlowControl::None, false}, SpeedCase{9600, FlowControl::None, false},
                    SpeedCase{14400, FlowControl::None, true}, SpeedCase{14400, FlowControl::RtsCts, true},
                    SpeedCase{19200, FlowControl::RtsCts, false}, SpeedCase{38400, FlowControl::None, false},
                    SpeedCase{56000, FlowControl::None, true}, SpeedCase{57600, FlowControl::None, false},
                    SpeedCase{115200, FlowControl::RtsCts, false}, SpeedCase{128000, FlowControl::None, true},
                    SpeedCase{256000, FlowControl::None, true}, SpeedCase{110, FlowControl::None, false}));

TEST_F(SerialPortTest, ConfigureChangesTheSpeedOfTheOpenPort) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  ASSERT_TRUE(port.configure({14400, FlowControl::RtsCts}));
  EXPECT_EQ(probeLine(pty.master()).baud, 14400);
  EXPECT_TRUE(probeLine(pty.master()).rtsCts);
  ASSERT_TRUE(port.configure({115200, FlowControl::None}));
  EXPECT_EQ(probeLine(pty.master()).baud, 115200);
  EXPECT_FALSE(probeLine(pty.master()).freeRate);
  EXPECT_FALSE(probeLine(pty.master()).rtsCts);
  EXPECT_EQ(port.baud(), 115200);

  // A refused speed leaves the line as it was.
  Status bad = port.configure({0, FlowControl::None});
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error().code, EINVAL);
  EXPECT_EQ(port.baud(), 115200);
  EXPECT_EQ(probeLine(pty.master()).baud, 115200);
}

TEST_F(SerialPortTest, ASecondOpenIsRefusedUntilTheFirstCloses) {
  SerialPort first;
  ASSERT_TRUE(first.open(pty.path(), {4800, FlowControl::None}));
  SerialPort second;
  Status st = second.open(pty.path(), {9600, FlowControl::None});
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, EBUSY);
  EXPECT_NE(st.message().find("in use"), std::string::npos) << st.message();
  EXPECT_NE(st.message().find(pty.path()), std::string::npos) << st.message();
  EXPECT_FALSE(second.isOpen());
  // The refused open touched nothing: the first still runs at its own speed.
  EXPECT_EQ(probeLine(pty.master()).baud, 4800);
  ASSERT_TRUE(first.write("$PSRF\r\n", 500));
  EXPECT_EQ(pty.readMaster(7, 500).size(), 7u);

  // Another program is kept out as well.
  const pid_t child = ::fork();
  if (child == 0) {
    SerialPort other;
    _exit(other.open(pty.path(), {4800, FlowControl::None}).ok() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened the port";

  first.close();
  EXPECT_FALSE(first.isOpen());
  EXPECT_TRUE(second.open(pty.path(), {9600, FlowControl::None}));
}

TEST_F(SerialPortTest, CloseRestoresTheLineSettingsFoundAtOpen) {
  // Give the line a state of its own: cooked, echoing, 2400 baud, even parity, two stop bits.
  termios t{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
  t.c_lflag |= ICANON | ECHO | ISIG;
  t.c_iflag |= ICRNL | IXON;
  t.c_oflag |= OPOST | ONLCR;
  t.c_cflag |= PARENB | CSTOPB;
  t.c_cc[VMIN] = 3;
  ::cfsetispeed(&t, B2400);
  ::cfsetospeed(&t, B2400);
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &t), 0);
  const LineProbe before = probeLine(pty.master());
  ASSERT_TRUE(before.ok);
  ASSERT_EQ(before.baud, 2400);

  {
    SerialPort port;
    ASSERT_TRUE(port.open(pty.path(), {14400, FlowControl::RtsCts}));
    const LineProbe during = probeLine(pty.master());
    EXPECT_FALSE(during.sameAs(before));
    EXPECT_EQ(during.baud, 14400);
    port.close();
    EXPECT_TRUE(probeLine(pty.master()).sameAs(before));

    // Closing twice is harmless; a later open saves and restores again.
    port.close();
    ASSERT_TRUE(port.open(pty.path(), {57600, FlowControl::None}));
    ASSERT_TRUE(port.configure({14400, FlowControl::None}));
  }  // the destructor closes
  EXPECT_TRUE(probeLine(pty.master()).sameAs(before));
}

TEST_F(SerialPortTest, IdleReaderUsesNoProcessorAndWakesForDataOrWake) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));

  std::atomic<int> phase{0};
  std::atomic<int> got1{-1};
  std::atomic<int> got2{-1};
  std::atomic<uint8_t> byte{0};
  std::thread reader([&] {
    uint8_t buf[16];
    phase = 1;
    Result<size_t> n = port.read(buf, sizeof buf, -1);
    got1 = n ? static_cast<int>(*n) : -2;
    if (n && *n > 0) byte = buf[0];
    phase = 2;
    n = port.read(buf, sizeof buf, -1);
    got2 = n ? static_cast<int>(*n) : -2;
    phase = 3;
  });
  clockid_t cpu;
  ASSERT_EQ(pthread_getcpuclockid(reader.native_handle(), &cpu), 0);
  while (phase.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  auto cpuMs = [&] {
    timespec ts{};
    clock_gettime(cpu, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
  };
  const double cpuBefore = cpuMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double used = cpuMs() - cpuBefore;
  EXPECT_LT(used, 20.0) << "a reader waiting for input used " << used << " ms of processor time in a second";
  EXPECT_EQ(phase.load(), 1);

  // Input ends the wait at once.
  const auto sent = Steady::now();
  ASSERT_TRUE(pty.writeMaster(std::string("A")));
  while (phase.load() < 2 && msSince(sent) < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(got1.load(), 1);
  EXPECT_EQ(byte.load(), 'A');
  EXPECT_LT(msSince(sent), 500);

  // So does a wake-up, with nothing read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(phase.load(), 2);
  const auto woken = Steady::now();
  port.wake();
  reader.join();
  EXPECT_EQ(got2.load(), 0);
  EXPECT_LT(msSince(woken), 500);
}

TEST_F(SerialPortTest, AWakeBeforeTheReadEndsThatReadOnly) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  uint8_t buf[8];
  port.wake();
  port.wake();
  auto start = Steady::now();
  Result<size_t> n = port.read(buf, sizeof buf, -1);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
  EXPECT_LT(msSince(start), 500);

  // Used up: the next read waits its full time-out again, and still takes input afterwards.
  start = Steady::now();
  n = port.read(buf, sizeof buf, 200);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
  EXPECT_GE(msSince(start), 190);
  ASSERT_TRUE(pty.writeMaster(std::string("xyz")));
  EXPECT_EQ(readPort(port, 3, 1000), (std::vector<uint8_t>{'x', 'y', 'z'}));

  // A wake-up left over from an earlier opening does not end the first read of the next.
  port.wake();
  port.close();
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  start = Steady::now();
  n = port.read(buf, sizeof buf, 150);
  ASSERT_TRUE(n);
  EXPECT_GE(msSince(start), 140);
}

TEST_F(SerialPortTest, NoWakeUpIsLostWhateverTheTiming) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  // The wake-up may come before, while or after the reader starts to wait; each one must end
  // exactly one read, or a stopping reader would hang.
  for (int round = 0; round < 300; ++round) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
      uint8_t buf[4];
      Result<size_t> n = port.read(buf, sizeof buf, -1);
      EXPECT_TRUE(n && *n == 0);
      done = true;
    });
    if (round % 3 == 1) std::this_thread::yield();
    if (round % 3 == 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
    port.wake();
    const auto start = Steady::now();
    while (!done.load() && msSince(start) < 2000) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool inTime = done.load();
    if (!inTime) port.wake();  // let the thread end before the test stops
    reader.join();
    ASSERT_TRUE(inTime) << "round " << round << ": the reader missed its wake-up";
  }
}

TEST_F(SerialPortTest, TimeOutsRunInProgramTime) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  ScopedTimeScale fast(0.01);
  uint8_t buf[8];
  const auto start = Steady::now();
  Result<size_t> n = port.read(buf, sizeof buf, 20000);  // 200 ms of real time
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
  EXPECT_GE(msSince(start), 150);
  EXPECT_LT(msSince(start), 5000);

  n = port.read(buf, sizeof buf, 0);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
}

TEST_F(SerialPortTest, AWriteNobodyTakesGivesUpAtItsDeadline) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  ScopedTimeScale fast(0.1);
  // Nobody reads the master: once the terminal buffers are full the write cannot go on.
  std::vector<uint8_t> data(4 << 20, 'N');
  const auto start = Steady::now();
  Status st = port.write(data.data(), data.size(), 3000);  // 300 ms of real time
  const int64_t took = msSince(start);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, ETIMEDOUT);
  EXPECT_NE(st.message().find("bytes written"), std::string::npos) << st.message();
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 3000);

  // What went out is intact, and the port still works once the other side reads.
  const std::vector<uint8_t> out = pty.readMaster(data.size(), 1000);
  EXPECT_GT(out.size(), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'N'), static_cast<long>(out.size()));
  EXPECT_TRUE(port.write("ok", 1000));
}

TEST_F(SerialPortTest, PurgeDropsWaitingInputAndModemLinesAreAccepted) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {9600, FlowControl::None}));
  ASSERT_TRUE(pty.writeMaster(std::string("stale bytes")));
  const auto start = Steady::now();
  while (pty.slaveInputQueued() < 11 && msSince(start) < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(pty.slaveInputQueued(), 11u);
  ASSERT_TRUE(port.purge());
  EXPECT_EQ(pty.slaveInputQueued(), 0u);
  uint8_t buf[16];
  Result<size_t> n = port.read(buf, sizeof buf, 50);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);

  // A pseudo-terminal has no modem lines; asking for them is no error.
  EXPECT_TRUE(port.setDtr(true));
  EXPECT_TRUE(port.setRts(true));
  EXPECT_TRUE(port.setDtr(false));
  EXPECT_TRUE(port.setRts(false));
  EXPECT_TRUE(port.drain(1000));
  ASSERT_TRUE(port.write("after", 500));
  EXPECT_TRUE(port.drain(1000));
  EXPECT_EQ(pty.readMaster(5, 500).size(), 5u);
}

TEST_F(SerialPortTest, AHungUpLineFailsReadsAtOnce) {
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  pty.closeMaster();
  uint8_t buf[8];
  const auto start = Steady::now();
  Result<size_t> n = port.read(buf, sizeof buf, -1);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().code, EIO);
  EXPECT_LT(msSince(start), 500);
  EXPECT_FALSE(port.write("x", 500));
  port.close();
  EXPECT_FALSE(port.isOpen());
}

TEST(SerialPortErrors, BadNamesDevicesAndUseAreReported) {
  ::unsetenv("PLATFORM_COM_PORTS");
  const std::string file = (std::filesystem::temp_directory_path() / "serialport-not-a-tty").string();
  std::ofstream(file) << "plain file\n";

  struct Case {
    std::string name;
    int baud;
    int code;
    const char* words;
  };
  const Case cases[] = {
      {"/dev/no-such-serial-device", 4800, ENOENT, "/dev/no-such-serial-device"},
      {file, 4800, ENOTTY, "not a serial device"},
      {"COM200", 4800, ENOENT, "COM200 is not mapped"},
      {"\\\\.\\COM201", 4800, ENOENT, "COM201 is not mapped"},
      {"LPT1", 4800, EINVAL, "\"LPT1\" is not a port name"},
      {"", 4800, EINVAL, "is not a port name"},
      {"/dev/null", 0, EINVAL, "unsupported speed 0 baud"},
      {"/dev/null", -4800, EINVAL, "unsupported speed"},
      {"/dev/null", 5000000, EINVAL, "unsupported speed"},
  };
  for (const Case& c : cases) {
    SerialPort port;
    Status st = port.open(c.name, {c.baud, FlowControl::None});
    ASSERT_FALSE(st) << c.name;
    EXPECT_EQ(st.error().code, c.code) << c.name << ": " << st.message();
    EXPECT_NE(st.message().find(c.words), std::string::npos) << st.message();
    EXPECT_FALSE(port.isOpen());
  }
  std::filesystem::remove(file);

  SerialPort closed;
  uint8_t buf[4];
  EXPECT_EQ(closed.read(buf, sizeof buf, 0).error().code, EBADF);
  EXPECT_EQ(closed.write("x", 100).error().code, EBADF);
  EXPECT_EQ(closed.purge().error().code, EBADF);
  EXPECT_EQ(closed.drain(0).error().code, EBADF);
  EXPECT_EQ(closed.configure({4800, FlowControl::None}).error().code, EBADF);
  EXPECT_FALSE(closed.setDtr(true));
  closed.wake();  // harmless
  closed.close();

  Pty pty;
  ASSERT_TRUE(pty.ok());
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {4800, FlowControl::None}));
  Status again = port.open(pty.path(), {4800, FlowControl::None});
  EXPECT_FALSE(again);
  EXPECT_EQ(again.error().code, EBUSY);
  EXPECT_TRUE(port.isOpen());
}

TEST(SerialPortSocat, APortPairOfAnOutsideProgramCarriesBytes) {
  if (std::system("command -v socat >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat is not installed";
  const fs::path dir = fs::temp_directory_path() / ("serial-socat-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string a = (dir / "a").string();
  const std::string b = (dir / "b").string();
  pid_t pid = 0;
  const std::string linkA = "pty,raw,echo=0,link=" + a;
  const std::string linkB = "pty,raw,echo=0,link=" + b;
  char arg0[] = "socat";
  std::vector<char> la(linkA.begin(), linkA.end()), lb(linkB.begin(), linkB.end());
  la.push_back(0);
  lb.push_back(0);
  char* argv[] = {arg0, la.data(), lb.data(), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "socat", nullptr, nullptr, argv, environ), 0);
  struct Stop {
    pid_t pid;
    fs::path dir;
    ~Stop() {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
      fs::remove_all(dir);
    }
  } stop{pid, dir};
  const auto start = Steady::now();
  while (!(std::filesystem::exists(a) && std::filesystem::exists(b)) && msSince(start) < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  SerialPort left;
  SerialPort right;
  ASSERT_TRUE(left.open(a, {14400, FlowControl::None}));
  ASSERT_TRUE(right.open(b, {14400, FlowControl::None}));
  const std::vector<uint8_t> bytes = everyByteValue();
  ASSERT_TRUE(left.write(bytes.data(), bytes.size(), 2000));
  EXPECT_EQ(readPort(right, bytes.size(), 3000), bytes);
  ASSERT_TRUE(right.write("$GPRMC\r\n", 2000));
  EXPECT_EQ(readPort(left, 8, 3000), (std::vector<uint8_t>{'$', 'G', 'P', 'R', 'M', 'C', '\r', '\n'}));
}
