#include "reportfixture.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/calendar.h"
#include "recorder/pointfile.h"
#include "viewer/common/reporttext.h"

namespace reporttest {

namespace fs = std::filesystem;

TrackBuilder::TrackBuilder(int year, int month, int day, int hour, int minute, int second, double lat, double lon)
    : clock_(platform::secondsFromCivil({{year, month, day}, hour, minute, second})), lat_(lat), lon_(lon) {}

// The first point ignores `step` and takes the clock as it stands, including any earlier wait();
// later points add `step` first.
int64_t TrackBuilder::next(int step) {
  if (started_) clock_ += step;
  started_ = true;
  return clock_;
}

TrackBuilder& TrackBuilder::drive(int count, int step, float kmh, double dLat, double dLon) {
  for (int i = 0; i < count; ++i) {
    // The very first fix keeps the starting position. From latitude 10, drive(2) gives 10 and
    // 10.001, and a further drive() starts at 10.002.
    if (!fixes.empty() || i > 0) lat_ += dLat, lon_ += dLon;
    const int64_t t = next(step);
    fixes.push_back({t, lat_, lon_, kmh});
  }
  return *this;
}

TrackBuilder& TrackBuilder::stand(int count, int step) {
  for (int i = 0; i < count; ++i) {
    const int64_t t = next(step);
    fixes.push_back({t, lat_, lon_, 0});
  }
  return *this;
}

TrackBuilder& TrackBuilder::wait(int64_t seconds) {
  clock_ += seconds;
  return *this;
}

TrackBuilder& TrackBuilder::setSpeed(int index, float kmh) {
  // at() throws on an index outside the fixes, and a negative one becomes a huge size_t and throws
  // too.
  fixes.at(static_cast<size_t>(index)).kmh = kmh;
  return *this;
}

fs::path scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id and test name keep concurrent runs apart; calls within one test share a folder, so
  // reusing a name overwrites its file.
  const fs::path dir = fs::path(::testing::TempDir()) / ("viewer_reports_" + std::to_string(::getpid())) /
                       (info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("global"));
  fs::create_directories(dir);
  return dir;
}

std::unique_ptr<Loaded> load(const std::string& name, const std::vector<Fix>& fixes, int stopDuration) {
  auto l = std::make_unique<Loaded>();
  l->path = (scratch() / (name + ".qrv")).string();
  std::string bytes;
  for (const Fix& f : fixes) {
    const platform::CivilTime c = platform::civilFromSeconds(f.seconds);
    recorder::TrackPointRecord r;
    // Packed as hhmmss: 09:05:07 becomes 90507.
    r.time = c.hour * 10000 + c.minute * 100 + c.second;
    r.latitude = recorder::degreesToDdmm(f.lat);
    r.longitude = recorder::degreesToDdmm(f.lon);
    r.speedKmh = f.kmh;
    r.speedKnots = f.kmh / 1.852f;
    r.year = recorder::yearByteFromYear(c.date.year);
    r.month = static_cast<int8_t>(c.date.month);
    r.day = static_cast<int8_t>(c.date.day);
    r.altitude = 2000 + 150;
    uint8_t raw[64];
    recorder::recordToBytes(r, raw);
    bytes.append(reinterpret_cast<const char*>(raw), 64);
  }
  writeText(l->path, bytes);
  l->store.SetTimeZone(0, 0);
  l->store.SetStopDuration(static_cast<int16_t>(stopDuration));
  EXPECT_EQ(l->store.LoadFile(l->path, 1), static_cast<int>(fixes.size())) << name;
  return l;
}

void expectGolden(const std::string& name, const std::string& text) {
  const fs::path golden = fs::path(PROJECT_SOURCE_DIR) / "tests/viewer_reports/golden" / name;
  if (const char* u = std::getenv("UPDATE_GOLDEN"); u && std::string(u) == "1") {
    writeText(golden, text);
    // Fails on purpose, so an updating run can't pass as a comparison.
    ADD_FAILURE() << "wrote " << golden << "; check it by hand";
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  const std::string want = readText(golden);
  if (want == text) return;
  size_t at = 0;
  while (at < want.size() && at < text.size() && want[at] == text[at]) ++at;
  // Starts up to 80 bytes before the difference: at 200 the excerpt begins at 120, at 50 it begins
  // at 0.
  const size_t from = at > 80 ? at - 80 : 0;
  ADD_FAILURE() << name << " differs at byte " << at << "\nwant: ..." << want.substr(from, 200) << "\n got: ..."
                << text.substr(from, 200);
}

std::string CoordinateLookup::key(double latitude, double longitude) {
  return viewer::fixed6(latitude) + "," + viewer::fixed6(longitude);
}

void CoordinateLookup::answer(double latitude, double longitude, std::string line) {
  answers[key(latitude, longitude)] = std::move(line);
}

std::optional<std::string> CoordinateLookup::closestStreet(double longitude, double latitude, double radiusMiles) {
  lastRadius = radiusMiles;
  const std::string k = key(latitude, longitude);
  // Logged before the `unusable` check, so refused queries are recorded too.
  asked.push_back(k);
  if (unusable) return std::nullopt;
  auto it = answers.find(k);
  return it == answers.end() ? std::string() : it->second;
}

}  // namespace reporttest
