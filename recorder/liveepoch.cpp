#include "recorder/liveepoch.h"

#include <cmath>
#include <string>

#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"
#include "recorder/nmea.h"

namespace recorder {
namespace {

// The time field (the first after the name) of a GGA or RMC; none when it is empty.
std::optional<double> timeField(std::string_view line) {
  std::string buffer(line.substr(0, nmea::kMaxSentence));
  std::string field;
  nmea::nextField(buffer, field, ',');  // the name
  if (nmea::nextField(buffer, field, ',') == 0) return std::nullopt;
  return platform::leadingDouble(field);
}

bool inRange(double v, double limit) { return v >= -limit && v <= limit; }  // false for NaN too

// How far apart two courses are, the short way round.
double courseApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

}  // namespace

void LiveEpochAssembler::reset() {
  current_ = Epoch{};
  pending_.reset();
  place_ = VtgPlace::Unknown;
}

LiveEpochAssembler::Outcome LiveEpochAssembler::feed(std::string_view line) {
  Outcome out;
  if (line.size() > kMaxLine) return out;
  const nmea::SentenceKind kind = nmea::sentenceKind(line);
  if (kind != nmea::SentenceKind::Gga && kind != nmea::SentenceKind::Rmc && kind != nmea::SentenceKind::Vtg)
    return out;
  // A damaged sentence belongs to no epoch: its time cannot be trusted either.
  if (nmea::checkChecksum(line) == nmea::ChecksumState::Invalid) return out;
  const char* text = line.data();
  const int length = static_cast<int>(line.size());  // at most kMaxLine

  switch (kind) {
    case nmea::SentenceKind::Gga: {
      const std::optional<double> time = timeField(line);
      // The store's parser takes each GGA time once; a repeat (a duplicated sentence) is no news.
      if (time && *time == store_.LastSentenceTime()) return out;
      if (time) enterTime(*time, out);
      TrackPointRecord gga;
      const int satellites = store_.ParseGga(text, length, &gga);
      out.satellites = satellites > 0 ? satellites : 0;
      if (!time) break;
      current_.ggaSeen = true;
      if (satellites >= kMinSatellites) {
        current_.fields.time = gga.time;
        current_.fields.latitude = gga.latitude;
        current_.fields.longitude = gga.longitude;
        current_.fields.altitude = gga.altitude;
        current_.fix = true;
      }
      afterTimed(out);
      break;
    }
    case nmea::SentenceKind::Rmc: {
      const std::optional<double> time = timeField(line);
      if (!time) return out;
      enterTime(*time, out);
      TrackPointRecord rmc;
      if (store_.ParseRmcDate(text, length, &rmc) > 0) {
        current_.fields.day = rmc.day;
        current_.fields.month = rmc.month;
        current_.fields.year = rmc.year;
        current_.date = true;
      }
      current_.rmcMotion = nmea::parseRmcMotion(line, rmc);
      if (current_.rmcMotion & nmea::kRmcSpeed) {
        current_.fields.speedKnots = rmc.speedKnots;
        current_.fields.speedKmh = rmc.speedKmh;
      }
      if (current_.rmcMotion & nmea::kRmcCourse) {
        current_.fields.trueCourse = rmc.trueCourse;
        current_.fields.magneticCourse = rmc.magneticCourse;
      }
      current_.rmcSeen = true;
      // A VTG that came before this epoch's first sentence is this epoch's when its RMC reports
      // its motion (or none to compare with); another second's motion is not taken.
      if (pending_ && !pending_->within && pending_->epoch == current_.serial) {
        const Pending candidate = *pending_;
        pending_.reset();
        const Match m = match(candidate.vtg);
        if (m != Match::Different) {
          place(candidate.vtg, VtgPlace::Before, m == Match::Same, out);
        } else if (candidate.matchedPrevious) {
          // It was the epoch before's after all: the receiver sends its VTG last.
          place_ = VtgPlace::After;
        }
      }
      afterTimed(out);
      break;
    }
    case nmea::SentenceKind::Vtg: {
      TrackPointRecord vtg;
      const int result = store_.ParseVtg(text, length, &vtg);
      Vtg v;
      v.usable = result > 0;
      v.hasCourse = v.usable && result != nmea::kVtgNoCourse;
      v.knots = vtg.speedKnots;
      v.kmh = vtg.speedKmh;
      v.trueCourse = vtg.trueCourse;
      v.magneticCourse = vtg.magneticCourse;
      onVtg(v, out);
      break;
    }
    default: break;
  }
  return out;
}

bool LiveEpochAssembler::holding() const {
  return current_.open && !current_.done && !current_.vtgClosed && current_.fix && current_.date;
}

LiveEpochAssembler::Outcome LiveEpochAssembler::flush() {
  Outcome out;
  if (holding()) closeVtg(out);
  return out;
}

void LiveEpochAssembler::enterTime(double time, Outcome& out) {
  if (current_.open && current_.time == time) {
    // A VTG between two sentences of one time is that time's.
    if (pending_ && pending_->within) {
      const Vtg v = pending_->vtg;
      pending_.reset();
      place(v, VtgPlace::Within, true, out);
    }
    return;
  }
  if (current_.open) {
    // A whole cycle with a fix and no usable VTG: the receiver sends none (or only empty ones).
    if (current_.fix && current_.date && !current_.usableVtgSeen) place_ = VtgPlace::None;
    closeVtg(out);
  }
  // A VTG left over lies between the two epochs: a candidate for the new one. A candidate for the
  // epoch that ends now is stale.
  if (pending_ && (pending_->within || pending_->epoch == serial_ + 1)) {
    pending_->within = false;
    pending_->epoch = serial_ + 1;
  } else {
    pending_.reset();
  }
  current_ = Epoch{};
  current_.open = true;
  current_.time = time;
  current_.serial = ++serial_;
}

void LiveEpochAssembler::afterTimed(Outcome& out) {
  // Both sentences are in and the VTG was due before them or between them (or never comes).
  if (current_.ggaSeen && current_.rmcSeen && !current_.vtgClosed &&
      (place_ == VtgPlace::None || place_ == VtgPlace::Before || place_ == VtgPlace::Within))
    current_.vtgClosed = true;
  givePoint(out);
}

void LiveEpochAssembler::onVtg(const Vtg& v, Outcome& out) {
  if (!current_.open) {
    pending_ = Pending{v, false, serial_ + 1, false};
    return;
  }
  if (v.usable) current_.usableVtgSeen = true;
  if (!(current_.ggaSeen && current_.rmcSeen)) {
    // After the epoch's first sentence: its second, if it comes with the same time, places it.
    pending_ = Pending{v, true, current_.serial, false};
    return;
  }
  // After the epoch's GGA and RMC: it ends this epoch's cycle or begins the next one's.
  const Match m = current_.vtg ? Match::Different : match(v);
  if (place_ != VtgPlace::Before) {
    if (m == Match::Same && current_.vtgClosed) {
      // The point went out with the RMC's motion (of this same second): the receiver sends its
      // VTG last after all, and the next epochs wait for it.
      place_ = VtgPlace::After;
      return;
    }
    if (m == Match::Same || (m == Match::Unknown && !current_.vtgClosed)) {
      place(v, VtgPlace::After, m == Match::Same, out);
      return;
    }
  }
  closeVtg(out);
  pending_ = Pending{v, false, serial_ + 1, m == Match::Same};
}

void LiveEpochAssembler::place(const Vtg& v, VtgPlace where, bool learn, Outcome& out) {
  if (current_.vtg || current_.vtgClosed) return;
  current_.vtg = v;
  current_.vtgClosed = true;
  if (learn && v.usable) place_ = where;
  givePoint(out);
}

void LiveEpochAssembler::closeVtg(Outcome& out) {
  current_.vtgClosed = true;
  givePoint(out);
}

LiveEpochAssembler::Match LiveEpochAssembler::match(const Vtg& v) const {
  if (!v.usable || !(current_.rmcMotion & nmea::kRmcSpeed)) return Match::Unknown;
  if (!(std::fabs(double(v.knots) - double(current_.fields.speedKnots)) <= kSameKnots)) return Match::Different;
  if (v.hasCourse && (current_.rmcMotion & nmea::kRmcCourse) &&
      !(courseApart(v.trueCourse, current_.fields.trueCourse) <= kSameDegrees))
    return Match::Different;
  return Match::Same;
}

void LiveEpochAssembler::givePoint(Outcome& out) {
  Epoch& e = current_;
  if (e.done || !e.vtgClosed || !e.fix || !e.date) return;
  e.done = true;
  TrackPointRecord p = e.fields;
  if (e.vtg && e.vtg->usable) {
    p.speedKnots = e.vtg->knots;
    p.speedKmh = e.vtg->kmh;
    // A VTG without a course (a receiver standing still) keeps the RMC's, when it has one.
    if (e.vtg->hasCourse) {
      p.trueCourse = e.vtg->trueCourse;
      p.magneticCourse = e.vtg->magneticCourse;
    }
  }
  // A time that is no time of day cannot be moved into the zone: the point is dropped.
  if (!isValidTimeOfDay(p.time) || p.day == 0 || p.month == 0) return;
  p.latitude = store_.NmeaToDegrees(p.latitude);
  p.longitude = store_.NmeaToDegrees(p.longitude);
  store_.ApplyTimeZone(&p);
  if (!(p.time >= 0 && p.time <= 240000) || !inRange(p.latitude, 90) || !inRange(p.longitude, 180)) return;
  out.point = p;
  out.pointEpoch = e.serial;
}

}  // namespace recorder
