// Loading and cleaning a generated 1,000,000-point file against reading the same bytes into
// memory, with the peak memory the load adds; and the companion's load and activity report of it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "companion/activityreport.h"
#include "companion/recordingload.h"
#include "recorder/ctrackapi.h"
#include "tools/pointgen/pointgenerator.h"

namespace {

constexpr int64_t kPoints = 1000000;

const std::string& benchFile() {
  static const std::string path = [] {
    const std::filesystem::path dir = std::filesystem::path(PROJECT_BINARY_DIR) / "bench-data";
    std::filesystem::create_directories(dir);
    const auto file = dir / "recorder_store_1m.qrv";
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != static_cast<uintmax_t>(kPoints) * 64) {
      pointgen::Options o;
      o.points = kPoints;
      pointgen::writeFile(file.string(), pointgen::generate(o));
    }
    return file.string();
  }();
  return path;
}

// Reads the whole file with one read into one allocation: what bringing the bytes into memory
// costs, the yardstick for a load (the loader itself reads in pieces and cleans each piece while
// it is in the cache).
size_t readBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  auto* buf = static_cast<char*>(std::malloc(static_cast<size_t>(st.st_size)));
  size_t got = 0;
  while (got < static_cast<size_t>(st.st_size)) {
    const ssize_t n = ::pread(fd, buf + got, static_cast<size_t>(st.st_size) - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  benchmark::DoNotOptimize(buf[got / 2]);
  std::free(buf);
  ::close(fd);
  return got;
}

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ReadBytes(benchmark::State& state) {
  const std::string& path = benchFile();
  for (auto _ : state) benchmark::DoNotOptimize(readBytes(path));
  state.SetBytesProcessed(state.iterations() * kPoints * 64);
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_LoadAndFilter(benchmark::State& state) {
  const std::string& path = benchFile();
  recorder::CTrackApi store;
  store.SetTimeZone(0, -5);
  store.SetStopDuration(600);
  int kept = 0;
  for (auto _ : state) {
    kept = store.LoadFile(path, recorder::LoadFilterArgs{});
    benchmark::DoNotOptimize(kept);
  }
  state.counters["kept"] = kept;
  state.counters["stops"] = store.GetStopCount();
  state.SetBytesProcessed(state.iterations() * kPoints * 64);
}
BENCHMARK(BM_LoadAndFilter)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the ratio compares like with like; and the peak memory that a
// load adds on top of what the process held before it (the file's bytes are part of it).
void BM_LoadVersusRead(benchmark::State& state) {
  const std::string& path = benchFile();
  double readTotal = 0, loadTotal = 0;
  long peakAddedKb = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    readBytes(path);
    auto t1 = std::chrono::steady_clock::now();
    {
      std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak resident size
      const long before = statusKb("VmRSS:");
      recorder::CTrackApi store;
      store.SetTimeZone(0, -5);
      auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(store.LoadFile(path, recorder::LoadFilterArgs{}));
      auto t3 = std::chrono::steady_clock::now();
      peakAddedKb = std::max(peakAddedKb, statusKb("VmHWM:") - before);
      loadTotal += seconds(t3 - t2);
    }
    readTotal += seconds(t1 - t0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = readTotal / n * 1000;
  state.counters["load_ms"] = loadTotal / n * 1000;
  state.counters["load_per_read"] = loadTotal / readTotal;
  state.counters["peak_added_MB"] = peakAddedKb / 1024.0;
  state.counters["beyond_file_MB"] = peakAddedKb / 1024.0 - kPoints * 64 / 1048576.0;
}
BENCHMARK(BM_LoadVersusRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The companion's load of the same file (its own cleanup, slow points left out) against reading
// the bytes, and its activity report of what the load kept, in one run, alternating.
void BM_CompanionLoadAndReport(benchmark::State& state) {
  const std::string& path = benchFile();
  companion::CompanionSettings settings;
  settings.usePcTime = 0;
  settings.timeZone = -5;
  double readTotal = 0, loadTotal = 0, reportTotal = 0;
  size_t reportBytes = 0;
  int days = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    readBytes(path);
    auto t1 = std::chrono::steady_clock::now();
    recorder::CTrackApi store(recorder::TrackApiVariant::Companion);
    const companion::LoadOutcome loaded = companion::loadRecording(store, settings, path);
    auto t2 = std::chrono::steady_clock::now();
    std::ostringstream out;
    companion::writeActivityReport(out, store, {0, 1, 0});
    auto t3 = std::chrono::steady_clock::now();
    if (loaded != companion::LoadOutcome::Loaded) state.SkipWithError("the companion's load kept nothing");
    reportBytes = out.str().size();
    days = 0;
    for (size_t at = out.str().find("<table border"); at != std::string::npos; at = out.str().find("<table border", at + 1))
      ++days;
    readTotal += seconds(t1 - t0);
    loadTotal += seconds(t2 - t1);
    reportTotal += seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = readTotal / n * 1000;
  state.counters["load_ms"] = loadTotal / n * 1000;
  state.counters["report_ms"] = reportTotal / n * 1000;
  state.counters["load_per_read"] = loadTotal / readTotal;
  state.counters["report_per_load"] = reportTotal / loadTotal;
  state.counters["report_kB"] = reportBytes / 1024.0;
  state.counters["days"] = days;
}
BENCHMARK(BM_CompanionLoadAndReport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
