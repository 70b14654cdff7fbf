// Speed of the user data layers:
//  - a 1024 x 768 underlay view of an 8000 x 8000 PCC image at 1:1 and 1:8, against ImageMagick
//    cutting and resizing the same region of the same picture as a BMP file (goal: faster);
//  - loading 50000 user streets against reading the file's lines (goal: within 3 times);
//  - 100 host items moving and turning on the synthetic city: refreshing their dirty rectangles
//    from the back buffer against a full redraw of the city (goal: at most a tenth);
//  - snapping the pointer to the nearest street on the city against a full redraw (goal: at most
//    a quarter).
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapbenchcore.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/userdata/streetedit.h"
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

// The synthetic city opened as the control opens it, at the coarsest scale that draws its streets.
mapbench::Session& city() {
  static mapbench::Session* session = [] {
    ensureEngine();
    auto* s = new mapbench::Session;
    if (!s->open(SYNTHETIC_DIR)) return s;
    s->setView({});
    return s;
  }();
  return *session;
}

// A 24 x 24 marker on the key colour of its bottom-left pixel.
platform::Bitmap marker() {
  platform::Bitmap b = platform::Bitmap::create(24, 24, platform::Bitmap::Format::Rgb32);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inside = std::abs(x - 12) + std::abs(y - 12) < 10;
      b.setPixel(x, y, inside ? platform::ColorRef::rgb(200, 30, 30) : platform::ColorRef::rgb(255, 0, 255));
    }
  return b;
}

// The pixels a refresh copies: the dirty rectangles' union (with their right and bottom edges).
int64_t dirtyPixels() {
  std::vector<platform::Rect> parts;
  for (const platform::Rect& r : itemLayer().dirty) parts.push_back({r.left, r.top, r.right + 1, r.bottom + 1});
  int64_t n = 0;
  for (const platform::Rect& r : platform::Region::unionOf(parts).rects()) n += int64_t(r.width()) * r.height();
  return n;
}

void BM_HundredItemsDirtyRefreshAgainstFullRedraw(benchmark::State& state) {
  city();
  const TViewRec v = CurView();
  QImage back(v.DrawWidth, v.DrawHeight, QImage::Format_RGB32), window(back);
  mapbench::RenderInto(back);
  std::unique_ptr<platform::Dc> backDc = platform::createMemoryDc();
  const platform::Bitmap backBitmap = platform::Bitmap::fromImage(back);
  backDc->selectBitmap(backBitmap);
  ItemDeleteAll();
  const platform::Bitmap icon = marker();
  const MapUnit w = v.Right - v.Left, h = v.Top - v.Bottom;
  for (int i = 1; i <= 100; ++i) {
    ItemSet(i, v.Left + MapUnit(int64_t(w) * (i % 10 * 10 + 5) / 100), v.Bottom + MapUnit(int64_t(h) * (i / 10 * 9 + 5) / 100));
    ItemSetBitmap(i, 1, icon);
    if (state.range(0)) ItemSetLabel(i, ShortStr("Unit " + std::to_string(i)));
  }
  {
    platform::PainterDc dc(window);
    DrawItems(dc);
  }
  double dirty = 0, full = 0;
  int step = 0;
  double itemsPart = 0, pixels = 0;
  auto refresh = [&] {
    platform::PainterDc dc(window);
    RefreshDirtyAreas(dc, *backDc);
    itemsPart += timedMs([&] { DrawItems(dc); });
  };
  for (auto _ : state) {
    ++step;
    auto moveAll = [&] {
      for (int i = 1; i <= 100; ++i) {
        const TMapItem* item = FindItem(i);
        ItemSet(i, MapUnit(item->x) + (step % 2 ? 3 : -2), MapUnit(item->y) + (step % 3 ? 2 : -3));
        ItemSetAngle(i, (item->angle + 7) % 360);
      }
    };
    moveAll();
    pixels += double(dirtyPixels());
    dirty += timedMs(refresh);
    moveAll();
    full += timedMs([&] {
      mapbench::RenderInto(back);
      itemLayer().dirty.clear();
      platform::PainterDc dc(window);
      dc.drawPixelRows(0, 0, back.width(), back.height(), reinterpret_cast<const uint32_t*>(back.constBits()),
                       int(back.bytesPerLine() / 4));
      DrawItems(dc);
    });
  }
  const double ratio = full > 0 ? dirty / full : 0;
  state.counters["dirty_ms"] = benchmark::Counter(dirty, benchmark::Counter::kAvgIterations);
  state.counters["dirty_items_ms"] = benchmark::Counter(itemsPart, benchmark::Counter::kAvgIterations);
  state.counters["full_redraw_ms"] = benchmark::Counter(full, benchmark::Counter::kAvgIterations);
  state.counters["dirty_pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_full_redraw"] = ratio;
  if (ratio > 0.1) std::fprintf(stderr, "The dirty refresh takes %.2f of a full redraw (goal 0.1)\n", ratio);
  ItemDeleteAll();
}
BENCHMARK(BM_HundredItemsDirtyRefreshAgainstFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SnapToStreetAgainstFullRedraw(benchmark::State& state) {
  city();
  const TViewRec v = CurView();
  QImage image(v.DrawWidth, v.DrawHeight, QImage::Format_RGB32);
  // Pointers scattered over the window, some near streets and some between them.
  std::vector<platform::Point> pointers;
  for (int i = 0; i < 64; ++i) pointers.push_back({(i * 97) % v.DrawWidth, (i * 61) % v.DrawHeight});
  double snap = 0, draw = 0;
  size_t k = 0;
  for (auto _ : state) {
    snap += timedMs([&] {
      int32_t x = pointers[k % pointers.size()].x, y = pointers[k % pointers.size()].y;
      SnapToStreet(nullptr, x, y);
      benchmark::DoNotOptimize(x);
    });
    ++k;
    if (k % 8 == 1) draw += 8 * timedMs([&] { mapbench::RenderInto(image); });
  }
  const double ratio = draw > 0 ? snap / draw : 0;
  state.counters["snap_ms"] = benchmark::Counter(snap, benchmark::Counter::kAvgIterations);
  state.counters["full_redraw_ms"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
  state.counters["ratio_to_full_redraw"] = ratio;
  if (ratio > 0.25) std::fprintf(stderr, "A snap takes %.2f of a full redraw (goal 0.25)\n", ratio);
}
BENCHMARK(BM_SnapToStreetAgainstFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
