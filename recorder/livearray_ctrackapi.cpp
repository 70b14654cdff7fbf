// The track store's live array: the points of live tracking, grown in whole chunks, kept in time
// order when asked, with their tags and plot coordinates.
#include <algorithm>
#include <limits>
#include <new>

#include "recorder/ctrackapi.h"

namespace recorder {

bool CTrackApi::growLive() {
  // Grows geometrically (whole chunks, doubling) so that appending stays linear in time.
  const int32_t chunks = liveChunks_ <= 0 ? 1 : (liveChunks_ > (1 << 20) ? liveChunks_ + (1 << 20) : liveChunks_ * 2);
  const size_t capacity = static_cast<size_t>(chunks) * kLiveChunk;
  if (capacity > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  try {
    live_.reserve(capacity);
    livePlot_.reserve(capacity);
    liveTags_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return false;
  }
  liveChunks_ = chunks;
  return true;
}

void CTrackApi::ResetLivePoints() {
  FreeAll();
  liveChunks_ = 0;
  growLive();
}

int CTrackApi::AddLivePoint(const TrackPointRecord& record, int tag, int keepOrdered) {
  if (liveCount_ >= static_cast<int64_t>(liveChunks_) * kLiveChunk || live_.capacity() == 0) {
    if (!growLive()) return -1;
  }
  live_.push_back(record);
  livePlot_.push_back({plotX(record.longitude), plotY(record.latitude)});
  liveTags_.push_back(tag);
  int pos = liveCount_++;
  if (keepOrdered && liveCount_ >= 2 && record.status == 0) {
    int first = -1;
    for (int i = 0; i < liveCount_ - 1; ++i) {
      if (CompareWithLastLivePoint(i) == -1) {
        first = i;
        break;
      }
    }
    if (first >= 0) {
      std::rotate(live_.begin() + first, live_.end() - 1, live_.end());
      std::rotate(livePlot_.begin() + first, livePlot_.end() - 1, livePlot_.end());
      std::rotate(liveTags_.begin() + first, liveTags_.end() - 1, liveTags_.end());
      pos = first;
    }
  }
  return pos;
}

int CTrackApi::CompareWithLastLivePoint(int i) const {
  if (i < 0 || i >= liveCount_) return 0;
  const TrackPointRecord& a = live_[i];
  const TrackPointRecord& b = live_[liveCount_ - 1];
  auto cmp = [](auto x, auto y) { return x < y ? 1 : x > y ? -1 : 0; };
  if (int c = cmp(a.year, b.year)) return c;
  if (int c = cmp(a.month, b.month)) return c;
  if (int c = cmp(a.day, b.day)) return c;
  return cmp(a.time, b.time);
}

int CTrackApi::GetLiveTag(int index) const {
  const TrackPointRecord* p = point(1, index, true);
  if (!p) return -1;
  return liveTags_[p - live_.data()];
}

int CTrackApi::GetLiveStartDay() const {
  if (liveCount_ <= 0) return 0xFFFF;
  const TrackPointRecord& r = live_[0];
  return r.month > 0 && r.day > 0 ? r.day : 0xFFFF;
}

int CTrackApi::GetLiveStartHour() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).hour;
}

int CTrackApi::GetLiveStartMinute() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).minute;
}

int CTrackApi::GetLiveStartSecond() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).second;
}

int CTrackApi::GetLivePointStatus(int index) const {
  const uint32_t high = static_cast<uint32_t>(index / 1024) << 16;
  if (index < 0 || index >= liveCount_) return static_cast<int>(high | 0xFFFFu);
  return static_cast<int>(high | live_[index].status);
}

}  // namespace recorder
