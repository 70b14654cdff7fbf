#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform {
namespace fs = std::filesystem;

namespace {

Error errnoError(const std::string& what, const fs::path& path, int err = errno) {
  return Error{what + " \"" + path.string() + "\": " + std::strerror(err), err};
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

fs::path homeFallback(const char* rest) {
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / rest;
}

fs::path baseFor(UserFolder kind) {
  const char* var = nullptr;
  const char* fallback = nullptr;
  switch (kind) {
    case UserFolder::Data: var = "XDG_DATA_HOME"; fallback = ".local/share"; break;
    case UserFolder::Config: var = "XDG_CONFIG_HOME"; fallback = ".config"; break;
    case UserFolder::Cache: var = "XDG_CACHE_HOME"; fallback = ".cache"; break;
  }
  const char* value = std::getenv(var);
  // The XDG rules ignore relative paths.
  if (value && value[0] == '/') return value;
  return homeFallback(fallback);
}

const char* kindName(UserFolder kind) {
  switch (kind) {
    case UserFolder::Data: return "DATA";
    case UserFolder::Config: return "CONFIG";
    case UserFolder::Cache: return "CACHE";
  }
  return "DATA";
}

Status writeAll(int fd, const uint8_t* data, size_t size, const fs::path& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errnoError("Cannot write", path);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

std::string randomSuffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string s = ".tmp-";
  uint64_t v = rng();
  for (int i = 0; i < 12; ++i, v >>= 4) s += digits[v & 15];
  return s;
}

}  // namespace

Result<fs::path> userFolder(UserFolder kind, std::string_view program) {
  const std::string override = upper(program) + "_" + kindName(kind) + "_DIR";
  fs::path dir;
  if (const char* v = std::getenv(override.c_str()); v && *v) {
    dir = v;
  } else {
    dir = baseFor(kind) / std::string(program);
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Error{"Cannot create the folder \"" + dir.string() + "\": " + ec.message(), ec.value()};
  return dir;
}

Result<std::vector<uint8_t>> readFileBytes(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errnoError("Cannot open", path);
  std::vector<uint8_t> out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error e = errnoError("Cannot read", path);
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

Result<std::string> readFileText(const fs::path& path) {
  auto bytes = readFileBytes(path);
  if (!bytes) return bytes.error();
  return std::string(bytes->begin(), bytes->end());
}

AtomicFile::~AtomicFile() { discard(); }

Status AtomicFile::open(const fs::path& path) {
  discard();
  target_ = path;
  temp_ = path;
  temp_ += randomSuffix();
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    Error e = errnoError("Cannot create", temp_);
    temp_.clear();
    return e;
  }
  firstError_ = Status();
  return {};
}

Status AtomicFile::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Status::failure("No file is open for writing");
  if (!firstError_.ok()) return firstError_;
  Status s = writeAll(fd_, bytes.data(), bytes.size(), target_);
  if (!s.ok()) firstError_ = s;
  return s;
}

Status AtomicFile::write(std::string_view text) {
  return write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Status AtomicFile::commit() {
  if (fd_ < 0) return Status::failure("No file is open for writing");
  Status result = firstError_;
  if (result.ok() && ::fsync(fd_) != 0) result = errnoError("Cannot flush", target_);
  if (::close(fd_) != 0 && result.ok()) result = errnoError("Cannot close", target_);
  fd_ = -1;
  if (result.ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    result = errnoError("Cannot replace", target_);
  }
  if (!result.ok()) {
    ::unlink(temp_.c_str());
  } else {
    // Make the rename itself durable.
    const int dir = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  temp_.clear();
  return result;
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

Status writeFileAtomic(const fs::path& path, std::span<const uint8_t> bytes) {
  AtomicFile file;
  if (Status s = file.open(path); !s.ok()) return s;
  if (Status s = file.write(bytes); !s.ok()) return s;
  return file.commit();
}

Status writeFileAtomic(const fs::path& path, std::string_view text) {
  return writeFileAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Status copyFile(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errnoError("Cannot open", from);
  AtomicFile out;
  Status s = out.open(to);
  uint8_t buf[65536];
  while (s.ok()) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      s = errnoError("Cannot read", from);
      break;
    }
    if (n == 0) break;
    s = out.write(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
  }
  ::close(in);
  if (!s.ok()) return s;
  return out.commit();
}

Status moveFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return errnoError("Cannot move \"" + from.string() + "\" to", to);
  if (Status s = copyFile(from, to); !s.ok()) return s;
  // Compare the copy with the source before the source goes.
  auto a = readFileBytes(from);
  auto b = readFileBytes(to);
  if (!a || !b || *a != *b) {
    ::unlink(to.c_str());
    return Status::failure("The copy of \"" + from.string() + "\" at \"" + to.string() + "\" differs from the original");
  }
  if (::unlink(from.c_str()) != 0) return errnoError("Copied, but cannot remove", from);
  return {};
}

}  // namespace platform
