// Drawing speed of the device context on a 1024x768 back buffer: one-pixel segments (against
// plain QPainter calls on the same image), rotated labels, a full-window block of pixel rows (an
// underlay image), short pixel runs and Bezier curves.
#include "platform/draw/dcpainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSegments = 100000;
constexpr int kLabels = 1000;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_platform_gui_dc";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
}

struct Segment {
  int x1, y1, x2, y2;
};

// Short segments spread over the image, as a street map draws them.
const std::vector<Segment>& segments() {
  static const std::vector<Segment> list = [] {
    std::vector<Segment> out;
    uint32_t seed = 12345;
    auto next = [&](int range) {
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < kSegments; ++i) {
      const int x = next(kWidth), y = next(kHeight);
      out.push_back({x, y, std::min(kWidth - 1, x + next(41) - 20), std::min(kHeight - 1, y + next(41) - 20)});
    }
    return out;
  }();
  return list;
}

double drawWithDc(QImage& image) {
  const auto start = std::chrono::steady_clock::now();
  PainterDc dc(image);
  dc.selectPen(Pen(PenStyle::Solid, 1, ColorRef::rgb(0, 0, 128)));
  for (const Segment& s : segments()) {
    dc.moveTo(s.x1, s.y1);
    dc.lineTo(s.x2, s.y2);
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double drawWithQPainter(QImage& image) {
  const auto start = std::chrono::steady_clock::now();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(0, 0, 128), 1));
  for (const Segment& s : segments()) painter.drawLine(s.x1, s.y1, s.x2, s.y2);
  painter.end();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_DcSegments(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  double total = 0;
  for (auto _ : state) total += drawWithDc(image);
  state.counters["us_per_1000_segments"] =
      benchmark::Counter(total / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DcSegments)->Unit(benchmark::kMillisecond);

void BM_QPainterSegments(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  double total = 0;
  for (auto _ : state) total += drawWithQPainter(image);
  state.counters["us_per_1000_segments"] =
      benchmark::Counter(total / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QPainterSegments)->Unit(benchmark::kMillisecond);

// Both ways in the same iterations on the same image; the goal is a ratio of at most 1.5.
void BM_DcSegmentsAgainstQPainter(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  double dc = 0, qt = 0;
  for (auto _ : state) {
    qt += drawWithQPainter(image);
    dc += drawWithDc(image);
  }
  const double ratio = qt > 0 ? dc / qt : 0;
  state.counters["ratio_to_qpainter"] = ratio;
  state.counters["dc_us_per_1000_segments"] =
      benchmark::Counter(dc / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
  state.counters["qpainter_us_per_1000_segments"] =
      benchmark::Counter(qt / (kSegments / 1000.0), benchmark::Counter::kAvgIterations);
  if (ratio > 1.5) std::fprintf(stderr, "segments take %.2f times as long as plain QPainter calls (goal 1.5)\n", ratio);
}
BENCHMARK(BM_DcSegmentsAgainstQPainter)->Unit(benchmark::kMillisecond);

void BM_DcRotatedLabels(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PainterDc dc(image);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextAlign(textalign::Centre | textalign::Baseline);
    Font font;
    font.face = "ARIAL";
    font.height = -11;
    for (int i = 0; i < kLabels; ++i) {
      font.escapement = font.orientation = (i * 37) % 3600;  // every label at its own angle
      dc.selectFont(font);
      dc.textOut((i * 97) % kWidth, (i * 61) % kHeight, "Main Street");
    }
    total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_label"] = benchmark::Counter(total / kLabels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DcRotatedLabels)->Unit(benchmark::kMillisecond);

// A whole back buffer of pixel rows, as an underlay image is copied under the map on every paint;
// the goal is well under a frame's 16 ms.
void BM_DcPixelRowsFullWindow(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<uint32_t> block(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  PainterDc dc(image);
  for (auto _ : state) {
    dc.drawPixelRows(0, 0, kWidth, kHeight, block.data(), kWidth);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["megapixels_per_s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DcPixelRowsFullWindow)->Unit(benchmark::kMillisecond);

// Short runs of pixels in one call, as turned icons and labels reach the back buffer; argument 1
// draws them under a clip of two rectangles side by side, with a gap that some runs cross.
void BM_DcPixelRunsShort(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<uint32_t> pixels(64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  constexpr int kRuns = 50000;
  std::vector<Dc::PixelRun> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back({(i * 37) % (kWidth - 40), (i * 13) % kHeight, 4 + (i * 7) % 37, pixels.data() + i % 16});
  PainterDc dc(image);
  if (state.range(0))
    dc.selectClipRegion(Region::rect({0, 0, kWidth / 2, kHeight}).united(Region::rect({kWidth / 2 + 8, 0, kWidth, kHeight})));
  for (auto _ : state) {
    dc.drawPixelRuns(runs.data(), runs.size());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["ns_per_run"] =
      benchmark::Counter(kRuns / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DcPixelRunsShort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DcBezierCurves(benchmark::State& state) {
  ensureApplication();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  PainterDc dc(image);
  dc.selectPen(Pen(PenStyle::Solid, 1, ColorRef::rgb(200, 0, 0)));
  constexpr int kCurves = 1000;
  for (auto _ : state) {
    for (int i = 0; i < kCurves; ++i) {
      const int x = (i * 97) % (kWidth - 200), y = (i * 61) % (kHeight - 200);
      const Point p[4] = {{x, y + 150}, {x + 30, y}, {x + 170, y + 200}, {x + 200, y + 50}};
      dc.polyBezier(p, 4);
    }
  }
  state.counters["curves_per_s"] = benchmark::Counter(kCurves, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DcBezierCurves)->Unit(benchmark::kMillisecond);

}  // namespace
