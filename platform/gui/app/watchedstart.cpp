#include "platform/gui/app/watchedstart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// ---- the watcher's side (after fork: async-signal-safe calls only)

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// "<tag><number>\n" without the C library's formatting.
void writeTagged(int fd, char tag, long long value) {
  char buf[32];
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 23);
  int at = 0;
  buf[at++] = tag;
  if (negative) buf[at++] = '-';
  while (n > 0) buf[at++] = digits[--n];
  buf[at++] = '\n';
  writeAll(fd, buf, static_cast<size_t>(at));
}

[[noreturn]] void runProgram(const char* path, char* const* argv, char* const* envp, int errWrite, int execWrite) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
  }
  ::dup2(errWrite, 2);
  // The watcher ignores a broken pipe; the program starts with the usual disposition.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &dfl, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(path, argv, envp);
  const int e = errno;
  writeAll(execWrite, reinterpret_cast<const char*>(&e), sizeof e);
  ::_exit(127);
}

[[noreturn]] void runWatcher(const char* path, char* const* argv, char* const* envp, int report) {
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ign, nullptr);
  int err[2], exec[2];
  if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(exec, O_CLOEXEC) != 0) {
    writeTagged(report, 'E', errno);
    ::_exit(0);
  }
  const pid_t program = ::fork();
  if (program == 0) runProgram(path, argv, envp, err[1], exec[1]);
  ::close(err[1]);
  ::close(exec[1]);
  if (program < 0) {
    writeTagged(report, 'E', errno);
    ::_exit(0);
  }
  // The exec pipe closes (nothing read) when exec succeeds; a failure sends its errno.
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(exec[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    writeTagged(report, 'E', failure);
    ::waitpid(program, nullptr, 0);
    ::_exit(0);
  }
  writeTagged(report, 'P', program);

  // The last kilobyte of the standard error, as a ring.
  char tail[1024];
  size_t start = 0, used = 0;
  auto keep = [&](const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (used < sizeof tail) {
        tail[(start + used++) % sizeof tail] = data[i];
      } else {
        tail[start] = data[i];
        start = (start + 1) % sizeof tail;
      }
    }
  };
  bool reported = false, open = true;
  int status = 0;
  char buf[512];
  while (open || !reported) {
    pollfd p{err[0], POLLIN, 0};
    const int ready = open ? ::poll(&p, 1, reported ? -1 : 100) : 0;
    if (ready > 0) {
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n > 0 && !reported) keep(buf, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) open = false;
      if (n > 0 || open) continue;
    }
    if (reported) continue;
    const pid_t w = ::waitpid(program, &status, open ? WNOHANG : 0);
    if (w == program || (w < 0 && errno != EINTR)) {
      if (w < 0) status = 0;
      // What is already written belongs to the report.
      for (;;) {
        pollfd q{err[0], POLLIN, 0};
        if (!open || ::poll(&q, 1, 0) <= 0) break;
        const ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n <= 0) {
          open = false;
          break;
        }
        keep(buf, static_cast<size_t>(n));
      }
      writeTagged(report, 'S', status);
      if (start + used <= sizeof tail) {
        writeAll(report, tail + start, used);
      } else {
        writeAll(report, tail + start, sizeof tail - start);
        writeAll(report, tail, used - (sizeof tail - start));
      }
      ::close(report);
      reported = true;
    }
  }
  ::_exit(0);
}

// ---- this process's side

// Reads the watcher's report as it comes and calls the handler once it is whole.
class Watch : public QObject {
 public:
  Watch(int fd, std::string received, QString name, WatchedFailure onFailure, int windowMs)
      : QObject(QCoreApplication::instance()),
        fd_(fd),
        name_(std::move(name)),
        onFailure_(std::move(onFailure)),
        windowMs_(windowMs),
        notifier_(fd, QSocketNotifier::Read, this),
        report_(std::move(received)) {
    started_.start();
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readMore(); });
  }
  ~Watch() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void readMore() {
    char buf[1024];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      report_.append(buf, static_cast<size_t>(n));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    notifier_.setEnabled(false);
    finish();
    deleteLater();
  }

  void finish() {
    if (report_.empty() || report_[0] != 'S' || started_.elapsed() > windowMs_) return;
    const size_t eol = report_.find('\n');
    if (eol == std::string::npos) return;
    const int status = std::atoi(report_.substr(1, eol - 1).c_str());
    std::string said = report_.substr(eol + 1);
    std::string why = "\"" + name_.toStdString() + "\" ";
    if (WIFEXITED(status)) {
      if (WEXITSTATUS(status) == 0) return;
      why += "ended with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      why += "was ended by signal " + std::to_string(WTERMSIG(status));
    } else {
      return;
    }
    // The last line it wrote says most.
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
    const size_t line = said.find_last_of('\n');
    if (line != std::string::npos) said = said.substr(line + 1);
    if (!said.empty()) why += ": " + said;
    if (onFailure_) onFailure_(why);
  }

  int fd_;
  QString name_;
  WatchedFailure onFailure_;
  int windowMs_;
  QSocketNotifier notifier_;
  std::string report_;
  QElapsedTimer started_;
};

// The first line of the report, waited for: "P<pid>" or "E<errno>".
bool readFirstLine(int fd, std::string& line, std::string& rest) {
  std::string got;
  for (int waited = 0; waited < 30000;) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 100);
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) {
      waited += 100;
      continue;
    }
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    const size_t eol = got.find('\n');
    if (eol != std::string::npos) {
      line = got.substr(0, eol);
      rest = got.substr(eol + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

Result<qint64> startWatched(const QString& executable, const QString& name, const QStringList& arguments,
                            const QProcessEnvironment& environment, WatchedFailure onFailure, int windowMs) {
  const std::string failed = "The program \"" + name.toStdString() + "\" could not be started: ";
  // Everything the children need is made before the first fork.
  const QByteArray path = executable.toLocal8Bit();
  std::vector<QByteArray> argStore{path};
  for (const QString& a : arguments) argStore.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> envStore;
  for (const QString& e : environment.toStringList()) envStore.push_back(e.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Status::failure(failed + std::strerror(errno));
  const pid_t first = ::fork();
  if (first == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t watcher = ::fork();
    if (watcher == 0) runWatcher(path.constData(), argv.data(), envp.data(), report[1]);
    ::_exit(watcher < 0 ? 1 : 0);
  }
  ::close(report[1]);
  if (first < 0) {
    const int e = errno;
    ::close(report[0]);
    return Status::failure(failed + std::strerror(e));
  }
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  std::string line, rest;
  if (!readFirstLine(report[0], line, rest) || line.size() < 2 || (line[0] != 'P' && line[0] != 'E')) {
    ::close(report[0]);
    return Status::failure(failed + "it did not report back");
  }
  const long long value = std::atoll(line.c_str() + 1);
  if (line[0] == 'E') {
    ::close(report[0]);
    return Status::failure(failed + std::strerror(static_cast<int>(value)));
  }
  ::fcntl(report[0], F_SETFL, ::fcntl(report[0], F_GETFL) | O_NONBLOCK);
  // Owned by the application object; it goes when the report is whole.
  new Watch(report[0], std::move(rest), name, std::move(onFailure), windowMs);
  return static_cast<qint64>(value);
}

}  // namespace platform
