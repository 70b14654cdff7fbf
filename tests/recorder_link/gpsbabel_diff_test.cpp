// gpsbabel writes NMEA from a generated GPX track; nmeadump (our parsers) must give the track back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"

namespace {

struct TrackFix {
  int64_t seconds;  // since 1970, UTC
  int millis;
  double latitude, longitude;
  double elevation;
  double speedMps;
  double course;
  int satellites;
};

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    if (::pclose(p) != 0) out.insert(0, "FAILED\n");
  }
  return out;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream s(line);
  std::string f;
  while (std::getline(s, f, ',')) fields.push_back(f);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// A track of about a thousand fixes: southern latitudes below ten degrees up across the equator,
// western longitudes across the prime meridian, altitudes below and above sea level, fractions of
// seconds, midnight at the turn of a year. Coordinates lie on the thousandth-of-a-minute grid
// that gpsbabel writes, so the text carries them exactly.
std::vector<TrackFix> makeTrack() {
  std::vector<TrackFix> track;
  platform::CivilTime begin;
  begin.date = {2024, 12, 31};
  begin.hour = 23;
  begin.minute = 50;
  const int64_t start = platform::secondsFromCivil(begin);
  for (int i = 0; i < 1000; ++i) {
    TrackFix f;
    const int64_t ms = int64_t(i) * 1250;
    f.seconds = start + ms / 1000;
    f.millis = int(ms % 1000);
    const int64_t latThousandths = -9 * 60000 - 54321 + int64_t(i) * 611;   // from 9°54.321' S
    const int64_t lonThousandths = -30000 + int64_t(i) * 67 + (i % 7) * 3;  // from 0°30' W
    f.latitude = double(latThousandths) / 60000.0;
    f.longitude = double(lonThousandths) / 60000.0;
    f.elevation = -57.25 + double(i) * 3.1;
    f.speedMps = double(i % 97) * 0.73;
    f.course = std::fmod(double(i) * 7.3, 360.0);
    f.satellites = 4 + i % 9;
    track.push_back(f);
  }
  return track;
}

TEST(GpsbabelDifferential, ParsedFixesMatchTheTrack) {
  const std::vector<TrackFix> track = makeTrack();
  const std::string dir = std::string(PROJECT_BINARY_DIR) + "/testhome/recorder_link_tests/gpsbabel";
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string gpx = dir + "/track.gpx";
  const std::string nmea = dir + "/track.nmea";
  {
    std::ofstream out(gpx);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"recorder_link_tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           "<trk><name>generated</name><trkseg>\n";
    for (const TrackFix& f : track) {
      const platform::CivilTime t = platform::civilFromSeconds(f.seconds);
      out << platform::cformat(
          "<trkpt lat=\"%.10f\" lon=\"%.10f\"><ele>%.3f</ele>"
          "<time>%04d-%02d-%02dT%02d:%02d:%02d.%03dZ</time><course>%.3f</course><speed>%.4f</speed>"
          "<fix>3d</fix><sat>%d</sat></trkpt>\n",
          f.latitude, f.longitude, f.elevation, t.date.year, t.date.month, t.date.day, t.hour, t.minute,
          t.second, f.millis, f.course, f.speedMps, f.satellites);
    }
    out << "</trkseg></trk></gpx>\n";
  }
  const std::string babel =
      run("gpsbabel -t -i gpx -f '" + gpx + "' -o nmea -F '" + nmea + "' 2>&1 && echo done");
  ASSERT_NE(babel.find("done"), std::string::npos) << "gpsbabel failed: " << babel;

  const std::string csv = run(std::string("'") + NMEADUMP_PATH + "' '" + nmea + "' 2>/dev/null");
  std::stringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line, "time,date,latitude,longitude,speed_kmh,speed_knots,course,altitude,satellites");
  size_t i = 0;
  int mismatches = 0;
  while (std::getline(lines, line) && i < track.size()) {
    const TrackFix& f = track[i++];
    const std::vector<std::string> c = split(line);
    ASSERT_EQ(c.size(), 9u) << line;
    const platform::CivilTime t = platform::civilFromSeconds(f.seconds);
    const double time = t.hour * 10000 + t.minute * 100 + t.second + f.millis / 1000.0;
    const double kmh = f.speedMps * 3.6;
    const double knots = f.speedMps * 3600.0 / 1852.0;
    const bool same =
        std::fabs(platform::leadingDouble(c[0]) - time) < 5e-4 &&
        c[1] == platform::cformat("%04d-%02d-%02d", t.date.year, t.date.month, t.date.day) &&
        std::fabs(platform::leadingDouble(c[2]) - f.latitude) <= 1e-6 &&
        std::fabs(platform::leadingDouble(c[3]) - f.longitude) <= 1e-6 &&
        std::fabs(platform::leadingDouble(c[4]) - kmh) < 1.5e-3 &&
        std::fabs(platform::leadingDouble(c[5]) - knots) < 1.5e-3 &&
        std::fabs(platform::leadingDouble(c[6]) - f.course) < 1.5e-3 &&
        platform::leadingInt(c[7]) == int64_t(std::trunc(f.elevation)) && !c[7].empty() &&
        platform::leadingInt(c[8]) == f.satellites;
    if (!same && ++mismatches <= 5) ADD_FAILURE() << "fix " << i - 1 << ": " << line;
  }
  EXPECT_EQ(i, track.size()) << "fixes read back";
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
