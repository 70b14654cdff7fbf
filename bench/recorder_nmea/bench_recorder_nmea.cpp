// Sentence parsing speed over a 100 MB NMEA file, next to gpsd's gpsdecode reading the same file
// in the same run. Both read the file from the page cache; gpsdecode also writes its JSON (to
// /dev/null). The file is generated once into the build tree.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/numbers.h"
#include "recorder/nmea.h"

namespace {

constexpr size_t kFileBytes = size_t(100) << 20;

std::string sealed(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + body + platform::cformat("*%02X\r\n", sum);
}

// A drive of fixes at ten per second: RMC, GGA and VTG for each, with a ZDA every second.
const std::string& nmeaFile() {
  static const std::string path = std::string(PROJECT_BINARY_DIR) + "/bench-data/recorder_nmea_100mb.nmea";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && size_t(st.st_size) >= kFileBytes) return path;
  ::mkdir((std::string(PROJECT_BINARY_DIR) + "/bench-data").c_str(), 0755);
  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) std::abort();
  size_t written = 0;
  for (long i = 0; written < kFileBytes; ++i) {
    const long tenths = i % 864000;
    const std::string time = platform::cformat("%02ld%02ld%02ld.%02ld", tenths / 36000, tenths / 600 % 60,
                                               tenths / 10 % 60, tenths % 10 * 10);
    const double lat = 4152.5 + double(i % 5000) * 0.0013;
    const double lon = 8737.25 + double(i % 7000) * 0.0017;
    const std::string date = platform::cformat("%02ld0324", 1 + (i / 864000) % 28);
    std::string group =
        sealed(platform::cformat("GPRMC,%s,A,%09.4f,N,%010.4f,W,%.2f,%.2f,%s,,", time.c_str(), lat, lon,
                                 double(i % 300) * 0.1, double(i % 3600) * 0.1, date.c_str())) +
        sealed(platform::cformat("GPGGA,%s,%09.4f,N,%010.4f,W,1,%02ld,0.9,%.1f,M,-33.9,M,,", time.c_str(), lat,
                                 lon, 4 + i % 9, 150.0 + double(i % 400) * 0.5)) +
        sealed(platform::cformat("GPVTG,%.1f,T,,M,%.2f,N,%.2f,K", double(i % 3600) * 0.1, double(i % 300) * 0.1,
                                 double(i % 300) * 0.1852));
    if (i % 10 == 0) {
      group += sealed(platform::cformat("GPZDA,%s,%s,03,2024,00,00", time.c_str(), date.substr(0, 2).c_str()));
    }
    std::fwrite(group.data(), 1, group.size(), out);
    written += group.size();
  }
  std::fclose(out);
  std::rename(temporary.c_str(), path.c_str());
  return path;
}

double gpsdecodeLinesPerSecond = 0;

size_t countLines(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  size_t lines = 0;
  static char buffer[1 << 20];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    for (size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  std::fclose(in);
  return lines;
}

void BM_GpsdecodeSameFile(benchmark::State& state) {
  const std::string& path = nmeaFile();
  const size_t lines = countLines(path);
  const std::string command = "gpsdecode < '" + path + "' > /dev/null 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("gpsdecode did not run");
      return;
    }
    state.SetIterationTime(seconds);
    gpsdecodeLinesPerSecond = double(lines) / seconds;
  }
  state.counters["lines_per_s"] = gpsdecodeLinesPerSecond;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(BM_GpsdecodeSameFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reads the file in 1 MiB blocks, cuts lines and parses each sentence as the live reader does.
void BM_ParseNmeaFile(benchmark::State& state) {
  const std::string& path = nmeaFile();
  static char buffer[1 << 20];
  size_t lines = 0;
  size_t fixes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string carry;
    recorder::TrackPointRecord fix;
    double last = -1;
    auto parse = [&](std::string_view line) {
      ++lines;
      const std::string_view name = recorder::nmea::sentenceName(line);
      if (name.size() != 5) return;
      const std::string_view kind = name.substr(2);
      if (kind == "GGA") {
        fixes += recorder::nmea::parseGga(line, fix, last) > 0;
      } else if (kind == "RMC") {
        fix = recorder::TrackPointRecord{};
        recorder::nmea::parseRmcDate(line, fix);
      } else if (kind == "VTG") {
        recorder::nmea::parseVtg(line, fix);
      } else if (kind == "ZDA") {
        recorder::nmea::parseZda(line, fix, last);
      }
    };
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      std::string_view block(buffer, n);
      size_t from = 0;
      for (size_t nl = block.find('\n'); nl != std::string_view::npos; nl = block.find('\n', from)) {
        if (!carry.empty()) {
          carry.append(block.substr(from, nl - from));
          parse(carry);
          carry.clear();
        } else {
          parse(block.substr(from, nl - from));
        }
        from = nl + 1;
      }
      carry.append(block.substr(from));
    }
    std::fclose(in);
    benchmark::DoNotOptimize(fix);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["lines_per_s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
  state.counters["fixes"] = double(fixes) / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
  if (gpsdecodeLinesPerSecond > 0) {
    // Our lines per second over gpsdecode's.
    state.counters["times_gpsdecode"] = double(lines) / seconds / gpsdecodeLinesPerSecond;
  }
}
BENCHMARK(BM_ParseNmeaFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
