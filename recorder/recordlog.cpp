#include "recorder/recordlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recorder {

RecordLog::~RecordLog() { close(); }

platform::Status RecordLog::openWith(const std::string& path, int flags) {
  if (fd_ >= 0) return platform::Status::failure("A record log is already open: " + path_);
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    return platform::Status::failure("Cannot open the record log " + path + ": " + std::strerror(e), e);
  }
  fd_ = fd;
  path_ = path;
  return {};
}

platform::Status RecordLog::create(const std::string& path) {
  return openWith(path, O_WRONLY | O_CREAT | O_TRUNC);
}

platform::Status RecordLog::open(const std::string& path) {
  return openWith(path, O_WRONLY | O_CREAT);
}

platform::Status RecordLog::append(const TrackPointRecord& record) {
  if (fd_ < 0) return platform::Status::failure("No record log is open");
  uint8_t bytes[kTrackPointRecordSize];
  recordToBytes(record, bytes);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int e = errno;
    return platform::Status::failure("Cannot reach the end of " + path_ + ": " + std::strerror(e), e);
  }
  // A torn last record (a power cut in the middle of a write) is written over, so that every
  // record after it starts on a whole record again.
  const off_t end = st.st_size - st.st_size % static_cast<off_t>(kTrackPointRecordSize);
  size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t n = ::pwrite(fd_, bytes + done, sizeof bytes - done, end + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      if (::ftruncate(fd_, end) != 0) {
        // The file keeps the partial record; the next append writes over it.
      }
      return platform::Status::failure("Cannot write to the record log " + path_ + ": " + std::strerror(e), e);
    }
    done += size_t(n);
  }
  return {};
}

void RecordLog::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace recorder
