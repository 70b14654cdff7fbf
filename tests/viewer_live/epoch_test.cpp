// The live epoch assembler on sentences written by hand: one point per epoch with that epoch's
// own fields in every sentence order (also across midnight and the turn of a year), nothing
// without a date, a speed or three satellites, and damaged or foreign lines ignored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"
#include "recorder/liveepoch.h"

namespace {

using recorder::LiveEpochAssembler;
using recorder::TrackPointRecord;

// "$<body>*HH\r\n" with the XOR of the body's characters.
std::string sentence(const std::string& body) {
  unsigned x = 0;
  for (unsigned char c : body) x ^= c;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  return "$" + body + tail;
}

// One epoch of a receiver, its three sentences.
struct Epoch {
  std::string gga, rmc, vtg;
};

// 31 Dec 2024 23:59:59 and 1 Jan 2025 00:00:00 UTC, a metre apart in the south-west, 8 then 5
// satellites, 54.7 then 61.2 degrees, 10.2 then 11.5 km/h.
const Epoch kBeforeMidnight{
    sentence("GPGGA,235959.00,3342.1234,S,07012.5678,W,1,08,1.0,180.6,M,-33.9,M,,"),
    sentence("GPRMC,235959.00,A,3342.1234,S,07012.5678,W,5.5,54.7,311224,,,A"),
    sentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A"),
};
const Epoch kMidnight{
    sentence("GPGGA,000000.00,3342.1240,S,07012.5690,W,1,05,1.2,181.2,M,-33.9,M,,"),
    sentence("GPRMC,000000.00,A,3342.1240,S,07012.5690,W,6.2,61.2,010125,,,A"),
    sentence("GPVTG,61.2,T,60.0,M,6.2,N,11.5,K,A"),
};

struct Expected {
  double time;
  int day, month, year;
  double latitude, longitude;
  int altitude;
  float kmh, knots, course, magnetic;
};

// By the format: ddmm.mmmm is degrees and minutes, S and W negative; altitude metres + 2000.
const Expected kBeforeMidnightPoint{235959, 31, 12, 24, -(33 + 42.1234 / 60), -(70 + 12.5678 / 60), 2180,
                                    10.2f, 5.5f, 54.7f, 54.7f};
const Expected kMidnightPoint{0, 1, 1, 25, -(33 + 42.1240 / 60), -(70 + 12.5690 / 60), 2181, 11.5f, 6.2f, 61.2f, 60.0f};

void expectPoint(const TrackPointRecord& p, const Expected& e, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_DOUBLE_EQ(p.time, e.time);
  EXPECT_EQ(p.day, e.day);
  EXPECT_EQ(p.month, e.month);
  EXPECT_EQ(p.year, e.year);
  EXPECT_NEAR(p.latitude, e.latitude, 1e-12);
  EXPECT_NEAR(p.longitude, e.longitude, 1e-12);
  EXPECT_EQ(p.altitude, e.altitude);
  EXPECT_FLOAT_EQ(p.speedKmh, e.kmh);
  EXPECT_FLOAT_EQ(p.speedKnots, e.knots);
  EXPECT_FLOAT_EQ(p.trueCourse, e.course);
  EXPECT_FLOAT_EQ(p.magneticCourse, e.magnetic);
}

// Feeds lines; returns the points in the order they came.
std::vector<TrackPointRecord> feedAll(LiveEpochAssembler& a, const std::vector<std::string>& lines) {
  std::vector<TrackPointRecord> points;
  for (const std::string& line : lines) {
    if (auto out = a.feed(line); out.point) points.push_back(*out.point);
  }
  return points;
}

enum class Order { GgaRmcVtg, RmcGgaVtg, RmcVtgGga };

std::vector<std::string> inOrder(const Epoch& e, Order o) {
  switch (o) {
    case Order::GgaRmcVtg: return {e.gga, e.rmc, e.vtg};
    case Order::RmcGgaVtg: return {e.rmc, e.gga, e.vtg};
    case Order::RmcVtgGga: return {e.rmc, e.vtg, e.gga};
  }
  return {};
}

class EpochOrder : public ::testing::TestWithParam<Order> {};

// Each order gives one point per epoch with that epoch's date, time, position and speed, also
// at midnight where pairing a position with the next epoch's date puts it on the wrong day.
TEST_P(EpochOrder, OnePointPerEpochWithItsOwnFields) {
  recorder::CTrackApi store;
  store.SetTimeZone(0, 0);
  LiveEpochAssembler a(store);
  std::vector<std::string> lines = inOrder(kBeforeMidnight, GetParam());
  for (const std::string& l : inOrder(kMidnight, GetParam())) lines.push_back(l);
  const std::vector<TrackPointRecord> points = feedAll(a, lines);
  ASSERT_EQ(points.size(), 2u);
  expectPoint(points[0], kBeforeMidnightPoint, "23:59:59");
  expectPoint(points[1], kMidnightPoint, "00:00:00");
}

// The zone moves time and date together: 5 hours west is still the old year.
TEST_P(EpochOrder, TheZoneShiftMovesTheDateToo) {
  recorder::CTrackApi store;
  store.SetTimeZone(0, -5);
  LiveEpochAssembler a(store);
  std::vector<std::string> lines = inOrder(kBeforeMidnight, GetParam());
  for (const std::string& l : inOrder(kMidnight, GetParam())) lines.push_back(l);
  const std::vector<TrackPointRecord> points = feedAll(a, lines);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].time, 185959);
  EXPECT_EQ(points[0].day, 31);
  EXPECT_DOUBLE_EQ(points[1].time, 190000);
  EXPECT_EQ(points[1].day, 31);
  EXPECT_EQ(points[1].month, 12);
  EXPECT_EQ(points[1].year, 24);
}

INSTANTIATE_TEST_SUITE_P(Orders, EpochOrder, ::testing::Values(Order::GgaRmcVtg, Order::RmcGgaVtg, Order::RmcVtgGga),
                         [](const auto& info) {
                           switch (info.param) {
                             case Order::GgaRmcVtg: return std::string("GgaRmcVtg");
                             case Order::RmcGgaVtg: return std::string("RmcGgaVtg");
                             case Order::RmcVtgGga: return std::string("RmcVtgGga");
                           }
                           return std::string();
                         });

// What adds no point, and what a GGA reports for the satellite notice.
TEST(LiveEpoch, IncompleteDamagedAndForeignInputAddsNothing) {
  const std::string noFix = sentence("GPGGA,120000.00,,,,,0,00,,,M,,M,,");
  const std::string twoSats = sentence("GPGGA,120001.00,4807.0380,N,01131.0000,E,1,02,9.9,545.4,M,46.9,M,,");
  const std::string fourSats = sentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,46.9,M,,");
  const std::string rmc0 = sentence("GPRMC,120000.00,V,,,,,,,010624,,,N");
  const std::string rmc1 = sentence("GPRMC,120001.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A");
  const std::string rmc2 = sentence("GPRMC,120002.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A");
  const std::string vtg = sentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A");
  std::string badSum = twoSats;
  badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
  // Well formed, checksum right, but longer than any line the reader hands over.
  const std::string longGga =
      sentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,46.9,M,," + std::string(5000, '0'));

  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> satellites;  // what each GGA reported, in order
    size_t points;
  };
  const std::vector<Case> cases = {
      {"no RMC", {fourSats, vtg}, {4}, 0},
      {"no VTG", {fourSats, rmc2}, {4}, 0},
      {"no GGA", {rmc2, vtg}, {}, 0},
      {"no fix", {noFix, rmc0, vtg}, {0}, 0},
      {"two satellites", {twoSats, rmc1, vtg}, {2}, 0},
      {"four satellites", {fourSats, rmc2, vtg}, {4}, 1},
      {"VTG before any epoch", {vtg, fourSats, rmc2}, {4}, 0},
      {"a second VTG adds nothing more", {fourSats, rmc2, vtg, vtg}, {4}, 1},
      {"a repeated GGA is no news", {fourSats, fourSats, rmc2, vtg}, {4}, 1},
      {"an RMC of another time starts over", {fourSats, rmc1, vtg}, {4}, 0},
      {"bad checksum", {badSum, rmc1, vtg}, {}, 0},
      {"a 5,000-byte line", {longGga, rmc2, vtg}, {}, 0},
      {"junk and other talkers",
       {"$GPGGA", "$GPRMC,,,,", "garbage\r\n",
        sentence("GNGGA,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,,M,,"),
        sentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"), rmc2, vtg},
       {0},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder::CTrackApi store;
    LiveEpochAssembler a(store);
    std::vector<int> reported;
    size_t points = 0;
    for (const std::string& line : c.lines) {
      const LiveEpochAssembler::Outcome out = a.feed(line);
      if (out.satellites) reported.push_back(*out.satellites);
      if (out.point) ++points;
    }
    EXPECT_EQ(reported, c.satellites);
    EXPECT_EQ(points, c.points);
  }
}

// A position out of range, or a time that is no time of day, is dropped; the next epoch counts.
TEST(LiveEpoch, ImplausibleEpochsAreDroppedAndTheNextCounts) {
  recorder::CTrackApi store;
  LiveEpochAssembler a(store);
  const std::vector<TrackPointRecord> points = feedAll(
      a, {sentence("GPGGA,120000.00,9507.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          sentence("GPRMC,120000.00,A,9507.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          sentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A"),
          sentence("GPGGA,126100.00,4807.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          sentence("GPRMC,126100.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          sentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A"),
          sentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          sentence("GPRMC,120002.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          sentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A")});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(points[0].time, 120002);
  EXPECT_NEAR(points[0].latitude, 48 + 7.038 / 60, 1e-12);
}

}  // namespace
