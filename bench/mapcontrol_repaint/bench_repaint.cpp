// What a repaint of the map control costs at 1024x768 over the synthetic city, panning and
// zooming through a fixed tour of views:
//   BM_FullRepaint        RepaintNow after each view change (load, underlay, map, overlays, copy,
//                         markers); its counters give the renderer alone for the same views,
//                         timed in the same run, and the ratio of the two
//   BM_UnchangedViewPaint a paint of an unchanged view (the back buffer copied)
//   BM_RendererAlone      the same picture straight into an image, for the same tour: the load of
//                         the view's map files, the background, the map pass and the overlays
// Both sides do the same work: the renderer alone starts from the previous view's files, as the
// control does, and draws the picture the control shows (checked pixel for pixel before timing);
// what the ratio leaves is the control's own cost (the paint cycle, the copy to the window).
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

// Makes `v` current at the control's drawing size, as its paint does.
TViewRec& showSized(const TViewRec& v) {
  show(v);
  TViewRec& cur = CurView();
  cur.DrawWidth = cur.WindowWidth = kWidth + 1;
  cur.DrawHeight = cur.WindowHeight = kHeight + 1;
  return cur;
}

// Untimed: the map files of `v` loaded, as after the control's paint of it.
void loadFilesOf(const TViewRec& v) {
  mapengine::LoadViewData(showSized(v).ScaleX);
  show(v);
}

// The picture of `v` into `image`, as the control's map pass draws it into its back buffer. The
// background is part of it: the map pass covers every pixel only where an area shading fills the
// view, which neither side knows before drawing.
double rendererAloneMs(const TViewRec& v, QImage& image) {
  const auto start = std::chrono::steady_clock::now();
  TViewRec& cur = showSized(v);
  {
    platform::PainterDc dc(image);
    dc.setMapMode(platform::MapMode::Text);
    mapengine::LoadViewData(cur.ScaleX);
    const mapcontrol::MapServices& services = mapcontrol::mapServices();
    if (services.drawUnderlay) services.drawUnderlay(dc, {0, 0, kWidth, kHeight});
    if (services.drawMap) services.drawMap(dc, 0);
    mapengine::DrawOverlays(dc);
  }
  show(v);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whether the renderer alone draws, for every view of the tour, the picture the control shows.
bool sameWork(Scene& s) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (size_t i = 0; i < s.tour.size(); ++i) {
    const TViewRec& prev = s.tour[(i + s.tour.size() - 1) % s.tour.size()];
    loadFilesOf(prev);
    show(s.tour[i]);
    s.control->RepaintNow();
    loadFilesOf(prev);
    image.fill(Qt::magenta);  // no pixel of an earlier picture may pass for one of this view
    rendererAloneMs(s.tour[i], image);
    if (s.control->surfaceImage().copy(0, 0, kWidth, kHeight) != image) return false;
  }
  return true;
}

void BM_FullRepaint(benchmark::State& state) {
  Scene& s = scene();
  if (!sameWork(s)) {
    state.SkipWithError("the renderer alone draws another picture than the control shows");
    return;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  size_t i = 0;
  double repaintMs = 0, rendererMs = 0;
  int64_t n = 0;
  loadFilesOf(s.tour.back());
  for (auto _ : state) {
    const TViewRec& prev = s.tour[(i + s.tour.size() - 1) % s.tour.size()];
    const TViewRec& v = s.tour[i++ % s.tour.size()];
    // Both sides go from the previous view's files to this view's; they take turns at going first,
    // so that neither always finds the caches warmed by the other.
    state.PauseTiming();
    const bool rendererFirst = n % 2 == 1;
    if (rendererFirst) {
      rendererMs += rendererAloneMs(v, image);
      loadFilesOf(prev);
    }
    show(v);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.control->RepaintNow();
    repaintMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (!rendererFirst) {
      loadFilesOf(prev);
      rendererMs += rendererAloneMs(v, image);
    }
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
  loadFilesOf(s.tour.back());
  for (auto _ : state) benchmark::DoNotOptimize(rendererAloneMs(s.tour[i++ % s.tour.size()], image));
}
BENCHMARK(BM_RendererAlone)->Unit(benchmark::kMillisecond);

}  // namespace
