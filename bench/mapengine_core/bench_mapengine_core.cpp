// Figures for the engine's hot paths: table headings and cosines (per drawn feature), pool
// allocation (per loaded record), lookup by id (per drawn or searched record), distances and
// name expansion (per search hit).
#include <benchmark/benchmark.h>

#include <cmath>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/streetnames.h"

using namespace mapengine;

namespace {

void startEngine() {
  engine().stop();
  engine().start();
}

struct Vectors {
  double dx[1024], dy[1024];
  Vectors() {
    for (int i = 0; i < 1024; ++i) {
      dx[i] = 1000 * std::cos(i * 0.37);
      dy[i] = 1000 * std::sin(i * 0.37);
    }
  }
};

void BM_HeadingOf(benchmark::State& state) {
  startEngine();
  static const Vectors v;
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HeadingOf(v.dx[i & 1023], v.dy[i & 1023]));
    ++i;
  }
}
BENCHMARK(BM_HeadingOf);

// The library's arc tangent for the same vectors, for comparison.
void BM_LibraryAtan2(benchmark::State& state) {
  static const Vectors v;
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::atan2(v.dy[i & 1023], v.dx[i & 1023]) * 57.29577951308232);
    ++i;
  }
}
BENCHMARK(BM_LibraryAtan2);

void BM_CosDeg(benchmark::State& state) {
  startEngine();
  int32_t a = -1000;
  for (auto _ : state) benchmark::DoNotOptimize(CosDeg(a++));
}
BENCHMARK(BM_CosDeg);

// Loads 100000 records of 25 bytes under one tag, then frees the tag.
void BM_LoadAndFreeRecords(benchmark::State& state) {
  startEngine();
  EmsPool& pool = engine().pool;
  RecordStore& rs = engine().records;
  for (auto _ : state) {
    pool.CurrentTag = pool.EmsNewTag();
    rs.ResetRecordStore();
    for (int i = 0; i < 100000; ++i) benchmark::DoNotOptimize(rs.NewPointRecord());
    pool.EmsFreeTag(pool.CurrentTag);
    pool.EmsCompact();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LoadAndFreeRecords)->Unit(benchmark::kMillisecond);

void BM_RecordById(benchmark::State& state) {
  startEngine();
  EmsPool& pool = engine().pool;
  RecordStore& rs = engine().records;
  pool.CurrentTag = pool.EmsNewTag();
  for (int i = 0; i < 100000; ++i) rs.NewSegmentRecord(false);
  int32_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rs.RecordById(id));
    id = id % 100000 + 1;
  }
}
BENCHMARK(BM_RecordById);

void BM_SphereDistance(benchmark::State& state) {
  startEngine();
  double x = -1900000;
  for (auto _ : state) {
    x += 1;
    benchmark::DoNotOptimize(SphereDistance(x, 590000, -1360000, 640000));
  }
}
BENCHMARK(BM_SphereDistance);

void BM_ExpandAndNormalize(benchmark::State& state) {
  startEngine();
  const ShortStr stored("W M\x80\x81 ST\x01");
  for (auto _ : state) {
    ShortStr s = ExpandName(stored);
    ExpandNameCodes(s);
    benchmark::DoNotOptimize(NormalizeStreetName(ProperCase(s)));
  }
}
BENCHMARK(BM_ExpandAndNormalize);

}  // namespace
