#include "recorder/pointfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace recorder {

using platform::Error;
using platform::Result;
using platform::Status;

namespace {

Error ioError(const std::string& what, const std::filesystem::path& path, int err) {
  return Error{what + " " + path.string() + ": " + std::strerror(err), err};
}

int twoDigits(int year) { return ((year % 100) + 100) % 100; }

}  // namespace

OpenPointFile::~OpenPointFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenPointFile::OpenPointFile(OpenPointFile&& other) noexcept
    : fd_(other.fd_), length_(other.length_), path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.length_ = 0;
}

OpenPointFile& OpenPointFile::operator=(OpenPointFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    length_ = other.length_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.length_ = 0;
  }
  return *this;
}

Result<OpenPointFile> OpenPointFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ioError("cannot open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return ioError("cannot read the size of", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{"not a regular file: " + path.string(), EISDIR};
  }
  OpenPointFile f;
  f.fd_ = fd;
  f.length_ = static_cast<uint64_t>(st.st_size);
  f.path_ = path;
  return f;
}

Status OpenPointFile::readRecords(uint64_t first, uint64_t count, TrackPointRecord* out) const {
  if (fd_ < 0) return Status::failure("point file is not open");
  if (first > recordCount() || count > recordCount() - first)
    return Status::failure("records beyond the end of " + path_.string());
  auto* dest = reinterpret_cast<uint8_t*>(out);
  uint64_t remaining = count * kTrackPointRecordSize;
  off_t offset = static_cast<off_t>(first * kTrackPointRecordSize);
  while (remaining > 0) {
    const size_t chunk = remaining > (1u << 30) ? (1u << 30) : static_cast<size_t>(remaining);
    const ssize_t n = ::pread(fd_, dest, chunk, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ioError("cannot read", path_, errno);
    }
    if (n == 0) return Error{"the file became shorter while it was read: " + path_.string(), EIO};
    dest += n;
    offset += n;
    remaining -= static_cast<uint64_t>(n);
  }
  return {};
}

Result<std::vector<TrackPointRecord>> PointFile::read(const std::filesystem::path& path) {
  auto file = OpenPointFile::open(path);
  if (!file) return file.error();
  std::vector<TrackPointRecord> records(file->recordCount());
  if (auto st = file->readRecords(0, records.size(), records.data()); !st) return st.error();
  return records;
}

Status PointFile::write(const std::filesystem::path& path, std::span<const TrackPointRecord> records) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  return platform::writeFileAtomic(path, std::span<const uint8_t>(bytes, records.size_bytes()));
}

Status PointFile::append(const std::filesystem::path& path, std::span<const TrackPointRecord> records) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return ioError("cannot open", path, errno);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  size_t remaining = records.size_bytes();
  while (remaining > 0) {
    const ssize_t n = ::write(fd, bytes, remaining);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return ioError("cannot write", path, err);
    }
    bytes += n;
    remaining -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return ioError("cannot write", path, errno);
  return {};
}

namespace pointfilenames {

std::string viewerDownloadTemp(int month, int day, int year) {
  return platform::cformat("QRV%02d%02d%02d.tmp", month, day, twoDigits(year));
}
std::string companionDownloadTemp(int month, int day, int year) {
  return platform::cformat("QRV%02d%02d%02d.dat", month, day, twoDigits(year));
}
std::string viewerDownloadSave(int month, int day, int year) {
  return platform::cformat("%02d%02d%02d.qrv", month, day, twoDigits(year));
}
std::string companionDownloadSave(int month, int day, int year) {
  return platform::cformat("%02d%02d%02d.dat", month, day, twoDigits(year));
}

bool isPointFileExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == kViewerExtension || ext == kCompanionExtension || ext == kCutExtension;
}

}  // namespace pointfilenames

}  // namespace recorder
