// What a repaint of the map control costs at 1024x768 over the synthetic city, panning and
// zooming through a fixed tour of views:
//   BM_FullRepaint        RepaintNow after each view change (load, underlay, map, overlays, copy,
//                         markers); its counters give the renderer alone for the same views,
//                         timed in the same run, and the ratio of the two
//   BM_UnchangedViewPaint a paint of an unchanged view (the back buffer copied)
//   BM_RendererAlone      LoadViewData and the map pass into an image, for the same tour
// Goals: a full repaint within 16.7 ms (60 frames a second) and 1.25 times the renderer alone;
// an unchanged-view paint under a tenth of that.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/benchview.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"

using mapcontrol::TVxObject;
using mapengine::CurView;
using mapengine::TViewRec;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// One control for every benchmark of the run, shown and painted once, and the tour of views.
struct Scene {
  std::unique_ptr<TVxObject> control;
  std::vector<TViewRec> tour;

  Scene() {
    benchsupport::ensureApplication("mapcontrol_repaint");
    ::setenv("GEODREL40_DATA_DIR", PROJECT_BINARY_DIR "/mapdata/synthetic", 1);
    control = std::make_unique<TVxObject>();
    control->setBevelOuter(mapcontrol::TBevelCut::None);
    control->resize(kWidth, kHeight);
    control->show();
    while (control->ResetViewPending()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Zoom into the city, then pan around it at three scales.
    control->setMagnitude(11);  // 2 miles per inch
    for (int magnitude : {11, 12, 13}) {
      control->setMagnitude(magnitude);
      for (int pan : {2, 8, 1, 1, 4, 4, 2, 2, 8}) {
        control->ZoomPan(pan);
        tour.push_back(CurView());
      }
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void show(const TViewRec& v) { CurView() = v; }

double rendererAloneMs(const TViewRec& v, QImage& image) {
  const auto start = std::chrono::steady_clock::now();
  show(v);
  TViewRec& cur = CurView();
  cur.DrawWidth = cur.WindowWidth = kWidth + 1;
  cur.DrawHeight = cur.WindowHeight = kHeight + 1;
  platform::PainterDc dc(image);
  mapengine::LoadViewData(cur.ScaleX);
  if (mapcontrol::mapServices().drawMap) mapcontrol::mapServices().drawMap(dc, 0);
  show(v);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullRepaint(benchmark::State& state) {
  Scene& s = scene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  size_t i = 0;
  double repaintMs = 0, rendererMs = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const TViewRec& v = s.tour[i++ % s.tour.size()];
    show(v);
    const auto start = std::chrono::steady_clock::now();
    s.control->RepaintNow();
    repaintMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    rendererMs += rendererAloneMs(v, image);
    ++n;
    state.ResumeTiming();
  }
  if (n > 0) {
    state.counters["repaint_ms"] = repaintMs / double(n);
    state.counters["renderer_ms"] = rendererMs / double(n);
    state.counters["ratio"] = rendererMs > 0 ? repaintMs / rendererMs : 0;
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_UnchangedViewPaint(benchmark::State& state) {
  Scene& s = scene();
  show(s.tour[0]);
  s.control->RepaintNow();
  for (auto _ : state) {
    s.control->Refresh();
    benchmark::DoNotOptimize(s.control->surfaceImage().constBits());
  }
}
BENCHMARK(BM_UnchangedViewPaint)->Unit(benchmark::kMillisecond);

void BM_RendererAlone(benchmark::State& state) {
  Scene& s = scene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rendererAloneMs(s.tour[i++ % s.tour.size()], image));
}
BENCHMARK(BM_RendererAlone)->Unit(benchmark::kMillisecond);

}  // namespace
