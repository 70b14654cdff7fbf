// The live track as the user sees it: the viewer follows recsim's receiver over the map control's
// stand-in (a map picture on a retained surface) and the window shows the track drawn segment by
// segment as the points came, the heading marker on the newest point and the gauges beside it.
#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/core/clock.h"
#include "platform/draw/gdicolor.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/areafile.h"
#include "tests/viewer_live/livefixture.h"
#include "tests/viewer_trackview/trackfixtures.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "viewer/livetracking.h"

namespace {

// 0x00BBGGRR as QImage gives it (0x00RRGGBB).
QRgb rgbOf(uint32_t colorRef) { return platform::ColorRef(colorRef).toArgb() & 0xFFFFFF; }

constexpr int kFixes = 60;

class LiveGolden : public tvtest::TrackViewApp {
 protected:
  void TearDown() override {
    tvtest::TrackViewApp::TearDown();
    ::unsetenv("PLATFORM_COM_PORTS");
  }

  // "Last.are" is the box around the receiver's first `fixes` fixes, a quarter wider on each side.
  void areaAroundTheStart(const livetest::Receiver& receiver, int fixes) {
    double west = 180, east = -180, south = 90, north = -90;
    for (int i = 0; i < fixes; ++i) {
      const recsim::TruthFix& f = receiver.track[i];
      west = std::min(west, f.longitude), east = std::max(east, f.longitude);
      south = std::min(south, f.latitude), north = std::max(north, f.latitude);
    }
    const double padLon = (east - west) * 0.25, padLat = (north - south) * 0.25;
    ASSERT_TRUE(recorder::writeAreaFile(app->realTimeAreaPath(),
                                        {west - padLon, north + padLat, east + padLon, south - padLat}));
  }

  // Navigate Current Position; waits until the window follows the receiver over a drawn map.
  viewer::CNimbrelView* openRealTime() {
    frame().NavigateCurrentPosition();
    if (app->documents().size() != 1) return nullptr;
    doc = qobject_cast<recorder::CNimbrelDoc*>(app->documents().front());
    if (!doc || doc->views().empty()) return nullptr;
    auto* view = qobject_cast<viewer::CNimbrelView*>(doc->views().front());
    if (!view || !vtest::pumpUntil([view] { return view->liveTracking().running() && view->overlaysDrawn() > 0; }))
      return nullptr;
    settle(200);
    return view;
  }

  // Starts the receiver and the viewer on its port with the map on the box around its first
  // `areaFixes` fixes, then opens Navigate Current Position; none when a step failed.
  viewer::CNimbrelView* followReceiver(livetest::Receiver& receiver, int areaFixes) {
    // Under load the watchdog may speak between two lines; the picture does not change for it.
    platform::PromptService::instance().setFailureHandler([](const std::string& text) {
      if (text.find(viewer::LiveTracking::kNoUnit) == std::string::npos) ADD_FAILURE() << text;
    });
    if (!receiver.start()) {
      ADD_FAILURE() << receiver.runner->errorText();
      return nullptr;
    }
    if (!start()) {
      ADD_FAILURE() << "the viewer did not start";
      return nullptr;
    }
    livetest::mapReceiverPort(settings(), receiver.runner->slavePath(), 0, app->realTimeAreaPath());
    areaAroundTheStart(receiver, areaFixes);
    return HasFatalFailure() ? nullptr : openRealTime();
  }

  recorder::CNimbrelDoc* doc = nullptr;
};

TEST_F(LiveGolden, TheLiveTrackGrowsUnderTheMarker) {
  platform::ScopedTimeScale fast(0.1);
  livetest::Receiver receiver(recsim::NmeaTracking{}, kFixes);
  // The map opens on the whole drive with a margin around it, so that every segment is seen.
  viewer::CNimbrelView* view = followReceiver(receiver, kFixes);
  ASSERT_NE(view, nullptr);
  const int paintsBefore = paints(view);
  receiver.switchOn();
  ASSERT_TRUE(vtest::pumpUntil([&] { return view->liveTracking().pointsAdded() == kFixes; }, 60000))
      << view->liveTracking().pointsAdded() << " points";
  settle(200);
  // Every segment came by the live drawing: the map was not painted again under it.
  ASSERT_EQ(paints(view), paintsBefore);
  const QImage shot = screen(view);

  // The track: every live point not under the marker or a gauge is a pixel of a track pen.
  recorder::CTrackApi& store = doc->store();
  ASSERT_EQ(store.GetPointCount(1), kFixes);
  viewer::CVexel& map = view->vexel();
  const recorder::GeoArea shown{*map.GetLonLeft(), *map.GetLatTop(), *map.GetLonRight(), *map.GetLatBottom()};
  const viewer::OverlayTransform t =
      viewer::OverlayTransform::make(store, shown, QRect(0, 0, view->width(), view->height()));
  ASSERT_TRUE(t.valid);
  const viewer::OverlayOptions o = viewer::OverlayOptions::from(settings());
  const std::set<QRgb> pens = {rgbOf(o.normalColour), rgbOf(o.lowColour), rgbOf(o.highColour)};
  const viewer::CBackgroundSaver& marker = view->panels().Marker().Saver();
  ASSERT_TRUE(marker.IsSaved()) << "no heading marker";
  const platform::Rect m = marker.SavedArea();
  const QRect markerBox(m.left, m.top, m.right - m.left, m.bottom - m.top);
  const platform::Point newest = t.project(store.GetPlotX(1, kFixes - 1), store.GetPlotY(1, kFixes - 1));
  EXPECT_TRUE(markerBox.contains(newest.x, newest.y)) << "the marker is not on the newest point";
  const viewer::PanelLayout& panels = view->panels().Layout();
  int checked = 0;
  for (int i = 0; i < kFixes; ++i) {
    const platform::Point p = t.project(store.GetPlotX(1, i), store.GetPlotY(1, i));
    const QPoint q(p.x, p.y);
    if (markerBox.contains(q) || panels.clock.contains(q) || panels.speed.contains(q) || panels.compass.contains(q) ||
        panels.altimeter.contains(q) || panels.elapsed.contains(q) || panels.coordinate.contains(q))
      continue;
    ASSERT_TRUE(shot.rect().contains(q)) << "point " << i << " off the window";
    EXPECT_TRUE(pens.count(shot.pixel(q) & 0xFFFFFF)) << "point " << i << " at " << q.x() << "," << q.y();
    ++checked;
  }
  EXPECT_GT(checked, kFixes / 2);
  EXPECT_EQ(tvfix::goldenDifference(shot, "live-track", 2, "viewer_live"), 0);

  // The map painted afresh with the whole overlay shows the same track, pixel for pixel, as the
  // segments drawn one at a time (the marker and the gauges aside: they follow on their own).
  const int overlays = view->overlaysDrawn();
  ASSERT_TRUE(map.Redraw());
  ASSERT_TRUE(vtest::pumpUntil([&] { return view->overlaysDrawn() > overlays; }));
  settle(100);
  QImage again = screen(view), before = shot;
  for (QImage* img : {&again, &before}) {
    QPainter p(img);
    for (const QRect& r : {markerBox, panels.clock, panels.speed, panels.compass, panels.altimeter, panels.analog,
                           panels.elapsed, panels.coordinate})
      p.fillRect(r, Qt::black);
  }
  EXPECT_EQ(tvfix::differingPixels(before, again), 0);
  // After the repaint the marker is back on the newest live point, not on a stored point that a
  // live window does not have.
  ASSERT_TRUE(marker.IsSaved()) << "no heading marker after the map was painted again";
  const platform::Rect m2 = marker.SavedArea();
  EXPECT_EQ(QRect(m2.left, m2.top, m2.right - m2.left, m2.bottom - m2.top), markerBox);
  doc->onCloseDocument();
}

// The map opens on the first few seconds of the drive: as the newest point leaves the window the
// marker pans the map after it, and at the end the newest point is in view under the marker.
TEST_F(LiveGolden, TheMapFollowsTheNewestPoint) {
  platform::ScopedTimeScale fast(0.1);
  livetest::Receiver receiver(recsim::NmeaTracking{}, kFixes);
  viewer::CNimbrelView* view = followReceiver(receiver, 20);
  ASSERT_NE(view, nullptr);
  viewer::CVexel& map = view->vexel();
  const double startWest = *map.GetLonLeft(), startNorth = *map.GetLatTop();
  receiver.switchOn();
  ASSERT_TRUE(vtest::pumpUntil([&] { return view->liveTracking().pointsAdded() == kFixes; }, 60000))
      << view->liveTracking().pointsAdded() << " points";
  settle(200);
  // The drive heads north-east: the map went that way after it.
  const double west = *map.GetLonLeft(), north = *map.GetLatTop();
  const double east = *map.GetLonRight(), south = *map.GetLatBottom();
  EXPECT_GT(west, startWest);
  EXPECT_GT(north, startNorth);
  const recsim::TruthFix& last = receiver.track.back();
  EXPECT_TRUE(last.longitude > west && last.longitude < east && last.latitude > south && last.latitude < north)
      << "the newest point " << last.latitude << "," << last.longitude << " is outside " << west << ".." << east
      << ", " << south << ".." << north;
  doc->onCloseDocument();
}

}  // namespace
