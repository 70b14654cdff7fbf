#include "recorder/logdecode.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>

#include "platform/core/calendar.h"
#include "recorder/pointfile.h"
#include "tools/recsim/groundtruth.h"
#include "tools/recsim/logencoder.h"

using namespace recorder;
namespace fs = std::filesystem;

namespace {
const int64_t kToday = platform::daysFromCivil(2026, 12, 17);

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / "logdecode";
  fs::create_directories(dir);
  return dir / name;
}

double metresBetween(const TrackPointRecord& r, const recsim::TruthFix& f) {
  const double lat = ddmmToDegrees(r.latitude), lon = ddmmToDegrees(r.longitude);
  const double north = (lat - f.latitude) * M_PI / 180 * 6371000;
  const double east = (lon - f.longitude) * M_PI / 180 * 6371000 * std::cos(f.latitude * M_PI / 180);
  return std::hypot(north, east);
}

// Every point lies within a metre of its fix, at the fix's exact UTC date and time.
void expectMatchesTruth(const std::vector<TrackPointRecord>& points, const std::vector<recsim::TruthFix>& truth) {
  ASSERT_EQ(points.size(), truth.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& r = points[i];
    const platform::CivilTime t = platform::civilFromSeconds(truth[i].utcSeconds);
    ASSERT_LT(metresBetween(r, truth[i]), 1.0) << "point " << i;
    ASSERT_EQ(r.time, timeOfDayValue(t.hour, t.minute, t.second)) << "point " << i;
    ASSERT_EQ(yearFromByte(r.year), t.date.year) << "point " << i;
    ASSERT_EQ(r.month, t.date.month) << "point " << i;
    ASSERT_EQ(r.day, t.date.day) << "point " << i;
    ASSERT_NEAR(altitudeMetres(r).value_or(-99999), truth[i].height, 1.5) << "point " << i;
    ASSERT_EQ(r.speedKmh, static_cast<float>(truth[i].speedKmh)) << "point " << i;
    ASSERT_EQ(r.trueCourse, r.magneticCourse);
  }
}
}  // namespace

TEST(SignExtend, Widths) {
  EXPECT_EQ(SignExtend5(0x1F), -1);
  EXPECT_EQ(SignExtend5(0x0F), 15);
  EXPECT_EQ(SignExtend5(0x10), -16);
  EXPECT_EQ(SignExtend10(0x200), -512);
  EXPECT_EQ(SignExtend10(0x1FF), 511);
  EXPECT_EQ(SignExtend16(0x8000), -32768);
  EXPECT_EQ(SignExtend16(0x17FFF), 32767);
  EXPECT_EQ(SignExtend32(0xFFFFFFFF), -1);
}

TEST(ConvertSirfLog, RoundTripThroughEveryGroup) {
  recsim::TrackShape shape;
  shape.fixes = 200;
  shape.startUtc = platform::secondsFromCivil({{2024, 12, 31}, 23, 58, 0});  // across a year's end
  const auto truth = recsim::makeTrack(shape);
  recsim::SirfEncodeOptions options;
  options.cycleGroups = true;
  options.skipGroups = true;
  const auto log = recsim::encodeSirfLog(truth, options);
  int seen[4] = {};
  for (auto g : log.groups) ++seen[static_cast<int>(g)];
  for (int n : seen) EXPECT_GT(n, 0);  // full fixes and all three change groups

  CTrackApi api;
  const fs::path out = scratch("sirf.tmp");
  auto decoded = ConvertSirfLog(api, log.bytes, out, {kToday});
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded->points, truth.size());
  EXPECT_EQ(decoded->year, 2025);
  EXPECT_EQ(decoded->month, 1);
  EXPECT_EQ(decoded->day, 1);
  auto points = PointFile::read(out);
  ASSERT_TRUE(points.ok());
  expectMatchesTruth(*points, truth);
  // Each course is the bearing to the next fix; the last repeats the one before.
  double b = 0;
  api.GetDistanceAndBearing(ddmmToDegrees((*points)[0].latitude), ddmmToDegrees((*points)[0].longitude),
                            ddmmToDegrees((*points)[1].latitude), ddmmToDegrees((*points)[1].longitude), nullptr, 0,
                            &b);
  EXPECT_NEAR((*points)[0].trueCourse, std::fmod(b * 57.29577951308232 + 360, 360), 0.5);
  EXPECT_EQ(points->back().trueCourse, (*points)[points->size() - 2].trueCourse);
}

TEST(ConvertSirfLog, SmallLogs) {
  CTrackApi api;
  recsim::TrackShape shape;
  shape.fixes = 1;
  auto one = recsim::encodeSirfLog(recsim::makeTrack(shape));
  auto decoded = ConvertSirfLog(api, one.bytes, scratch("one.tmp"), {kToday});
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->points, 1u);
  EXPECT_EQ(PointFile::read(scratch("one.tmp"))->front().trueCourse, 0.0f);

  // A log cut in the middle of its second group keeps the first fix only; an odd byte is ignored.
  shape.fixes = 2;
  auto two = recsim::encodeSirfLog(recsim::makeTrack(shape));
  std::vector<uint8_t> cut(two.bytes.begin(), two.bytes.begin() + 18 + 3);
  decoded = ConvertSirfLog(api, cut, scratch("cut.tmp"), {kToday});
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->points, 1u);

  // Skip groups alone make no points, and a 0x2000 group with low byte 3 covers four words.
  std::vector<uint8_t> skips{0x20, 0x03, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0xE0, 0x00};
  decoded = ConvertSirfLog(api, skips, scratch("skips.tmp"), {kToday});
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->points, 0u);
  EXPECT_EQ(decoded->year, -1);

  EXPECT_FALSE(ConvertSirfLog(api, {}, scratch("none.tmp"), {kToday}).ok());
}

TEST(ConvertSirfLog, SouthernAndWesternCoordinates) {
  CTrackApi api;
  recsim::TrackShape shape;
  shape.fixes = 2;
  shape.latitude = -33.5;
  shape.longitude = -70.25;
  shape.speeds = {0};
  auto log = recsim::encodeSirfLog(recsim::makeTrack(shape));
  auto decoded = ConvertSirfLog(api, log.bytes, scratch("south.tmp"), {kToday});
  ASSERT_TRUE(decoded.ok());
  auto points = PointFile::read(scratch("south.tmp"));
  ASSERT_EQ(points->size(), 2u);
  EXPECT_NEAR(points->front().latitude, -3330.0, 0.001);
  EXPECT_NEAR(points->front().longitude, -7015.0, 0.001);
}

TEST(ConvertUbxLog, RoundTripWritesTheLastFixToo) {
  for (bool week10 : {false, true}) {
    recsim::TrackShape shape;
    shape.fixes = 75;
    const auto truth = recsim::makeTrack(shape);
    std::vector<uint8_t> records;
    for (const auto& r : recsim::encodeUbxLog(truth, week10)) records.insert(records.end(), r.begin(), r.end());
    CTrackApi api;
    const fs::path out = scratch("ubx.tmp");
    auto decoded = ConvertUbxLog(api, records, out, {kToday});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded->points, truth.size());
    auto points = PointFile::read(out);
    ASSERT_TRUE(points.ok());
    expectMatchesTruth(*points, truth);
    EXPECT_EQ(points->back().trueCourse, (*points)[points->size() - 2].trueCourse);
  }
  // One record gives one point, and a trailing part of a record (a read-out cut short) is ignored.
  recsim::TrackShape shape;
  shape.fixes = 1;
  auto rec = recsim::encodeUbxRecord(recsim::makeTrack(shape)[0]);
  rec.resize(24 + 10, 0xEE);
  CTrackApi api;
  auto decoded = ConvertUbxLog(api, rec, scratch("ubx1.tmp"), {kToday});
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->points, 1u);
}

TEST(ConvertLogs, ReportWriteFailures) {
  CTrackApi api;
  recsim::TrackShape shape;
  shape.fixes = 3000;
  const auto truth = recsim::makeTrack(shape);
  auto log = recsim::encodeSirfLog(truth);
  // A folder that does not exist.
  EXPECT_FALSE(ConvertSirfLog(api, log.bytes, scratch("missing") / "x.tmp", {kToday}).ok());
  // A file size limit makes the writes fail part way.
  const fs::path out = scratch("limited.tmp");
  fs::remove(out);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64 * 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  auto decoded = ConvertSirfLog(api, log.bytes, out, {kToday});
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  ASSERT_FALSE(decoded.ok());
  EXPECT_FALSE(decoded.error().message.empty());
  EXPECT_FALSE(fs::exists(out));
}

TEST(ConvertLogs, TemporaryFileName) {
  EXPECT_EQ(downloadTempPath("/data", {2026, 3, 7}).string(), "/data/QRV030726.tmp");
}
