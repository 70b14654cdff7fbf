#pragma once
// The member indexes of recently opened map archives, so that loading many members of one archive
// reads its index once. An entry is keyed on the archive's full path together with its size and
// modification time: a replaced file never keeps the index of the file it replaced.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mapengine {

struct ArchiveIndexKey {
  std::string path;
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds of the file time
  bool operator==(const ArchiveIndexKey&) const = default;
};

class ArchiveIndexCache {
 public:
  static constexpr int kCapacity = 20;

  struct Entry {
    ArchiveIndexKey key;
    int16_t count = 0;
    std::vector<uint8_t> index;  // count entries of 17 bytes
    int64_t stamp = 0;
  };

  ArchiveIndexCache();

  // The cached index of `key`, its stamp refreshed; nullptr when not cached.
  const Entry* find(const ArchiveIndexKey& key);
  // Adds an index; when the cache is full, first evicts the entry with the latest stamp (the later
  // entry on equal stamps).
  const Entry* add(ArchiveIndexKey key, int16_t count, std::vector<uint8_t> index);
  void clear() { entries_.clear(); }  // FreeArchiveIndexes
  int size() const { return int(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }

  // The millisecond tick behind the stamps; never 0. Tests may replace it.
  void setTickSource(std::function<int64_t()> tick) { tick_ = std::move(tick); }
  int64_t tickStamp();

 private:
  std::vector<Entry> entries_;
  std::function<int64_t()> tick_;
};

// The key of an archive file as it is now; false when the file cannot be examined.
bool archiveIndexKey(const std::filesystem::path& path, ArchiveIndexKey& key);

}  // namespace mapengine
