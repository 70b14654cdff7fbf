/*
 * Turns hand-written points into recording files, loads such files into stores, and measures how
 * far two pictures differ. Points pass through records and writeRecords to a file, which loadStore
 * or the viewer then reads. Pictures are saved in the build tree, and goldenDifference compares
 * that saved copy with one from the source tree.
 */
#include "tests/viewer_trackview/trackfixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/core/files.h"
#include "recorder/trackpointrecord.h"
#include "tests/support/citytrack.h"
#include "tests/support/testfiles.h"

namespace tvfix {

recorder::TrackPointRecord record(const Pt& p) {
  recorder::TrackPointRecord r;
  r.time = recorder::timeOfDayValue(p.hour, p.minute, p.second);
  r.year = recorder::yearByteFromYear(p.year);
  r.month = static_cast<int8_t>(p.month);
  r.day = static_cast<int8_t>(p.day);
  r.latitude = recorder::degreesToDdmm(p.lat);
  r.longitude = recorder::degreesToDdmm(p.lon);
  recorder::setSpeedFromKmh(r, p.kmh);
  recorder::setCourses(r, 45.0f);
  r.altitude = recorder::altitudeField(p.altitude);
  return r;
}

std::vector<recorder::TrackPointRecord> records(const std::vector<Pt>& points) {
  std::vector<recorder::TrackPointRecord> out;
  for (const Pt& p : points) out.push_back(record(p));
  return out;
}

// The file is the bare records end to end, with no header, so record k starts at k times the
// record size.
void writeRecords(const std::filesystem::path& path, const std::vector<recorder::TrackPointRecord>& r) {
  std::vector<uint8_t> bytes(r.size() * recorder::kTrackPointRecordSize);
  for (size_t i = 0; i < r.size(); ++i)
    recorder::recordToBytes(r[i], bytes.data() + i * recorder::kTrackPointRecordSize);
  writeBytes(path, bytes);
}

// ASSERT_TRUE leaves only this function: a failed write marks the test as failed, but the caller
// runs on.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(platform::writeFileAtomic(path, std::span<const uint8_t>(bytes.data(), bytes.size())));
}

// A file that cannot be read and an empty one both give an empty vector.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  auto b = platform::readFileBytes(path);
  return b ? *b : std::vector<uint8_t>();
}

std::unique_ptr<recorder::CTrackApi> loadStore(const std::filesystem::path& path, int stopDuration, int zone) {
  auto store =
      std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Viewer, &recorder::defaultRecorderServices());
  store->SetTimeZone(0, static_cast<int16_t>(zone));
  store->SetLowSpeedFilter(1, 0.0f, 0);
  store->SetStopDuration(static_cast<int16_t>(stopDuration));
  store->LoadFile(path.string(), 1);
  return store;
}

std::filesystem::path scratch(const std::string& name) { return testsupport::scratchDir("viewer_trackview_tests", name); }

std::vector<Pt> everyBubbleTrip() {
  std::vector<Pt> pts;
  for (int i = 0; i < 140; ++i) {
    // Ten seconds apart from 15:00:00; an eight-minute gap after point 100.
    const int t = 15 * 3600 + 10 * i + (i > 100 ? 480 : 0);
    // Points 30 to 41 share step 30 and so one position, and point 42 goes on at step 31: a stop
    // from 15:05:00 to 15:07:00 with no jump after it.
    const int moving = i < 30 ? i : i <= 41 ? 30 : i - 11;
    Pt p{2007,
         6,
         14,
         t / 3600,
         t / 60 % 60,
         t % 60,
         37.700 + 0.004 * std::sin(moving / 14.0),
         -121.850 + 0.00028 * moving};
    // Speeds are set by index, not worked out from the positions: the longitude step is the same
    // at 15, 40 and 70 km/h.
    p.kmh = i < 20 ? 15.0f : i < 30 ? 40.0f : i <= 41 ? 0.4f : i <= 70 ? 70.0f : 40.0f;
    pts.push_back(p);
  }
  for (int k = 0; k < 6; ++k) {
    Pt p{2007, 6, 15, 8, 0, 10 * k, 37.705 + 0.0004 * k, -121.825 + 0.0006 * k};
    pts.push_back(p);
  }
  return pts;
}

pointgen::Options threeCityDays(int points) {
  pointgen::Options o = testsupport::cityTrack(points);
  // 30000 seconds are 8 h 20 min, so a gap begun at 20:00 ends at 04:20 and crosses midnight.
  o.gapSeconds = 30000;
  o.startHour = 20;
  o.box = pointgen::Options::Box{kCityWest + 0.01, kCitySouth + 0.01, kCityEast - 0.01, kCityNorth - 0.01};
  return o;
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  // One 32-bit layout for both lets pixels compare as whole numbers; the mask below drops the top
  // byte, which holds no colour.
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int r = 0; r < x.height(); ++r) {
    const auto* p = reinterpret_cast<const uint32_t*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const uint32_t*>(y.constScanLine(r));
    for (int c = 0; c < x.width(); ++c) n += (p[c] & 0xFFFFFF) != (q[c] & 0xFFFFFF);
  }
  return n;
}

std::filesystem::path saveOutput(const QImage& image, const std::string& name, const std::string& testFolder) {
  const std::filesystem::path dir = std::filesystem::path(PROJECT_BINARY_DIR) / "test-output" / testFolder;
  std::filesystem::create_directories(dir);
  const std::filesystem::path p = dir / (name + ".png");
  image.save(QString::fromStdString(p.string()), "PNG");
  return p;
}

long goldenDifference(const QImage& actual, const std::string& name, int fuzzPercent, const std::string& testFolder) {
  const std::filesystem::path golden =
      std::filesystem::path(PROJECT_SOURCE_DIR) / "tests" / testFolder / "golden" / (name + ".png");
  const std::filesystem::path got = saveOutput(actual, name, testFolder);
  // Any value of the variable, even an empty one, rewrites the golden; the comparison still runs,
  // now against the new file.
  if (std::getenv("UPDATE_GOLDEN")) actual.save(QString::fromStdString(golden.string()), "PNG");
  if (!std::filesystem::exists(golden)) return -1;
  QProcess compare;
  const std::filesystem::path diff = got.parent_path() / (name + "-diff.png");
  compare.start("compare",
                {"-metric", "AE", "-fuzz", QString::number(fuzzPercent) + "%", QString::fromStdString(got.string()),
                 QString::fromStdString(golden.string()), QString::fromStdString(diff.string())});
  if (!compare.waitForFinished(60000)) return -1;
  // compare prints the count on standard error; 2 means it could not compare at all.
  if (compare.exitCode() == 2) return -1;
  bool ok = false;
  const QString text = QString::fromLocal8Bit(compare.readAllStandardError()).trimmed();
  // Only the first word is read, since a second figure may follow the count: "1234 (0.0188)" gives
  // 1234. A double also takes exponent form.
  const double n = text.section(' ', 0, 0).toDouble(&ok);
  return ok ? static_cast<long>(n) : -1;
}

std::string programOutput(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // The wait also fails when the program cannot be started, so that case gives the same text.
  if (!p.waitForFinished(60000)) return "(did not finish)";
  return QString::fromUtf8(p.readAllStandardOutput()).toStdString();
}

}  // namespace tvfix
