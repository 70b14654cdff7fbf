// The track store itself: its arrays, a point's fields and the barometric calibration. The rest of
// the class, by concern: bounds and plot coordinates (extents_ctrackapi.cpp), loading and cleaning
// with the reader threads (load_ctrackapi.cpp), time and zones (time_ctrackapi.cpp, over
// recordcalendar.h), stops and days (stops_ctrackapi.cpp, stopsearch.h), distances
// (distance_ctrackapi.cpp, greatcircle.h), date, time and coordinate texts (texts_ctrackapi.cpp),
// the live array (livearray_ctrackapi.cpp), the live GPS reader, sentences and serial link
// (nmealivereader_, nmea_ and seriallink_ctrackapi.cpp).
#include "recorder/ctrackapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace recorder {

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

}  // namespace recorder
