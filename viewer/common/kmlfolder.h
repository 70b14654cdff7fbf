#pragma once
// The private folder of a program's temporary KML files (and the logo picture they show): made
// once per run with mkdtemp under the program's cache folder, readable by its user alone (0700),
// so no other account can read a track or plant a file or link there.
//
// The folder remembers what it wrote (by device and inode) and deletes only that: a file put
// there by anyone else, or a link planted in place of one of ours, stays where it is. A name that
// holds anything but a file of ours is never written over and no link is followed; files are
// written to a temporary name and renamed into place, so a failed write leaves no partial file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/result.h"

namespace viewer {

class KmlFolder {
 public:
  // `program` names the cache folder ("Quorix", "Meridane"; see platform::userFolder).
  explicit KmlFolder(std::string program);
  ~KmlFolder();  // removes the logo, and the folder when nothing else is left in it
  KmlFolder(const KmlFolder&) = delete;
  KmlFolder& operator=(const KmlFolder&) = delete;

  // The one folder of this run for a program, shared by all its writers.
  static KmlFolder& forProgram(const std::string& program);

  // The folder, made on first use.
  platform::Result<std::filesystem::path> folder();
  // The path a file of that name has in the folder (making the folder). The name must be a plain
  // file name.
  platform::Result<std::filesystem::path> pathFor(std::string_view fileName);

  // Writes a file of ours: `produce` writes the bytes through the given sink, which returns false
  // once a write has failed. Refused when the name holds anything but a file this folder wrote.
  using Sink = std::function<bool(std::string_view)>;
  platform::Status writeFile(std::string_view fileName, const std::function<platform::Status(const Sink&)>& produce);

  // Whether the file at `path` is one this folder wrote and it is still there as written.
  bool isOwnFile(const std::filesystem::path& path) const;
  // Deletes the "*.kml" files this folder wrote; anything else stays.
  void deleteOwnKmlFiles();

 private:
  std::string program_;
  std::filesystem::path folder_;
  std::set<std::pair<uint64_t, uint64_t>> written_;  // device and inode of each file we wrote
};

}  // namespace viewer
