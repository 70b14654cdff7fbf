#pragma once
// GPS week and time of week to a UTC calendar date and time. A receiver's 10-bit week counter
// rolls over every 1024 weeks; a logger holds the past, so the week is placed in the latest
// 1024-week era that does not put the fix after the computer's date (plus one day, for a clock
// that runs a little behind). A full week number is taken as it stands. GPS time becomes UTC by
// the leap seconds in force at that moment.
#include <cstdint>

#include "platform/core/calendar.h"

namespace recorder {

inline constexpr int64_t kGpsEpochDays = 3657;  // 1980-01-06, days since 1970-01-01

// GPS minus UTC in seconds at a GPS time (seconds since 1970-01-01 on the GPS scale).
int leapSecondsAtGpsTime(int64_t gpsSeconds);

// How a log stores its week: a 10-bit counter (SiRF) or a full week number (UBX, 16 bits). A
// u-blox unit never logged before 1999, so a 16-bit week below 1024 can only be a counter that
// rolled over and is placed like one.
enum class WeekField { TenBit, Full };

// The full week number (since 1980-01-06) of a fix: a 10-bit counter in the latest era whose fix
// (with its time of week) falls no later than the day after the reference day.
int64_t fullGpsWeek(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays, WeekField field = WeekField::TenBit);

// UTC calendar fields of a fix. `timeOfWeek` is in whole seconds and may exceed one week (it then
// runs into the following days).
platform::CivilTime gpsToUtc(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays,
                             WeekField field = WeekField::TenBit);

// The computer's date as days since 1970-01-01 (UTC).
int64_t todayDays();

}  // namespace recorder
