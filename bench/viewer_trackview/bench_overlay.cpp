// The track overlay of a 1,000,000-point recording inside the synthetic city, drawn at 1024x768
// over the city's map as the track view draws it on every repaint of the map control, against
// plain QPainter drawing the same points as one polyline with the same pen, in the same run:
//   BM_OverlayRepaint      the map picture put back, then the overlay (culled, same-pixel points
//                          skipped, projected once per extent)
//   BM_PeerPolyline        the map picture put back, then QPainter::drawPolyline of every point
//   BM_SegmentBySegment    the reference: every segment drawn on its own (a few iterations)
// Goal: under 200 ms and no slower than the peer.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/draw/dcpainter.h"
#include "recorder/ctrackapi.h"
#include "tools/pointgen/pointgenerator.h"
#include "viewer/trackoverlay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPoints = 1000000;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_viewer_trackview_overlay";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

struct Scene {
  std::unique_ptr<recorder::CTrackApi> store;
  QImage map;
  viewer::OverlayOptions options;
  viewer::OverlayRequest request;
  QPolygonF peer;

  Scene() {
    ensureApplication();
    pointgen::Options o;
    o.points = kPoints;
    o.latitude = 37.70;
    o.longitude = -121.84;
    o.movingRun = 1800;
    o.spikes = false;
    o.damaged = false;
    o.box = pointgen::Options::Box{-121.846, 37.6926, -121.5336, 37.9454};
    const auto path = std::filesystem::temp_directory_path() / ("bench_trackview_" + std::to_string(::getpid()) + ".qrv");
    pointgen::writeFile(path.string(), pointgen::generate(o));
    store = std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Viewer, &recorder::defaultRecorderServices());
    store->SetTimeZone(0, 0);
    store->SetLowSpeedFilter(1, 0, 0);
    store->LoadFile(path.string(), 1);
    std::filesystem::remove(path);
    map = QImage(kWidth, kHeight, QImage::Format_RGB32);
    map.fill(QColor(236, 232, 220));
    options.normalColour = 0xFFFF00;
    options.lowColour = 0x0000FF;
    options.highColour = 0xFF00FF;
    options.displayUnit = 0;
    request.rect = QRect(0, 0, kWidth, kHeight);
    request.map = {-121.86, 37.96, -121.52, 37.68};
    request.magnitude = 12;
    request.elapsedStart = -1;
    const viewer::OverlayTransform t = viewer::OverlayTransform::make(*store, request.map, request.rect);
    for (int i = 0; i < store->GetPointCount(0); ++i) {
      const platform::Point p = t.project(store->GetPlotX(0, i), store->GetPlotY(0, i));
      peer.append(QPointF(p.x + 0.5, p.y + 0.5));
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_OverlayRepaint(benchmark::State& state) {
  Scene& s = scene();
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  viewer::TrackOverlay overlay;
  for (auto _ : state) {
    target = s.map.copy();
    platform::PainterDc dc(target);
    overlay.Draw(dc, *s.store, s.options, s.request);
  }
  state.counters["points"] = s.store->GetPointCount(0);
  state.counters["lines"] = overlay.LastStats().polylines;
}
BENCHMARK(BM_OverlayRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PeerPolyline(benchmark::State& state) {
  Scene& s = scene();
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    target = s.map.copy();
    QPainter p(&target);
    p.setPen(QPen(QColor(0, 255, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(s.peer);
  }
}
BENCHMARK(BM_PeerPolyline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SegmentBySegment(benchmark::State& state) {
  Scene& s = scene();
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  viewer::TrackOverlay overlay;
  overlay.SetPerSegment(true);
  for (auto _ : state) {
    target = s.map.copy();
    platform::PainterDc dc(target);
    overlay.Draw(dc, *s.store, s.options, s.request);
  }
}
BENCHMARK(BM_SegmentBySegment)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
