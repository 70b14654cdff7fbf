#pragma once
// Point files: a headerless run of 64-byte track point records, oldest first. The record count is
// the length divided by 64; a trailing partial record is never read. Every reader and writer of
// the format in both programs and the tools goes through here.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "recorder/trackpointrecord.h"

namespace recorder {

// An open point file for reading (the track store loads from one of these).
class OpenPointFile {
 public:
  OpenPointFile() = default;
  ~OpenPointFile();
  OpenPointFile(OpenPointFile&& other) noexcept;
  OpenPointFile& operator=(OpenPointFile&& other) noexcept;
  OpenPointFile(const OpenPointFile&) = delete;
  OpenPointFile& operator=(const OpenPointFile&) = delete;

  static platform::Result<OpenPointFile> open(const std::filesystem::path& path);

  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  uint64_t byteLength() const { return length_; }
  uint64_t recordCount() const { return length_ / kTrackPointRecordSize; }

  // Reads `count` whole records starting at record `first` into `out`; fails on a short read.
  platform::Status readRecords(uint64_t first, uint64_t count, TrackPointRecord* out) const;

 private:
  int fd_ = -1;
  uint64_t length_ = 0;
  std::filesystem::path path_;
};

class PointFile {
 public:
  static uint64_t recordCountForLength(uint64_t byteLength) { return byteLength / kTrackPointRecordSize; }

  // Every whole record of the file.
  static platform::Result<std::vector<TrackPointRecord>> read(const std::filesystem::path& path);
  // Writes the records as a new file (temporary name, then renamed into place).
  static platform::Status write(const std::filesystem::path& path, std::span<const TrackPointRecord> records);
  // Appends records at the end of a file, which is created when missing (the record log).
  static platform::Status append(const std::filesystem::path& path, std::span<const TrackPointRecord> records);
};

// File names of the format.
namespace pointfilenames {
inline constexpr const char* kViewerExtension = ".qrv";
inline constexpr const char* kCompanionExtension = ".dat";
inline constexpr const char* kCutExtension = ".flt";
inline constexpr const char* kMemoryCardName = "QRV_REC.DAT";

// "QRV%02d%02d%02d.tmp": the viewer's download file, month, day, two-digit year.
std::string viewerDownloadTemp(int month, int day, int year);
// "QRV%02d%02d%02d.dat": the companion's download file.
std::string companionDownloadTemp(int month, int day, int year);
// "%02d%02d%02d.qrv": the name offered for a saved viewer download (month, day, year).
std::string viewerDownloadSave(int month, int day, int year);
// "%02d%02d%02d.dat": the name offered for a saved companion download (month, day, year).
std::string companionDownloadSave(int month, int day, int year);
// True for the extensions the open and save dialogs accept (case-insensitive).
bool isPointFileExtension(const std::filesystem::path& path);
}  // namespace pointfilenames

}  // namespace recorder
