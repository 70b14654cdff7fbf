// The live epoch assembler on sentences written by hand: one point per epoch with that epoch's
// own fields in every sentence order and from every talker (also across midnight and the turn of
// a year), with or without VTGs, full or empty; nothing without a date or three satellites, and
// damaged or foreign lines ignored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/ctrackapi.h"
#include "recorder/liveepoch.h"
#include "tools/recsim/simcodec.h"

namespace {

using recorder::LiveEpochAssembler;
using recorder::TrackPointRecord;
// The simulated receiver's own codec writes "$<body>*HH\r\n".
using recsim::nmeaSentence;

// One epoch of a receiver, its three sentences.
struct Epoch {
  std::string gga, rmc, vtg;
};

// 31 Dec 2024 23:59:59 and 1 Jan 2025 00:00:00 UTC, a metre apart in the south-west, 8 then 5
// satellites, 54.7 then 61.2 degrees, 10.2 then 11.5 km/h.
const Epoch kBeforeMidnight{
    nmeaSentence("GPGGA,235959.00,3342.1234,S,07012.5678,W,1,08,1.0,180.6,M,-33.9,M,,"),
    nmeaSentence("GPRMC,235959.00,A,3342.1234,S,07012.5678,W,5.5,54.7,311224,,,A"),
    nmeaSentence("GPVTG,54.7,T,,M,5.5,N,10.2,K,A"),
};
const Epoch kMidnight{
    nmeaSentence("GPGGA,000000.00,3342.1240,S,07012.5690,W,1,05,1.2,181.2,M,-33.9,M,,"),
    nmeaSentence("GPRMC,000000.00,A,3342.1240,S,07012.5690,W,6.2,61.2,010125,,,A"),
    nmeaSentence("GPVTG,61.2,T,60.0,M,6.2,N,11.5,K,A"),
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

// A receiver's cycle, its three sentences in order: G for GGA, R for RMC, V for VTG.
const char* const kOrders[] = {"GRV", "RGV", "RVG", "GVR", "VGR", "VRG"};

std::vector<std::string> inOrder(const Epoch& e, std::string_view order) {
  std::vector<std::string> lines;
  for (char c : order) lines.push_back(c == 'G' ? e.gga : c == 'R' ? e.rmc : e.vtg);
  return lines;
}

class EpochOrder : public ::testing::TestWithParam<const char*> {};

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

INSTANTIATE_TEST_SUITE_P(Orders, EpochOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param); });

// ---- streams of today's receivers

// A receiver's stream, written by hand from the format: twelve epochs a second apart from
// 12:00:00 UTC on 15 May 2024, named by `talker`, in `order` (without V: it sends no VTG), with
// VTGs that are full or empty ("$GPVTG,,T,,M,,N,,K,N"), and a motion that changes every second
// (by 2.5 knots or more and by 47 degrees) or stays the same.
struct Stream {
  std::string talker = "GP";
  std::string order = "GRV";
  bool emptyVtg = false;
  bool changing = true;
  int skip = 0;  // the reader starts this many lines into the stream
};

constexpr int kEpochs = 12;

struct Motion {
  double knots, course;
};

Motion motionAt(const Stream& s, int i) {
  if (!s.changing) return {12.0, 90.0};
  return {3.0 + (i % 5) * 2.5, std::fmod(20.0 + i * 47.0, 360.0)};
}

// Its lines, and for each line the epoch it belongs to.
struct Lines {
  std::vector<std::string> text;
  std::vector<int> epoch;
  std::vector<char> kind;
};

Lines linesOf(const Stream& s) {
  Lines all;
  for (int i = 0; i < kEpochs; ++i) {
    char hms[16], lat[16], buffer[160];
    std::snprintf(hms, sizeof hms, "12%02d%02d.00", i / 60, i % 60);
    std::snprintf(lat, sizeof lat, "3750.%04d", 123 * i);
    const Motion m = motionAt(s, i);
    for (char c : s.order) {
      if (c == 'G') {
        std::snprintf(buffer, sizeof buffer, "%sGGA,%s,%s,N,12140.0000,W,1,08,1.0,50.0,M,-30.0,M,,", s.talker.c_str(),
                      hms, lat);
      } else if (c == 'R') {
        std::snprintf(buffer, sizeof buffer, "%sRMC,%s,A,%s,N,12140.0000,W,%.1f,%.1f,150524,,,A", s.talker.c_str(),
                      hms, lat, m.knots, m.course);
      } else if (s.emptyVtg) {
        std::snprintf(buffer, sizeof buffer, "%sVTG,,T,,M,,N,,K,N", s.talker.c_str());
      } else {
        std::snprintf(buffer, sizeof buffer, "%sVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", s.talker.c_str(), m.course, m.knots,
                      m.knots * 1.852);
      }
      all.text.push_back(nmeaSentence(buffer));
      all.epoch.push_back(i);
      all.kind.push_back(c);
    }
  }
  Lines heard;
  for (size_t k = size_t(s.skip); k < all.text.size(); ++k) {
    heard.text.push_back(all.text[k]);
    heard.epoch.push_back(all.epoch[k]);
    heard.kind.push_back(all.kind[k]);
  }
  return heard;
}

// Every epoch whose GGA and RMC were heard gives one point, in order, with its own time and
// position; its speed and course are its own VTG's when that was heard (exactly as sent), else
// its RMC's (knots to km/h), never another second's and never an empty field's 0. Once the
// receiver has shown its order (two cycles), each point comes with the last sentence of its
// own cycle, not a second later; the last one comes at the latest when the receiver pauses.
void checkStream(const Stream& s) {
  SCOPED_TRACE(s.talker + " " + s.order + (s.emptyVtg ? " empty VTG" : "") +
               (s.changing ? " changing" : " steady") + " from line " + std::to_string(s.skip));
  const Lines lines = linesOf(s);
  recorder::CTrackApi store;
  store.SetTimeZone(0, 0);
  LiveEpochAssembler a(store);
  std::vector<TrackPointRecord> points;
  std::vector<size_t> givenAt;
  for (size_t k = 0; k < lines.text.size(); ++k) {
    const LiveEpochAssembler::Outcome out = a.feed(lines.text[k]);
    if (out.satellites) EXPECT_EQ(*out.satellites, 8);
    if (!out.point) continue;
    points.push_back(*out.point);
    givenAt.push_back(k);
  }
  // The receiver pauses after its last sentence.
  if (const LiveEpochAssembler::Outcome out = a.flush(); out.point) {
    points.push_back(*out.point);
    givenAt.push_back(lines.text.size());
  }
  std::vector<int> expected;  // the epochs with both GGA and RMC heard
  std::vector<bool> ownVtg(kEpochs, false);
  std::vector<size_t> lastLine(kEpochs, 0);
  for (int i = 0; i < kEpochs; ++i) {
    int timed = 0;
    for (size_t k = 0; k < lines.text.size(); ++k) {
      if (lines.epoch[k] != i) continue;
      timed += lines.kind[k] != 'V';
      ownVtg[size_t(i)] = ownVtg[size_t(i)] || (lines.kind[k] == 'V' && !s.emptyVtg);
      lastLine[size_t(i)] = k;
    }
    if (timed == 2) expected.push_back(i);
  }
  ASSERT_EQ(points.size(), expected.size());
  for (size_t n = 0; n < points.size(); ++n) {
    const int i = expected[n];
    SCOPED_TRACE("epoch " + std::to_string(i));
    const TrackPointRecord& p = points[n];
    EXPECT_DOUBLE_EQ(p.time, 120000 + i);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.month, 5);
    EXPECT_EQ(p.year, 24);
    EXPECT_NEAR(p.latitude, 37 + (50 + 0.0123 * i) / 60, 1e-9);
    EXPECT_NEAR(p.longitude, -(121 + 40.0 / 60), 1e-9);
    EXPECT_EQ(p.altitude, 2050);
    const Motion m = motionAt(s, i);
    // The texts as sent: one decimal.
    const double knots = std::round(m.knots * 10) / 10, course = std::round(m.course * 10) / 10;
    const double vtgKmh = std::round(m.knots * 1.852 * 10) / 10;
    if (s.changing) {
      EXPECT_FLOAT_EQ(p.speedKnots, float(knots));
      EXPECT_FLOAT_EQ(p.speedKmh, ownVtg[size_t(i)] ? float(vtgKmh) : float(knots * 1.852));
      EXPECT_FLOAT_EQ(p.trueCourse, float(course));
      EXPECT_FLOAT_EQ(p.magneticCourse, float(course));
      if (n >= 2) EXPECT_LE(givenAt[n], lastLine[size_t(i)]) << "a second late";
    } else {
      // The same motion every second: another second's VTG says the same.
      EXPECT_NEAR(p.speedKnots, knots, 1e-5);
      EXPECT_NEAR(p.speedKmh, knots * 1.852, 0.05);
      EXPECT_FLOAT_EQ(p.trueCourse, float(course));
    }
  }
  using Place = LiveEpochAssembler::VtgPlace;
  if (s.changing) {
    const size_t v = s.order.find('V');
    const Place learnt = s.emptyVtg || v == std::string::npos ? Place::None
                         : v == 0                             ? Place::Before
                         : v == 1                             ? Place::Within
                                                              : Place::After;
    EXPECT_EQ(a.vtgPlace(), learnt);
  }
}

TEST(LiveEpochStreams, EveryOrderTalkerAndVtgKind) {
  const char* const talkers[] = {"GP", "GN", "GL", "GA", "GB"};
  int n = 0;
  for (const char* order : {"GRV", "RGV", "RVG", "GVR", "VGR", "VRG", "GR", "RG"}) {
    for (bool emptyVtg : {false, true}) {
      if (emptyVtg && std::string_view(order).size() == 2) continue;
      for (bool changing : {true, false}) {
        for (int skip = 0; skip < 3; ++skip) {
          Stream s;
          s.talker = talkers[n++ % 5];
          s.order = order;
          s.emptyVtg = emptyVtg;
          s.changing = changing;
          s.skip = skip;
          checkStream(s);
        }
      }
    }
  }
}

// A receiver that names its sentences by more than one talker (GPS's own, and the combined fix).
TEST(LiveEpochStreams, MixedTalkers) {
  recorder::CTrackApi store;
  LiveEpochAssembler a(store);
  const std::vector<TrackPointRecord> points =
      feedAll(a, {nmeaSentence("GNGGA,120000.00,3750.0000,N,12140.0000,W,1,12,0.8,50.0,M,-30.0,M,,"),
                  nmeaSentence("GPRMC,120000.00,A,3750.0000,N,12140.0000,W,5.5,265.0,150524,,,A"),
                  nmeaSentence("GNVTG,265.0,T,,M,5.5,N,10.2,K,A")});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_FLOAT_EQ(points[0].speedKmh, 10.2f);
  EXPECT_FLOAT_EQ(points[0].trueCourse, 265.0f);
}

// A 2 Hz receiver stamps two times in each second: each is an epoch and gives its point, so a
// whole second holds two.
TEST(LiveEpochStreams, TwoPointsASecondFromATwoHertzReceiver) {
  recorder::CTrackApi store;
  LiveEpochAssembler a(store);
  std::vector<std::string> lines;
  const char* const times[] = {"120000.00", "120000.50", "120001.00"};
  for (int i = 0; i < 3; ++i) {
    const std::string t = times[i];
    const std::string speed = std::to_string(5 + i) + ".0";
    lines.push_back(nmeaSentence("GPGGA," + t + ",3750.0000,N,12140.0000,W,1,08,1.0,50.0,M,-30.0,M,,"));
    lines.push_back(nmeaSentence("GPRMC," + t + ",A,3750.0000,N,12140.0000,W," + speed + ",90.0,150524,,,A"));
    lines.push_back(nmeaSentence("GPVTG,90.0,T,,M," + speed + ",N,1" + std::to_string(i) + ".0,K,A"));
  }
  const std::vector<TrackPointRecord> points = feedAll(a, lines);
  ASSERT_EQ(points.size(), 3u);
  // The zone shift keeps whole seconds: the two points of 12:00:00 share that time.
  EXPECT_DOUBLE_EQ(points[0].time, 120000);
  EXPECT_DOUBLE_EQ(points[1].time, 120000);
  EXPECT_DOUBLE_EQ(points[2].time, 120001);
  EXPECT_FLOAT_EQ(points[0].speedKmh, 10.0f);
  EXPECT_FLOAT_EQ(points[1].speedKmh, 11.0f);
  EXPECT_FLOAT_EQ(points[2].speedKmh, 12.0f);
}

// An empty field is no value: an empty VTG gives the RMC's motion (not 0 km/h and 0 degrees), a
// VTG without a course gives its speed and the RMC's course, and a VTG after a second's own VTG
// changes nothing of that second.
TEST(LiveEpochStreams, EmptyFieldsAreNoValue) {
  const std::string gga = nmeaSentence("GPGGA,120000.00,3748.0000,N,12143.0000,W,1,08,1.0,10.0,M,0.0,M,,");
  const std::string rmc = nmeaSentence("GPRMC,120000.00,A,3748.0000,N,12143.0000,W,5.5,265.0,200818,,,A");
  ASSERT_EQ(gga, "$GPGGA,120000.00,3748.0000,N,12143.0000,W,1,08,1.0,10.0,M,0.0,M,,*78\r\n");
  ASSERT_EQ(rmc, "$GPRMC,120000.00,A,3748.0000,N,12143.0000,W,5.5,265.0,200818,,,A*40\r\n");
  const std::string emptyVtg = "$GPVTG,,T,,M,,N,,K,N*2C\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    float kmh, knots, course;
  };
  const Case cases[] = {
      {"empty VTG", {gga, rmc, emptyVtg}, float(5.5 * 1.852), 5.5f, 265.0f},
      {"empty VTG first", {emptyVtg, rmc, gga}, float(5.5 * 1.852), 5.5f, 265.0f},
      {"no course", {gga, rmc, nmeaSentence("GPVTG,,T,,M,5.4,N,10.0,K,A")}, 10.0f, 5.4f, 265.0f},
      {"an empty VTG opens the next, no-fix second",
       {gga, rmc, "$GPVTG,265.0,T,,M,5.5,N,10.1,K,A*3C\r\n", emptyVtg, "$GPGGA,,,,,,0,,,,,,,,*66\r\n",
        "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
       10.1f, 5.5f, 265.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder::CTrackApi store;
    LiveEpochAssembler a(store);
    std::vector<TrackPointRecord> points = feedAll(a, c.lines);
    // A receiver whose order is not known yet: the second is complete when the next one begins.
    if (points.empty()) points = feedAll(a, {nmeaSentence("GPGGA,120001.00,3748.0000,N,12143.0000,W,1,08,1.0,10.0,M,0.0,M,,")});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].time, 120000);
    EXPECT_FLOAT_EQ(points[0].speedKmh, c.kmh);
    EXPECT_FLOAT_EQ(points[0].speedKnots, c.knots);
    EXPECT_FLOAT_EQ(points[0].trueCourse, c.course);
  }
}

// What adds no point, and what a GGA reports for the satellite notice.
TEST(LiveEpoch, IncompleteDamagedAndForeignInputAddsNothing) {
  const std::string noFix = nmeaSentence("GPGGA,120000.00,,,,,0,00,,,M,,M,,");
  const std::string twoSats = nmeaSentence("GPGGA,120001.00,4807.0380,N,01131.0000,E,1,02,9.9,545.4,M,46.9,M,,");
  const std::string fourSats = nmeaSentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,46.9,M,,");
  const std::string rmc0 = nmeaSentence("GPRMC,120000.00,V,,,,,,,010624,,,N");
  const std::string rmc1 = nmeaSentence("GPRMC,120001.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A");
  const std::string rmc2 = nmeaSentence("GPRMC,120002.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A");
  const std::string vtg = nmeaSentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A");
  std::string badSum = twoSats;
  badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
  // Well formed, checksum right, but longer than any line the reader hands over.
  const std::string longGga =
      nmeaSentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,46.9,M,," + std::string(5000, '0'));

  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> satellites;  // what each GGA reported, in order
    size_t points;
  };
  // The next second begins: an epoch that waited for a VTG that never came is complete.
  const std::string next = nmeaSentence("GPGGA,120003.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,46.9,M,,");
  const std::vector<Case> cases = {
      {"no RMC", {fourSats, vtg, next}, {4, 4}, 0},
      {"no VTG: the RMC's motion", {fourSats, rmc2, next}, {4, 4}, 1},
      {"no GGA", {rmc2, vtg, next}, {4}, 0},
      {"no fix", {noFix, rmc0, vtg, next}, {0, 4}, 0},
      {"two satellites", {twoSats, rmc1, vtg, next}, {2, 4}, 0},
      {"four satellites", {fourSats, rmc2, vtg}, {4}, 1},
      {"VTG first", {vtg, fourSats, rmc2}, {4}, 1},
      {"a second VTG adds nothing more", {fourSats, rmc2, vtg, vtg, next}, {4, 4}, 1},
      {"a repeated GGA is no news", {fourSats, fourSats, rmc2, vtg}, {4}, 1},
      {"an RMC of another time starts over", {fourSats, rmc1, vtg, next}, {4, 4}, 0},
      {"bad checksum", {badSum, rmc1, vtg, next}, {4}, 0},
      {"a 5,000-byte line", {longGga, rmc2, vtg, next}, {4}, 0},
      {"junk and other sentences",
       {"$GPGGA", "$GPRMC,,,,", "garbage\r\n", nmeaSentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"),
        nmeaSentence("PGRME,15.0,M,45.0,M,25.0,M"),
        nmeaSentence("GPGGAX,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,,M,,"),
        nmeaSentence("gpgga,120002.00,4807.0380,N,01131.0000,E,1,04,2.0,545.4,M,,M,,"), rmc2, vtg, next},
       {0, 4},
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
      a, {nmeaSentence("GPGGA,120000.00,9507.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          nmeaSentence("GPRMC,120000.00,A,9507.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          nmeaSentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A"),
          nmeaSentence("GPGGA,126100.00,4807.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          nmeaSentence("GPRMC,126100.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          nmeaSentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A"),
          nmeaSentence("GPGGA,120002.00,4807.0380,N,01131.0000,E,1,05,1.0,545.4,M,46.9,M,,"),
          nmeaSentence("GPRMC,120002.00,A,4807.0380,N,01131.0000,E,0.1,10.0,010624,,,A"),
          nmeaSentence("GPVTG,10.0,T,,M,0.1,N,0.2,K,A")});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(points[0].time, 120002);
  EXPECT_NEAR(points[0].latitude, 48 + 7.038 / 60, 1e-12);
}

}  // namespace
