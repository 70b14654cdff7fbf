#pragma once
// GPS week and time of week to a UTC calendar date and time. A receiver's 10-bit week counter
// rolls over every 1024 weeks; the week is placed in the 1024-week era nearest a reference day
// (the computer's date), and GPS time becomes UTC by the leap seconds in force at that moment.
#include <cstdint>

#include "platform/core/calendar.h"

namespace recorder {

inline constexpr int64_t kGpsEpochDays = 3657;  // 1980-01-06, days since 1970-01-01

// GPS minus UTC in seconds at a GPS time (seconds since 1970-01-01 on the GPS scale).
int leapSecondsAtGpsTime(int64_t gpsSeconds);

// The full week number (since 1980-01-06) of a week counter's value, in the era nearest the
// reference day; only the counter's low 10 bits are used.
int64_t fullGpsWeek(uint32_t week, int64_t referenceDays);

// UTC calendar fields of a fix. `timeOfWeek` is in whole seconds and may exceed one week (it then
// runs into the following days).
platform::CivilTime gpsToUtc(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays);

// The computer's date as days since 1970-01-01 (UTC).
int64_t todayDays();

}  // namespace recorder
