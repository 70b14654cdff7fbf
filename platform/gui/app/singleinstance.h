#pragma once
// One running copy of a program per user: the first start holds a lock named after the program
// ("Tracevane", "Meridane"); a later start finds it held and ends. The lock is an advisory file
// lock on "<name>.lock" in $XDG_RUNTIME_DIR (the user's runtime folder), which the kernel
// releases when the holding process ends in any way, so a crashed or killed copy never blocks
// the next start. Programs started by the holder do not inherit the lock.
#include <QString>

namespace platform {

class SingleInstance {
 public:
  explicit SingleInstance(QString name);
  ~SingleInstance();  // releases the lock when held
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock; false when another process holds it (or the lock file cannot be made, which
  // is reported by `error`).
  bool acquire();
  bool held() const { return fd_ >= 0; }
  void release();
  QString lockPath() const;
  QString error() const { return error_; }

 private:
  QString name_;
  int fd_ = -1;
  QString error_;
};

}  // namespace platform
