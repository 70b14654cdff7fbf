// The NMEA feed's sentences for one replayed point: every field as a mapping program reads it,
// with the expected texts written out by hand (checksums included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/nmeafeed.h"
#include "recorder/ctrackapi.h"

using namespace companion;
using recorder::TrackPointRecord;

namespace {

// 15 June 2007, 01:02:03 UTC, 45.5 N 82.5 W, 100 km/h (54 kn) on a course of 45 (44 magnetic),
// 345 m.
TrackPointRecord reference() {
  TrackPointRecord r;
  r.time = 10203;
  r.latitude = 45.5;
  r.longitude = -82.5;
  r.trueCourse = 45.0f;
  r.magneticCourse = 44.0f;
  r.speedKmh = 100.0f;
  r.speedKnots = 54.0f;
  r.year = 7;
  r.month = 6;
  r.day = 15;
  r.altitude = 2345;
  return r;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Field `n` (0 = the sentence name) of a sentence, without the checksum.
std::string field(const std::string& sentence, int n) {
  const std::string body = sentence.substr(0, sentence.find('*'));
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = body.find(',', at);
    if (at == std::string::npos) return "<none>";
    ++at;
  }
  return body.substr(at, body.find(',', at) - at);
}

}  // namespace

TEST(NmeaFeed, OnePointGivesRmcVtgAndGgaInThatOrder) {
  EXPECT_EQ(lines(FeedSentences(reference())),
            (std::vector<std::string>{
                "$GPRMC,010203.00,A,4530.000,N,08230.000,W,054.0,045.0,150607,,*2F",
                "$GPVTG,045.0,T,044.0,M,054.0,N,100.0,K*4F",
                "$GPGGA,010203.0,4530.000,N,08230.000,W,1,05,1.81,00345,M,-033,M,,*67",
            }));
}

// Each field by the point's value. RMC fields: 1 time, 3-4 latitude, 5-6 longitude, 7 knots,
// 8 course, 9 date. GGA: 1 time, 2-5 position, 9 altitude, 10 its unit.
TEST(NmeaFeed, FieldsOfTheSentences) {
  struct Case {
    const char* what;
    void (*change)(TrackPointRecord&);
    int sentence;  // 0 RMC, 1 VTG, 2 GGA
    int first;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"north and west", [](TrackPointRecord&) {}, 0, 3, {"4530.000", "N", "08230.000", "W"}},
      {"south and east", [](TrackPointRecord& r) { r.latitude = -33.5, r.longitude = 151.25; }, 0, 3,
       {"3330.000", "S", "15115.000", "E"}},
      // Below 10 degrees the latitude keeps its width with a zero, not a blank.
      {"under ten degrees", [](TrackPointRecord& r) { r.latitude = 5.5; }, 0, 3, {"0530.000", "N"}},
      {"minutes with a fraction", [](TrackPointRecord& r) { r.latitude = 5.50833333, r.longitude = -82.50416667; },
       2, 2, {"0530.500", "N", "08230.250", "W"}},
      {"under one degree east", [](TrackPointRecord& r) { r.latitude = -0.25, r.longitude = 0.5; }, 0, 3,
       {"0015.000", "S", "00030.000", "E"}},
      {"time of day", [](TrackPointRecord& r) { r.time = 235959.5; }, 0, 1, {"235959.50"}},
      {"GGA time", [](TrackPointRecord& r) { r.time = 235959.5; }, 2, 1, {"235959.5"}},
      // Knots that are not below the km/h are km/h twice: they come from the km/h.
      {"knots equal to km/h", [](TrackPointRecord& r) { r.speedKnots = r.speedKmh = 50; }, 0, 7, {"027.0"}},
      {"both zero", [](TrackPointRecord& r) { r.speedKnots = r.speedKmh = 0; }, 1, 5, {"000.0", "N", "000.0"}},
      {"knots above km/h", [](TrackPointRecord& r) { r.speedKnots = 80, r.speedKmh = 10; }, 1, 5, {"005.4"}},
      {"date", [](TrackPointRecord& r) { r.year = 26, r.month = 1, r.day = 2; }, 0, 9, {"020126", "", ""}},
      {"sea level", [](TrackPointRecord& r) { r.altitude = 2000; }, 2, 9, {"00000", "M"}},
      // Below sea level keeps its sign; a point without altitude leaves the field empty.
      {"below sea level", [](TrackPointRecord& r) { r.altitude = 1967; }, 2, 9, {"-0033", "M"}},
      {"no altitude", [](TrackPointRecord& r) { r.altitude = 0; }, 2, 9, {"", "M", "-033", "M"}},
      {"fix, satellites, dilution", [](TrackPointRecord&) {}, 2, 6, {"1", "05", "1.81"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackPointRecord r = reference();
    c.change(r);
    const auto sentences = lines(FeedSentences(r));
    ASSERT_EQ(sentences.size(), 3u);
    for (size_t k = 0; k < c.fields.size(); ++k) {
      EXPECT_EQ(field(sentences[c.sentence], c.first + static_cast<int>(k)), c.fields[k]) << "field " << c.first + k;
    }
  }
}

// The store's copy of a point is in its zone; the feed undoes exactly the shift the store applied.
TEST(NmeaFeed, PointToUtcUndoesTheStoresZone) {
  struct Case {
    int zone;
    double localTime;
    int localDay, localMonth;
    double utcTime;
    int utcDay, utcMonth, utcYear;
  };
  const Case cases[] = {
      {-5, 70000, 1, 3, 120000, 1, 3, 7},
      {-5, 220000, 31, 3, 30000, 1, 4, 7},  // last day of the month, into the next
      {-5, 220000, 31, 12, 30000, 1, 1, 8},  // and into the next year
      {3, 10000, 1, 1, 220000, 31, 12, 6},
      {0, 123456, 5, 5, 123456, 5, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    recorder::CTrackApi store(recorder::TrackApiVariant::Companion);
    store.SetTimeZone(0, static_cast<int16_t>(c.zone));
    TrackPointRecord r = reference();
    r.time = c.localTime;
    r.day = static_cast<int8_t>(c.localDay);
    r.month = static_cast<int8_t>(c.localMonth);
    const TrackPointRecord u = PointToUtc(store, r);
    EXPECT_EQ(u.time, c.utcTime);
    EXPECT_EQ(u.day, c.utcDay);
    EXPECT_EQ(u.month, c.utcMonth);
    EXPECT_EQ(u.year, c.utcYear);
    EXPECT_EQ(u.latitude, r.latitude);
  }
}
