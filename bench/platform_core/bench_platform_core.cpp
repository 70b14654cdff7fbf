// Calendar and number conversions sit on the per-point paths of loading and NMEA parsing.
#include <benchmark/benchmark.h>

#include "platform/core/calendar.h"
#include "platform/core/numbers.h"

static void BM_SecondsFromCivil(benchmark::State& state) {
  platform::CivilTime t{{2026, 12, 17}, 18, 52, 37};
  int64_t sum = 0;
  for (auto _ : state) {
    t.second = (t.second + 1) % 60;
    sum += platform::secondsFromCivil(t);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SecondsFromCivil);

static void BM_ParseDegreesMinutes(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) sum += *platform::parseDegreesMinutes("12215.1234");
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ParseDegreesMinutes);
