// One playback step of the track view on a 1024x768 window: the heading marker and all seven
// gauges move to the next point, each putting back only what it covered. The goal is that a step
// costs less than one copy of the whole window surface (what repainting the map from its back
// buffer would cost at the least).
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/benchview.h"
#include "platform/gui/window.h"
#include "platform/gui/windowdc.h"
#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"
#include "viewer/common/altimetergauge.h"
#include "viewer/common/analogchannelgauge.h"
#include "viewer/common/clockgauge.h"
#include "viewer/common/compassgauge.h"
#include "viewer/common/coordinategauge.h"
#include "viewer/common/elapsedtimegauge.h"
#include "viewer/common/headingmarker.h"
#include "viewer/common/speedgauge.h"

using namespace viewer;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPoints = 3600;

// An hour of driving, one point a second, on a loop around a town.
std::unique_ptr<recorder::CTrackApi> makeStore(recorder::RecorderServices& services) {
  auto api = std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Viewer, &services);
  api->SetTimeZone(0, 0);
  const auto path = std::filesystem::temp_directory_path() / ("bench_viewer_gauges_" + std::to_string(::getpid()) + ".qrv");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (int i = 0; i < kPoints; ++i) {
    const double a = i * 2 * M_PI / kPoints;
    recorder::TrackPointRecord r;
    r.time = recorder::timeOfDayValue(9 + i / 3600, i / 60 % 60, i % 60);
    r.latitude = recorder::degreesToDdmm(40.5 + 0.05 * std::sin(a));
    r.longitude = recorder::degreesToDdmm(-75.5 + 0.07 * std::cos(a));
    r.year = recorder::yearByteFromYear(2007);
    r.month = 3;
    r.day = 9;
    recorder::setSpeedFromKmh(r, static_cast<float>(60 + 40 * std::sin(7 * a)));
    recorder::setCourses(r, static_cast<float>(std::fmod(360 - a * 180 / M_PI, 360.0)));
    r.altitude = recorder::altitudeField(300 + 200 * std::cos(3 * a));
    r.analog[0] = static_cast<int16_t>(2048 + 2000 * std::sin(5 * a));
    std::fwrite(&r, sizeof r, 1, f);
  }
  std::fclose(f);
  recorder::LoadFilterArgs args;
  args.noFilter = 1;
  api->LoadFile(path.string(), args);
  std::filesystem::remove(path);
  return api;
}

struct Extents : MapExtents {
  double LonLeft() override { return -75.6; }
  double LonRight() override { return -75.4; }
  double LatBottom() override { return 40.42; }
  double LatTop() override { return 40.58; }
};

// The track view's window with its map on the surface, its gauges in the panel column and the marker.
struct View {
  recorder::ConsoleRecorderServices services{true};
  std::unique_ptr<recorder::CTrackApi> api = makeStore(services);
  platform::Window window;
  QImage backBuffer = benchsupport::mapPicture(kWidth, kHeight);
  platform::PainterDc backBufferDc{backBuffer};
  Extents extents;
  CHeadingMarker marker;
  CClockGauge clock;
  CSpeedGauge speed;
  CCompassGauge compass;
  CAltimeterGauge altimeter;
  CAnalogChannelGauge analog;
  CElapsedTimeGauge elapsed;
  CCoordinateGauge coordinate;
  int index = 0;

  View() {
    window.resize(kWidth, kHeight);
    marker.SetTrackApi(api.get());
    marker.SetMap(&extents);
    copySurface();
    platform::WindowDc dc(window);
    const int x = kWidth - 112;
    int n = 0;
    for (TrackGauge* g : gauges()) {
      if (g == &elapsed)
        g->SetRect(x, 12 + 112 * n, 100, 50, 0);
      else if (g == &coordinate)
        g->SetRect(kWidth - 177, 74 + 112 * (n - 1), 165, 70, 0);
      else
        g->SetRect(x, 12 + 112 * n++, 100, 100, 1);
      g->SetDC(&dc);
      g->SetTrackApi(api.get());
      g->DrawDial();
    }
  }
  std::array<TrackGauge*, 7> gauges() { return {&clock, &speed, &compass, &altimeter, &analog, &elapsed, &coordinate}; }

  void playbackStep() {
    index = (index + 1) % kPoints;
    platform::WindowDc dc(window);
    marker.Attach(&window, &dc);
    marker.Draw(0, index, 1);
    for (TrackGauge* g : gauges()) g->SetDC(&dc);
    clock.Update(0, index, 0);
    speed.Update(0, index);
    compass.Update(0, index);
    altimeter.Update(0, index);
    analog.Update(0, index);
    elapsed.Update(0, 0, index);
    coordinate.Update(0, index);
  }

  void copySurface() {
    platform::WindowDc dc(window);
    dc.bitBlt(0, 0, kWidth, kHeight, backBufferDc, 0, 0, platform::BlitOp::SrcCopy);
  }
};

double microseconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlaybackStep(benchmark::State& state) {
  benchsupport::ensureApplication("bench_viewer_gauges");
  View view;
  for (auto _ : state) view.playbackStep();
}
BENCHMARK(BM_PlaybackStep)->Unit(benchmark::kMicrosecond);

void BM_WholeSurfaceCopy(benchmark::State& state) {
  benchsupport::ensureApplication("bench_viewer_gauges");
  View view;
  for (auto _ : state) view.copySurface();
}
BENCHMARK(BM_WholeSurfaceCopy)->Unit(benchmark::kMicrosecond);

// Both in the same iterations on the same window; the goal is a ratio below 1.
void BM_PlaybackStepAgainstSurfaceCopy(benchmark::State& state) {
  benchsupport::ensureApplication("bench_viewer_gauges");
  View view;
  double step = 0, copy = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    view.playbackStep();
    step += microseconds(t);
    t = std::chrono::steady_clock::now();
    view.copySurface();
    copy += microseconds(t);
  }
  const double ratio = copy > 0 ? step / copy : 0;
  state.counters["ratio_to_copy"] = ratio;
  state.counters["step_us"] = benchmark::Counter(step, benchmark::Counter::kAvgIterations);
  state.counters["copy_us"] = benchmark::Counter(copy, benchmark::Counter::kAvgIterations);
  if (ratio >= 1) std::fprintf(stderr, "a playback step takes %.2f times a whole-surface copy (goal below 1)\n", ratio);
}
BENCHMARK(BM_PlaybackStepAgainstSurfaceCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
