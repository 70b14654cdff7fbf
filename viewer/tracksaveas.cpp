#include "viewer/tracksaveas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/core/files.h"

namespace viewer {

int SaveAsFilterIndex(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ext == ".QRV") return 1;
  if (ext == ".FLT") return 2;
  if (ext == ".DAT") return 3;
  return 4;
}

SaveAsRule::SaveAsRule(recorder::CTrackApi& store) : store_(&store) {
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  byDay_ = days.size() >= 2;
  if (!byDay_) return;
  // A day's date as the store keeps it: the local date of its first point.
  for (const recorder::DayEntry& d : days) {
    recorder::TrackPointRecord r;
    if (d.visible && store.CopyRecord(&r, 0, d.firstIndex)) shown_.push_back({r.year, r.month, r.day});
  }
}

bool SaveAsRule::Placeable(const recorder::TrackPointRecord& r) {
  // Degrees and minutes as the file holds them; the magnitude, so that the south and west count.
  if (std::fabs(r.latitude) <= 0.01 && std::fabs(r.longitude) <= 0.01) return false;
  return r.latitude >= -9000 && r.latitude <= 9000 && r.longitude >= -18000 && r.longitude <= 18000;
}

bool SaveAsRule::onShownDay(const recorder::TrackPointRecord& r) const {
  if (!byDay_) return true;
  recorder::TrackPointRecord local = r;
  store_->ApplyTimeZone(&local);
  const Date d{local.year, local.month, local.day};
  return std::find(shown_.begin(), shown_.end(), d) != shown_.end();
}

std::vector<uint8_t> SaveAsRule::Keep(std::span<const uint8_t> file) const {
  const size_t n = file.size() / recorder::kTrackPointRecordSize;
  std::vector<uint8_t> out;
  out.reserve(n * recorder::kTrackPointRecordSize);
  recorder::TrackPointRecord last;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    recorder::TrackPointRecord r;
    std::memcpy(&r, file.data() + i * recorder::kTrackPointRecordSize, sizeof r);
    if (!Placeable(r)) continue;
    // The same moment again (its date too: a day later is no repeat).
    if (any && r.time == last.time && r.year == last.year && r.month == last.month && r.day == last.day) continue;
    if (!onShownDay(r)) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    out.insert(out.end(), bytes, bytes + recorder::kTrackPointRecordSize);
    last = r;
    any = true;
  }
  return out;
}

platform::Status SaveTrackFileAs(const std::filesystem::path& source, const std::filesystem::path& target,
                                 const SaveAsRule& rule) {
  const auto bytes = platform::readFileBytes(source);
  if (!bytes) return platform::Status::failure("cannot read " + source.string());
  // A file the user made read-only is not replaced behind their back (not even by an
  // administrator, whom the system would let write it).
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
    return platform::Status::failure(target.string() + " may not be written");
  const std::vector<uint8_t> kept = rule.Keep(*bytes);
  platform::AtomicFile out;
  if (platform::Status st = out.open(target); !st) return st;
  if (platform::Status st = out.write(std::span<const uint8_t>(kept.data(), kept.size())); !st) return st;
  return out.commit();
}

}  // namespace viewer
