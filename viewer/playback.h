#pragma once
// The rules of playback over the stored points of a recording whose days may be hidden: the
// playback interval's steps, where the current point may stand, where playback stops, and the run
// of visible days that rewinding shows.
#include <vector>

#include "recorder/ctrackapi.h"

namespace viewer::playback {

inline constexpr int kTimerId = 2001;        // one playback step per tick
inline constexpr int kLiveWatchdogId = 2005;  // live tracking's watchdog
inline constexpr int kMapReadyId = 2006;     // once: has the map painted yet?
inline constexpr int kMapReadyMs = 50;
inline constexpr int kFastest = 10, kSlowest = 500;  // "PlaybackSpeed", ms

// A new interval and whether it hit its limit (the caller beeps).
struct SpeedChange {
  int interval = 100;
  bool limited = false;
};
// 10 ms steps below 50 ms, 25 ms below 200 ms, 50 ms from there; never beyond 10..500.
SpeedChange Faster(int interval);
SpeedChange Slower(int interval);

// The first index of the first visible day; 0 without days or when none is visible.
int FirstShownIndex(const std::vector<recorder::DayEntry>& days);
// Where the current point goes when it must stand on a shown point: an index at or beyond the
// count goes to the first shown point; an index in a hidden day goes to the first point of the
// next visible day after it (past the last day: the first shown point). Without two days (or with
// none visible) only the count is looked at.
int ShownIndex(const std::vector<recorder::DayEntry>& days, int count, int index);
// Playback ends at the last point before a hidden day: true when a hidden day begins at index + 2.
bool HiddenDayAhead(const std::vector<recorder::DayEntry>& days, int index);

// The visible days from the first visible one up to the next hidden day (or the end): the first
// index and the end (one past the last point). {0, count} when no day is visible.
struct Run {
  int first = 0;
  int end = 0;
};
Run VisibleRun(const std::vector<recorder::DayEntry>& days, int count);

}  // namespace viewer::playback
