// The hover hint at 1000 seeded points of the dense city (160 blocks a side, some 50,000 street
// segments) at 0.15 mile per inch, against a full 1024x768 redraw of the same view in the same run
// (goal: a median hint within a quarter of the median redraw); and the share of a redraw that each
// label pass takes.
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/benchscratch.h"
#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/viewport.h"
#include "synthetic.h"
#include "syntheticwriter.h"

namespace fs = std::filesystem;

namespace {

void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_mapengine_labels";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);
}

// The dense city in a private scratch folder, removed when the program ends.
const std::string& denseCity() {
  static const std::string city = [] {
    const fs::path scratch = benchsupport::benchScratch("bench_mapengine_labels");
    if (scratch.empty()) return std::string();
    const std::string folder = (scratch / "dense").string();
    const bool written = mapbuild::writeDataFolder(mapbuild::syntheticState(160), folder).ok();
    mapengine::engine().stop();  // the writer starts the engine for its configuration file
    return written ? folder : std::string();
  }();
  return city;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Opens the dense city centred on its middle at 0.15 mile per inch.
bool openDense(mapbench::Session& session) {
  const std::string& folder = denseCity();
  if (folder.empty() || !session.open(folder)) return false;
  mapbench::ViewSpec spec;
  spec.miles = 0.15;
  session.setView(spec);
  mapengine::renderState().options.HintKind = true;
  return true;
}

void BM_HoverHintAgainstRedraw(benchmark::State& state) {
  ensureApp();
  mapbench::Session session;
  if (!openDense(session)) {
    state.SkipWithError("the dense city could not be built or opened");
    return;
  }
  QImage image(1024, 768, QImage::Format_RGB32);
  std::vector<double> redraws, hints;
  int found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) {
      const auto t = std::chrono::steady_clock::now();
      mapbench::RenderInto(image);
      redraws.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    const mapbench::HoverRun run = mapbench::HoverHints(1000);
    hints.insert(hints.end(), run.seconds.begin(), run.seconds.end());
    found = run.found;
    benchmark::DoNotOptimize(image.bits());
  }
  const double redraw = median(redraws), hint = median(hints);
  state.counters["redraw_ms"] = redraw * 1000;
  state.counters["hint_ms"] = hint * 1000;
  state.counters["hint_per_redraw"] = redraw > 0 ? hint / redraw : 0;  // goal: at most 0.25
  state.counters["named"] = found;
}
BENCHMARK(BM_HoverHintAgainstRedraw)->Unit(benchmark::kMillisecond)->Iterations(3);

// One redraw with its phases timed: each label pass's share of the redraw, in per cent.
void BM_LabelPassShares(benchmark::State& state) {
  ensureApp();
  mapbench::Session session;
  if (!openDense(session)) {
    state.SkipWithError("the dense city could not be built or opened");
    return;
  }
  QImage image(1024, 768, QImage::Format_RGB32);
  mapengine::RendererState& r = mapengine::renderer();
  r.timePhases = true;
  std::vector<mapengine::RenderPhaseTimes> phases;
  for (auto _ : state) {
    mapbench::RenderInto(image);
    phases.push_back(r.phases);
  }
  r.timePhases = false;
  auto share = [&](double mapengine::RenderPhaseTimes::*field) {
    std::vector<double> parts, totals;
    for (const auto& p : phases) {
      parts.push_back(p.*field);
      totals.push_back(p.total);
    }
    const double total = median(totals);
    return total > 0 ? 100 * median(parts) / total : 0;
  };
  state.counters["labels_pct"] = share(&mapengine::RenderPhaseTimes::labels);
  state.counters["street_names_pct"] = share(&mapengine::RenderPhaseTimes::streetNames);
  state.counters["places_pct"] = share(&mapengine::RenderPhaseTimes::placeLabels);
  state.counters["landmarks_pct"] = share(&mapengine::RenderPhaseTimes::landmarks);
  state.counters["shields_pct"] = share(&mapengine::RenderPhaseTimes::shields);
  state.counters["fixed_names_pct"] = share(&mapengine::RenderPhaseTimes::fixedNames);
}
BENCHMARK(BM_LabelPassShares)->Unit(benchmark::kMillisecond);

}  // namespace
