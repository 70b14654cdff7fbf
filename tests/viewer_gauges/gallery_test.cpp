// Every gauge at three points in the viewer's panel column and on the companion's Meters page,
// against golden pictures; and the playback property behind the savers: after any run of updates
// a gauge looks exactly as if it had been drawn fresh for the last point.
//
// GAUGE_GALLERY_UPDATE=1 rewrites the golden pictures in the source tree. Every run writes what
// it drew to <build>/gauge-gallery/ for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gaugefixture.h"
#include "platform/draw/imagecompare.h"
#include "platform/gui/window.h"
#include "platform/gui/windowdc.h"
#include "viewer/common/altimetergauge.h"
#include "viewer/common/analogchannelgauge.h"
#include "viewer/common/clockgauge.h"
#include "viewer/common/compassgauge.h"
#include "viewer/common/coordinategauge.h"
#include "viewer/common/elapsedtimegauge.h"
#include "viewer/common/speedgauge.h"

using namespace viewer;
using namespace gaugetest;

namespace {

// The start point and three points: morning, noon and past midnight at the far side of the world.
std::vector<Pt> galleryPoints() {
  Pt p0 = at(2007, 3, 9, 7, 0, 0);
  Pt p1 = at(2007, 3, 9, 8, 15, 30);
  p1.kmh = 45, p1.course = 30, p1.metres = 350, p1.analog[0] = 1024, p1.lat = 40.51234, p1.lon = -75.45678;
  Pt p2 = at(2007, 3, 9, 12, 40, 5);
  p2.kmh = 112, p2.course = 200.5f, p2.metres = 1875, p2.analog[0] = 3000, p2.lat = 40.6, p2.lon = -75.3;
  Pt p3 = at(2007, 3, 10, 23, 59, 59);
  p3.kmh = 210, p3.course = 315, p3.metres = 4321, p3.analog[0] = 4095, p3.lat = -33.8688, p3.lon = 151.2093;
  return {p0, p1, p2, p3};
}

// The viewer's panel column at the right edge of a window (every panel shown, km/h).
constexpr int kColumnWidth = 190, kColumnHeight = 716;

struct ViewerColumn {
  CClockGauge clock;
  CSpeedGauge speed;
  CCompassGauge compass;
  CAltimeterGauge altimeter;
  CAnalogChannelGauge analog;
  CElapsedTimeGauge elapsed;
  CCoordinateGauge coordinate;

  std::vector<TrackGauge*> all() { return {&clock, &speed, &compass, &altimeter, &analog, &elapsed, &coordinate}; }

  void drawDials(platform::Dc& dc, const recorder::CTrackApi& api) {
    const int x = kColumnWidth - 112;
    int n = 0;
    for (TrackGauge* g : {static_cast<TrackGauge*>(&clock), static_cast<TrackGauge*>(&speed),
                          static_cast<TrackGauge*>(&compass), static_cast<TrackGauge*>(&altimeter),
                          static_cast<TrackGauge*>(&analog)})
      g->SetRect(x, 12 + 112 * n++, 100, 100, 1);
    elapsed.SetRect(x, 12 + 112 * n, 100, 50, 0);
    coordinate.SetRect(kColumnWidth - 177, 74 + 112 * n, 165, 70, 0);
    for (TrackGauge* g : all()) {
      g->SetDC(&dc);
      g->SetTrackApi(&api);
      g->DrawDial();
    }
  }
  void update(platform::Dc& dc, int index) {
    for (TrackGauge* g : all()) g->SetDC(&dc);
    clock.Update(0, index, 0);
    speed.Update(0, index);
    compass.Update(0, index);
    altimeter.Update(0, index);
    analog.Update(0, index);
    elapsed.Update(0, 0, index);
    coordinate.Update(0, index);
  }
};

// The companion's Meters page: speedometer, clock and compass at the page's places.
constexpr int kPageWidth = 400, kPageHeight = 150;

struct MetersPage {
  CClockGauge clock{GaugeForm::Companion};
  CSpeedGauge speed;
  CCompassGauge compass;

  void drawDials(platform::Dc& dc, const recorder::CTrackApi& api, int unit) {
    speed.SetRect(232, 5, 100, 100, 1);
    clock.SetRect(170, 70, 75, 75, 1);
    compass.SetRect(320, 70, 75, 75, 1);
    speed.SetUnit(unit);
    for (TrackGauge* g : {static_cast<TrackGauge*>(&speed), static_cast<TrackGauge*>(&clock),
                          static_cast<TrackGauge*>(&compass)}) {
      g->SetDC(&dc);
      g->SetTrackApi(&api);
      g->DrawDial();
    }
  }
  void update(platform::Dc& dc, int index) {
    for (TrackGauge* g : {static_cast<TrackGauge*>(&speed), static_cast<TrackGauge*>(&clock),
                          static_cast<TrackGauge*>(&compass)})
      g->SetDC(&dc);
    clock.Update(0, index, 1, 0);
    speed.Update(0, index);
    compass.Update(0, index);
  }
};

// A window of the given size with `background` on its retained surface; `draw` runs on a
// WindowDc of it and the surface is returned.
QImage drawOnWindow(const QImage& background, const std::function<void(platform::Dc&)>& draw) {
  platform::Window window;
  window.resize(background.size());
  platform::WindowDc dc(window);
  QImage copy = background;
  platform::PainterDc source(copy);
  dc.bitBlt(0, 0, copy.width(), copy.height(), source, 0, 0, platform::BlitOp::SrcCopy);
  draw(dc);
  return window.surfaceImage().copy().convertToFormat(QImage::Format_RGB32);
}

QImage pageBackground() {
  QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
  page.fill(QColor(240, 240, 240));
  return page;
}

QImage sideBySide(const std::vector<QImage>& cells) {
  QImage sheet(cells[0].width() * int(cells.size()), cells[0].height(), QImage::Format_RGB32);
  QPainter p(&sheet);
  for (size_t i = 0; i < cells.size(); ++i) p.drawImage(int(i) * cells[0].width(), 0, cells[i]);
  return sheet;
}

std::string goldenPath(const std::string& name) {
  return std::string(PROJECT_SOURCE_DIR) + "/tests/viewer_gauges/golden/" + name + ".png";
}

void checkAgainstGolden(const QImage& sheet, const std::string& name) {
  const QString outDir = QString(PROJECT_BINARY_DIR) + "/gauge-gallery";
  QDir().mkpath(outDir);
  sheet.save(outDir + "/" + QString::fromStdString(name) + ".png");
  // The pictures hold few colours: an 8-bit palette keeps the golden files small and exact.
  const QImage indexed = sheet.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  if (std::getenv("GAUGE_GALLERY_UPDATE")) {
    ASSERT_TRUE(indexed.save(QString::fromStdString(goldenPath(name))));
    ASSERT_EQ(differingPixels(indexed.convertToFormat(QImage::Format_RGB32), sheet), 0) << "palette lost colours";
    return;
  }
  const QImage golden(QString::fromStdString(goldenPath(name)));
  ASSERT_FALSE(golden.isNull()) << goldenPath(name) << " (run with GAUGE_GALLERY_UPDATE=1 to make it)";
  const platform::ImageComparison r =
      platform::compareImages(sheet, golden.convertToFormat(QImage::Format_RGB32), {8, 0.0001},
                              outDir.toStdString(), name);
  EXPECT_TRUE(r.matches) << r.message;
}

}  // namespace

TEST(GaugeGallery, ViewerColumnAtThreePoints) {
  Store store(galleryPoints());
  const QImage map = mapPicture(kColumnWidth, kColumnHeight);
  std::vector<QImage> cells;
  for (int index = 1; index <= 3; ++index) {
    cells.push_back(drawOnWindow(map, [&](platform::Dc& dc) {
      ViewerColumn column;
      column.drawDials(dc, store.api);
      column.update(dc, index);
    }));
  }
  checkAgainstGolden(sideBySide(cells), "gallery-viewer");
}

TEST(GaugeGallery, CompanionMetersPageAtThreePoints) {
  Store store(galleryPoints(), {}, recorder::TrackApiVariant::Companion);
  std::vector<QImage> cells;
  for (int index = 1; index <= 3; ++index) {
    cells.push_back(drawOnWindow(pageBackground(), [&](platform::Dc& dc) {
      MetersPage page;
      page.drawDials(dc, store.api, 1);  // mph: the dial with two scales
      page.update(dc, index);
    }));
  }
  checkAgainstGolden(sideBySide(cells), "gallery-companion");
}

TEST(GaugeGallery, PlaybackLooksLikeAFreshDrawingOfTheLastPoint) {
  // Forward, backward and jumping runs: whatever the savers put back must be exactly what lay
  // under the needles and texts, so no trace of an earlier point stays.
  Store store(galleryPoints());
  const QImage map = mapPicture(kColumnWidth, kColumnHeight);
  const std::vector<std::vector<int>> runs = {{1, 2, 3}, {3, 2, 1}, {2, 1, 3, 1, 2}, {0, 3}};
  for (const std::vector<int>& run : runs) {
    const int last = run.back();
    const QImage played = drawOnWindow(map, [&](platform::Dc& dc) {
      ViewerColumn column;
      column.drawDials(dc, store.api);
      for (int index : run) column.update(dc, index);
    });
    const QImage fresh = drawOnWindow(map, [&](platform::Dc& dc) {
      ViewerColumn column;
      column.drawDials(dc, store.api);
      column.update(dc, last);
    });
    const Box b = differingBox(played, fresh);
    EXPECT_EQ(differingPixels(played, fresh), 0)
        << "run ending at " << last << ": differs in " << b.x << "," << b.y << " " << b.width << "x" << b.height;
  }
}

TEST(GaugeGallery, SaverRoundTripOfTheTextGaugesGivesTheFaceBack) {
  // The coordinate and elapsed-time gauges keep everything they draw inside their saved box, so
  // putting it back leaves the face exactly as it was, whatever the widths of the texts.
  Store store(galleryPoints());
  const QImage map = mapPicture(kColumnWidth, kColumnHeight);
  for (int index = 1; index <= 3; ++index) {
    QImage face, restored;
    std::vector<GaugeBox> rects;
    drawOnWindow(map, [&](platform::Dc& dc) {
      ViewerColumn column;
      column.drawDials(dc, store.api);
      face = dc.surfaceImage()->copy();
      column.update(dc, index);
      column.update(dc, index % 3 + 1);
      column.coordinate.RestoreBackground();
      column.elapsed.RestoreBackground();
      restored = dc.surfaceImage()->copy();
      rects = {column.coordinate.GetRect(), column.elapsed.GetRect()};
    });
    EXPECT_GT(differingPixels(restored, face), 0) << "the needle gauges still show their needles";
    for (const GaugeBox& r : rects)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
          ASSERT_EQ(restored.pixel(x, y), face.pixel(x, y)) << "point " << index << " at " << x << "," << y;
  }
}
