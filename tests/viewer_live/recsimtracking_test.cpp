// recsim's NMEA tracking mode: the city track stays in the city at plausible speeds, coordinates
// are written to the ten-thousandth of a minute (rounding into the next degree), and the
// command-line forms of the schedule are read as documented.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/recsim/nmeatracking.h"

namespace {

TEST(RecsimTracking, TheCityTrackStaysInTheCityAtPlausibleSpeeds) {
  const std::vector<recsim::TruthFix> track = recsim::makeTrack(recsim::cityTrackShape(5000));
  ASSERT_EQ(track.size(), 5000u);
  for (size_t i = 0; i < track.size(); ++i) {
    const recsim::TruthFix& f = track[i];
    ASSERT_TRUE(f.latitude > 37.6832 && f.latitude < 37.9560 && f.longitude > -121.8560 && f.longitude < -121.5236)
        << "fix " << i << " at " << f.latitude << ", " << f.longitude;
    ASSERT_LE(f.speedKmh, 110u);
    if (i > 0) ASSERT_EQ(f.utcSeconds, track[i - 1].utcSeconds + 1);
  }
}

TEST(RecsimTracking, CoordinatesAndSchedules) {
  EXPECT_EQ(recsim::nmeaCoordinate(37.82, true), "3749.2000,N");
  EXPECT_EQ(recsim::nmeaCoordinate(-121.69, false), "12141.4000,W");
  EXPECT_EQ(recsim::nmeaCoordinate(37.99999999, true), "3800.0000,N");  // not 3760.0000
  EXPECT_EQ(recsim::nmeaCoordinate(-0.5, true), "0030.0000,S");

  const auto steps = recsim::parseSatelliteSchedule("0@0,2@5,9@10");
  ASSERT_TRUE(steps);
  recsim::NmeaTracking mode;
  mode.satellites = *steps;
  mode.silences = {*recsim::parseSilence("12+3")};
  const int expected[][3] = {{0, 0, 0}, {4, 0, 0}, {5, 2, 0}, {10, 9, 1}, {12, 9, 0}, {14, 9, 0}, {15, 9, 1}};
  for (const auto& e : expected) {
    EXPECT_EQ(mode.satellitesAt(e[0]), e[1]) << "epoch " << e[0];
    EXPECT_EQ(mode.givesFix(e[0]), e[2] != 0) << "epoch " << e[0];
  }
  for (const char* bad : {"", "3", "3@", "@3", "3@1,", "x@1", "100@1"}) EXPECT_FALSE(recsim::parseSatelliteSchedule(bad)) << bad;
  for (const char* bad : {"", "3", "3+", "+3", "-1+2"}) EXPECT_FALSE(recsim::parseSilence(bad)) << bad;
  EXPECT_EQ(recsim::parseOrder("rmc-vtg-gga"), recsim::SentenceOrder::RmcVtgGga);
  EXPECT_FALSE(recsim::parseOrder("vtg-gga-rmc"));
}

}  // namespace
