// recsim's NMEA tracking mode: the city track stays in the city at plausible speeds, coordinates
// are written to the ten-thousandth of a minute (rounding into the next degree), the
// command-line forms of the schedule are read as documented, and what the program sends is what
// gpsd's own decoder reads as its ground truth.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
  for (const char* bad : {"", "3", "3@", "@3", "3@1,", "x@1", "100@1"})
    EXPECT_FALSE(recsim::parseSatelliteSchedule(bad)) << bad;
  for (const char* bad : {"", "3", "3+", "+3", "-1+2"}) EXPECT_FALSE(recsim::parseSilence(bad)) << bad;
  EXPECT_EQ(recsim::parseOrder("rmc-vtg-gga"), recsim::SentenceOrder::RmcVtgGga);
  EXPECT_EQ(recsim::parseOrder("vtg-gga-rmc"), recsim::SentenceOrder::VtgGgaRmc);
  EXPECT_EQ(recsim::parseOrder("rmc-gga"), recsim::SentenceOrder::RmcGga);
  for (const char* bad : {"", "gga", "gga-rmc-vtg-gga", "gga-gga-rmc", "vtg-rmc", "GGA-RMC-VTG"})
    EXPECT_FALSE(recsim::parseOrder(bad)) << bad;
  EXPECT_TRUE(recsim::validTalker("GN"));
  for (const char* bad : {"", "G", "gp", "GPS", "G1"}) EXPECT_FALSE(recsim::validTalker(bad)) << bad;
}

// Standard output of a shell command line; the exit status in `status`.
std::string output(const std::string& command, int& status) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int w = ::pclose(p);
  status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return out;
}

// The program in tracking mode (ten times program speed, a wide margin after the last epoch), its
// bytes captured, read back by gpsdecode: each fix epoch is a 3D report at the truth's UTC
// second, position to the ten-thousandth of a minute, speed to the tenth of a knot and course to
// the tenth of a degree; the epochs with two satellites are reports without a fix; the silent
// epoch is not there at all. So for every talker, sentence order, and with VTGs sent empty.
class RecsimForGpsd : public ::testing::TestWithParam<const char*> {};

TEST_P(RecsimForGpsd, GpsdReadsTheProgramsEpochsAsItsTruth) {
  namespace fs = std::filesystem;
  std::string name = std::string("recsim_tracking_") + std::to_string(::getpid()) + "_" + GetParam();
  for (char& c : name) {
    if (c == ' ' || c == '-') c = '_';
  }
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::create_directories(dir);
  int status = -1;
  output("cd '" + dir.string() + "' && PLATFORM_TIME_SCALE=0.1 '" RECSIM_PATH
         "' --nmea-track " + std::string(GetParam()) +
             " --satellites 8@0,2@3,8@5 --silence 7+1 --fixes 12 --truth truth.csv --capture cap --seconds 30 2>&1",
         status);
  ASSERT_EQ(status, 0);

  struct Truth {
    double latitude, longitude, kmh;
    bool fix;
  };
  std::map<long long, Truth> truth;  // by UTC second
  std::ifstream csv(dir / "truth.csv");
  std::string line;
  std::getline(csv, line);
  ASSERT_EQ(line, "epoch,utc,latitude,longitude,height,kmh,fix");
  while (std::getline(csv, line)) {
    long long epoch, utc;
    double lat, lon, height, kmh;
    int fix;
    ASSERT_EQ(
        std::sscanf(line.c_str(), "%lld,%lld,%lf,%lf,%lf,%lf,%d", &epoch, &utc, &lat, &lon, &height, &kmh, &fix), 7)
        << line;
    truth[utc] = {lat, lon, kmh, fix != 0};
  }
  ASSERT_EQ(truth.size(), 12u);

  const std::string decoded = output("gpsdecode < '" + (dir / "cap.unit.bin").string() + "'", status);
  ASSERT_EQ(status, 0);
  std::map<long long, bool> reported;  // UTC second: with a 3D fix
  std::istringstream in(decoded);
  const double minute = 1.0 / 60 / 10000;
  while (std::getline(in, line)) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (o.value("class").toString() != "TPV" || !o.contains("time")) continue;
    const QString when = o.value("time").toString();
    int y, mo, d, h, mi, sec;
    ASSERT_EQ(std::sscanf(when.toStdString().c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec), 6);
    // 2024-06-30 is day 19904 after 1970-01-01; the track stays within a few minutes of it.
    const long long utc = ((19904LL + (d == 30 ? 0 : 1)) * 24 + h) * 3600 + mi * 60 + sec;
    ASSERT_TRUE(truth.count(utc)) << "a report at " << when.toStdString() << " that recsim never sent";
    const Truth& t = truth[utc];
    const bool fix = o.value("mode").toInt() == 3;
    reported[utc] = fix;
    EXPECT_EQ(fix, t.fix) << when.toStdString();
    if (!fix) continue;
    EXPECT_NEAR(o.value("lat").toDouble(), t.latitude, minute / 2 + 1e-9) << when.toStdString();
    EXPECT_NEAR(o.value("lon").toDouble(), t.longitude, minute / 2 + 1e-9) << when.toStdString();
    EXPECT_NEAR(o.value("speed").toDouble(), t.kmh / 3.6, 0.05 * 0.5144 + 1e-6) << when.toStdString();
    // The course is the way to the next fix (the last one has none to go to).
    const Truth& next = truth.count(utc + 1) ? truth[utc + 1] : t;
    recsim::TruthFix from, to;
    from.latitude = t.latitude;
    from.longitude = t.longitude;
    to.latitude = next.latitude;
    to.longitude = next.longitude;
    EXPECT_NEAR(o.value("track").toDouble(), recsim::fixFields(from, to).course, 0.05 + 1e-6) << when.toStdString();
  }
  // gpsd may not report the very first epoch (it has not seen a whole cycle yet); every other one
  // is there, but the silent one.
  int expected = 0;
  for (auto it = std::next(truth.begin()); it != truth.end(); ++it) {
    const bool silent = it->first == truth.begin()->first + 7;
    EXPECT_EQ(reported.count(it->first) == 1, !silent) << "UTC second " << it->first;
    expected += !silent;
  }
  EXPECT_GE(static_cast<int>(reported.size()), expected);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Receivers, RecsimForGpsd,
                         // gpsd reads a cycle that begins with RMC in one piece; one that begins
                         // with GGA it reports twice a second once it has lost a fix.
                         ::testing::Values("--order rmc-vtg-gga", "--order vtg-rmc-gga --talker GN --empty-vtg",
                                           "--order rmc-gga --talker GL"),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
