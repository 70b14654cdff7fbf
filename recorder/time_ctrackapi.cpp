// The track store's time and zones: a point's time from its calendar fields, in each program's
// rule, the zone and its shift of a record, and the times at either end of a point file.
#include <optional>

#include "platform/core/calendar.h"
#include "recorder/computerzone.h"
#include "recorder/ctrackapi.h"
#include "recorder/recordcalendar.h"

namespace recorder {

using namespace trackstore;

int CTrackApi::RecordToTime(TrackPointRecord record, int64_t* time, int utc) const {
  platform::CivilTime c;
  if (!recordCivil(record, &c)) return 0;
  // Points come in runs of one date: the day number of the last date asked is kept per thread.
  struct DayCache {
    platform::CivilDate date{0, 0, 0};
    int64_t days = 0;
  };
  static thread_local DayCache last;
  if (!(c.date == last.date)) {
    last.date = c.date;
    last.days = platform::daysFromCivil(c.date);
  }
  int64_t t = last.days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  if (utc) t -= static_cast<int64_t>(zoneOffset_) * 3600;
  if (time) *time = t;
  return 1;
}

int CTrackApi::GetPointTime(int live, int index, int64_t* time, int utc) const {
  const TrackPointRecord* p = point(live, index);
  if (!p) return 0;
  if (variant_ == TrackApiVariant::Viewer) return RecordToTime(*p, time, utc);
  // The companion's own rule: a month or day past its end is carried on; a live point's UTC adds
  // the zone, a stored point's stays as it is.
  int64_t t;
  if (!companionRecordSeconds(*p, &t)) return 0;
  if (utc && live != 0) t += static_cast<int64_t>(zoneOffset_) * 3600;
  if (time) *time = t;
  return 1;
}

namespace {

// A point's time as calendar fields; nothing when the point or its time is missing.
std::optional<platform::CivilTime> pointCivilTime(const CTrackApi& api, int live, int index, int utc) {
  int64_t t;
  if (!api.GetPointTime(live, index, &t, utc)) return std::nullopt;
  return platform::civilFromSeconds(t);
}

}  // namespace

int CTrackApi::GetYear(int live, int index, int utc) const {
  const auto c = pointCivilTime(*this, live, index, utc);
  return c ? c->date.year : 0;
}

int CTrackApi::GetMonth(int live, int index, int utc) const {
  const auto c = pointCivilTime(*this, live, index, utc);
  return c ? c->date.month : 0;
}

int CTrackApi::GetDay(int live, int index, int utc) const {
  const auto c = pointCivilTime(*this, live, index, utc);
  return c ? c->date.day : 0;
}

// The hour, minute and second answer 0 when there is no such point and -1 when the point's date
// and time make no calendar time.
namespace {
int clockField(const CTrackApi& api, int live, int index, int utc, int platform::CivilTime::*field) {
  TrackPointRecord r;
  if (!api.CopyRecord(&r, live, index)) return 0;
  const auto c = pointCivilTime(api, live, index, utc);
  return c ? (*c).*field : -1;
}
}  // namespace

int CTrackApi::GetHour(int live, int index, int utc) const {
  return clockField(*this, live, index, utc, &platform::CivilTime::hour);
}

int CTrackApi::GetMinute(int live, int index) const {
  return clockField(*this, live, index, 1, &platform::CivilTime::minute);
}

int CTrackApi::GetSecond(int live, int index) const {
  return clockField(*this, live, index, 1, &platform::CivilTime::second);
}

int CTrackApi::elapsedBetween(int first, int second, int64_t* seconds) const {
  int64_t a, b;
  if (!GetPointTime(0, first, &a, 0) || !GetPointTime(0, second, &b, 0)) {
    *seconds = 0;
    return 0;
  }
  *seconds = b - a;
  return 1;
}

int CTrackApi::GetElapsedSeconds(int64_t* seconds, int first, int second) const {
  int64_t s;
  const int ok = elapsedBetween(first, second, &s);
  if (seconds) *seconds = s;
  return ok;
}

int CTrackApi::SetTimeZone(int fromComputer, int16_t hours) {
  zoneOffset_ = fromComputer ? computerZoneHours() : hours;
  return zoneOffset_;
}

void CTrackApi::calendarShift(TrackPointRecord* r, int hours) const {
  if (!isValidYearByte(r->year)) r->year = static_cast<int8_t>(currentYear() - 2000);
  TimeOfDay t;
  if (!splitValidTimeOfDay(r->time, &t)) return;
  if (variant_ == TrackApiVariant::Companion) {
    companionShift(r, hours, t);
  } else {
    shiftRecordTime(r, static_cast<int64_t>(hours) * 3600, t);
  }
}

void CTrackApi::companionShift(TrackPointRecord* r, int hours, const TimeOfDay& t) const {
  companionShiftRecord(r, hours, t);
}

void CTrackApi::ApplyTimeZone(TrackPointRecord* record) const {
  if (record) calendarShift(record, zoneOffset_);
}

void CTrackApi::RemoveTimeZone(TrackPointRecord* record) const {
  if (record) calendarShift(record, -zoneOffset_);
}

int CTrackApi::fileEdgeTime(const std::string& path, bool last, int64_t* time, int utc) {
  auto file = OpenPointFile::open(path);
  if (!file) {
    services_->showMessage("Having problem open file " + path, "", RecorderServices::MessageKind::Warning);
    return 0;
  }
  if (file->byteLength() < 2 * kTrackPointRecordSize) return 0;
  TrackPointRecord r;
  if (!file->readRecords(last ? file->recordCount() - 1 : 0, 1, &r)) return 0;
  return RecordToTime(r, time, utc);
}

int CTrackApi::GetFileStartTime(const std::string& path, int64_t* time, int utc) {
  return fileEdgeTime(path, false, time, utc);
}

int CTrackApi::GetFileEndTime(const std::string& path, int64_t* time, int utc) {
  return fileEdgeTime(path, true, time, utc);
}

}  // namespace recorder
