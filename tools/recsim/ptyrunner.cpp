#include "tools/recsim/ptyrunner.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/clock.h"

namespace recsim {

using platform::Clock;

int baudFromSpeed(unsigned s) {
  switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
  }
}

PtyRunner::PtyRunner(const UnitConfig& config, std::vector<TruthFix> track)
    : config_(config), unit_(std::make_unique<Unit>(config, std::move(track))) {}

PtyRunner::~PtyRunner() { stop(); }

bool PtyRunner::start() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error_ = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    error_ = "cannot name the pseudo-terminal";
    return false;
  }
  slave_ = name;
  // Hold the slave open in raw mode at the NMEA speed, so nothing echoes before the program
  // opens it and the master never reads a hang-up between the program's opens.
  slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeep_ < 0) {
    error_ = std::string("cannot open ") + name + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  ::tcgetattr(slaveKeep_, &t);
  ::cfmakeraw(&t);
  const speed_t sp = config_.nmeaBaud == 9600 ? B9600 : B4800;
  ::cfsetispeed(&t, sp);
  ::cfsetospeed(&t, sp);
  ::tcsetattr(slaveKeep_, TCSANOW, &t);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = "cannot make a pipe";
    return false;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  stop_ = false;
  thread_ = std::thread([this] { run(); });
  return true;
}

void PtyRunner::stop() {
  if (thread_.joinable()) {
    stop_ = true;
    const char c = 1;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
  }
  for (int* fd : {&master_, &slaveKeep_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

int PtyRunner::lineBaud() const {
  termios t{};
  if (::tcgetattr(master_, &t) != 0) return 0;
  return baudFromSpeed(::cfgetispeed(&t));
}

void PtyRunner::writeOut(const OutChunk& chunk, int64_t now) {
  const int baud = lineBaud();
  Bytes bytes = chunk.bytes;
  int unitSpeed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unitSpeed = unit_->speed();
    capture_.push_back(CaptureEntry{now, true, baud, bytes});
  }
  if (!config_.usb && baud != unitSpeed) {
    // Bits sent at another speed arrive as noise.
    for (auto& b : bytes) b = static_cast<uint8_t>((b * 5 + 3) ^ 0xC3);
  }
  const bool throttle = config_.faults.throttle && baud > 0;
  const std::size_t step = chunk.byteByByte ? 1 : (throttle ? std::max<std::size_t>(1, baud / 100 / 10) : bytes.size());
  // Paced against one start time, so a late wake-up on a loaded machine is made up by the next
  // writes instead of slowing the whole transfer (the unit's pace stays what the fault says).
  const int64_t paceStart = Clock::nowMs();
  for (std::size_t i = 0; i < bytes.size() && !stop_;) {
    const std::size_t n = std::min(step, bytes.size() - i);
    const ssize_t w = ::write(master_, bytes.data() + i, n);
    if (w < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 20);
        continue;
      }
      return;
    }
    i += static_cast<std::size_t>(w);
    int64_t due = paceStart;
    if (throttle) due += static_cast<int64_t>(i) * 10 * 1000 / baud;
    else if (chunk.byteByByte) due += static_cast<int64_t>(i);
    else continue;
    const int64_t wait = due - Clock::nowMs();
    if (wait > 0) Clock::sleepMs(wait);
  }
}

void PtyRunner::run() {
  uint8_t buf[4096];
  while (!stop_) {
    const int64_t now = Clock::nowMs();
    int64_t next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      unit_->tick(now);
      next = unit_->nextDueMs();
    }
    std::vector<OutChunk> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      due = unit_->takeDue(now);
    }
    for (const OutChunk& c : due) writeOut(c, now);
    int timeout = 200;
    if (next >= 0) timeout = std::min(timeout, Clock::realMilliseconds(std::max<int64_t>(0, next - Clock::nowMs())));
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::poll(fds, 2, due.empty() ? timeout : 0);
    if (r < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char drain[16];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        const int baud = lineBaud();
        const int64_t t = Clock::nowMs();
        std::lock_guard<std::mutex> lock(mutex_);
        capture_.push_back(CaptureEntry{t, false, baud, Bytes(buf, buf + n)});
        unit_->fromHost(buf, static_cast<std::size_t>(n), baud, t);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // No slave open (hang-up): every read fails at once, so pause instead of spinning.
        Clock::sleepMs(20);
      }
    }
  }
}

std::vector<CaptureEntry> PtyRunner::capture() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capture_;
}

Bytes PtyRunner::capturedBytes(bool fromUnit) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Bytes out;
  for (const auto& e : capture_) {
    if (e.fromUnit == fromUnit) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

bool PtyRunner::writeCapture(const std::filesystem::path& prefix) const {
  const auto entries = capture();
  std::ofstream unit(prefix.string() + ".unit.bin", std::ios::binary);
  std::ofstream host(prefix.string() + ".host.bin", std::ios::binary);
  std::ofstream log(prefix.string() + ".log");
  for (const auto& e : entries) {
    (e.fromUnit ? unit : host).write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
    log << e.timeMs << (e.fromUnit ? " unit " : " host ") << e.lineBaud;
    char hex[4];
    for (uint8_t b : e.bytes) {
      std::snprintf(hex, sizeof hex, " %02X", b);
      log << hex;
    }
    log << '\n';
  }
  return static_cast<bool>(unit) && static_cast<bool>(host) && static_cast<bool>(log);
}

}  // namespace recsim
