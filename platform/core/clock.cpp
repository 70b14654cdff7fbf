#include "clock.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/numbers.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
  std::mutex mutex;
  double scale = 1.0;
  Steady::time_point realBase = Steady::now();
  double programBaseMs = 0.0;

  ClockState() {
    // A whole test program may be sped up from outside.
    if (const char* s = std::getenv("PLATFORM_TIME_SCALE")) {
      const double v = leadingDouble(s);
      if (v > 0 && std::isfinite(v)) scale = v;
    }
  }

  double programNowLocked(Steady::time_point now) const {
    const double realMs = std::chrono::duration<double, std::milli>(now - realBase).count();
    return programBaseMs + realMs / scale;
  }
};

ClockState& state() {
  static ClockState s;
  return s;
}

}  // namespace

void Clock::setTimeScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  const auto now = Steady::now();
  s.programBaseMs = s.programNowLocked(now);
  s.realBase = now;
  s.scale = scale;
}

double Clock::timeScale() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  return s.scale;
}

int64_t Clock::nowMs() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  return static_cast<int64_t>(std::floor(s.programNowLocked(Steady::now())));
}

std::chrono::nanoseconds Clock::realDuration(int64_t ms) {
  if (ms <= 0) return std::chrono::nanoseconds(0);
  const double ns = static_cast<double>(ms) * 1e6 * timeScale();
  return std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

int Clock::realMilliseconds(int64_t ms) {
  if (ms <= 0) return 0;
  const double real = std::ceil(static_cast<double>(ms) * timeScale());
  return real > 2e9 ? 2000000000 : static_cast<int>(real < 1 ? 1 : real);
}

void Clock::sleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(realDuration(ms));
}

}  // namespace platform
