// Speed of the map drawing layer on a 1024x768 back buffer: the clipped, batched polyline of map
// drawing against the painting context's own polyline call on the same points (goal: at most 1.5
// times as long), and reading, drawing and hit-testing 32000 overlays, per object.
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/overlayfiles.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "ovrwriter.h"
#include "platform/draw/dcpainter.h"

namespace {

using namespace mapengine;
using platform::Point;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSegments = 100000;
constexpr int kOverlays = 32000;

void ensureEngine() {
  static int argc = 1;
  static char name[] = "bench_mapengine_draw";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  static bool started = [] {
    engine().start();
    TViewRec& v = CurView();
    v.Left = 0;
    v.Bottom = 0;
    v.ScaleX = v.ScaleY = 1;
    v.Aspect = 1;
    v.DrawWidth = v.WindowWidth = kWidth;
    v.DrawHeight = v.WindowHeight = kHeight;
    PrepareViewTransform();
    return true;
  }();
  (void)started;
}

uint32_t seed = 12345;
int next(int range) {
  seed = seed * 1103515245u + 12345u;
  return int((seed >> 8) % uint32_t(range));
}

// A street-like walk of short steps over an area a third larger than the screen on every side,
// so that many segments leave and re-enter the drawing area.
const std::vector<Point>& walk() {
  static const std::vector<Point> pts = [] {
    std::vector<Point> out;
    int x = kWidth / 2, y = kHeight / 2;
    for (int i = 0; i <= kSegments; ++i) {
      out.push_back({x, y});
      x = std::clamp(x + next(61) - 30, -kWidth / 3, kWidth + kWidth / 3);
      y = std::clamp(y + next(61) - 30, -kHeight / 3, kHeight + kHeight / 3);
    }
    return out;
  }();
  return pts;
}

template <class Draw>
double timed(Draw&& draw) {
  const auto start = std::chrono::steady_clock::now();
  draw();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_DrawPolylineAgainstPainterPolyline(benchmark::State& state) {
  ensureEngine();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::vector<Point>& pts = walk();
  double ours = 0, painter = 0;
  for (auto _ : state) {
    platform::PainterDc dc(image);
    dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::ColorRef::rgb(0, 0, 128)));
    painter += timed([&] { dc.polyline(pts.data(), int(pts.size())); });
    ours += timed([&] { DrawPolyline(dc, pts.data(), int(pts.size())); });
  }
  const double ratio = painter > 0 ? ours / painter : 0;
  state.counters["ratio_to_painter_polyline"] = ratio;
  state.counters["drawpolyline_us_per_1000_segments"] =
      benchmark::Counter(ours / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
  state.counters["painter_us_per_1000_segments"] =
      benchmark::Counter(painter / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
  if (ratio > 1.5) std::fprintf(stderr, "DrawPolyline takes %.2f times as long as the plain polyline (goal 1.5)\n", ratio);
}
BENCHMARK(BM_DrawPolylineAgainstPainterPolyline)->Unit(benchmark::kMillisecond);

// 32000 overlays of the usual kinds spread over the screen.
const std::vector<uint8_t>& overlayFile() {
  static const std::vector<uint8_t> bytes = [] {
    mapbuild::OvrWriter w;
    for (int i = 0; i < kOverlays; ++i) {
      const double x = next(kWidth), y = next(kHeight);
      mapbuild::OvrItem item;
      item.style = mapbuild::styleWord(i % 16, (i / 16) % 16, i % 3 == 0 ? 1 : 0, 0);
      item.width = 1;
      item.x1 = x;
      item.y1 = y;
      switch (i % 4) {
        case 0:
          item.kind = 1;
          item.x2 = x + 30;
          item.y2 = y + 10;
          break;
        case 1:
          item.kind = 2;
          item.x2 = x + 12;
          item.y2 = y + 8;
          break;
        case 2:
          item.kind = 10;
          item.points = {{x, y}, {x + 10, y + 4}, {x + 16, y - 6}, {x + 4, y - 12}, {x, y}};
          break;
        default:
          item.kind = 3;
          item.x2 = x + 6;
          item.y2 = y + 6;
          break;
      }
      w.object(item);
    }
    w.end();
    return w.bytes();
  }();
  return bytes;
}

void BM_Overlays32000(benchmark::State& state) {
  ensureEngine();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  double read = 0, draw = 0, hit = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    read += timed([] { ReadOvrBytes(overlayFile()); });
    platform::PainterDc dc(image);
    draw += timed([&] { DrawOverlays(dc); });
    hit += timed([&] { benchmark::DoNotOptimize(HitTestOverlays(dc, -50, -50)); });  // a miss tests every object
  }
  state.counters["read_us_per_object"] = benchmark::Counter(read / kOverlays, benchmark::Counter::kAvgIterations);
  state.counters["draw_us_per_object"] = benchmark::Counter(draw / kOverlays, benchmark::Counter::kAvgIterations);
  state.counters["hittest_us_per_object"] = benchmark::Counter(hit / kOverlays, benchmark::Counter::kAvgIterations);
  ClearOverlays();
}
BENCHMARK(BM_Overlays32000)->Unit(benchmark::kMillisecond);

}  // namespace
