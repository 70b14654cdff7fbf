/*
 * Works out playback intervals and the points that may be shown when days are hidden. The
 * functions keep no state: the caller passes the day list and the current index or interval and
 * stores the answer. A day reaches up to the next entry's first index, so the list must be in
 * ascending order.
 */
#include "viewer/playback.h"

#include <algorithm>

namespace viewer::playback {

namespace {

int stepOf(int interval) {
  if (interval < 50) return 10;
  if (interval < 200) return 25;
  return 50;
}

// The day that holds `index` (the last whose first index is at or before it); -1 before the first.
int dayOf(const std::vector<recorder::DayEntry>& days, int index) {
  int found = -1;
  for (size_t k = 0; k < days.size(); ++k) {
    if (days[k].firstIndex > index) break;
    found = static_cast<int>(k);
  }
  return found;
}

bool anyVisible(const std::vector<recorder::DayEntry>& days) {
  return std::any_of(days.begin(), days.end(), [](const recorder::DayEntry& d) { return d.visible != 0; });
}

}  // namespace

SpeedChange Faster(int interval) {
  const int v = interval - stepOf(interval);
  // The step follows the interval before the change: 50 goes to 25, while Slower takes 25 to 35.
  // Reaching 10 from 20 is no limit; going on from 10 is.
  return v <= kFastest - 1 ? SpeedChange{kFastest, true} : SpeedChange{v, false};
}

SpeedChange Slower(int interval) {
  const int v = interval + stepOf(interval);
  return v > kSlowest ? SpeedChange{kSlowest, true} : SpeedChange{v, false};
}

int FirstShownIndex(const std::vector<recorder::DayEntry>& days) {
  for (const recorder::DayEntry& d : days)
    if (d.visible) return d.firstIndex;
  return 0;
}

int ShownIndex(const std::vector<recorder::DayEntry>& days, int count, int index) {
  if (days.size() < 2 || !anyVisible(days)) return index >= count || index < 0 ? 0 : index;
  if (index >= count || index < 0) return FirstShownIndex(days);
  const int day = dayOf(days, index);
  // An index before the first day belongs to none and stays.
  if (day < 0 || days[day].visible) return index;
  // Past every hidden day that follows, to the next visible one.
  for (size_t k = static_cast<size_t>(day) + 1; k < days.size(); ++k)
    if (days[k].visible) return days[k].firstIndex;
  return FirstShownIndex(days);
}

bool HiddenDayAhead(const std::vector<recorder::DayEntry>& days, int index) {
  if (days.size() < 2) return false;
  // With a hidden day starting at 100 this is true at index 98 exactly.
  for (const recorder::DayEntry& d : days)
    if (d.firstIndex == index + 2) return d.visible == 0;
  return false;
}

Run VisibleRun(const std::vector<recorder::DayEntry>& days, int count) {
  size_t k = 0;
  while (k < days.size() && !days[k].visible) ++k;
  if (k == days.size()) return {0, count};
  // Days starting at 0 (hidden), 100, 200 and 300 (hidden) give {100, 300}.
  Run r{days[k].firstIndex, count};
  for (size_t j = k + 1; j < days.size(); ++j) {
    if (!days[j].visible) {
      r.end = days[j].firstIndex;
      break;
    }
  }
  return r;
}

}  // namespace viewer::playback
