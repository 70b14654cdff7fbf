// Full 1024x768 redraws of the view with the most streets: the whole synthetic city at the
// coarsest scale that draws its streets, with 49 blocks a side (the build's data folder) and with
// 160 and 500 (some 50,000 and 500,000 street segments, built here), showing how a redraw and the
// memory grow with the records in view; and one pass's primitives, captured and replayed with
// plain QPainter calls on the same image (goal: DrawMap within twice the replay).
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/benchscratch.h"
#include "mapbenchcore.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "synthetic.h"
#include "syntheticwriter.h"

namespace fs = std::filesystem;

namespace {

void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_mapengine_render";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);
}

// A private scratch folder for the larger cities, removed when the program ends.
fs::path scratch() { return benchsupport::benchScratch("bench_mapengine_render"); }

// The data folder of a city of `blocks` blocks a side (49: the build's own).
std::string cityFolder(int blocks) {
  if (blocks == 49) return std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic";
  static std::map<int, std::string> made;
  auto it = made.find(blocks);
  if (it != made.end()) return it->second;
  const std::string folder = (scratch() / ("city" + std::to_string(blocks))).string();
  if (auto s = mapbuild::writeDataFolder(mapbuild::syntheticState(blocks), folder); !s) return {};
  mapengine::engine().stop();  // the writer starts the engine for its configuration file
  return made[blocks] = folder;
}

double medianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2] * 1000;
}

template <class F>
std::vector<double> timed(int n, F&& f) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    const auto t = std::chrono::steady_clock::now();
    f();
    out.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
  }
  return out;
}

void BM_DrawMapCity(benchmark::State& state) {
  ensureApp();
  const int blocks = int(state.range(0));
  const std::string folder = cityFolder(blocks);
  if (folder.empty()) {
    state.SkipWithError("the city could not be built");
    return;
  }
  const int64_t before = mapbench::ResidentBytes();
  mapbench::Session session;
  if (!session.open(folder)) {
    state.SkipWithError("the data folder did not open");
    return;
  }
  session.setView({});
  const int64_t records = session.recordsInView();
  const int64_t loaded = mapbench::ResidentBytes();
  QImage image(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    mapbench::RenderInto(image);
    benchmark::DoNotOptimize(image.bits());
  }
  // Memory: the page pool that holds the records in view, and the growth of the resident set over
  // the load and the passes (the latter hides what earlier runs of this program already took).
  state.counters["records"] = double(records);
  state.counters["pool_MB"] = double(mapengine::engine().pool.livePages()) * mapengine::EmsPool::kPageSize / 1e6;
  state.counters["rss_load_MB"] = double(loaded - before) / 1e6;
  state.counters["rss_drawn_MB"] = double(mapbench::ResidentBytes() - before) / 1e6;
}
BENCHMARK(BM_DrawMapCity)->Arg(49)->Arg(160)->Arg(500)->Unit(benchmark::kMillisecond);

// The same pass's primitives replayed with plain QPainter; `ratio` is DrawMap's median over the
// replay's (goal: below 2).
void BM_QPainterReplay(benchmark::State& state) {
  ensureApp();
  const std::string folder = cityFolder(int(state.range(0)));
  mapbench::Session session;
  if (folder.empty() || !session.open(folder)) {
    state.SkipWithError("the data folder did not open");
    return;
  }
  session.setView({});
  const std::vector<mapbench::Primitive> prims = mapbench::CapturePass();
  QImage image(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    mapbench::Replay(image, prims);
    benchmark::DoNotOptimize(image.bits());
  }
  const double draw = medianMs(timed(7, [&] { mapbench::RenderInto(image); }));
  const double replay = medianMs(timed(7, [&] { mapbench::Replay(image, prims); }));
  state.counters["primitives"] = double(prims.size());
  state.counters["drawmap_ms"] = draw;
  state.counters["replay_ms"] = replay;
  state.counters["ratio"] = replay > 0 ? draw / replay : 0;
}
BENCHMARK(BM_QPainterReplay)->Arg(49)->Arg(160)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
