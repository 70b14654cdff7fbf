// The track store's days and stops: the day list as points are kept, and the stop search over the
// stored array (the load runs the same search as it keeps the points).
#include <cmath>
#include <cstring>
#include <string>

#include "recorder/ctrackapi.h"
#include "recorder/greatcircle.h"
#include "recorder/stopsearch.h"

namespace recorder {

using namespace trackstore;

void CTrackApi::noteDay(int index) {
  const TrackPointRecord& r = stored_[index];
  if (!dayList_.empty() && index > 0) {
    const TrackPointRecord& prev = stored_[index - 1];
    if (r.day == prev.day && r.month == prev.month && r.year == prev.year) return;
  }
  std::string text;
  FormatDate(0, index, text, 0);
  if (text.size() > 5) {
    DayEntry e;
    std::strncpy(e.dateText, text.c_str(), sizeof e.dateText - 1);
    e.firstIndex = index;
    e.visible = 1;
    dayList_.push_back(e);
  }
}

void CTrackApi::FindStops() {
  StopSearch search(*this);
  // Point times are asked for again and again for neighbouring indexes: remember the last few.
  int64_t cachedTime[2] = {0, 0};
  int cachedIndex[2] = {-1, -1};
  bool cachedOk[2] = {false, false};
  auto pointSeconds = [&](int j, int64_t* out) {
    const int slot = j & 1;
    if (cachedIndex[slot] != j) {
      cachedIndex[slot] = j;
      cachedOk[slot] = GetPointTime(0, j, &cachedTime[slot], 0) != 0;
    }
    *out = cachedTime[slot];
    return cachedOk[slot];
  };
  GcVector previous{};
  for (int i = 0; i < storedCount_; ++i) {
    const TrackPointRecord& r = stored_[i];
    double d = 0;
    const GcVector current = gcVector(r.latitude, r.longitude);
    if (i > 0) {
      const TrackPointRecord& p = stored_[i - 1];
      const bool both =
          !std::isnan(r.latitude) && !std::isnan(r.longitude) && !std::isnan(p.latitude) && !std::isnan(p.longitude);
      d = both ? gcDistanceKm(previous, current) : 0.0;
    }
    previous = current;
    search.step(i, d, r.speedKmh, pointSeconds, i + 1 == storedCount_);
  }
  search.finish();
}

}  // namespace recorder
