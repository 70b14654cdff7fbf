// LoadViewData on the synthetic city: a cold load (nothing but the base map registered) and a warm
// one (the view's files already loaded), at street level and at the highway-network scale.
#include <benchmark/benchmark.h>

#include <limits>
#include <string>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/numbers.h"

using namespace mapengine;

namespace {

constexpr MapUnit kCityX = -1901403, kCityY = 590931;

void startOnSynthetic() {
  engine().start();
  engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
  InitViewDefaults();
  StartupLoad();
  ReadConfigFile(std::string(SYNTHETIC_DIR) + "/Geodrel40.cfg");
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = 1280;
  v.DrawHeight = v.WindowHeight = 1024;
  v.Aspect = 1;
}

void view(double miles) {
  TViewRec& v = CurView();
  v.ScaleX = v.ScaleY = ScaleForMiles(miles);
  v.Left = kCityX - MapUnit(v.DrawWidth / v.ScaleX / 2);
  v.Bottom = kCityY - MapUnit(v.DrawHeight / v.ScaleY / 2);
}

void BM_LoadViewDataCold(benchmark::State& state) {
  startOnSynthetic();
  const double miles = double(state.range(0)) / 10;
  int64_t files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartupLoad();  // an empty table but for the base map; misses forgotten
    view(miles);
    state.ResumeTiming();
    LoadViewData(CurView().ScaleX);
    files = mapFiles().count();
  }
  state.counters["files"] = double(files);
  engine().stop();
}
BENCHMARK(BM_LoadViewDataCold)->Arg(5)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_LoadViewDataWarm(benchmark::State& state) {
  startOnSynthetic();
  view(double(state.range(0)) / 10);
  LoadViewData(CurView().ScaleX);
  for (auto _ : state) LoadViewData(CurView().ScaleX);
  state.counters["files"] = double(mapFiles().count());
  engine().stop();
}
BENCHMARK(BM_LoadViewDataWarm)->Arg(5)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A continent-wide rectangle at street scale with an aspect that cannot recompute the view (a host
// that wrote the field past the setter): every walk stays within its bound, so a load takes
// milliseconds instead of walking every tile of the continent.
void BM_LoadViewDataOddAspect(benchmark::State& state) {
  startOnSynthetic();
  const double aspects[] = {0.0, std::numeric_limits<double>::quiet_NaN(), -1.0, 1e300};
  const double aspect = aspects[state.range(0)];
  int64_t tries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartupLoad();
    TViewRec& v = CurView();
    v.ScaleX = v.ScaleY = ScaleForMiles(1);
    v.Left = -2800000;
    v.Right = -800000;
    v.Bottom = 100000;
    v.Top = 1300000;
    v.Aspect = aspect;
    viewLoadState().loadAttempts = viewLoadState().missesSkipped = 0;
    state.ResumeTiming();
    LoadViewData(CurView().ScaleX);
    tries = viewLoadState().loadAttempts + viewLoadState().missesSkipped;
  }
  state.SetLabel(platform::cformat("aspect %g", aspect));
  state.counters["tiles_tried"] = double(tries);
  state.counters["files"] = double(mapFiles().count());
  engine().stop();
}
BENCHMARK(BM_LoadViewDataOddAspect)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
