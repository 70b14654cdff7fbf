#include "mapcontrol/engine/archiveindexcache.h"

#include <system_error>

#include "platform/core/clock.h"

namespace mapengine {

ArchiveIndexCache::ArchiveIndexCache() : tick_([] { return platform::Clock::nowMs(); }) {}

int64_t ArchiveIndexCache::tickStamp() {
  int64_t t = tick_();
  while (t == 0) t = tick_();
  return t;
}

const ArchiveIndexCache::Entry* ArchiveIndexCache::find(const ArchiveIndexKey& key) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.stamp = tickStamp();
      return &e;
    }
  }
  return nullptr;
}

const ArchiveIndexCache::Entry* ArchiveIndexCache::add(ArchiveIndexKey key, int16_t count,
                                                       std::vector<uint8_t> index) {
  while (int(entries_.size()) >= kCapacity) {
    size_t victim = 0;
    for (size_t i = 1; i < entries_.size(); ++i) {
      if (entries_[i].stamp >= entries_[victim].stamp) victim = i;
    }
    entries_.erase(entries_.begin() + std::ptrdiff_t(victim));
  }
  entries_.push_back(Entry{std::move(key), count, std::move(index), tickStamp()});
  return &entries_.back();
}

bool archiveIndexKey(const std::filesystem::path& path, ArchiveIndexKey& key) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  key.path = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) key.path = path.string();
  key.size = size;
  key.modified = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
  return true;
}

}  // namespace mapengine
