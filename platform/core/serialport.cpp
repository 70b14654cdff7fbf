#include "platform/core/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/core/serialportline.h"

namespace platform {
namespace {

// A speed the device reports back may differ a little from the one asked for (a UART divisor);
// beyond this the two ends would not understand each other.
constexpr double kSpeedTolerance = 0.03;

// What a request that a pseudo-terminal or a simple adapter does not implement answers.
bool notSupported(int error) { return error == ENOTTY || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Real milliseconds for poll(): -1 waits without a limit.
int pollMs(int64_t programMs, bool unlimited) {
  return unlimited ? -1 : Clock::realMilliseconds(programMs);
}

// Waits in real time (the line runs in real time) until the output queue is empty or `realMs`
// have passed (negative: no limit). Sleeps about as long as the queue takes to leave, in steps
// short enough to notice the end. Returns 0, ETIMEDOUT or the errno of the failed request.
int waitOutputGone(int fd, int baud, int64_t realMs) {
  using Steady = std::chrono::steady_clock;
  const auto end = Steady::now() + std::chrono::milliseconds(std::max<int64_t>(realMs, 0));
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return notSupported(errno) ? 0 : errno;
    if (queued <= 0) return 0;
    int64_t step = std::clamp<int64_t>(static_cast<int64_t>(queued) * 10 * 1000 / std::max(baud, 1), 1, 50);
    if (realMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count();
      if (left <= 0) return ETIMEDOUT;
      step = std::min<int64_t>(step, left);
    }
    ::poll(nullptr, 0, static_cast<int>(step));
  }
}

}  // namespace

SerialPort::SerialPort() {
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

SerialPort::~SerialPort() {
  close();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

Status SerialPort::fail(const char* what, int error) const {
  std::string text = name_.empty() ? device_ : name_;
  if (!device_.empty() && device_ != text) text += " (" + device_ + ")";
  return Status::failure(text + ": " + what + (error ? std::string(": ") + std::strerror(error) : std::string()),
                         error);
}

Status SerialPort::open(std::string_view name, const SerialConfig& config) {
  if (isOpen()) return fail("the port is already open", EBUSY);
  name_.assign(name);
  device_.clear();
  if (wakeRead_ < 0) return fail("cannot make the wake-up channel", EMFILE);
  if (config.baud < kMinBaud || config.baud > kMaxBaud)
    return fail(("unsupported speed " + std::to_string(config.baud) + " baud").c_str(), EINVAL);

  Result<std::string> path = ComPortMap::resolve(name);
  if (!path) return Status(path.error());
  device_ = *path;

  const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == EBUSY) return fail("the port is in use by another program", e);
    if (e == ENOENT) return fail("no such device", e);
    return fail("cannot open the port", e);
  }
  if (!::isatty(fd)) {
    ::close(fd);
    return fail("not a serial device", ENOTTY);
  }
  // TIOCEXCL keeps out further opens by ordinary users; flock also holds against the
  // administrator and against a second open inside this program.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return fail(e == EWOULDBLOCK ? "the port is in use by another program" : "cannot lock the port",
                e == EWOULDBLOCK ? EBUSY : e);
  }
  ::ioctl(fd, TIOCEXCL);

  std::vector<uint8_t> saved;
  if (int e = serialline::save(fd, saved)) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return fail("cannot read the line settings", e);
  }
  fd_ = fd;
  savedTermios_ = std::move(saved);
  clearWake();

  Status st = configure(config);
  if (!st) {
    close();
    return st;
  }
  ::tcflush(fd_, TCIOFLUSH);
  return {};
}

Status SerialPort::configure(const SerialConfig& config) {
  if (!isOpen()) return fail("the port is not open", EBADF);
  if (config.baud < kMinBaud || config.baud > kMaxBaud)
    return fail(("unsupported speed " + std::to_string(config.baud) + " baud").c_str(), EINVAL);
  const bool rtsCts = config.flow == FlowControl::RtsCts;
  if (int e = serialline::setRaw(fd_, config.baud, rtsCts)) return fail("cannot set the line", e);

  // A driver that cannot reach the speed reports the one it took instead; at a wrong speed every
  // byte would be garbage, so that is an error. (A driver without RTS/CTS just runs without it.)
  int actual = 0;
  bool actualRtsCts = false;
  if (int e = serialline::query(fd_, actual, actualRtsCts)) return fail("cannot read the line settings", e);
  const double off = actual > 0 ? std::abs(actual - config.baud) / static_cast<double>(config.baud) : 1.0;
  if (off > kSpeedTolerance) {
    serialline::setRaw(fd_, config_.baud, config_.flow == FlowControl::RtsCts);  // back to the last good line
    return fail(("the device does not take " + std::to_string(config.baud) + " baud (it set " +
                 std::to_string(actual) + ")").c_str(), EINVAL);
  }
  config_ = config;
  return {};
}

void SerialPort::close() {
  if (!isOpen()) return;
  // Let written bytes leave at the speed they were written in before the old settings come back;
  // what cannot leave (output held by flow control) is dropped so that closing never hangs.
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
    const int64_t ms = static_cast<int64_t>(queued) * 10 * 1000 / std::max(config_.baud, 1) + 100;
    if (waitOutputGone(fd_, config_.baud, std::min<int64_t>(ms, 3000)) != 0) ::tcflush(fd_, TCOFLUSH);
  }
  serialline::restore(fd_, savedTermios_);
  ::ioctl(fd_, TIOCNXCL);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  savedTermios_.clear();
}

void SerialPort::clearWake() {
  uint8_t sink[64];
  while (::read(wakeRead_, sink, sizeof sink) > 0) {
  }
}

void SerialPort::wake() {
  if (wakeWrite_ < 0) return;
  const uint8_t one = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &one, 1);
}

Result<size_t> SerialPort::read(uint8_t* buffer, size_t size, int timeoutMs) {
  if (!isOpen()) return fail("the port is not open", EBADF);
  const bool unlimited = timeoutMs < 0;
  const Deadline deadline(unlimited ? 0 : timeoutMs);
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int n = ::poll(fds, 2, unlimited ? -1 : deadline.realRemainingMs());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot wait for input", errno);
    }
    if (fds[1].revents & POLLIN) {
      clearWake();
      return size_t{0};
    }
    if (fds[0].revents & POLLNVAL) return fail("the port is not open", EBADF);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (size == 0) return size_t{0};
      const ssize_t got = ::read(fd_, buffer, size);
      if (got > 0) return static_cast<size_t>(got);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!unlimited && deadline.expired()) return size_t{0};
        continue;
      }
      // End of file or an error with the line ready: the device has gone.
      return fail("the device has hung up", got < 0 ? errno : EIO);
    }
    if (!unlimited && deadline.expired()) return size_t{0};
  }
}

Status SerialPort::write(const uint8_t* data, size_t size, int deadlineMs) {
  if (!isOpen()) return fail("the port is not open", EBADF);
  const bool unlimited = deadlineMs < 0;
  const Deadline deadline(unlimited ? 0 : deadlineMs);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return fail("cannot write", errno);
    if (!unlimited && deadline.expired()) {
      return fail(("the output did not leave in time (" + std::to_string(done) + " of " + std::to_string(size) +
                   " bytes written)").c_str(), ETIMEDOUT);
    }
    pollfd fd{fd_, POLLOUT, 0};
    if (::poll(&fd, 1, pollMs(deadline.remainingMs(), unlimited)) < 0 && errno != EINTR)
      return fail("cannot wait for output", errno);
    if (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) return fail("the device has hung up", EIO);
  }
  return {};
}

Status SerialPort::purge() {
  if (!isOpen()) return fail("the port is not open", EBADF);
  if (::tcflush(fd_, TCIOFLUSH) != 0) return fail("cannot clear the buffers", errno);
  return {};
}

Status SerialPort::drain(int deadlineMs) {
  if (!isOpen()) return fail("the port is not open", EBADF);
  const int e = waitOutputGone(fd_, config_.baud, deadlineMs < 0 ? -1 : Clock::realMilliseconds(deadlineMs));
  if (e == ETIMEDOUT) return fail("the output did not leave in time", e);
  if (e) return fail("cannot see the output queue", e);
  return {};
}

Status SerialPort::setModemLine(int line, bool on) {
  if (!isOpen()) return fail("the port is not open", EBADF);
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) != 0 && !notSupported(errno))
    return fail("cannot set a modem line", errno);
  return {};
}

Status SerialPort::setDtr(bool on) { return setModemLine(TIOCM_DTR, on); }
Status SerialPort::setRts(bool on) { return setModemLine(TIOCM_RTS, on); }

}  // namespace platform
