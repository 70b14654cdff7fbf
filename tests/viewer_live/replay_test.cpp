// Sentences another program wrote: gpsbabel turns a generated GPX track into NMEA and plays it,
// at its own pace, into one end of a socat pseudo-terminal pair; the viewer follows the other end
// as "5820 PORT". The live points must be what gpsbabel itself reads from socat's copy of the
// bytes: date, time, position, speed and course from the RMC sentences, altitude from the GGA.
//
// (gpsbabel writes RMC before GGA; read with both at once, gpsbabel 1.8 joins each GGA position to
// the next RMC's time, the very pairing the viewer must not make, so each kind is read alone.)
#include <gtest/gtest.h>

#include <QProcess>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"
#include "tests/viewer_live/livefixture.h"

namespace {

namespace fs = std::filesystem;
using livetest::LiveFixture;

struct GpxFix {
  int64_t utc;
  double latitude, longitude, elevation, speedMps, course;
};

// Thirty seconds of driving in the synthetic city across midnight at the turn of 2024.
std::vector<GpxFix> makeTrack() {
  platform::CivilTime begin;
  begin.date = {2024, 12, 31};
  begin.hour = 23;
  begin.minute = 59;
  begin.second = 45;
  const int64_t start = platform::secondsFromCivil(begin);
  std::vector<GpxFix> track;
  double lat = 37.801234, lon = -121.712345;
  for (int i = 0; i < 30; ++i) {
    GpxFix f{start + i, lat, lon, 60.25 + i * 1.5, 2.0 + (i % 7) * 2.5, std::fmod(20.0 + i * 11.0, 360.0)};
    track.push_back(f);
    lat += f.speedMps * std::cos(f.course * M_PI / 180) / 111320.0;
    lon += f.speedMps * std::sin(f.course * M_PI / 180) / (111320.0 * std::cos(lat * M_PI / 180));
  }
  return track;
}

void writeGpx(const fs::path& path, const std::vector<GpxFix>& track) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"viewer_live_replay_tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
         "<trk><name>replay</name><trkseg>\n";
  for (const GpxFix& f : track) {
    const platform::CivilTime t = platform::civilFromSeconds(f.utc);
    out << platform::cformat(
        "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.2f</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>"
        "<course>%.2f</course><speed>%.3f</speed><fix>3d</fix><sat>7</sat></trkpt>\n",
        f.latitude, f.longitude, f.elevation, t.date.year, t.date.month, t.date.day, t.hour, t.minute, t.second,
        f.course, f.speedMps);
  }
  out << "</trkseg></trk></gpx>\n";
}

// gpsbabel's unicsv rows as maps from the header's column names.
std::vector<std::map<std::string, std::string>> readUnicsv(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::map<std::string, std::string>> rows;
  std::string line;
  std::vector<std::string> names;
  auto split = [](std::string l) {
    if (!l.empty() && l.back() == '\r') l.pop_back();  // unicsv ends its lines in CR LF
    std::vector<std::string> f;
    std::stringstream s(l);
    std::string x;
    while (std::getline(s, x, ',')) f.push_back(x);
    return f;
  };
  if (!std::getline(in, line)) return rows;
  names = split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size() && i < f.size(); ++i) row[names[i]] = f[i];
    rows.push_back(row);
  }
  return rows;
}

bool runGpsbabel(const QStringList& args, QString& error) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("gpsbabel", args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = "gpsbabel " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
    return false;
  }
  return true;
}

TEST_F(LiveFixture, GpsbabelsSentencesBecomeTheFixesGpsbabelReads) {
  tolerateWatchdog();
  const fs::path dir = vtest::freshFolder(vtest::testName());
  const std::vector<GpxFix> track = makeTrack();
  writeGpx(dir / "track.gpx", track);

  const fs::path sender = dir / "ptyA", receiver = dir / "ptyB", copy = dir / "sent.nmea";
  QProcess socat;
  socat.start("socat", {"-r", QString::fromStdString(copy.string()),
                        QString::fromStdString("pty,raw,echo=0,link=" + sender.string()),
                        QString::fromStdString("pty,raw,echo=0,link=" + receiver.string())});
  ASSERT_TRUE(socat.waitForStarted(10000)) << "socat did not start";
  ASSERT_TRUE(vtest::pumpUntil([&] { return fs::exists(sender) && fs::exists(receiver); }, 20000));

  ASSERT_TRUE(start());
  useReceiverAt(receiver.string(), -8);
  ASSERT_NE(openRealTime(), nullptr);
  ASSERT_TRUE(live().running());

  // gpsbabel plays the track into the other end, pausing between the groups of one fix.
  QProcess babel;
  babel.setProcessChannelMode(QProcess::MergedChannels);
  babel.start("gpsbabel", {"-t", "-i", "gpx", "-f", QString::fromStdString((dir / "track.gpx").string()), "-o",
                           "nmea,pause=0.1", "-F", QString::fromStdString(sender.string())});
  ASSERT_TRUE(babel.waitForStarted(10000));
  ASSERT_TRUE(vtest::pumpUntil([&] { return babel.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(babel.exitCode(), 0) << babel.readAll().toStdString();
  ASSERT_TRUE(vtest::pumpUntil([&] { return live().pointsAdded() == 30; }, 20000)) << live().pointsAdded();
  vtest::pump(200);
  const std::vector<recorder::TrackPointRecord> points = livePoints();
  closeRealTime();
  ::kill(static_cast<pid_t>(socat.processId()), SIGTERM);
  socat.waitForFinished(10000);

  QString error;
  const QString sent = QString::fromStdString(copy.string());
  ASSERT_TRUE(runGpsbabel({"-t", "-i", "nmea,gpgga=0", "-f", sent, "-o", "unicsv", "-F",
                           QString::fromStdString((dir / "rmc.csv").string())},
                          error))
      << error.toStdString();
  ASSERT_TRUE(runGpsbabel({"-t", "-i", "nmea,gprmc=0,date=20241231", "-f", sent, "-o", "unicsv", "-F",
                           QString::fromStdString((dir / "gga.csv").string())},
                          error))
      << error.toStdString();
  const auto rmc = readUnicsv(dir / "rmc.csv");
  const auto gga = readUnicsv(dir / "gga.csv");
  ASSERT_EQ(rmc.size(), 30u);
  ASSERT_EQ(gga.size(), 30u);
  ASSERT_EQ(points.size(), 30u);
  std::map<std::string, double> altitudeAt;  // by time of day: GGA carries no date
  for (const auto& row : gga) altitudeAt[row.at("Time")] = platform::leadingDouble(row.at("Altitude"));
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE("fix " + std::to_string(i));
    const recorder::TrackPointRecord& p = points[i];
    const auto& row = rmc[i];
    platform::CivilTime utc;
    ASSERT_EQ(std::sscanf(row.at("Date").c_str(), "%d/%d/%d", &utc.date.year, &utc.date.month, &utc.date.day), 3);
    ASSERT_EQ(std::sscanf(row.at("Time").c_str(), "%d:%d:%d", &utc.hour, &utc.minute, &utc.second), 3);
    const platform::CivilTime local = platform::civilFromSeconds(platform::secondsFromCivil(utc) - 8 * 3600);
    EXPECT_DOUBLE_EQ(p.time, local.hour * 10000.0 + local.minute * 100.0 + local.second);
    EXPECT_EQ(p.day, local.date.day);
    EXPECT_EQ(p.month, local.date.month);
    EXPECT_EQ(p.year, local.date.year - 2000);
    EXPECT_NEAR(p.latitude, platform::leadingDouble(row.at("Latitude")), 1e-6);
    EXPECT_NEAR(p.longitude, platform::leadingDouble(row.at("Longitude")), 1e-6);
    EXPECT_NEAR(p.speedKmh / 3.6, platform::leadingDouble(row.at("Speed")), 0.006);
    EXPECT_NEAR(p.trueCourse, platform::leadingDouble(row.at("Course")), 0.06);
    ASSERT_TRUE(altitudeAt.count(row.at("Time")));
    EXPECT_EQ(int(p.altitude) - 2000, int(std::trunc(altitudeAt[row.at("Time")])));
  }
}

}  // namespace
