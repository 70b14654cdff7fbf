// LoadViewData on the synthetic city: a cold load (nothing but the base map registered) and a warm
// one (the view's files already loaded), at street level and at the highway-network scale.
#include <benchmark/benchmark.h>

#include <string>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"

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

}  // namespace
