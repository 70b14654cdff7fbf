#pragma once
// A point record's date and time in the track store's two calendars, and the zone shift of a record
// through each: the viewer's (the proleptic Gregorian calendar, a date that is no calendar date
// carried into one as the calendar carries it) and the companion's own (two-digit years in a cycle
// of 100). The load and the store's time operations share them.
#include <cstdint>
#include <optional>

#include "platform/core/calendar.h"
#include "recorder/trackpointrecord.h"

namespace recorder::trackstore {

// The computer's current year, for year bytes that must be replaced before a shift.
int currentYear();

// The year, month and day bytes are all 0: the record has no date.
inline bool dateBytesZero(const TrackPointRecord& r) { return r.year == 0 && r.month == 0 && r.day == 0; }

// The record's date and time as calendar fields; false when they are no calendar date and time.
bool recordCivil(const TrackPointRecord& r, platform::CivilTime* out);

// The day number of a date whose month or day lies outside the calendar, carried over as a
// calendar of the computer carries it: month 0 is December of the year before, 31 April is 1 May.
int64_t carriedDayNumber(int year, int month, int day);

// The record's year, month and day bytes make a date of the calendar.
bool isCalendarDate(const TrackPointRecord& r);

// Moves a record with a valid year byte and a valid time of day `t` by `seconds` through the
// calendar. A date that is no calendar date (month 0, 31 April) is carried into one as the
// calendar carries it; a record without a date (year, month and day all 0) only moves its time of
// day.
void shiftRecordTime(TrackPointRecord* r, int64_t seconds, const TimeOfDay& t);

// The companion's zone shift of a record whose time of day `t` is valid: the hour moves by
// `hours` and the date by the days that crosses, day by day through the companion's calendar. A
// date that is no calendar date keeps what the steps leave of it (month 0 keeps its month and
// only counts its day on). Returns the shifted time of day.
TimeOfDay companionShiftRecord(TrackPointRecord* r, int hours, const TimeOfDay& t);

// The companion's day of a record: its date as a calendar date, a month or day past its end
// carried on as the calendar carries it; none for a negative year byte or a month or day below 1.
std::optional<int64_t> companionDayNumber(const TrackPointRecord& r);

// The companion's time of a record (its day and time of day); none also for a time of day that
// is none.
bool companionRecordSeconds(const TrackPointRecord& r, int64_t* seconds);

}  // namespace recorder::trackstore
