// The OpenStreetMap importer (`mapbuild osm`: read the XML, write the data folder) on the West
// Oakland extract and on a tenfold copy made from it here (ids shifted, longitudes offset), in a
// child process each time so that its peak memory is its own. Goals: 10x the input within 12x the
// time, and peak memory bounded by the output (the XML is streamed, never held whole).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QFile>

#include "bench/support/benchscratch.h"
#include "osmimport.h"
#include "platform/core/numbers.h"
#include "syntheticwriter.h"

namespace fs = std::filesystem;

namespace {

std::string decompressedExtract() {
  const std::string path = std::string(PROJECT_TEST_DATA_DIR) + "/West-Oakland.osm.bz2";
  if (!fs::exists(path)) return {};
  std::string xml;
  if (FILE* p = ::popen(("bzip2 -dc '" + path + "'").c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) xml.append(buf, n);
    ::pclose(p);
  }
  return xml;
}

// The part of `body` for copy k: ids and node references shifted by k * 10^11, longitudes moved
// k * 0.005 degrees east, so that the copies lie side by side without sharing an id.
std::string shifted(const std::string& body, int k) {
  if (k == 0) return body;
  std::string out;
  out.reserve(body.size() + body.size() / 8);
  size_t at = 0;
  while (at < body.size()) {
    size_t best = std::string::npos;
    const char* which = nullptr;
    for (const char* attr : {" id=\"", " ref=\"", " lon=\""}) {
      const size_t p = body.find(attr, at);
      if (p < best) best = p, which = attr;
    }
    if (best == std::string::npos) {
      out.append(body, at, std::string::npos);
      break;
    }
    const size_t valueAt = best + std::strlen(which);
    const size_t end = body.find('"', valueAt);
    out.append(body, at, valueAt - at);
    const std::string value = body.substr(valueAt, end - valueAt);
    if (std::string(which) == " lon=\"") {
      out += platform::cformat("%.7f", std::strtod(value.c_str(), nullptr) + 0.005 * k);
    } else {
      out += std::to_string(std::stoll(value) + int64_t(k) * 100000000000LL);
    }
    at = end;
  }
  return out;
}

// The extract repeated `copies` times as one file: every copy's nodes, then every copy's ways and
// relations, as an extract of a larger area lists them.
std::string copiesOf(const std::string& xml, int copies) {
  const size_t nodes = xml.find("<node");
  const size_t ways = xml.find("<way");
  const size_t end = xml.rfind("</osm>");
  std::string out = xml.substr(0, nodes);
  for (int k = 0; k < copies; ++k) out += shifted(xml.substr(nodes, ways - nodes), k);
  for (int k = 0; k < copies; ++k) out += shifted(xml.substr(ways, end - ways), k);
  return out + xml.substr(end);
}

int64_t statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return 0;
}

int64_t folderBytes(const fs::path& dir) {
  int64_t n = 0;
  for (const auto& f : fs::directory_iterator(dir)) n += int64_t(f.file_size());
  return n;
}

struct Run {
  double seconds = 0;
  int64_t peakKb = 0;  // peak resident memory above the child's start
  int64_t outputBytes = 0;
  int ok = 0;
};

// One import in a child process: its time and the growth of its peak resident memory.
Run importInChild(const fs::path& input, const fs::path& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The peak so far is the parent's: start counting from here.
    if (int fd = ::open("/proc/self/clear_refs", O_WRONLY); fd >= 0) {
      (void)!::write(fd, "5", 1);
      ::close(fd);
    }
    const int64_t startKb = statusKb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    QFile in(QString::fromStdString(input.string()));
    Run r;
    if (in.open(QIODevice::ReadOnly)) {
      auto data = mapbuild::readOsm(in);
      r.ok = data.ok() && mapbuild::writeDataFolder(*data, folder.string()).ok();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakKb = statusKb("VmHWM:") - startKb;
    r.outputBytes = r.ok ? folderBytes(folder) : 0;
    (void)!::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  Run r;
  if (::read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return r;
}

// A private scratch folder for the inputs and outputs, removed when the program ends.
fs::path scratch() { return benchsupport::benchScratch("bench_osmimport"); }

double secondsPerCopy = 0;  // of the single extract, for the growth figure of the tenfold copy

void BM_ImportOsm(benchmark::State& state) {
  const int copies = int(state.range(0));
  static const std::string extract = decompressedExtract();
  if (extract.empty()) {
    state.SkipWithError("the West Oakland extract is missing");
    return;
  }
  // Built by appending: gcc 12 misreads "x" + string as an overlapping copy.
  std::string name = std::to_string(copies);
  const fs::path input = scratch() / name.append(".osm");
  const std::string xml = copiesOf(extract, copies);
  std::ofstream(input, std::ios::binary) << xml;
  const int64_t nodes = 446LL * copies;
  Run last;
  double total = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const fs::path folder = scratch() / std::string("out").append(std::to_string(copies));
    fs::remove_all(folder);
    last = importInChild(input, folder);
    if (!last.ok) {
      state.SkipWithError("the import failed");
      break;
    }
    state.SetIterationTime(last.seconds);
    total += last.seconds;
    peak = std::max(peak, last.peakKb);
  }
  if (!last.ok) return;
  const double mean = total / double(state.iterations());
  if (copies == 1) secondsPerCopy = mean;
  state.counters["nodes"] = double(nodes);
  state.counters["input_KB"] = double(xml.size()) / 1024;
  state.counters["output_KB"] = double(last.outputBytes) / 1024;
  state.counters["peak_KB"] = double(peak);
  state.counters["peak_B_per_node"] = double(peak) * 1024 / double(nodes);
  state.counters["us_per_node"] = mean * 1e6 / double(nodes);
  if (copies > 1 && secondsPerCopy > 0) state.counters["time_x_single"] = mean / secondsPerCopy;
}
BENCHMARK(BM_ImportOsm)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
