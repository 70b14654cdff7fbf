// Implode decoding throughput of the archive reader on a 50 MB member, next to Info-ZIP's
// `unzip -p` on the same archive in the same run. Goal: the engine is no slower than unzip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/archivewriter.h"

namespace {

constexpr size_t kMemberSize = 50u << 20;

// Map-like content: street names, numbers and coordinates, with the repetition real data has.
std::vector<uint8_t> memberData() {
  static const char* words[] = {"MAIN ST", "OAK AVE", "I-95", "US-1", "COUNTY RD", "NORTH", "RIVER",
                                "LAKE", "PARK", "HWY", "SPRING", "MILL", "CREEK", "ELM", "CEDAR"};
  std::mt19937 rng(42);
  std::vector<uint8_t> out;
  out.reserve(kMemberSize);
  while (out.size() < kMemberSize) {
    const std::string w = words[rng() % 15];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(uint8_t(rng() % 4));
    for (int k = 0; k < 6; ++k) out.push_back(uint8_t(rng() % 16 + 120));
  }
  out.resize(kMemberSize);
  return out;
}

struct Fixture {
  std::filesystem::path path;
  std::string member = "M0001";
  Fixture() {
    path = std::filesystem::path(PROJECT_BINARY_DIR) / "bench-data" / "implode50m-v1.zpx";
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(path.parent_path());
    auto bytes = mapengine::buildArchive({{member, memberData(), 109}}, mapengine::ArchiveForm::MapArchive);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                 std::streamsize(bytes->size()));
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

size_t engineDecode() {
  mapengine::ArchiveIndexCache cache;
  mapengine::ArchiveReader reader(cache);
  if (!reader.openArchiveMember(fixture().path, fixture().member)) return 0;
  static std::vector<uint8_t> buf(32768);
  size_t total = 0, n;
  while ((n = reader.readMember(buf.data(), buf.size())) > 0) total += n;
  return reader.failed() ? 0 : total;
}

size_t unzipDecode() {
  const std::string cmd = "unzip -p '" + fixture().path.string() + "' " + fixture().member;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  static std::vector<uint8_t> buf(65536);
  size_t total = 0, n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) total += n;
  return pclose(p) == 0 ? total : 0;
}

double seconds(size_t (*f)(), size_t& bytes) {
  const auto t0 = std::chrono::steady_clock::now();
  bytes = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ImplodeDecode50MB(benchmark::State& state) {
  fixture();
  double engine = 0, unzip = 0;
  size_t bytes = 0, unzipBytes = 0;
  for (auto _ : state) {
    engine += seconds(engineDecode, bytes);
    unzip += seconds(unzipDecode, unzipBytes);
    if (bytes != kMemberSize || unzipBytes != kMemberSize) state.SkipWithError("decoding failed");
  }
  const double n = double(state.iterations());
  state.counters["engine_MBps"] = double(kMemberSize) / (1 << 20) / (engine / n);
  state.counters["unzip_MBps"] = double(kMemberSize) / (1 << 20) / (unzip / n);
  state.counters["unzip_time_ratio"] = engine / unzip;  // below 1: faster than unzip
}
BENCHMARK(BM_ImplodeDecode50MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
