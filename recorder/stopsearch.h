#pragma once
// The track store's stop search, shared by the load, which runs it as it keeps the points, and
// FindStops, which runs it over the stored array.
#include "recorder/ctrackapi.h"

namespace recorder {

// The stop search one point at a time, so that a load can run it while it keeps the points and
// FindStops can run it over the stored array: a run of slow points, or the gap after a point,
// of at least the stop duration makes an entry with the distance and top speed since the entry
// before. Every point is stepped, in order, so every segment counts in the total and in the
// distance since the last stop; the last point has no point after it, so it never starts a gap,
// but motion resuming there still ends a slow run.
struct CTrackApi::StopSearch {
  CTrackApi& store;
  const bool companion;
  double sinceStop = 0;
  float maxSinceStop = 0;
  int runStart = -1;
  // Given to the store by finish(); a load that keeps nothing leaves the store's as they were.
  double total = 0;
  float fastest = 0;
  int fastestIndex = 0;

  explicit StopSearch(CTrackApi& s) : store(s), companion(s.variant_ == TrackApiVariant::Companion) {
    store.stopList_.clear();
  }

  void finish() {
    store.totalDistance_ = total;
    if (companion) {
      store.maxSpeed_ = fastest;
      store.maxSpeedIndex_ = fastestIndex;
    }
  }

  // Point i with its distance in km from point i - 1 (unused for the first) and its speed;
  // `seconds(j, &out)` gives the local time of point j (runStart, i or i + 1), false for none.
  template <class Seconds>
  void step(int i, double d, float speed, Seconds&& seconds, bool lastPoint = false) {
    if (i > 0) {
      total += d;
      sinceStop += d;
      if (speed > maxSinceStop) maxSinceStop = speed;
      // The companion's own maximum leaves out the last point, as its program always has.
      if (companion && !lastPoint && speed > fastest) {
        fastest = speed;
        fastestIndex = i;
      }
    }
    if (speed <= 1.5f) {
      if (runStart < 0) runStart = i;
      return;
    }
    if (lastPoint && runStart < 0) return;
    const int first = runStart >= 0 ? runStart : i;
    const int last = runStart >= 0 ? i : i + 1;
    int64_t a = 0, b = 0;
    const int64_t length = seconds(first, &a) && seconds(last, &b) ? b - a : 0;
    if (length >= store.stopDuration_) {
      StopEntry e;
      e.firstIndex = first;
      e.lastIndex = last;
      e.stopDuration = store.stopDuration_;
      e.days = static_cast<int16_t>(length / 86400);
      e.hours = static_cast<int16_t>(length / 3600 - 24 * (length / 86400));
      e.minutes = static_cast<int16_t>(length / 60 - 60 * (length / 3600));
      e.seconds = static_cast<int16_t>(length - 60 * (length / 60));
      e.distance = static_cast<float>(sinceStop);
      e.maxSpeed = maxSinceStop;
      store.stopList_.push_back(e);
      sinceStop = 0;
      maxSinceStop = 0;
    }
    runStart = -1;
  }
};

}  // namespace recorder
