#include "recorder/ctrackapi.h"

#include <sys/mman.h>

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "recorder/computerzone.h"

namespace recorder {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusKm = 6378.137;
constexpr int kHeaderScan = 120;  // records looked at for dates and pressure data

// The computer's current year, for year bytes that must be replaced before a shift.
int currentYear() {
  return platform::civilFromSeconds(static_cast<int64_t>(std::time(nullptr))).date.year;
}

bool dateBytesZero(const TrackPointRecord& r) { return r.year == 0 && r.month == 0 && r.day == 0; }

bool finiteFields(const TrackPointRecord& r) {
  return std::isfinite(r.time) && std::isfinite(r.latitude) && std::isfinite(r.longitude) &&
         std::isfinite(r.speedKmh) && std::isfinite(r.speedKnots);
}

// The record's date and time as calendar fields; false when they are no calendar date and time.
bool recordCivil(const TrackPointRecord& r, platform::CivilTime* out) {
  TimeOfDay t;
  if (!isValidYearByte(r.year) || !splitValidTimeOfDay(r.time, &t)) return false;
  const int year = yearFromByte(r.year);
  if (!platform::isValidDate(year, r.month, r.day)) return false;
  *out = platform::CivilTime{{year, r.month, r.day}, t.hour, t.minute, t.second};
  return true;
}

// The day number of a date whose month or day lies outside the calendar, carried over as a
// calendar of the computer carries it: month 0 is December of the year before, 31 April is 1 May.
int64_t carriedDayNumber(int year, int month, int day) {
  const int m = month - 1;
  const int carry = m >= 0 ? m / 12 : -((11 - m) / 12);  // whole years, rounded down
  return platform::daysFromCivil(year + carry, m - carry * 12 + 1, 1) + (day - 1);
}

void writeCivil(TrackPointRecord* r, const platform::CivilTime& c) {
  r->year = yearByteFromYear(c.date.year);
  r->month = static_cast<int8_t>(c.date.month);
  r->day = static_cast<int8_t>(c.date.day);
  r->time = timeOfDayValue(c.hour, c.minute, c.second);
}

bool isCalendarDate(const TrackPointRecord& r) {
  return platform::isValidDate(yearFromByte(r.year), r.month, r.day);
}

// Moves a record with a valid year byte and a valid time of day `t` by `seconds` through the
// calendar. A date that is no calendar date (month 0, 31 April) is carried into one as the
// calendar carries it; a record without a date (year, month and day all 0) only moves its time of
// day.
void shiftRecordTime(TrackPointRecord* r, int64_t seconds, const TimeOfDay& t) {
  const int64_t hoursShift = seconds / 3600;
  const bool noDate = dateBytesZero(*r);
  // The common case stays inside the day: no calendar work needed.
  if (hoursShift == seconds / 3600.0 && t.hour + hoursShift >= 0 && t.hour + hoursShift <= 23 &&
      (noDate || isCalendarDate(*r))) {
    r->time = timeOfDayValue(static_cast<int>(t.hour + hoursShift), t.minute, t.second);
    return;
  }
  const int64_t timeOfDay = static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second;
  if (noDate) {
    int64_t s = (timeOfDay + seconds) % 86400;
    if (s < 0) s += 86400;
    r->time = timeOfDayValue(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return;
  }
  const int64_t days = carriedDayNumber(yearFromByte(r->year), r->month, r->day);
  writeCivil(r, platform::civilFromSeconds(days * 86400 + timeOfDay + seconds));
}

// The companion's own calendar: two-digit years in a cycle of 100 (99 is followed by 0), a leap
// year every fourth (the two-digit year a multiple of 4).
namespace companioncal {

constexpr int kCycleDays = 100 * 365 + 25;

bool leap(int yy) { return yy % 4 == 0; }

// The month lengths the companion rolls over at; a month outside 1..12 has no end.
int monthEnd(int yy, int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return leap(yy) ? 29 : 28;
    default: return 0;
  }
}

bool isDate(int yy, int month, int day) {
  return yy >= 0 && yy <= 99 && month >= 1 && month <= 12 && day >= 1 && day <= monthEnd(yy, month);
}

int dayOfCycle(int yy, int month, int day) {
  int n = yy * 365 + (yy + 3) / 4;
  for (int m = 1; m < month; ++m) n += monthEnd(yy, m);
  return n + day - 1;
}

void fromDayOfCycle(int n, int* yy, int* month, int* day) {
  int y = 0;
  while (n >= 365 + (leap(y) ? 1 : 0)) n -= 365 + (leap(y++) ? 1 : 0);
  int m = 1;
  while (n >= monthEnd(y, m)) n -= monthEnd(y, m++);
  *yy = y;
  *month = m;
  *day = n + 1;
}

// A day that already lies beyond the end of its month 1..12 (31 April) is carried into the months
// after it (1 May), as the store's point time reads it.
void carryPastEnd(int8_t* yy, int8_t* month, int8_t* day) {
  if (*month < 1 || *month > 12) return;
  while (*day > monthEnd(*yy, *month)) {
    *day = static_cast<int8_t>(*day - monthEnd(*yy, *month));
    if (++*month > 12) {
      *month = 1;
      *yy = static_cast<int8_t>(*yy == 99 ? 0 : *yy + 1);
    }
  }
}

// One day on: a day beyond the end of its month (only for a month 1..12 and a day that did not
// wrap its byte) is day 1 of the next month; after December comes January of the next year.
void dayForward(int8_t* yy, int8_t* month, int8_t* day) {
  const int old = *day;
  *day = static_cast<int8_t>(old + 1);
  if (*month <= 0 || old >= 127) return;
  const int end = monthEnd(*yy, *month);
  if (end == 0 || *day <= end) return;
  *day = 1;
  if (++*month > 12) {
    *month = 1;
    *yy = static_cast<int8_t>(*yy == 99 ? 0 : *yy + 1);
  }
}

// One day back, only for a month and day of at least 1: a day that falls to 0 is the last day of
// the month before; before January comes December of the year before.
void dayBack(int8_t* yy, int8_t* month, int8_t* day) {
  if (*month < 1 || *day < 1) return;
  if (--*day > 0) return;
  if (--*month < 1) {
    *month = 12;
    *yy = static_cast<int8_t>(*yy == 0 ? 99 : *yy - 1);
  }
  const int end = monthEnd(*yy, *month);
  *day = static_cast<int8_t>(end == 0 ? 31 : end);
}

}  // namespace companioncal

// The companion's zone shift of a record whose time of day `t` is valid: the hour moves by
// `hours` and the date by the days that crosses, day by day through the companion's calendar. A
// date that is no calendar date keeps what the steps leave of it (month 0 keeps its month and
// only counts its day on). Returns the shifted time of day.
TimeOfDay companionShiftRecord(TrackPointRecord* r, int hours, const TimeOfDay& t) {
  const double rest = r->time - t.hour * 10000.0;  // minutes, seconds and the fraction
  int h = t.hour + hours;
  int days = h >= 0 ? h / 24 : -((23 - h) / 24);
  h -= days * 24;
  // Stepped as it stands, 31 April would become 1 May one day on, the day the point already
  // counts as: the step starts from the date it stands for, so time never runs back.
  if (days != 0) companioncal::carryPastEnd(&r->year, &r->month, &r->day);
  while (days != 0) {
    if (companioncal::isDate(r->year, r->month, r->day)) {
      // A calendar date stays one: the whole step at once, around the hundred-year cycle.
      int n = (companioncal::dayOfCycle(r->year, r->month, r->day) + days) % companioncal::kCycleDays;
      if (n < 0) n += companioncal::kCycleDays;
      int yy, month, day;
      companioncal::fromDayOfCycle(n, &yy, &month, &day);
      r->year = static_cast<int8_t>(yy);
      r->month = static_cast<int8_t>(month);
      r->day = static_cast<int8_t>(day);
      break;
    }
    if (days > 0) {
      companioncal::dayForward(&r->year, &r->month, &r->day);
      --days;
    } else {
      companioncal::dayBack(&r->year, &r->month, &r->day);
      ++days;
    }
  }
  r->time = h * 10000.0 + rest;
  return {h, t.minute, t.second};
}

// The companion's day of a record: its date as a calendar date, a month or day past its end
// carried on as the calendar carries it; none for a negative year byte or a month or day below 1.
std::optional<int64_t> companionDayNumber(const TrackPointRecord& r) {
  if (r.year < 0 || r.month < 1 || r.day < 1) return std::nullopt;
  return carriedDayNumber(yearFromByte(r.year), r.month, r.day);
}

// The companion's time of a record (its day and time of day); none also for a time of day that
// is none.
bool companionRecordSeconds(const TrackPointRecord& r, int64_t* seconds) {
  const std::optional<int64_t> day = companionDayNumber(r);
  TimeOfDay t;
  if (!day || !splitValidTimeOfDay(r.time, &t)) return false;
  *seconds = *day * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return true;
}

// A point on the unit sphere for the great-circle angle; each point's vector is made once and
// reused for both of its neighbours.
struct GcVector {
  double lat, lon;
  double x, y, z;
  double length;
};

GcVector gcVector(double lat, double lon) {
  const double c = (90.0 - lat) * kPi / 180.0;
  const double l = lon * kPi / 180.0;
  const double s = std::sin(c);
  GcVector v{lat, lon, s * std::cos(l), s * std::sin(l), std::cos(c), 0};
  v.length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return v;
}

// The correction box: positions (ddmm) a receiver reports there are moved by a fixed amount.
constexpr double kCorrectionLatitude = 0.184;
constexpr double kCorrectionLongitude = 0.172;
bool inCorrectionBox(double lat, double lon) { return lat > 1845 && lat <= 2230 && lon >= -16100 && lon < -15430; }

// The vector a load works out for a record in file encoding that it keeps: of its position moved
// by the correction box and in degrees.
GcVector storeVector(const TrackPointRecord& r) {
  double lat = r.latitude, lon = r.longitude;
  if (inCorrectionBox(lat, lon)) {
    lat += kCorrectionLatitude;
    lon -= kCorrectionLongitude;
  }
  return gcVector(ddmmToDegrees(lat), ddmmToDegrees(lon));
}

// Central angle in radians; 0 for the same point or when the arithmetic gives no number.
double centralAngle(const GcVector& u, const GcVector& v) {
  if (u.lat == v.lat && u.lon == v.lon) return 0;
  const double dot = (u.x * v.x + u.y * v.y + u.z * v.z) / (u.length * v.length);
  const double a = std::acos(std::min(1.0, dot));
  return std::isnan(a) ? 0 : a;
}

double gcDistanceKm(const GcVector& u, const GcVector& v) {
  const double d = centralAngle(u, v) * kEarthRadiusKm;
  return d < 0 ? -d : d;
}

}  // namespace

void CTrackApi::FreeDeleter::operator()(TrackPointRecord* p) const { std::free(p); }

CTrackApi::CTrackApi(TrackApiVariant variant, RecorderServices* services)
    : variant_(variant), services_(services ? services : &defaultRecorderServices()) {}

CTrackApi::~CTrackApi() {
  StopLiveGps();  // its thread appends to the live array
  FreeAll();
}

// ---------------------------------------------------------------------------------------------
// Points

const TrackPointRecord* CTrackApi::point(int live, int index, bool anyNegativeIsNewest) const {
  if (live == 0) {
    if (!stored_ || index < 0 || index >= storedCount_) return nullptr;
    return &stored_[index];
  }
  if (liveCount_ <= 0) return nullptr;
  if (index == -1 || (anyNegativeIsNewest && index < 0)) return &live_[liveCount_ - 1];
  if (index < 0 || index >= liveCount_) return nullptr;
  return &live_[index];
}

void CTrackApi::FreeAll() {
  stored_.reset();
  storedCount_ = 0;
  storedPlot_ = {};
  live_ = {};
  livePlot_ = {};
  liveTags_ = {};
  liveCount_ = 0;
  liveChunks_ = 0;
  dayList_.clear();
  stopList_.clear();
  corrected_.clear();
}

int CTrackApi::GetGpsAltitude(int live, int index, int unit) const {
  const TrackPointRecord* p = point(live, index);
  if (!p || p->altitude == 0) return kNoAltitude;
  const int metres = static_cast<int>(p->altitude) - 2000;
  if (unit == 0 || unit == 2) return metres;
  if (unit == 1) return static_cast<int>(std::trunc(metres * 3.280839895013123));
  return kNoAltitude;
}

int CTrackApi::GetAltitude(int live, int index, int unit) const {
  const TrackPointRecord* p = point(live, index);
  if (p && hasPressure_ && p->analog[7] != -1) return altitudeOf(*p, unit);
  return GetGpsAltitude(live, index, unit);
}

int CTrackApi::altitudeOf(const TrackPointRecord& p, int unit) const {
  if (hasPressure_ && p.analog[7] != -1) {
    const int v = p.analog[7];
    if (v == 0) return kNoAltitude;
    const double ratio = (v / 4096.0 + 0.095) * 32.811187901102834 * 0.033426104120404636;
    const double feet = (1.0 - std::pow(ratio, 0.190284)) * 145366.45;
    if (!std::isfinite(feet)) return kNoAltitude;  // a reading below the sensor's range
    if (unit == 1) return static_cast<int>(std::trunc(feet + 0.5)) - baroOffset_;
    if (unit == 0 || unit == 2) return static_cast<int>(std::trunc((feet - baroOffset_) * 0.3048 + 0.5));
    return kNoAltitude;
  }
  if (p.altitude == 0) return kNoAltitude;
  const int metres = static_cast<int>(p.altitude) - 2000;
  if (unit == 0 || unit == 2) return metres;
  if (unit == 1) return static_cast<int>(std::trunc(metres * 3.280839895013123));
  return kNoAltitude;
}

int16_t CTrackApi::GetAnalogValue(int live, int index, int channel) const {
  if (channel < 0 || channel > 7) return -1;
  const TrackPointRecord* p = point(live, index, true);
  return p ? p->analog[channel] : int16_t(-1);
}

int CTrackApi::GetStatusByte(int live, int index) const {
  const TrackPointRecord* p = point(live, index, true);
  return p ? static_cast<int8_t>(p->extra) : -1;
}

int CTrackApi::GetExtraByte(int live, int index, int n) const {
  if (n != 0) return -1;
  const TrackPointRecord* p = point(live, index);
  return p ? static_cast<int8_t>(p->extra) : -1;
}

float CTrackApi::GetCourse(int live, int index, int selector) const {
  const TrackPointRecord* p = point(live, index);
  if (!p) return -1.0f;
  return (selector & 0xFFFF) ? p->magneticCourse : p->trueCourse;
}

int CTrackApi::GetPointCount(int live) const { return live == 0 ? storedCount_ : liveCount_; }

double CTrackApi::GetSpeed(int live, int index, int unit) const {
  const TrackPointRecord* p = point(live, index);
  if (!p) return -1.0;
  switch (unit) {
    case 0: return p->speedKmh;
    case 1: return p->speedKmh * 0.6213712;
    case 2: return p->speedKnots;
    default: return -1.0;
  }
}

int CTrackApi::GetFlagBit(int live, int index, int bit) const {
  const TrackPointRecord* p = point(live, index);
  if (!p || bit < 0 || bit > 7) return 0;
  return (p->flags >> bit) & 1;
}

double CTrackApi::GetLatitude(int live, int index) const {
  const TrackPointRecord* p = point(live, index);
  return p ? p->latitude : kNoCoordinate;
}

double CTrackApi::GetLongitude(int live, int index) const {
  const TrackPointRecord* p = point(live, index);
  return p ? p->longitude : kNoCoordinate;
}

const PlotPoint* CTrackApi::plotPoint(int live, int index) const {
  if (live == 0) {
    if (index < 0 || index >= storedCount_ || index >= static_cast<int>(storedPlot_.size())) return nullptr;
    return &storedPlot_[index];
  }
  const TrackPointRecord* p = point(live, index);
  return p ? &livePlot_[p - live_.data()] : nullptr;
}

double CTrackApi::GetPlotX(int live, int index) const {
  const PlotPoint* p = plotPoint(live, index);
  return p ? p->x : (live == 0 ? kNoStoredPlot : kNoLivePlot);
}

double CTrackApi::GetPlotY(int live, int index) const {
  const PlotPoint* p = plotPoint(live, index);
  return p ? p->y : (live == 0 ? kNoStoredPlot : kNoLivePlot);
}

TrackPointRecord* CTrackApi::GetRecords(int live) {
  if (live == 0) return storedCount_ > 0 ? stored_.get() : nullptr;
  return liveCount_ > 0 ? live_.data() : nullptr;
}

int CTrackApi::CopyRecord(TrackPointRecord* destination, int live, int index) const {
  const TrackPointRecord* p = point(live, index);
  if (!p || !destination) return 0;
  std::memcpy(destination, p, sizeof(TrackPointRecord));
  return 1;
}

int CTrackApi::GetFileRecord(int index, TrackPointRecord* out) const {
  const TrackPointRecord* p = point(0, index);
  if (!p || !out) return 0;
  TrackPointRecord r = *p;
  RemoveTimeZone(&r);
  const auto it = std::lower_bound(corrected_.begin(), corrected_.end(), index,
                                   [](const DevicePosition& d, int i) { return d.index < i; });
  if (it != corrected_.end() && it->index == index) {
    r.latitude = it->latitude;
    r.longitude = it->longitude;
  } else {
    r.latitude = degreesToDdmm(r.latitude);
    r.longitude = degreesToDdmm(r.longitude);
  }
  *out = r;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Extents

int CTrackApi::GetMaxAltitude(int* index) const {
  if (index) *index = maxAltitudeIndex_;
  return maxAltitude_;
}
int CTrackApi::GetMinAltitude(int* index) const {
  if (index) *index = minAltitudeIndex_;
  return minAltitude_;
}
double CTrackApi::GetEastBound(int* index) const {
  if (index) *index = east_.index;
  return east_.value;
}
double CTrackApi::GetSouthBound(int* index) const {
  if (index) *index = south_.index;
  return south_.value;
}
double CTrackApi::GetWestBound(int* index) const {
  if (index) *index = west_.index;
  return west_.value;
}
double CTrackApi::GetNorthBound(int* index) const {
  if (index) *index = north_.index;
  return north_.value;
}

void CTrackApi::resetExtents() {
  north_ = {-90, 0, 0};
  east_ = {-180, 0, 0};
  south_ = {90, 0, 0};
  west_ = {180, 0, 0};
}

void CTrackApi::noteExtents(const TrackPointRecord& r, int index) {
  if (r.latitude > north_.value) north_.value = r.latitude, north_.index = index;
  if (r.latitude < south_.value) south_.value = r.latitude, south_.index = index;
  if (r.longitude > east_.value) east_.value = r.longitude, east_.index = index;
  if (r.longitude < west_.value) west_.value = r.longitude, west_.index = index;
}

void CTrackApi::noteAltitude(int index) {
  const int a = CTrackApi::GetAltitude(0, index, 0);
  if (a == kNoAltitude) return;
  if (a > maxAltitude_) maxAltitude_ = a, maxAltitudeIndex_ = index;
  if (a < minAltitude_) minAltitude_ = a, minAltitudeIndex_ = index;
}

void CTrackApi::noteStoredAltitude(const TrackPointRecord& r, int index) {
  const int a = altitudeOf(r, 0);
  if (a == kNoAltitude) return;
  if (a > maxAltitude_) maxAltitude_ = a, maxAltitudeIndex_ = index;
  if (a < minAltitude_) minAltitude_ = a, minAltitudeIndex_ = index;
}

void CTrackApi::noteDay(int index) {
  const TrackPointRecord& r = stored_[index];
  if (!dayList_.empty() && index > 0) {
    const TrackPointRecord& prev = stored_[index - 1];
    if (r.day == prev.day && r.month == prev.month && r.year == prev.year) return;
  }
  std::string text;
  FormatDate(0, index, text, 0);
  if (text.size() > 5) {
    DayEntry e;
    std::strncpy(e.dateText, text.c_str(), sizeof e.dateText - 1);
    e.firstIndex = index;
    e.visible = 1;
    dayList_.push_back(e);
  }
}

void CTrackApi::finishExtents() {
  if (std::fabs(north_.value - south_.value) < 0.001 || std::fabs(east_.value - west_.value) < 0.001) {
    west_.value -= 0.01;
    east_.value += 0.01;
    south_.value -= 0.01;
    north_.value += 0.01;
  }
  const double margin = static_cast<double>(0.05f);
  const double m = (east_.value - west_.value) * margin;
  east_.edge = east_.value + m;
  west_.edge = west_.value - m;
  const double n = (north_.value - south_.value) * margin;
  north_.edge = north_.value + n;
  south_.edge = south_.value - n;
}

double CTrackApi::plotX(double longitude) const { return (longitude - west_.value) / (east_.value - west_.value); }
double CTrackApi::plotY(double latitude) const { return (latitude - south_.value) / (north_.value - south_.value); }

bool CTrackApi::computeStoredPlot() {
  try {
    storedPlot_.resize(static_cast<size_t>(storedCount_));
  } catch (const std::bad_alloc&) {
    storedPlot_ = {};
    return false;
  }
  for (int i = 0; i < storedCount_; ++i) {
    storedPlot_[i].x = plotX(stored_[i].longitude);
    storedPlot_[i].y = plotY(stored_[i].latitude);
  }
  return true;
}

int CTrackApi::ComputeExtents(int first, int last) {
  if (first < 0 || first >= storedCount_ || last <= 0 || last >= storedCount_) return 0;
  resetExtents();
  for (int i = first; i <= last; ++i) noteExtents(stored_[i], i);
  finishExtents();
  return computeStoredPlot() ? 1 : 0;
}

void CTrackApi::SetArea(int fixed, double east, double south, double west, double north) {
  areaFixed_ = fixed;
  if (fixed == 0) return;
  if (east != 0 && south != 0 && west != 0 && north != 0) {
    east_ = {east, east, 0};
    north_ = {north, north, 1};
    west_ = {west, west, 2};
    south_ = {south, south, 3};
  }
  ResetLivePoints();
}

void CTrackApi::SetAreaAndReplot(double east, double south, double west, double north) {
  if (!areaFixed_ || east == 0 || south == 0 || west == 0 || north == 0) return;
  east_ = {east, east, 0};
  north_ = {north, north, 1};
  west_ = {west, west, 2};
  south_ = {south, south, 3};
  for (int i = 0; i < liveCount_; ++i) {
    livePlot_[i].x = plotX(live_[i].longitude);
    livePlot_[i].y = plotY(live_[i].latitude);
  }
}

// ---------------------------------------------------------------------------------------------
// Barometric calibration

int CTrackApi::SetAltitudeOffset(int value, int unit) {
  if (unit == 1)
    baroOffset_ = value;
  else if (unit == 0 || unit == 2)
    baroOffset_ = static_cast<int>(std::trunc(value * 3.2808399346627097 + 0.5));
  return baroOffset_;
}

int CTrackApi::CalibrateAltitude(int index, int altitude, int unit) {
  if (index < 0 || index >= storedCount_) return 0;
  const int feet = unit == 1 ? altitude : static_cast<int>(std::trunc(altitude * 3.2808399346627097 + 0.5));
  baroOffset_ = 0;
  const int shown = GetAltitude(0, index, 1);
  if (shown != kNoAltitude) baroOffset_ = shown - feet;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Loading

int CTrackApi::LoadFile(const std::string& path, const LoadFilterArgs& a) {
  return LoadFile(path, a.noFilter, a.maxSpeed, a.minAltitude, a.maxAltitude, a.altitudeJump, a.distanceJump,
                  &a.startTime, &a.endTime);
}

int CTrackApi::LoadFile(const std::string& path, int noFilter, int maxSpeed, int minAltitude, int maxAltitude,
                        int altitudeJump, float distanceJump, const int64_t* startTime, const int64_t* endTime) {
  auto file = OpenPointFile::open(path);
  if (!file) {
    // The points go (callers take a failed load for an empty store); the path and title of the
    // file loaded last stay, as the store keeps them until another file is read.
    FreeAll();
    services_->showMessage("Having problem open file " + path, "", RecorderServices::MessageKind::Warning);
    return -1;
  }
  return LoadFromFile(*file, noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump, startTime,
                      endTime);
}

namespace {
// Large arrays filled once by a load: with huge pages, touching them the first time costs a few
// dozen page faults instead of one per 4 KiB.
void adviseHugePages(const void* p, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (end > begin + (4u << 20)) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The checks of a load that look at one record alone (its fields, the filter limits), in the
// load's order: whatever fails one of them is dropped before anything else sees it, so the reader
// threads can make them ahead of the cleaner. Each thread keeps its own copy (the date cache).
struct Screen {
  bool viewer = true;
  bool filters = true;
  bool dropSlow = false;
  double lowLimit = 0;
  double nearZero = 0.001;
  int maxSpeed = 0, minAltitude = 0, maxAltitude = 0;

  static int dateKey(const TrackPointRecord& r) {
    return (static_cast<uint8_t>(r.year) << 16) | (static_cast<uint8_t>(r.month) << 8) | static_cast<uint8_t>(r.day);
  }

  // True, with the record's time of day, when the record passes every check of its own.
  bool accept(const TrackPointRecord& r, TimeOfDay* timeOfDay) {
    // Damaged fields would pass every range test below (NaN compares false): drop them.
    if (!finiteFields(r) || !splitValidTimeOfDay(r.time, timeOfDay)) return false;
    if (dropSlow && r.speedKmh < lowLimit) return false;
    if (viewer && !isValidYearByte(r.year)) return false;
    // A date that is no calendar date (month 0, 31 April) is kept: the zone shift deals with it.
    if (std::fabs(r.latitude) <= nearZero && std::fabs(r.longitude) <= nearZero) return false;
    if (r.latitude > 9000 || r.latitude < -9000 || r.longitude > 18000 || r.longitude < -18000) return false;
    if (filters) {
      if (r.speedKmh > maxSpeed) return false;
      if (r.altitude != 0) {
        const int metres = static_cast<int>(r.altitude) - 2000;
        if (metres < minAltitude || metres > maxAltitude) return false;
      }
    }
    return true;
  }
};

constexpr int64_t kNoSeconds = std::numeric_limits<int64_t>::min();

// What a load works out for one record before the cleaner looks at it: the checks of the record
// alone, the zone shift of its date and time, its unit-sphere vector and its distance from the
// record before it in the file. None of it hangs on which records were kept before.
struct Prepared {
  GcVector vector;           // of the position moved by the correction box, in degrees
  double distance = 0;       // km from the record before in the file (0 for the file's first)
  double localTime = 0;      // the time field after the zone shift
  int64_t localSeconds = 0;  // local calendar time in seconds; kNoSeconds without a date
  int32_t localDate = 0;     // year, month and day bytes after the shift (Screen::dateKey layout)
  bool accepted = false;     // passed the checks of the record alone
  bool noDate = false;       // the record's own date bytes are all 0
};

// Makes the Prepared of records in file order. Each thread has its own (the caches).
struct Preparer {
  Screen screen;
  int thisYearByte = 0;
  int zoneHours = 0;
  int64_t zoneSeconds = 0;
  GcVector previous{};  // of the record before, in the file
  // Points of one day follow each other: each date's conversions are worked out once and
  // reused while the date stays the same.
  int calendarKey = -1;
  bool calendarDate = false;
  int shiftDateKey = -1;
  int64_t shiftDays = 0;
  int8_t shiftedYear = 0, shiftedMonth = 0, shiftedDay = 0;
  int localDateKey = -1;
  int64_t localDayNumber = 0;

  void prepare(const TrackPointRecord& raw, bool fileFirst, Prepared* p) {
    const GcVector v = storeVector(raw);
    p->vector = v;
    p->distance = fileFirst ? 0.0 : gcDistanceKm(previous, v);
    previous = v;
    TimeOfDay t;
    p->accepted = screen.accept(raw, &t);
    if (!p->accepted) return;
    p->noDate = dateBytesZero(raw);
    TrackPointRecord r = raw;
    if (!isValidYearByte(r.year)) r.year = static_cast<int8_t>(thisYearByte);
    const TimeOfDay local = screen.viewer ? shift(r, t) : companionShiftRecord(&r, zoneHours, t);
    p->localTime = r.time;
    p->localDate = Screen::dateKey(r);
    if (p->localDate != localDateKey) {
      localDateKey = p->localDate;
      // The day as the store's point time sees it afterwards: the viewer's shift leaves a
      // calendar date (or none); the companion's point time carries a month or day past its end.
      if (screen.viewer) {
        localDayNumber = isValidYearByte(r.year) && isCalendarDate(r)
                             ? platform::daysFromCivil(yearFromByte(r.year), r.month, r.day)
                             : kNoSeconds;
      } else {
        localDayNumber = companionDayNumber(r).value_or(kNoSeconds);
      }
    }
    p->localSeconds = localDayNumber == kNoSeconds
                          ? kNoSeconds
                          : localDayNumber * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
  }

  // The viewer's zone shift of a record whose year byte and time of day `t` are valid; gives the
  // shifted time of day. The same as shiftRecordTime, with the calendar work done once per date.
  TimeOfDay shift(TrackPointRecord& r, const TimeOfDay& t) {
    const int hour = t.hour + zoneHours;
    const int key = Screen::dateKey(r);
    if (key != calendarKey) {
      calendarKey = key;
      calendarDate = key == 0 || isCalendarDate(r);
    }
    if (hour >= 0 && hour <= 23 && calendarDate) {
      r.time = timeOfDayValue(hour, t.minute, t.second);
      return {hour, t.minute, t.second};
    }
    if (dateBytesZero(r)) {  // only the time of day moves
      shiftRecordTime(&r, zoneSeconds, t);
      return splitTimeOfDay(r.time);
    }
    const int64_t total = static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second + zoneSeconds;
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    if (rest < 0) {
      rest += 86400;
      --days;
    }
    if (key != shiftDateKey || days != shiftDays) {
      const platform::CivilDate d = platform::civilFromDays(carriedDayNumber(yearFromByte(r.year), r.month, r.day) + days);
      shiftDateKey = key;
      shiftDays = days;
      shiftedYear = yearByteFromYear(d.year);
      shiftedMonth = static_cast<int8_t>(d.month);
      shiftedDay = static_cast<int8_t>(d.day);
    }
    r.year = shiftedYear;
    r.month = shiftedMonth;
    r.day = shiftedDay;
    const TimeOfDay shifted{static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
    r.time = timeOfDayValue(shifted.hour, shifted.minute, shifted.second);
    return shifted;
  }
};
}  // namespace

// Reads a point file a piece at a time straight into the stored array and prepares each record
// (see Prepared), on a few worker threads that run ahead of the thread that cleans the pieces in
// order: the copy out of the file, the trigonometry and the calendar work are then off the
// cleaning thread. Workers take the next piece in turn; when the cleaner finds its next piece
// not yet taken, it prepares it itself rather than wait for a worker the machine is not running.
// The cleaner writes kept points at or before the record it cleans, never into a piece ahead.
class PieceReader {
 public:
  static constexpr uint64_t kPiece = 4096;  // records (256 KiB)
  static constexpr size_t kSlots = 16;      // pieces prepared ahead at most

  struct Piece {
    const TrackPointRecord* records = nullptr;  // in the stored array
    std::unique_ptr<Prepared[]> prepared;
    uint64_t count = 0;
    uint64_t number = 0;  // the piece this slot holds, or may take next
    bool busy = false;    // being read and prepared
    bool full = false;    // prepared and waiting to be cleaned
    bool failed = false;
  };

  PieceReader(const OpenPointFile& file, TrackPointRecord* destination, const Preparer& preparer)
      : file_(file),
        total_(file.recordCount()),
        pieces_((total_ + kPiece - 1) / kPiece),
        destination_(destination),
        preparer_(preparer),
        own_(preparer) {}
  ~PieceReader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  bool start() {
    const uint64_t size = std::min(total_, kPiece);
    slots_.resize(std::min<uint64_t>(kSlots, std::max<uint64_t>(pieces_, 1)));
    for (size_t k = 0; k < slots_.size(); ++k) {
      slots_[k].number = k;
      slots_[k].prepared.reset(new (std::nothrow) Prepared[size]);
      if (!slots_[k].prepared) return false;
    }
    // Preparing a piece costs about as much as cleaning it: a few workers keep ahead.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto workers = static_cast<unsigned>(std::min<uint64_t>(std::clamp(cores / 4, 1u, 4u), pieces_));
    try {
      for (unsigned w = 0; w < workers; ++w) workers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Piece `n` (0, 1, 2, ... in turn), prepared; null when it could not be read.
  const Piece* take(uint64_t n) {
    Piece& p = slot(n);
    std::unique_lock<std::mutex> lock(mutex_);
    if (claimable(n)) {
      claim(p);
      lock.unlock();
      fill(p, n, own_);
      lock.lock();
      finished(p);
    } else {
      changed_.wait(lock, [&] { return p.full && p.number == n; });
    }
    return p.failed ? nullptr : &p;
  }
  // Piece `n` is cleaned: its slot may take the piece a round later.
  void release(uint64_t n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Piece& p = slot(n);
      p.full = false;
      p.number = n + slots_.size();
    }
    changed_.notify_all();
  }

 private:
  Piece& slot(uint64_t n) { return slots_[n % slots_.size()]; }
  // Under the lock: piece `n` is the next to take and its slot is free.
  bool claimable(uint64_t n) {
    const Piece& p = slot(n);
    return n == next_ && n < pieces_ && p.number == n && !p.full && !p.busy;
  }
  void claim(Piece& p) {
    p.busy = true;
    ++next_;
  }
  void finished(Piece& p) {
    p.busy = false;
    p.full = true;
    changed_.notify_all();
  }

  void fill(Piece& p, uint64_t n, Preparer& preparer) {
    const uint64_t first = n * kPiece;
    p.count = std::min(kPiece, total_ - first);
    p.records = destination_ + first;
    p.failed = !file_.readRecords(first, p.count, destination_ + first);
    // The record before the piece comes from the file, not from the array, which the cleaner
    // may be rewriting there.
    if (!p.failed && first > 0) {
      TrackPointRecord before;
      p.failed = !file_.readRecords(first - 1, 1, &before);
      preparer.previous = storeVector(before);
    }
    if (p.failed) return;
    for (uint64_t i = 0; i < p.count; ++i) preparer.prepare(p.records[i], first + i == 0, &p.prepared[i]);
  }

  void run() {
    Preparer preparer = preparer_;
    for (;;) {
      uint64_t n;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= pieces_ || claimable(next_); });
        if (stop_ || next_ >= pieces_) return;
        n = next_;
        claim(slot(n));
      }
      Piece& p = slot(n);
      fill(p, n, preparer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        finished(p);
      }
    }
  }

  const OpenPointFile& file_;
  const uint64_t total_;
  const uint64_t pieces_;
  TrackPointRecord* const destination_;
  const Preparer preparer_;
  Preparer own_;  // the cleaner's, for the pieces it prepares itself
  std::vector<Piece> slots_;
  uint64_t next_ = 0;  // the next piece to take
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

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

// One cleaning pass over the records of a point file, fed in pieces in file order. A load reads
// the file a piece at a time into a small buffer and cleans each piece while it is still in the
// cache, writing the kept points straight into the stored array; CleanupPoints feeds the stored
// array to itself in place (a kept point never lands after the record it came from).
//
// Everything else a load works out runs in the same pass, so that nothing walks the 64-byte
// records again and no per-point side arrays are needed: bounds, altitude extremes, days, the
// fastest point, each point's position (turned into plot coordinates once the bounds are known)
// and the stop search, which steps each kept point once the next one is kept. Each point's
// distance from the one kept before it is worked out once: the neighbour filter needs it and
// the stop search sums it.
struct CTrackApi::LoadPass {
  CTrackApi& store;
  TrackPointRecord* out;  // the stored array
  const bool viewer;
  const bool filters;
  const bool window;
  const int maxSpeed, minAltitude, maxAltitude, altitudeJump;
  const float distanceJump;
  const int64_t startTime, endTime;
  const bool dropSlow;
  const double lowLimit;
  const double nearZero;
  const int thisYearByte;
  bool hasDates = false;
  Preparer preparer;  // what the reader threads work out for each record (see Prepared)

  StopSearch stops;
  // The point kept last, still to be stepped by the stop search, and the start of its slow run.
  double pendingSegment = 0;
  float pendingSpeed = 0;
  int64_t pendingSeconds = kNoSeconds;
  int64_t runStartSeconds = kNoSeconds;

  int64_t index = 0;  // of the next record fed, in the file
  int64_t lastValidTime = 0;
  bool havePrevious = false;
  double prevTime = 0, prevLat = 0, prevLon = 0;
  int32_t kept = 0;
  GcVector lastVector{};      // of the point in slot kept - 1
  int64_t lastKeptRecord = -1;  // its index in the file
  float fastest = 0;
  int32_t fastestIndex = 0;
  int lastKeptKey = -1;  // the date of the point kept last, as stored

  LoadPass(CTrackApi& s, TrackPointRecord* destination, int noFilter, int maxSpeedKmh, int minMetres,
           int maxMetres, int jumpMetres, float jumpKm, const int64_t* start, const int64_t* end)
      : store(s),
        out(destination),
        viewer(s.variant_ == TrackApiVariant::Viewer),
        filters(viewer && noFilter == 0),
        window(viewer && start && end && *end > *start),
        maxSpeed(maxSpeedKmh),
        minAltitude(minMetres),
        maxAltitude(maxMetres),
        altitudeJump(jumpMetres),
        distanceJump(jumpKm),
        startTime(start ? *start : 0),
        endTime(end ? *end : 0),
        dropSlow(s.showLowSpeed_ == 0),
        lowLimit(s.LowSpeedLimitKmh()),
        nearZero(viewer ? 0.001 : 0.01),
        thisYearByte(currentYear() - 2000),
        stops(s) {
    Screen& screen = preparer.screen;
    screen.viewer = viewer;
    screen.filters = filters;
    screen.dropSlow = dropSlow;
    screen.lowLimit = lowLimit;
    screen.nearZero = nearZero;
    screen.maxSpeed = maxSpeed;
    screen.minAltitude = minAltitude;
    screen.maxAltitude = maxAltitude;
    preparer.thisYearByte = thisYearByte;
    preparer.zoneHours = s.zoneOffset_;
    preparer.zoneSeconds = static_cast<int64_t>(s.zoneOffset_) * 3600;
  }

  // Resets the store's results and makes room for the plot of up to `n` kept points; the first
  // records of the file (up to the header scan) are looked at for dates and pressure data.
  bool begin(int64_t n, const TrackPointRecord* head, int64_t headCount) {
    store.resetExtents();
    store.maxAltitude_ = -100000;
    store.minAltitude_ = 100000;
    store.maxAltitudeIndex_ = store.minAltitudeIndex_ = 0;
    store.dayList_.clear();
    store.stopList_.clear();
    store.corrected_.clear();
    store.hasPressure_ = 0;
    for (int64_t i = 0; i < std::min<int64_t>(headCount, kHeaderScan); ++i) {
      // A year the store's point time finds (the companion's carries a month or day past its end).
      int64_t t;
      if (viewer ? head[i].year >= 0 && store.RecordToTime(head[i], &t, 0) && yearFromByte(head[i].year) > 1000
                 : companionRecordSeconds(head[i], &t))
        hasDates = true;
      if (head[i].analog[7] != 0 && head[i].analog[7] != -1) store.hasPressure_ = 1;
    }
    const size_t size = static_cast<size_t>(std::max<int64_t>(n, 1));
    try {
      store.storedPlot_.clear();
      store.storedPlot_.reserve(size);
      adviseHugePages(store.storedPlot_.data(), size * sizeof(PlotPoint));
    } catch (const std::bad_alloc&) {
      store.storedPlot_ = {};
      return false;
    }
    return true;
  }

  void restart() {
    // The first pair is bad: the second point replaces the first.
    kept = 0;
    store.resetExtents();
    store.maxAltitude_ = -100000;
    store.minAltitude_ = 100000;
    store.maxAltitudeIndex_ = store.minAltitudeIndex_ = 0;
    store.dayList_.clear();
    store.corrected_.clear();
    store.storedPlot_.clear();
    fastest = 0;
    fastestIndex = 0;
  }

  // `prepared` holds each record's Prepared, made in file order.
  void feed(const TrackPointRecord* records, const Prepared* prepared, int64_t count) {
    for (int64_t k = 0; k < count; ++k) {
      const int64_t i = index++;
      const Prepared& p = prepared[k];
      if (!p.accepted) continue;
      TrackPointRecord r = records[k];
      if (!std::isfinite(r.magneticCourse)) r.magneticCourse = 0;
      if (!std::isfinite(r.trueCourse)) r.trueCourse = 0;
      if (window) {
        int64_t t;
        if (store.RecordToTime(r, &t, 0))
          lastValidTime = t;
        else
          t = lastValidTime;
        if (t < startTime || t > endTime) continue;
      }

      const double deviceLat = r.latitude, deviceLon = r.longitude;
      bool moved = false;
      if (inCorrectionBox(r.latitude, r.longitude)) {
        r.latitude += kCorrectionLatitude;
        r.longitude -= kCorrectionLongitude;
        moved = true;
      }

      // Compared with the last point that got this far, once there is one: a first record that
      // was dropped leaves nothing to compare with.
      if (havePrevious) {
        if (r.time == prevTime) continue;
        const double dt = r.time - prevTime;
        if (dt > 0 && dt <= 3) {
          const double dLat = r.latitude - prevLat;
          const double aLat = std::fabs(dLat);
          if (!((aLat >= 40 && aLat <= 42) || (dLat >= -2 && dLat <= 2))) {
            prevLat = r.latitude;
            continue;
          }
          const double dLon = r.longitude - prevLon;
          const double aLon = std::fabs(dLon);
          if (!((aLon >= 40 && aLon <= 42) || (aLon >= 35908 && aLon <= 36000) || (dLon >= -2 && dLon <= 2))) {
            prevLon = r.longitude;
            continue;
          }
        }
      }

      havePrevious = true;
      prevTime = r.time;
      prevLat = r.latitude;
      prevLon = r.longitude;
      // The degrees of the (corrected) position came with the vector.
      r.latitude = p.vector.lat;
      r.longitude = p.vector.lon;

      if (hasDates && p.noDate) continue;
      // The zone shift (an invalid year byte is this year's first).
      r.time = p.localTime;
      r.year = static_cast<int8_t>(p.localDate >> 16);
      r.month = static_cast<int8_t>(p.localDate >> 8);
      r.day = static_cast<int8_t>(p.localDate);

      const GcVector& vector = p.vector;
      double segment = 0.0;
      if (kept > 0) segment = lastKeptRecord == i - 1 ? p.distance : gcDistanceKm(lastVector, vector);
      // One-second neighbours: compared with the point kept last, both already in degrees, and
      // before the point may touch the extents, altitude extremes or day list.
      if (filters && kept > 0) {
        const TrackPointRecord& last = out[kept - 1];
        if (r.time - last.time == 1.0) {
          const bool altitudeJumped = r.altitude != 0 && std::abs(static_cast<int>(r.altitude) -
                                                                  static_cast<int>(last.altitude)) > altitudeJump;
          if (altitudeJumped || segment > distanceJump) {
            if (kept != 1) continue;
            restart();
            segment = 0;
          }
        }
      }

      out[kept] = r;
      const int64_t localSeconds = p.localSeconds;
      const int localKey = p.localDate;
      if (kept > 0) {
        // The point before this one is not the last any more: step it. The search asks only for
        // the times of its slow run's start, itself and this point.
        const int32_t current = kept;
        auto pointSeconds = [&](int j, int64_t* s) {
          *s = j == current ? localSeconds : j == current - 1 ? pendingSeconds : runStartSeconds;
          return *s != kNoSeconds;
        };
        stops.step(kept - 1, pendingSegment, pendingSpeed, pointSeconds);
        if (stops.runStart == kept - 1) runStartSeconds = pendingSeconds;
      }
      pendingSegment = segment;
      pendingSpeed = r.speedKmh;
      pendingSeconds = localSeconds;
      lastVector = vector;
      lastKeptRecord = i;
      if (r.latitude > store.north_.value) store.north_.value = r.latitude, store.north_.index = kept;
      if (r.latitude < store.south_.value) store.south_.value = r.latitude, store.south_.index = kept;
      if (r.longitude > store.east_.value) store.east_.value = r.longitude, store.east_.index = kept;
      if (r.longitude < store.west_.value) store.west_.value = r.longitude, store.west_.index = kept;
      if (store.hasPressure_) {
        store.noteStoredAltitude(r, kept);
      } else if (r.altitude != 0) {  // GPS altitude: metres + 2000
        const int metres = static_cast<int>(r.altitude) - 2000;
        if (metres > store.maxAltitude_) store.maxAltitude_ = metres, store.maxAltitudeIndex_ = kept;
        if (metres < store.minAltitude_) store.minAltitude_ = metres, store.minAltitudeIndex_ = kept;
      }
      if (kept == 0 || store.dayList_.empty() || localKey != lastKeptKey) store.noteDay(kept);
      lastKeptKey = localKey;
      store.storedPlot_.push_back({r.longitude, r.latitude});  // made plot coordinates at the end
      if (r.speedKmh > fastest) {
        fastest = r.speedKmh;
        fastestIndex = kept;
      }
      if (moved) store.corrected_.push_back({kept, deviceLat, deviceLon});
      ++kept;
    }
  }

  // Bounds, plot coordinates and the fastest point; false when nothing was kept.
  bool finish() {
    store.storedCount_ = kept;
    if (kept == 0) return false;
    {
      const int32_t last = kept - 1;
      auto pointSeconds = [&](int j, int64_t* s) {
        *s = j == last ? pendingSeconds : runStartSeconds;
        return *s != kNoSeconds;
      };
      stops.step(last, pendingSegment, pendingSpeed, pointSeconds, true);
    }
    store.finishExtents();
    for (PlotPoint& p : store.storedPlot_) p = {store.plotX(p.x), store.plotY(p.y)};
    if (viewer) {
      store.maxSpeed_ = fastest;
      store.maxSpeedIndex_ = fastestIndex;
    }
    stops.finish();
    return true;
  }
};

int CTrackApi::LoadFromFile(const OpenPointFile& file, int noFilter, int maxSpeed, int minAltitude,
                            int maxAltitude, int altitudeJump, float distanceJump, const int64_t* startTime,
                            const int64_t* endTime) {
  struct WaitCursor {
    RecorderServices* s;
    explicit WaitCursor(RecorderServices* x) : s(x) { s->beginWaitCursor(); }
    ~WaitCursor() { s->endWaitCursor(); }
  } wait(services_);

  FreeAll();
  filePath_ = file.path().string();
  fileTitle_ = file.path().filename().string();
  const uint64_t count = file.recordCount();
  // A load that keeps nothing still names the file it read: the path and title stay.
  auto fail = [this] {
    FreeAll();
    return -1;
  };
  if (count == 0 || count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return fail();
  // Room for every record; the pages of records that are dropped are never touched.
  auto* raw = static_cast<TrackPointRecord*>(std::malloc(count * sizeof(TrackPointRecord)));
  if (!raw) return fail();
  adviseHugePages(raw, count * sizeof(TrackPointRecord));
  stored_.reset(raw);
  storedCount_ = static_cast<int32_t>(count);

  // The reader threads bring the file into the stored array a piece at a time, and each piece is
  // cleaned in place while it is still in the cache: the records cross memory once.
  static_assert(PieceReader::kPiece >= kHeaderScan);
  LoadPass pass(*this, raw, noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump, startTime,
                endTime);
  bool ok = true, readFailed = false;
  {
    PieceReader reader(file, raw, pass.preparer);
    ok = reader.start();
    for (uint64_t n = 0, first = 0; ok && first < count; ++n, first += PieceReader::kPiece) {
      const PieceReader::Piece* piece = reader.take(n);
      if (!piece) {
        readFailed = true;
        ok = false;
        break;
      }
      const auto records = static_cast<int64_t>(piece->count);
      if (n == 0 && !pass.begin(static_cast<int64_t>(count), piece->records, records)) {
        ok = false;
        break;
      }
      pass.feed(piece->records, piece->prepared.get(), records);
      reader.release(n);
    }
  }  // the reader's threads have ended: only now may a failure free the array they read into
  if (readFailed)
    services_->showMessage("Having problem open file " + filePath_, "", RecorderServices::MessageKind::Warning);
  if (!ok || !pass.finish()) return fail();
  return storedCount_;
}

int CTrackApi::CleanupPoints(uint64_t fileLength, int noFilter, int maxSpeed, int minAltitude, int maxAltitude,
                             int altitudeJump, float distanceJump, const int64_t* startTime,
                             const int64_t* endTime) {
  if (!stored_) return 0;
  const int64_t n = std::min<int64_t>(storedCount_, static_cast<int64_t>(fileLength / kTrackPointRecordSize));
  LoadPass pass(*this, stored_.get(), noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump,
                startTime, endTime);
  if (!pass.begin(n, stored_.get(), n)) return 0;
  // Cleaned in place: each run of records is prepared before any of it is cleaned, and the
  // cleaner writes only at or before the record it cleans.
  constexpr int64_t kRun = 4096;
  std::unique_ptr<Prepared[]> prepared(new (std::nothrow) Prepared[static_cast<size_t>(std::min(n, kRun))]);
  if (!prepared && n > 0) return 0;
  for (int64_t first = 0; first < n; first += kRun) {
    const int64_t count = std::min(kRun, n - first);
    for (int64_t k = 0; k < count; ++k) pass.preparer.prepare(stored_[first + k], first + k == 0, &prepared[k]);
    pass.feed(stored_.get() + first, prepared.get(), count);
  }
  return pass.finish() ? 1 : 0;
}

double CTrackApi::LowSpeedLimitKmh() const {
  double limit = lowSpeedLimit_;
  if (lowSpeedUnit_ == 1) limit *= 1.609344;
  if (lowSpeedUnit_ == 2) limit *= 1.852;
  return limit;
}

void CTrackApi::SetLowSpeedFilter(int16_t show, float limit, int16_t unit) {
  showLowSpeed_ = show;
  lowSpeedLimit_ = limit;
  lowSpeedUnit_ = unit;
}

// ---------------------------------------------------------------------------------------------
// Time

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

// ---------------------------------------------------------------------------------------------
// Texts

int CTrackApi::FormatDate(int live, int index, std::string& text, int utc) const {
  const int year = GetYear(live, index, utc);
  const int month = GetMonth(live, index, utc);
  const int day = GetDay(live, index, utc);
  if (year < 1001 || month < 1 || day < 1) {
    text.clear();
    return 0;
  }
  text = platform::cformat("%02d-%02d-%04d", month, day, year);
  return 1;
}

int CTrackApi::FormatLongDate(int live, int index, std::string& text, int utc) const {
  int64_t t;
  if (!GetPointTime(live, index, &t, utc)) {
    text.clear();
    return 0;
  }
  const platform::CivilDate d = platform::civilFromSeconds(t).date;
  text = QLocale::system().toString(QDate(d.year, d.month, d.day), QLocale::LongFormat).toStdString();
  return 1;
}

int CTrackApi::MakeFileName(std::string& text, int utc) const {
  if (storedCount_ <= 0) return 0;
  const int last = storedCount_ - 1;
  const int year = GetYear(0, last, utc);
  if (year == 0) return 0;
  const char* ext = variant_ == TrackApiVariant::Viewer ? "qrv" : "dat";
  text = platform::cformat("%02d%02d%02d.%s", GetDay(0, last, utc), GetMonth(0, last, utc), year % 100, ext);
  return 1;
}

int CTrackApi::FormatTime(int live, int index, std::string& text, int twelveHour, int utc) const {
  int64_t t;
  if (!GetPointTime(live, index, &t, utc)) return 0;
  const platform::CivilTime c = platform::civilFromSeconds(t);
  if (!twelveHour) {
    text = platform::cformat("%02d:%02d:%02d", c.hour, c.minute, c.second);
  } else {
    const int h = c.hour == 0 ? 12 : c.hour > 12 ? c.hour - 12 : c.hour;
    text = platform::cformat("%02d:%02d:%02d%s", h, c.minute, c.second, c.hour < 12 ? "am" : "pm");
  }
  return 1;
}

namespace {

std::string formatCoordinate(double v, int style, bool latitude) {
  const char positive = latitude ? 'N' : 'E';
  const char negative = latitude ? 'S' : 'W';
  const char hemisphere = v > 0 ? positive : negative;
  const double a = std::fabs(v);
  int d = static_cast<int>(std::trunc(a));
  const double minutes = (a - d) * 60.0;
  const char degree = static_cast<char>(kDegreeSign);
  switch (style) {
    case 0: {
      int m = static_cast<int>(std::trunc(minutes));
      std::string seconds = platform::cformat("%07.4f", (minutes - m) * 60.0);
      // Seconds that round up to 60 carry into the minutes (and on into the degrees).
      if (seconds.compare(0, 2, "60") == 0) {
        seconds = "00.0000";
        if (++m == 60) m = 0, ++d;
      }
      return platform::cformat("%c %d%c%02d'%s\"", hemisphere, d, degree, m, seconds.c_str());
    }
    case 1: {
      const char* format = latitude ? "%8.5f" : "%9.5f";
      std::string text = platform::cformat(format, minutes);
      if (platform::leadingDouble(text) >= 60.0) {
        text = platform::cformat(format, 0.0);
        ++d;
      }
      return platform::cformat("%d%c%s' %c", d, degree, text.c_str(), hemisphere);
    }
    case 2:
      return latitude ? platform::cformat("%9.6f %c", a, hemisphere) : platform::cformat("%10.6f %c", a, hemisphere);
    case 3:
      return latitude ? platform::cformat("%10.6f", v) : platform::cformat("%11.6f", v);
    default:
      return {};
  }
}

}  // namespace

int CTrackApi::FormatLatitude(int live, int index, std::string& text, int style) const {
  const double v = GetLatitude(live, index);
  text = v >= -90 && v <= 90 ? formatCoordinate(v, style, true) : std::string();
  return text.empty() ? 0 : 1;
}

std::string coordinateTextUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {  // the texts are Latin-1: each high byte is one character of two UTF-8 bytes
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

int CTrackApi::FormatLongitude(int live, int index, std::string& text, int style) const {
  const double v = GetLongitude(live, index);
  text = v >= -180 && v <= 180 ? formatCoordinate(v, style, false) : std::string();
  return text.empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Units, distances, summaries

void CTrackApi::GetDistanceAndBearing(double lat1, double lon1, double lat2, double lon2, double* distance,
                                      int unit, double* bearing) const {
  if (std::isnan(lat1) || std::isnan(lon1) || std::isnan(lat2) || std::isnan(lon2)) {
    if (distance) *distance = -1;
    if (bearing) *bearing = 0;
    return;
  }
  const double c1 = (90.0 - lat1) * kPi / 180.0;
  const double c2 = (90.0 - lat2) * kPi / 180.0;
  const double a =
      (lat1 == lat2 && lon1 == lon2) ? 0.0 : centralAngle(gcVector(lat1, lon1), gcVector(lat2, lon2));
  double km = a * kEarthRadiusKm;
  if (distance) {
    double d = *distance;
    if (unit == 0) d = km;
    if (unit == 1) d = KmToMiles(km);
    if (unit == 2) d = KmToNauticalMiles(km);
    if (d < 0) d = -d;
    *distance = d;
  }
  if (!bearing) return;
  double b;
  if (a == 0) {
    b = 0;
  } else if (std::cos(c2 - c1) == 0 || std::cos(a) == 0) {
    b = (lon1 < lon2 && lon2 - lon1 <= 180) ? kPi / 2 : 3 * kPi / 2;
  } else if (std::sin(a) == 0) {
    b = c1 < c2 ? kPi : 0;
  } else {
    const double q = std::tan(c1 - c2) / std::tan(a);
    const double h = q <= -1 ? kPi : q >= 1 ? 0 : std::acos(q);
    const bool west = (lon2 < lon1 && lon1 - lon2 <= 180) || (lon1 < 0 && lon2 > 0 && lon2 >= lon1 + 180);
    b = west ? 2 * kPi - h : h;
  }
  *bearing = b;
}


double CTrackApi::GetDistanceBetween(int i, int j, int unit) const {
  const TrackPointRecord* p = point(0, i);
  const TrackPointRecord* q = point(0, j);
  if (!p || !q) return 0;
  double d = 0;
  GetDistanceAndBearing(p->latitude, p->longitude, q->latitude, q->longitude, &d, unit, nullptr);
  return std::isnan(d) ? 0 : d;
}

double CTrackApi::GetMaxSpeed(int unit) const {
  if (unit == 1) return maxSpeed_ * 0.6213712;
  if (unit == 2) return maxSpeed_ * 0.5399568;
  return maxSpeed_;
}

void CTrackApi::FindStops() {
  StopSearch search(*this);
  // Point times are asked for again and again for neighbouring indexes: remember the last few.
  int64_t cachedTime[2] = {0, 0};
  int cachedIndex[2] = {-1, -1};
  bool cachedOk[2] = {false, false};
  auto pointSeconds = [&](int j, int64_t* out) {
    const int slot = j & 1;
    if (cachedIndex[slot] != j) {
      cachedIndex[slot] = j;
      cachedOk[slot] = GetPointTime(0, j, &cachedTime[slot], 0) != 0;
    }
    *out = cachedTime[slot];
    return cachedOk[slot];
  };
  GcVector previous{};
  for (int i = 0; i < storedCount_; ++i) {
    const TrackPointRecord& r = stored_[i];
    double d = 0;
    const GcVector current = gcVector(r.latitude, r.longitude);
    if (i > 0) {
      const TrackPointRecord& p = stored_[i - 1];
      const bool both =
          !std::isnan(r.latitude) && !std::isnan(r.longitude) && !std::isnan(p.latitude) && !std::isnan(p.longitude);
      d = both ? gcDistanceKm(previous, current) : 0.0;
    }
    previous = current;
    search.step(i, d, r.speedKmh, pointSeconds, i + 1 == storedCount_);
  }
  search.finish();
}

// ---------------------------------------------------------------------------------------------
// Live array

bool CTrackApi::growLive() {
  // Grows geometrically (whole chunks, doubling) so that appending stays linear in time.
  const int32_t chunks = liveChunks_ <= 0 ? 1 : (liveChunks_ > (1 << 20) ? liveChunks_ + (1 << 20) : liveChunks_ * 2);
  const size_t capacity = static_cast<size_t>(chunks) * kLiveChunk;
  if (capacity > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  try {
    live_.reserve(capacity);
    livePlot_.reserve(capacity);
    liveTags_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return false;
  }
  liveChunks_ = chunks;
  return true;
}

void CTrackApi::ResetLivePoints() {
  FreeAll();
  liveChunks_ = 0;
  growLive();
}

int CTrackApi::AddLivePoint(const TrackPointRecord& record, int tag, int keepOrdered) {
  if (liveCount_ >= static_cast<int64_t>(liveChunks_) * kLiveChunk || live_.capacity() == 0) {
    if (!growLive()) return -1;
  }
  live_.push_back(record);
  livePlot_.push_back({plotX(record.longitude), plotY(record.latitude)});
  liveTags_.push_back(tag);
  int pos = liveCount_++;
  if (keepOrdered && liveCount_ >= 2 && record.status == 0) {
    int first = -1;
    for (int i = 0; i < liveCount_ - 1; ++i) {
      if (CompareWithLastLivePoint(i) == -1) {
        first = i;
        break;
      }
    }
    if (first >= 0) {
      std::rotate(live_.begin() + first, live_.end() - 1, live_.end());
      std::rotate(livePlot_.begin() + first, livePlot_.end() - 1, livePlot_.end());
      std::rotate(liveTags_.begin() + first, liveTags_.end() - 1, liveTags_.end());
      pos = first;
    }
  }
  return pos;
}

int CTrackApi::CompareWithLastLivePoint(int i) const {
  if (i < 0 || i >= liveCount_) return 0;
  const TrackPointRecord& a = live_[i];
  const TrackPointRecord& b = live_[liveCount_ - 1];
  auto cmp = [](auto x, auto y) { return x < y ? 1 : x > y ? -1 : 0; };
  if (int c = cmp(a.year, b.year)) return c;
  if (int c = cmp(a.month, b.month)) return c;
  if (int c = cmp(a.day, b.day)) return c;
  return cmp(a.time, b.time);
}

int CTrackApi::GetLiveTag(int index) const {
  const TrackPointRecord* p = point(1, index, true);
  if (!p) return -1;
  return liveTags_[p - live_.data()];
}

int CTrackApi::GetLiveStartDay() const {
  if (liveCount_ <= 0) return 0xFFFF;
  const TrackPointRecord& r = live_[0];
  return r.month > 0 && r.day > 0 ? r.day : 0xFFFF;
}

int CTrackApi::GetLiveStartHour() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).hour;
}

int CTrackApi::GetLiveStartMinute() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).minute;
}

int CTrackApi::GetLiveStartSecond() const {
  if (liveCount_ <= 0) return 0xFFFF;
  return splitTimeOfDay(live_[0].time).second;
}

int CTrackApi::GetLivePointStatus(int index) const {
  const uint32_t high = static_cast<uint32_t>(index / 1024) << 16;
  if (index < 0 || index >= liveCount_) return static_cast<int>(high | 0xFFFFu);
  return static_cast<int>(high | live_[index].status);
}

}  // namespace recorder
