#include "platform/gui/app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::lockPath() const {
  // The runtime folder is private to the user and emptied at logout; Qt falls back to a private
  // folder of its own when $XDG_RUNTIME_DIR is unset.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  QString safe = name_;
  safe.replace('/', '_');
  return dir + "/" + safe + ".lock";
}

bool SingleInstance::acquire() {
  if (held()) return true;
  error_.clear();
  const QByteArray path = QFile::encodeName(lockPath());
  QDir().mkpath(QFileInfo(lockPath()).absolutePath());
  // O_CLOEXEC: a program this one starts must not keep the lock after this one ends.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = QStringLiteral("Cannot open the lock file %1: %2").arg(lockPath(), QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      error_ = QStringLiteral("Cannot lock %1: %2").arg(lockPath(), QString::fromLocal8Bit(strerror(errno)));
    }
    ::close(fd);
    return false;
  }
  // The holder's process id, for a person looking at the folder.
  if (::ftruncate(fd, 0) == 0) {
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, pid.constData(), size_t(pid.size()));
  }
  fd_ = fd;
  return true;
}

void SingleInstance::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
