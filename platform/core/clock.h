#pragma once
// The one clock for protocol waits and timers. Program time runs at real time by default; a test
// sets a time scale (0.01 makes every wait a hundred times shorter) so that a download whose fixed
// waits add up to minutes runs in seconds.
#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
 public:
  // Real seconds per program second: 1 = real time, 0.01 = a hundred times faster. Must be > 0.
  static void setTimeScale(double scale);
  static double timeScale();

  // Monotonic program time in milliseconds (steady across time-scale changes).
  static int64_t nowMs();

  // Sleeps for `ms` of program time.
  static void sleepMs(int64_t ms);

  // The real duration of `ms` of program time; never below zero. Used to arm poll() and Qt timers.
  static std::chrono::nanoseconds realDuration(int64_t ms);
  static int realMilliseconds(int64_t ms);  // rounded up, so a positive wait never becomes 0
};

// A point in program time by which something must have happened.
class Deadline {
 public:
  explicit Deadline(int64_t msFromNow) : at_(Clock::nowMs() + msFromNow) {}
  bool expired() const { return Clock::nowMs() >= at_; }
  int64_t remainingMs() const {
    const int64_t left = at_ - Clock::nowMs();
    return left > 0 ? left : 0;
  }
  // Remaining time in real milliseconds, for poll() and condition-variable waits.
  int realRemainingMs() const { return Clock::realMilliseconds(remainingMs()); }

 private:
  int64_t at_;
};

// Sets a time scale for the life of a scope (tests).
class ScopedTimeScale {
 public:
  explicit ScopedTimeScale(double scale) : previous_(Clock::timeScale()) { Clock::setTimeScale(scale); }
  ~ScopedTimeScale() { Clock::setTimeScale(previous_); }
  ScopedTimeScale(const ScopedTimeScale&) = delete;
  ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

 private:
  double previous_;
};

}  // namespace platform
