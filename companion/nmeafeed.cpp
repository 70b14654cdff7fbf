/*
 * Turns one track point into the bytes of three NMEA sentences. PointToUtc prepares the record and
 * FeedSentences formats it, wrapping each body through NmeaSentence. The position text is built
 * once and shared by RMC and GGA, so the two cannot disagree.
 */
#include "companion/nmeafeed.h"

#include "platform/core/numbers.h"
#include "recorder/nmea.h"

namespace companion {

namespace {

// "ddmm.mmm,N" / "dddmm.mmm,E": zero-padded so that every field has the same width.
std::string latitudeField(double degrees) {
  // Southern values are negated before printing, so the letter alone carries the sign; 5.5 degrees
  // north gives 0530.000,N.
  return degrees >= 0 ? platform::cformat("%08.3f,N", recorder::degreesToDdmm(degrees))
                      : platform::cformat("%08.3f,S", -recorder::degreesToDdmm(degrees));
}

std::string longitudeField(double degrees) {
  return degrees >= 0 ? platform::cformat("%09.3f,E", recorder::degreesToDdmm(degrees))
                      : platform::cformat("%09.3f,W", -recorder::degreesToDdmm(degrees));
}

}  // namespace

recorder::TrackPointRecord PointToUtc(const recorder::CTrackApi& store, recorder::TrackPointRecord record) {
  store.RemoveTimeZone(&record);
  return record;
}

float FeedKnots(const recorder::TrackPointRecord& r) {
  // With 100 in both fields the result is about 54.0 knots; 54 knots beside 100 km/h is kept as it
  // is.
  return r.speedKnots >= r.speedKmh ? static_cast<float>(r.speedKmh * 0.5399568) : r.speedKnots;
}

std::string NmeaSentence(const std::string& body) {
  // The checksum covers the body only, without the dollar sign and the asterisk.
  return platform::cformat("$%s*%02X\r\n", body.c_str(), recorder::nmea::checksumOf(body));
}

std::string FeedSentences(const recorder::TrackPointRecord& r) {
  const double knots = FeedKnots(r);
  const std::string position = latitudeField(r.latitude) + "," + longitudeField(r.longitude);
  std::string out;
  out += NmeaSentence(platform::cformat("GPRMC,%09.2f,A,%s,%05.1f,%05.1f,%02d%02d%02d,,", r.time, position.c_str(),
                                        knots, static_cast<double>(r.trueCourse), r.day, r.month, r.year));
  out += NmeaSentence(platform::cformat("GPVTG,%05.1f,T,%05.1f,M,%05.1f,N,%05.1f,K",
                                        static_cast<double>(r.trueCourse), static_cast<double>(r.magneticCourse),
                                        knots, static_cast<double>(r.speedKmh)));
  // The record holds altitude with 2000 added: 2150 prints as 00150 and 1950 as -0050.
  const std::string altitude =
      recorder::hasAltitude(r) ? platform::cformat("%05d", static_cast<int>(r.altitude) - 2000) : std::string();
  out += NmeaSentence(platform::cformat("GPGGA,%08.1f,%s,1,05,1.81,%s,M,-033,M,,", r.time, position.c_str(),
                                        altitude.c_str()));
  return out;
}

}  // namespace companion
