// The report writers at size. KML: a million points at GOOGLE 1 written into the private KML
// folder, against writing as many bytes there in the same run (goal: within 3 times, under a
// second). Activity report: a month of driving in the synthetic city, its addresses from the
// closest-street search, against the bare look-ups it makes (goal: under 1.2 times). The search
// runs faster for a few seconds while the archives come into the page cache: both warm up first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/benchscratch.h"
#include "mapcontrol/engine/coords.h"
#include "platform/core/calendar.h"
#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"
#include "tests/viewer_reports/searchlookup.h"
#include "tools/mapbuild/synthetic.h"
#include "viewer/common/activityreport.h"
#include "viewer/common/kmlfolder.h"
#include "viewer/common/kmlwriter.h"
#include "viewer/common/sinkstream.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch() { return benchsupport::benchScratch("bench_viewer_reports"); }

struct Store {
  recorder::ConsoleRecorderServices services{true};
  recorder::CTrackApi store{recorder::TrackApiVariant::Viewer, &services};
};

// Writes the records as a point file and loads it (zone 0, filters off).
std::unique_ptr<Store> loadRecords(const std::string& name, const std::vector<recorder::TrackPointRecord>& records) {
  const fs::path path = scratch() / name;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * 64));
  }
  auto s = std::make_unique<Store>();
  s->store.SetTimeZone(0, 0);
  s->store.LoadFile(path.string(), 1);
  fs::remove(path);
  return s;
}

recorder::TrackPointRecord record(int64_t seconds, double lat, double lon, float kmh) {
  const platform::CivilTime c = platform::civilFromSeconds(seconds);
  recorder::TrackPointRecord r;
  r.time = c.hour * 10000 + c.minute * 100 + c.second;
  r.latitude = recorder::degreesToDdmm(lat);
  r.longitude = recorder::degreesToDdmm(lon);
  r.speedKmh = kmh;
  r.speedKnots = kmh / 1.852f;
  r.year = recorder::yearByteFromYear(c.date.year);
  r.month = static_cast<int8_t>(c.date.month);
  r.day = static_cast<int8_t>(c.date.day);
  r.altitude = 2150;
  return r;
}

// A million points at 1 Hz with a gap every 2000 points, so the routes break now and then.
Store& millionPoints() {
  static std::unique_ptr<Store> s = [] {
    std::vector<recorder::TrackPointRecord> records;
    records.reserve(1000000);
    int64_t t = platform::secondsFromCivil({{2008, 4, 1}, 0, 0, 0});
    double lat = 37.7, lon = -121.8;
    for (int i = 0; i < 1000000; ++i) {
      t += i % 2000 == 0 ? 120 : 1;
      lat += 0.00011 * ((i / 5000) % 2 ? -1 : 1);
      lon += 0.00007;
      if (lon > -121.5) lon = -121.8;
      records.push_back(record(t, lat, lon, 30.0f + static_cast<float>(i % 50)));
    }
    return loadRecords("million.qrv", records);
  }();
  return *s;
}

viewer::KmlFolder& folder() {
  static viewer::KmlFolder f("BenchViewerReports");
  return f;
}

size_t kmlBytes = 0;

void BM_KmlMillionPoints(benchmark::State& state) {
  Store& s = millionPoints();
  viewer::KmlSettings settings;
  settings.google = 1;
  for (auto _ : state) {
    size_t bytes = 0;
    const auto status = folder().writeFile("QRV1111.kml", [&](const viewer::KmlFolder::Sink& sink) {
      viewer::SinkStream out([&](std::string_view piece) {
        bytes += piece.size();
        return sink(piece);
      });
      return viewer::WriteKml(out, s.store, settings, viewer::KmlForm::frame(), "file:///logo.png");
    });
    if (!status) state.SkipWithError(status.message().c_str());
    kmlBytes = bytes;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kmlBytes));
  state.counters["points"] = s.store.GetPointCount(0);
}
BENCHMARK(BM_KmlMillionPoints)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(2.0);

// The same number of bytes through the same atomic save, in the writer's piece size.
void BM_WriteSameBytes(benchmark::State& state) {
  if (kmlBytes == 0) {
    viewer::SinkStream out([](std::string_view piece) {
      kmlBytes += piece.size();
      return true;
    });
    viewer::KmlSettings settings;
    viewer::WriteKml(out, millionPoints().store, settings, viewer::KmlForm::frame(), "file:///logo.png");
  }
  const std::string piece(16384, 'x');
  for (auto _ : state) {
    const auto status = folder().writeFile("QRV2222.kml", [&](const viewer::KmlFolder::Sink& sink) {
      for (size_t done = 0; done < kmlBytes; done += piece.size())
        if (!sink(std::string_view(piece).substr(0, std::min(piece.size(), kmlBytes - done))))
          return platform::Status::failure("write");
      return platform::Status();
    });
    if (!status) state.SkipWithError(status.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kmlBytes));
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(2.0);

// A month in the synthetic city: every day six drives of five minutes along its streets, with a
// stop of twenty minutes after each.
Store& monthInTheCity() {
  static std::unique_ptr<Store> s = [] {
    using City = mapbuild::SyntheticCity;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> block(2, 46);
    std::vector<recorder::TrackPointRecord> records;
    for (int day = 1; day <= 30; ++day) {
      int64_t t = platform::secondsFromCivil({{2008, 4, day}, 7, 0, 0});
      for (int drive = 0; drive < 6; ++drive) {
        const bool eastward = drive % 2 == 0;
        double x = City::kWest + block(rng) * City::kBlockX + (eastward ? 0 : 10);
        double y = City::kSouth + block(rng) * City::kBlockY + (eastward ? 10 : 0);
        for (int i = 0; i < 60; ++i, t += 5) {
          records.push_back(record(t, y * mapengine::kDegPerUnit, x * mapengine::kDegPerUnit, 40));
          (eastward ? x : y) += 4;
        }
        t += 1200;
      }
    }
    return loadRecords("month.qrv", records);
  }();
  return *s;
}

// Records where the report asks, answering through the search.
class Recording : public viewer::AddressLookup {
 public:
  explicit Recording(viewer::AddressLookup& inner) : inner_(inner) {}
  std::optional<std::string> closestStreet(double lon, double lat, double r) override {
    asked.push_back({lon, lat});
    return inner_.closestStreet(lon, lat, r);
  }
  std::vector<std::pair<double, double>> asked;

 private:
  viewer::AddressLookup& inner_;
};

reporttest::SearchLookup& search() {
  static reporttest::SearchLookup l(reporttest::SearchLookup::syntheticData(), reporttest::SearchLookup::syntheticIndex());
  return l;
}

std::vector<std::pair<double, double>> reportPoints;

// The points a month's report asks about, in its order.
const std::vector<std::pair<double, double>>& monthReportPoints() {
  if (reportPoints.empty()) {
    Recording recording(search());
    viewer::SinkStream out([](std::string_view) { return true; });
    viewer::WriteActivityReportHtml(out, monthInTheCity().store, {}, &recording);
    reportPoints = recording.asked;
  }
  return reportPoints;
}

void BM_MonthReport(benchmark::State& state) {
  Store& s = monthInTheCity();
  if (!search().ready()) state.SkipWithError("no synthetic map data (build the mapdata_synthetic target)");
  monthReportPoints();
  for (auto _ : state) {
    Recording recording(search());
    viewer::SinkStream out([](std::string_view) { return true; });
    if (!viewer::WriteActivityReportHtml(out, s.store, {}, &recording)) state.SkipWithError("report");
    reportPoints = recording.asked;
  }
  state.counters["lookups"] = static_cast<double>(reportPoints.size());
  state.counters["stops"] = s.store.GetStopCount();
}
BENCHMARK(BM_MonthReport)->Unit(benchmark::kMillisecond)->MinWarmUpTime(3.0)->MinTime(2.0);

void BM_BareLookups(benchmark::State& state) {
  if (!search().ready()) state.SkipWithError("no synthetic map data (build the mapdata_synthetic target)");
  monthReportPoints();
  for (auto _ : state)
    for (const auto& [lon, lat] : reportPoints) benchmark::DoNotOptimize(search().closestStreet(lon, lat, 2.0));
  state.counters["lookups"] = static_cast<double>(reportPoints.size());
}
BENCHMARK(BM_BareLookups)->Unit(benchmark::kMillisecond)->MinWarmUpTime(3.0)->MinTime(2.0);

// The report's own work: the same month with no look-up at all (every place as coordinates).
void BM_MonthReportWithoutLookups(benchmark::State& state) {
  Store& s = monthInTheCity();
  for (auto _ : state) {
    viewer::SinkStream out([](std::string_view) { return true; });
    viewer::WriteActivityReportHtml(out, s.store, {}, nullptr);
  }
}
BENCHMARK(BM_MonthReportWithoutLookups)->Unit(benchmark::kMillisecond);

}  // namespace
