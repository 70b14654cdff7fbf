#include "recorder/liveepoch.h"

#include <string>

#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "recorder/nmea.h"

namespace recorder {
namespace {

enum class Sentence { Other, Gga, Rmc, Vtg };

Sentence kindOf(std::string_view line) {
  // By the first six characters, as the receiver writes them.
  if (line.substr(0, 6) == "$GPGGA") return Sentence::Gga;
  if (line.substr(0, 6) == "$GPRMC") return Sentence::Rmc;
  if (line.substr(0, 6) == "$GPVTG") return Sentence::Vtg;
  return Sentence::Other;
}

// The time field (the first after the name) of a GGA or RMC; none when it is empty.
std::optional<double> timeField(std::string_view line) {
  std::string buffer(line.substr(0, nmea::kMaxSentence));
  std::string field;
  nmea::nextField(buffer, field, ',');  // the name
  if (nmea::nextField(buffer, field, ',') == 0) return std::nullopt;
  return platform::leadingDouble(field);
}

bool inRange(double v, double limit) { return v >= -limit && v <= limit; }  // false for NaN too

}  // namespace

void LiveEpochAssembler::reset() {
  inEpoch_ = false;
  epochTime_ = 0;
  fields_ = {};
  haveGga_ = haveDate_ = haveVtg_ = added_ = false;
}

void LiveEpochAssembler::startEpoch(double time) {
  reset();
  inEpoch_ = true;
  epochTime_ = time;
  ++serial_;
}

LiveEpochAssembler::Outcome LiveEpochAssembler::feed(std::string_view line) {
  Outcome out;
  if (line.size() > kMaxLine) return out;
  const Sentence kind = kindOf(line);
  if (kind == Sentence::Other) return out;
  // A damaged sentence belongs to no epoch: its time cannot be trusted either.
  if (nmea::checkChecksum(line) == nmea::ChecksumState::Invalid) return out;
  const char* text = line.data();
  const int length = static_cast<int>(line.size());  // at most kMaxLine

  switch (kind) {
    case Sentence::Gga: {
      const std::optional<double> time = timeField(line);
      // The store's parser takes each GGA time once; a repeat (a duplicated sentence) is no news.
      if (time && *time == store_.LastSentenceTime()) return out;
      if (time && (!inEpoch_ || *time != epochTime_)) startEpoch(*time);
      TrackPointRecord gga;
      const int satellites = store_.ParseGga(text, length, &gga);
      out.satellites = satellites > 0 ? satellites : 0;
      if (time && satellites >= kMinSatellites) {
        fields_.time = gga.time;
        fields_.latitude = gga.latitude;
        fields_.longitude = gga.longitude;
        fields_.altitude = gga.altitude;
        haveGga_ = true;
      }
      break;
    }
    case Sentence::Rmc: {
      const std::optional<double> time = timeField(line);
      if (!time) return out;
      if (!inEpoch_ || *time != epochTime_) startEpoch(*time);
      TrackPointRecord rmc;
      if (store_.ParseRmcDate(text, length, &rmc) > 0) {
        fields_.day = rmc.day;
        fields_.month = rmc.month;
        fields_.year = rmc.year;
        haveDate_ = true;
      }
      break;
    }
    case Sentence::Vtg: {
      if (!inEpoch_) return out;
      TrackPointRecord vtg;
      if (store_.ParseVtg(text, length, &vtg) > 0) {
        fields_.trueCourse = vtg.trueCourse;
        fields_.magneticCourse = vtg.magneticCourse;
        fields_.speedKnots = vtg.speedKnots;
        fields_.speedKmh = vtg.speedKmh;
        haveVtg_ = true;
      }
      break;
    }
    case Sentence::Other: break;
  }
  out.point = completed();
  return out;
}

std::optional<TrackPointRecord> LiveEpochAssembler::completed() {
  if (!haveGga_ || !haveDate_ || !haveVtg_ || added_) return std::nullopt;
  added_ = true;
  TrackPointRecord p = fields_;
  // A time that is no time of day cannot be moved into the zone: the point is dropped.
  if (!isValidTimeOfDay(p.time) || p.day == 0 || p.month == 0) return std::nullopt;
  p.latitude = store_.NmeaToDegrees(p.latitude);
  p.longitude = store_.NmeaToDegrees(p.longitude);
  store_.ApplyTimeZone(&p);
  if (!(p.time >= 0 && p.time <= 240000) || !inRange(p.latitude, 90) || !inRange(p.longitude, 180)) return std::nullopt;
  return p;
}

}  // namespace recorder
