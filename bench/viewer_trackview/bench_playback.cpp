// One playback step of the track view at 1024x768 as the view takes it: the panels move the
// heading marker and all seven gauges to the next point, each through a context limited to its
// own box on the map window's surface, putting back only what it covered. Against it, in the same
// run, one copy of the whole surface from the map's back buffer (the least a repaint of the map
// would cost):
//   BM_PanelsStep            TrackPanels::Update for the next point
//   BM_WholeSurfaceCopy      the back buffer copied onto the whole surface and shown
//   BM_StepAgainstCopy       both in the same iterations; ratio_to_copy is the goal's figure
// Goal: a step under 10 ms and cheaper than the copy (ratio below 1).
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/support/benchview.h"
#include "bench/support/citydrive.h"
#include "platform/gui/window.h"
#include "platform/gui/windowdc.h"
#include "recorder/ctrackapi.h"
#include "viewer/trackpanels.h"
#include "viewer/viewersettings.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPoints = 20000;

struct Extents : viewer::MapExtents {
  double west, east, south, north;
  double LonLeft() override { return west; }
  double LonRight() override { return east; }
  double LatBottom() override { return south; }
  double LatTop() override { return north; }
};

struct Scene {
  std::unique_ptr<recorder::CTrackApi> store;
  viewer::ViewerSettings settings;
  Extents extents;
  platform::Window window;
  QImage backBuffer = benchsupport::mapPicture(kWidth, kHeight);
  platform::PainterDc backBufferDc{backBuffer};
  viewer::TrackPanels panels;
  viewer::PanelContext context;

  Scene() {
    store = benchsupport::cityDrive(kPoints);
    int at = 0;
    extents.west = store->GetWestBound(&at);
    extents.east = store->GetEastBound(&at);
    extents.south = store->GetSouthBound(&at);
    extents.north = store->GetNorthBound(&at);

    settings.ifDisplayClock = settings.ifDisplaySpeed = settings.ifDisplayCompass = 1;
    settings.ifDisplayAltimeter = settings.ifDisplayAnalogChannel = 1;
    settings.ifDisplayElapseTime = settings.ifDisplayCoordinate = 1;
    window.resize(kWidth, kHeight);
    window.show();
    copySurface();
    context.surface = &window;
    context.window = &window;
    context.store = store.get();
    context.map = &extents;
    context.settings = &settings;
    context.index = 0;
    panels.Draw(context);
  }

  void step() {
    context.index = (context.index + 1) % store->GetPointCount(0);
    panels.Update(context, 0);
  }

  void copySurface() {
    platform::WindowDc dc(window);
    dc.bitBlt(0, 0, kWidth, kHeight, backBufferDc, 0, 0, platform::BlitOp::SrcCopy);
  }
};

Scene& scene() {
  benchsupport::ensureApplication("bench_viewer_trackview_playback");
  static Scene s;
  return s;
}

double microseconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_PanelsStep(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) s.step();
  state.counters["gauges"] = 7;
}
BENCHMARK(BM_PanelsStep)->Unit(benchmark::kMicrosecond);

void BM_WholeSurfaceCopy(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) s.copySurface();
  // The copy put the map back under the panels: what they saved is out of date.
  s.panels.Discard();
  s.panels.Draw(s.context);
}
BENCHMARK(BM_WholeSurfaceCopy)->Unit(benchmark::kMicrosecond);

void BM_StepAgainstCopy(benchmark::State& state) {
  Scene& s = scene();
  double step = 0, copy = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    s.step();
    step += microseconds(t);
    t = std::chrono::steady_clock::now();
    s.copySurface();
    copy += microseconds(t);
    s.panels.Discard();
    s.panels.Draw(s.context);
  }
  const double ratio = copy > 0 ? step / copy : 0;
  state.counters["ratio_to_copy"] = ratio;
  state.counters["step_us"] = benchmark::Counter(step, benchmark::Counter::kAvgIterations);
  state.counters["copy_us"] = benchmark::Counter(copy, benchmark::Counter::kAvgIterations);
  if (ratio >= 1) std::fprintf(stderr, "a playback step takes %.2f times a whole-surface copy (goal below 1)\n", ratio);
}
BENCHMARK(BM_StepAgainstCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
