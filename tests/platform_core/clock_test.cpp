#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;

TEST(Clock, TimeScaleShortensWaitsAndKeepsTimeMonotonic) {
  const int64_t before = Clock::nowMs();
  {
    ScopedTimeScale fast(0.01);
    const auto realStart = std::chrono::steady_clock::now();
    const int64_t start = Clock::nowMs();
    Clock::sleepMs(2000);  // 20 ms of real time
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart).count();
    EXPECT_GE(Clock::nowMs() - start, 2000);
    EXPECT_LT(realMs, 1000);
    EXPECT_EQ(Clock::realMilliseconds(100), 1);
    EXPECT_EQ(Clock::realMilliseconds(1), 1);  // a positive wait never becomes a zero poll
    Deadline d(500);
    EXPECT_FALSE(d.expired());
    EXPECT_LE(d.realRemainingMs(), 5);
  }
  EXPECT_GE(Clock::nowMs(), before + 2000);
  EXPECT_EQ(Clock::timeScale(), 1.0);
  Clock::setTimeScale(0);  // refused
  Clock::setTimeScale(-1);
  EXPECT_EQ(Clock::timeScale(), 1.0);
}
