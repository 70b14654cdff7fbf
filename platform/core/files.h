#pragma once
// Per-user folders, whole-file reads, atomic saves and moves. Every failure is returned.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace platform {

enum class UserFolder {
  Data,    // $XDG_DATA_HOME/<program>/  (data folder, Area folder, colour schemes, ...)
  Config,  // $XDG_CONFIG_HOME/<program>/
  Cache,   // $XDG_CACHE_HOME/<program>/  (scratch and temporary files)
};

// The folder for `program` ("Quorix", "Meridane", "Geodrel40"), created when missing.
// The environment variable <PROGRAM>_<KIND>_DIR (for example QUORIX_DATA_DIR) overrides it.
Result<std::filesystem::path> userFolder(UserFolder kind, std::string_view program);

Result<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path);
Result<std::string> readFileText(const std::filesystem::path& path);

// The lines of a text, each without its line break (LF or CR LF). A last line without a break
// counts; the empty rest after the last break does not.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const size_t nl = rest_.find('\n');
    line = rest_.substr(0, nl);
    rest_.remove_prefix(nl == std::string_view::npos ? rest_.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

// Writes to a temporary name beside `path`, flushes it to disk and renames it into place, so
// that a failed write leaves the old file as it was.
Status writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Status writeFileAtomic(const std::filesystem::path& path, std::string_view text);

// The same, for writers that produce a file piece by piece.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  Status open(const std::filesystem::path& path);
  Status write(std::span<const uint8_t> bytes);
  Status write(std::string_view text);
  Status commit();  // flush, fsync, rename; the first write error seen is reported here
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  Status firstError_;
};

// Renames `from` to `to` (replacing it); across file systems copies, verifies the copy byte for
// byte, then deletes the source. On failure the source is kept and `to` is not left half-written.
Status moveFile(const std::filesystem::path& from, const std::filesystem::path& to);
Status copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
