// Speed of the user data layers:
//  - a 1024 x 768 underlay view of an 8000 x 8000 PCC image at 1:1 and 1:8, against ImageMagick
//    cutting and resizing the same region of the same picture as a BMP file (goal: faster);
//  - loading 50000 user streets against reading the file's lines (goal: within 3 times).
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"

namespace {

using namespace mapengine;
namespace fs = std::filesystem;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kImageSide = 8000;
constexpr int kStreets = 50000;

void ensureEngine() {
  static int argc = 1;
  static char name[] = "bench_mapengine_userdata";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  static bool started = [] {
    engine().start();
    return true;
  }();
  (void)started;
}

fs::path scratch() {
  const fs::path p = fs::path(PROJECT_BINARY_DIR) / "bench-scratch" / "userdata";
  fs::create_directories(p);
  return p;
}

std::string quote(const fs::path& p) {
  std::string q(1, '\'');
  q += p.string();
  q += '\'';
  return q;
}

// The 8000 x 8000 relief as PCC and BMP, made once per build tree, with the georeference of the
// PCC: one map unit per image pixel.
struct BigImage {
  fs::path pcc, bmp;
  bool ok = false;
};
const BigImage& bigImage() {
  static const BigImage image = [] {
    BigImage b;
    b.pcc = scratch() / "relief.pcc";
    b.bmp = scratch() / "relief.bmp";
    if (!fs::exists(b.pcc) || !fs::exists(b.bmp)) {
      const std::string side = std::to_string(kImageSide);
      const std::string cmd = std::string(PCCGEN_PATH) + " relief " + side + " " + side + " --pcc " + quote(b.pcc) +
                              " --bmp " + quote(b.bmp);
      if (std::system(cmd.c_str()) != 0) return b;
    }
    std::ofstream(scratch() / "relief.sat") << platform::cformat("%.6f,%.6f,%.6f,%.6f\n", 0.0, kImageSide * 6.4e-5,
                                                                 kImageSide * 6.4e-5, 0.0);
    b.ok = true;
    return b;
  }();
  return image;
}

// The view: `ratio` image pixels per screen pixel, its lower left corner at the given image point.
void underlayView(int ratio) {
  TViewRec& v = CurView();
  v.Aspect = 1;
  v.ScaleX = v.ScaleY = 1.0 / ratio;
  v.Left = ratio == 1 ? 3000 : -100;
  v.Bottom = ratio == 1 ? 2500 : 1700;
  v.DrawWidth = v.WindowWidth = kWidth;
  v.DrawHeight = v.WindowHeight = kHeight;
  PrepareViewTransform();
}

void BM_UnderlayViewOfPcc(benchmark::State& state) {
  ensureEngine();
  const BigImage& big = bigImage();
  if (!big.ok) return state.SkipWithError("pccgen failed");
  const int ratio = int(state.range(0));
  mapSettings().Underlay = true;
  mapSettings().CdCont = big.pcc.string();
  SetupUnderlay();
  underlayView(ratio);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    platform::PainterDc dc(image);
    DrawUnderlay(dc, platform::Rect{0, 0, kWidth, kHeight});
  }
  state.SetLabel("1:" + std::to_string(ratio));
}
BENCHMARK(BM_UnderlayViewOfPcc)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickCropAndResizeOfBmp(benchmark::State& state) {
  ensureEngine();
  const BigImage& big = bigImage();
  if (!big.ok) return state.SkipWithError("pccgen failed");
  const int ratio = int(state.range(0));
  // The same region: the view's box in image pixels (rows counted from the top of the image). At
  // 1:8 the region is most of the picture: ImageMagick's resource policy has no room for a cut-out
  // copy of it, so it shrinks the picture first and cuts the shrunk region.
  const int x = ratio == 1 ? 3000 : 0, w = std::min(kWidth * ratio, kImageSide - x);
  const int bottom = ratio == 1 ? 2500 : 1700, h = std::min(kHeight * ratio, kImageSide - bottom);
  const int y = kImageSide - bottom - h;
  const std::string cmd =
      ratio == 1 ? platform::cformat("convert %s -crop %dx%d+%d+%d +repage bmp3:/dev/null", quote(big.bmp).c_str(), w, h, x, y)
                 : platform::cformat("convert %s -resize %dx%d! -crop %dx%d+%d+%d +repage bmp3:/dev/null",
                                     quote(big.bmp).c_str(), kImageSide / ratio, kImageSide / ratio, w / ratio,
                                     h / ratio, x / ratio, y / ratio);
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("convert failed");
  state.SetLabel("1:" + std::to_string(ratio));
}
BENCHMARK(BM_ImageMagickCropAndResizeOfBmp)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A street file of 50000 streets of eight points each, written by the engine's own writer.
const fs::path& streetFile() {
  static const fs::path path = [] {
    ensureEngine();
    const fs::path p = scratch() / "streets.str";
    ClearUserStreets();
    StreetEditBuffer& b = userStreetState().edit;
    for (int i = 0; i < kStreets; ++i) {
      b.name = ShortStr("Street " + std::to_string(i));
      b.NewStreetType = 41 + i % 6;
      b.count = 8;
      for (int k = 0; k < 8; ++k) b.points[size_t(k)] = {-1904000 + (i % 500) * 106 + k * 13, 588800 + (i / 500) * 87 + k};
      AddUserStreet();
    }
    (void)SaveStreetFile(p.string());
    ClearUserStreets();
    return p;
  }();
  return path;
}

size_t readLines(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  size_t lines = 0;
  while (std::getline(in, line)) ++lines;
  return lines;
}

template <class F>
double timedMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Both in each round, so that the ratio compares runs on the same load of the machine.
void BM_LoadFiftyThousandStreetsAgainstReadingTheLines(benchmark::State& state) {
  const fs::path& file = streetFile();
  double load = 0, lines = 0;
  size_t count = 0;
  for (auto _ : state) {
    ClearUserStreets();
    lines += timedMs([&] { count = readLines(file); });
    load += timedMs([&] { LoadStreetFile(file.string()); });
  }
  const double ratio = lines > 0 ? load / lines : 0;
  state.counters["streets"] = double(UserStreetCount());
  state.counters["lines"] = double(count);
  state.counters["load_ms"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
  state.counters["read_lines_ms"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_reading_lines"] = ratio;
  if (ratio > 3) std::fprintf(stderr, "Loading the streets takes %.2f times as long as reading the lines (goal 3)\n", ratio);
  ClearUserStreets();
}
BENCHMARK(BM_LoadFiftyThousandStreetsAgainstReadingTheLines)->Unit(benchmark::kMillisecond);

}  // namespace
