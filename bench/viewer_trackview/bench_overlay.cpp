// The track overlay of a 1,000,000-point recording inside the synthetic city, drawn at 1024x768
// over the city's map (rendered once by the map engine from the build's synthetic data folder,
// centred on the track at a scale that shows all of it) as the track view draws it on
// every repaint of the map control, against
// plain QPainter drawing the same points as one polyline with the same pen, in the same run:
//   BM_OverlayRepaint      the map picture put back, then the overlay (culled, same-pixel points
//                          skipped, projected once per extent)
//   BM_PeerPolyline        the map picture put back, then QPainter::drawPolyline of every point
//   BM_SegmentBySegment    the reference: every segment drawn on its own (a few iterations)
// Goal: under 200 ms and no slower than the peer. BENCH_OVERLAY_PNG=file keeps the last picture.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/support/benchview.h"
#include "bench/support/citydrive.h"
#include "mapbenchcore.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"
#include "recorder/ctrackapi.h"
#include "viewer/trackoverlay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPoints = 1000000;

struct Scene {
  // The city's map over the track's box; the overlay's extent is the one the engine drew.
  void renderCity() {
    int at = 0;
    const double lon = (store->GetWestBound(&at) + store->GetEastBound(&at)) / 2;
    const double lat = (store->GetSouthBound(&at) + store->GetNorthBound(&at)) / 2;
    mapbench::Session session;
    if (session.open(std::string(PROJECT_BINARY_DIR) + "/mapdata/synthetic")) {
      mapbench::ViewSpec view;
      view.centred = true;
      view.lon = lon;
      view.lat = lat;
      view.miles = 2.4;  // the whole drive in view: nothing is culled
      view.width = kWidth;
      view.height = kHeight;
      session.setView(view);
      map = mapbench::Render();
      const mapengine::TViewRec& v = mapengine::CurView();
      request.map = {v.Left * mapengine::kDegPerUnit, v.Top * mapengine::kDegPerUnit, v.Right * mapengine::kDegPerUnit,
                     v.Bottom * mapengine::kDegPerUnit};
    }
    if (map.size() != QSize(kWidth, kHeight)) {
      std::fprintf(stderr, "the synthetic city could not be drawn; a plain ground stands for it\n");
      map = QImage(kWidth, kHeight, QImage::Format_RGB32);
      map.fill(QColor(236, 232, 220));
      request.map = {-121.86, 37.96, -121.52, 37.68};
    }
    map = map.convertToFormat(QImage::Format_RGB32);
  }

  std::unique_ptr<recorder::CTrackApi> store;
  QImage map;
  viewer::OverlayOptions options;
  viewer::OverlayRequest request;
  QPolygonF peer;

  Scene() {
    benchsupport::ensureApplication("bench_viewer_trackview_overlay");
    store = benchsupport::cityDrive(kPoints, 1800);
    renderCity();
    options.normalColour = 0xFFFF00;
    options.lowColour = 0x0000FF;
    options.highColour = 0xFF00FF;
    options.displayUnit = 0;
    request.rect = QRect(0, 0, kWidth, kHeight);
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
  // BENCH_OVERLAY_PNG names a file for the last picture, to look at what was timed.
  if (const char* png = std::getenv("BENCH_OVERLAY_PNG")) target.save(png, "PNG");
  state.counters["points"] = s.store->GetPointCount(0);
  state.counters["lines"] = overlay.LastStats().polylines;
  state.counters["segments"] = overlay.LastStats().segmentsDrawn;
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
