// The text export of a 1,000,000-point recording against writing the same bytes: the export is to
// take at most three times as long as the bare write of its lines (the "ratio" counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/files.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/textexport.h"
#include "tools/pointgen/pointgenerator.h"

namespace {

constexpr int64_t kPoints = 1000000;

std::filesystem::path benchFolder() {
  const std::filesystem::path dir = std::filesystem::path(PROJECT_BINARY_DIR) / "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

// The recording, loaded once as the viewer loads it (slow points kept, filters on).
recorder::CTrackApi& store() {
  static recorder::CTrackApi* s = [] {
    const auto file = benchFolder() / "viewer_export_1m.qrv";
    std::error_code ec;
    pointgen::Options o;
    o.points = kPoints;
    o.spikes = false;
    o.damaged = false;
    if (std::filesystem::file_size(file, ec) != static_cast<uintmax_t>(kPoints) * 64)
      pointgen::writeFile(file.string(), pointgen::generate(o));
    auto* api = new recorder::CTrackApi();
    api->SetTimeZone(0, -5);
    api->SetLowSpeedFilter(1, 0, 0);
    api->LoadFile(file.string());
    return api;
  }();
  return *s;
}

recorder::TextExportOptions options() {
  recorder::TextExportOptions o;
  o.displayUnit = 1;
  return o;
}

// The export's bytes, made once, for the yardstick.
const std::string& exportBytes() {
  static const std::string bytes = [] {
    const auto path = benchFolder() / "viewer_export_1m.txt";
    recorder::writeTextExport(store(), options(), path);
    return platform::readFileText(path).value();
  }();
  return bytes;
}

double g_writeSeconds = 0;

void BM_WriteExportBytes(benchmark::State& state) {
  const std::string& bytes = exportBytes();
  const auto path = benchFolder() / "viewer_export_bytes.txt";
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(platform::writeFileAtomic(path, bytes).ok());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  g_writeSeconds = total / static_cast<double>(runs);
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_WriteExportBytes)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_ExportMillionPoints(benchmark::State& state) {
  recorder::CTrackApi& s = store();
  const auto path = benchFolder() / "viewer_export_run.txt";
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto lines = recorder::writeTextExport(s, options(), path);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    benchmark::DoNotOptimize(lines.ok());
  }
  state.counters["points"] = s.GetPointCount(0);
  if (g_writeSeconds > 0) state.counters["ratio"] = total / static_cast<double>(runs) / g_writeSeconds;
}
BENCHMARK(BM_ExportMillionPoints)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
