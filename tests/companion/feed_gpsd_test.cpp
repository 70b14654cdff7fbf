// The replay's NMEA feed read by gpsd, the way an outside mapping program would read it: socat
// joins the feed's port (COM2) to a second pseudo-terminal and keeps a raw copy of every byte;
// gpsd reads the second one and gpspipe prints gpsd's reports. Every replayed point must come
// back as a fix at the device's UTC time, and gpsbabel must read the same points from the copy.
//
// The recordings are dated within the last month, so gpsd's placing of two-digit years and GPS
// weeks cannot move them. The program clock runs ten times faster: one point every 100 ms.
#include <gtest/gtest.h>

#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "companion/ccontrolpage1.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "tests/support/testfiles.h"

using namespace companion;

namespace {

auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

namespace fs = std::filesystem;

// A point as the device recorded it: UTC seconds, degrees, knots.
struct DevicePoint {
  int64_t utc;
  double lat, lon, knots;
};

double ddmmDegrees(double v) {
  const double d = std::trunc(v / 100);
  return d + (v - d * 100) / 60;
}

// The file's records, read by hand: time hhmmss, date fields, ddmm.mmmm coordinates, km/h.
std::vector<DevicePoint> devicePoints(const pointgen::Generated& g) {
  std::vector<DevicePoint> out;
  for (const recorder::TrackPointRecord& r : g.records) {
    std::tm tm{};
    tm.tm_year = 100 + r.year;
    tm.tm_mon = r.month - 1;
    tm.tm_mday = r.day;
    const int t = static_cast<int>(r.time);
    tm.tm_hour = t / 10000;
    tm.tm_min = t / 100 % 100;
    tm.tm_sec = t % 100;
    out.push_back({static_cast<int64_t>(timegm(&tm)), ddmmDegrees(r.latitude), ddmmDegrees(r.longitude),
                   r.speedKmh / 1.852});
  }
  return out;
}

int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// socat, gpsd and gpspipe, each ended by its process id when the chain goes.
class GpsdChain {
 public:
  explicit GpsdChain(fs::path dir) : dir_(std::move(dir)) {}
  ~GpsdChain() {
    for (QProcess* p : {&pipe_, &gpsd_, &socat_}) {
      if (p->state() == QProcess::NotRunning) continue;
      ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
      if (!p->waitForFinished(10000)) ::kill(static_cast<pid_t>(p->processId()), SIGKILL), p->waitForFinished(10000);
    }
  }

  fs::path feedEnd() const { return dir_ / "feedA"; }
  fs::path capture() const { return dir_ / "feed.nmea"; }
  std::string reports() const { return readText(dir_ / "reports.json"); }

  bool start() {
    const fs::path gpsdEnd = dir_ / "feedB";
    socat_.start("socat", {"-r", QString::fromStdString(capture().string()),
                           QString::fromStdString("pty,raw,echo=0,link=" + feedEnd().string()),
                           QString::fromStdString("pty,raw,echo=0,link=" + gpsdEnd.string())});
    if (!socat_.waitForStarted(10000)) return fail("socat did not start");
    if (!comptest::pumpUntil([&] { return fs::exists(feedEnd()) && fs::exists(gpsdEnd); }, 20000))
      return fail("socat made no pseudo-terminals");
    const int port = freeLoopbackPort();
    if (port == 0) return fail("no free port");
    gpsd_.setProcessChannelMode(QProcess::MergedChannels);
    gpsd_.setStandardOutputFile(QString::fromStdString((dir_ / "gpsd.log").string()));
    const std::string gpsd = testsupport::systemProgram("gpsd");
    if (gpsd.empty()) return fail("gpsd is not installed (the set-up installs the gpsd package)");
    gpsd_.start(QString::fromStdString(gpsd), {"-N", "-n", "-b", "-S", QString::number(port), "-F",
                         QString::fromStdString((dir_ / "gpsd.sock").string()),
                         QString::fromStdString(gpsdEnd.string())});
    if (!gpsd_.waitForStarted(10000)) return fail("gpsd did not start");
    // gpspipe retries until gpsd listens; its first reports say gpsd has the device open.
    pipe_.setStandardOutputFile(QString::fromStdString((dir_ / "reports.json").string()));
    for (int tries = 0; tries < 60; ++tries) {
      pipe_.start("gpspipe", {"-w", QString::fromStdString("127.0.0.1:" + std::to_string(port))});
      if (!pipe_.waitForStarted(10000)) return fail("gpspipe did not start");
      if (comptest::pumpUntil([&] { return reports().find(gpsdEnd.string()) != std::string::npos; }, 1000)) return true;
      if (pipe_.state() == QProcess::Running) return true;  // connected, the device shows with the first data
      pipe_.waitForFinished(1000);
    }
    return fail("gpspipe could not reach gpsd");
  }

  std::string error;

 private:
  bool fail(const std::string& e) {
    error = e + "; gpsd said: " + readText(dir_ / "gpsd.log");
    return false;
  }

  fs::path dir_;
  QProcess socat_, gpsd_, pipe_;
};

struct Report {
  int64_t utc;
  double fraction;
  double lat, lon, knots;
  bool hasSpeed;
};

// The TPV reports with a position.
std::vector<Report> tpvReports(const std::string& json) {
  std::vector<Report> out;
  const std::regex time(R"("time":"(\d+)-(\d+)-(\d+)T(\d+):(\d+):(\d+)(\.\d+)?Z")");
  const std::regex lat(R"("lat":(-?[0-9.]+))"), lon(R"("lon":(-?[0-9.]+))"), speed(R"("speed":([0-9.]+))");
  std::istringstream in(json);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
    std::smatch t, a, o, v;
    if (!std::regex_search(line, t, time) || !std::regex_search(line, a, lat) || !std::regex_search(line, o, lon))
      continue;
    std::tm tm{};
    tm.tm_year = std::stoi(t[1]) - 1900;
    tm.tm_mon = std::stoi(t[2]) - 1;
    tm.tm_mday = std::stoi(t[3]);
    tm.tm_hour = std::stoi(t[4]);
    tm.tm_min = std::stoi(t[5]);
    tm.tm_sec = std::stoi(t[6]);
    Report r{static_cast<int64_t>(timegm(&tm)), t[7].matched ? std::stod("0" + t[7].str()) : 0.0,
             std::stod(a[1]), std::stod(o[1]), 0, false};
    if (std::regex_search(line, v, speed)) r.knots = std::stod(v[1]) / (1852.0 / 3600.0), r.hasSpeed = true;
    out.push_back(r);
  }
  return out;
}

struct Track {
  const char* name;
  double lat, lon;
  int daysAgo;
  int hour, minute, second;  // UTC start
};

pointgen::Generated makeTrack(const Track& t) {
  const std::time_t day = std::time(nullptr) - static_cast<std::time_t>(t.daysAgo) * 86400;
  std::tm tm{};
  gmtime_r(&day, &tm);
  pointgen::Options o;
  o.startYear = tm.tm_year + 1900, o.startMonth = tm.tm_mon + 1, o.startDay = tm.tm_mday;
  o.startHour = t.hour, o.startMinute = t.minute, o.startSecond = t.second;
  o.latitude = t.lat, o.longitude = t.lon;
  o.points = 25, o.movingRun = 3600, o.spikes = false, o.damaged = false;
  return pointgen::generate(o);
}

class FeedGpsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comptest::guiApp();
    comptest::clearSettings();
    dir = comptest::scratch("gpsd");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ::unsetenv("PLATFORM_COM_PORTS");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  fs::path dir;
};

}  // namespace

TEST_F(FeedGpsdTest, EveryReplayedPointComesBackFromGpsdAndGpsbabel) {
  GpsdChain chain(dir);
  ASSERT_TRUE(chain.start()) << chain.error;
  ::setenv("PLATFORM_COM_PORTS", ("COM2=" + chain.feedEnd().string()).c_str(), 1);

  struct Run {
    const char* name;
    int usePcTime;
    int timeZone;
    const char* tz;
    std::vector<Track> tracks;
  };
  // North-west across local midnight, south-east, and under 10 degrees (both coordinates padded)
  // across UTC midnight.
  const std::vector<Run> runs = {
      {"TIME ZONE -5", 0, -5, "UTC",
       {{"north-west", 45.5, -82.5, 20, 2, 59, 50}, {"south-east", -33.9, 151.2, 19, 12, 0, 0},
        {"under ten degrees", 5.5, 7.25, 18, 23, 59, 50}}},
      {"USE PC TIME in New York", 1, 0, "America/New_York",
       {{"north-west", 45.5, -82.5, 10, 2, 59, 50}, {"south-east", -33.9, 151.2, 9, 12, 0, 0},
        {"under ten degrees", 5.5, 7.25, 8, 23, 59, 50}}},
  };
  std::vector<DevicePoint> played;
  platform::ScopedTimeScale fast(0.1);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    ::setenv("TZ", run.tz, 1);
    ::tzset();
    platform::ScopedTestPrompts prompts(failTest);
    CTrackingSheet sheet("Meridane");
    sheet.settings.feedPort = "COM2";
    sheet.settings.feedBaud = 4800;
    sheet.settings.usePcTime = run.usePcTime;
    sheet.settings.timeZone = run.timeZone;
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      for (const Track& t : run.tracks) {
        SCOPED_TRACE(t.name);
        const pointgen::Generated g = makeTrack(t);
        const std::string path = (dir / (std::string(t.name) + std::to_string(t.daysAgo) + ".dat")).string();
        ASSERT_TRUE(pointgen::writeFile(path, g));
        s.playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(path));
        s.OnPlay();
        ASSERT_EQ(s.store().GetPointCount(0), static_cast<int>(g.records.size())) << "every point is replayed";
        if (run.usePcTime) EXPECT_NE(s.store().GetTimeZone(), 0);
        ASSERT_TRUE(comptest::pumpUntil([&] { return s.status() == "End of data reached"; }, 60000));
        for (const DevicePoint& p : devicePoints(g)) played.push_back(p);
      }
    });
  }
  ASSERT_EQ(played.size(), 150u);

  // gpsd: each point as a fix within 1 s, 2e-5 degrees and 0.05 knots. gpsd reports a fix when
  // its cycle ends, so the last one may come a moment later.
  auto matches = [](const Report& r, const DevicePoint& p) {
    return std::fabs(static_cast<double>(r.utc - p.utc) + r.fraction) <= 1.0 && std::fabs(r.lat - p.lat) <= 2e-5 &&
           std::fabs(r.lon - p.lon) <= 2e-5 && r.hasSpeed && std::fabs(r.knots - p.knots) <= 0.05 + 1e-6;
  };
  auto allReported = [&] {
    const std::vector<Report> reports = tpvReports(chain.reports());
    for (const DevicePoint& p : played) {
      bool found = false;
      for (const Report& r : reports) found = found || matches(r, p);
      if (!found) return false;
    }
    return true;
  };
  comptest::pumpUntil(allReported, 20000);
  const std::vector<Report> reports = tpvReports(chain.reports());
  for (const DevicePoint& p : played) {
    bool found = false;
    for (const Report& r : reports) found = found || matches(r, p);
    EXPECT_TRUE(found) << "no fix from gpsd for the point at " << p.utc << " " << p.lat << "," << p.lon << " "
                       << p.knots << " kn";
  }

  // gpsbabel on socat's copy of the feed, from its RMC sentences.
  const fs::path csv = dir / "babel.csv";
  QProcess babel;
  babel.setProcessChannelMode(QProcess::MergedChannels);
  babel.start("gpsbabel", {"-t", "-i", "nmea,gpgga=0", "-f", QString::fromStdString(chain.capture().string()), "-o",
                           "unicsv,utc=0", "-F", QString::fromStdString(csv.string())});
  ASSERT_TRUE(babel.waitForFinished(60000));
  ASSERT_EQ(babel.exitCode(), 0) << babel.readAll().toStdString();
  // No,Latitude,Longitude,Speed,Course,Date,Time with the date as yyyy/mm/dd.
  std::map<int64_t, std::pair<double, double>> babelPoints;
  std::istringstream rows(readText(csv));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row.substr(0, 21), "No,Latitude,Longitude");
  while (std::getline(rows, row)) {
    int no, y, mo, d, h, mi, sec;
    double la, lo;
    if (std::sscanf(row.c_str(), "%d,%lf,%lf,%*[^,],%*[^,],%d/%d/%d,%d:%d:%d", &no, &la, &lo, &y, &mo, &d, &h, &mi,
                    &sec) != 9)
      continue;
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = sec;
    babelPoints[static_cast<int64_t>(timegm(&tm))] = {la, lo};
  }
  for (const DevicePoint& p : played) {
    const auto it = babelPoints.find(p.utc);
    ASSERT_NE(it, babelPoints.end()) << "gpsbabel has no point at " << p.utc;
    EXPECT_NEAR(it->second.first, p.lat, 2e-5);
    EXPECT_NEAR(it->second.second, p.lon, 2e-5);
  }
}
