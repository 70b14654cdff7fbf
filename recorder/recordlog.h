#pragma once
// The record log: raw 64-byte track point records appended one by one to the end of a point file,
// as they arrive (file encoding, unconverted). One log is open at a time.
#include <string>

#include "platform/core/result.h"
#include "recorder/trackpointrecord.h"

namespace recorder {

class RecordLog {
 public:
  RecordLog() = default;
  ~RecordLog();
  RecordLog(const RecordLog&) = delete;
  RecordLog& operator=(const RecordLog&) = delete;

  // Creates the file or empties an existing one. Fails when a log is already open.
  platform::Status create(const std::string& path);
  // Opens an existing file to add to its end, or creates it. Fails when a log is already open.
  platform::Status open(const std::string& path);
  // Writes the record's 64 bytes at the end of the file; fails when no log is open or the
  // write does not complete (a partial record is cut off again, so the file stays whole records).
  platform::Status append(const TrackPointRecord& record);
  void close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  platform::Status openWith(const std::string& path, int flags);

  int fd_ = -1;
  std::string path_;
};

}  // namespace recorder
