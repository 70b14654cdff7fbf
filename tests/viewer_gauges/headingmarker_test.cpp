// The heading marker: where a point lands in the window, which side it leaves by, the pan it
// asks for while following, the outline's heading, and the pixels it gives back.
#include <gtest/gtest.h>

#include <vector>

#include "gaugefixture.h"
#include "platform/gui/window.h"
#include "platform/gui/windowdc.h"
#include "viewer/common/headingmarker.h"
#include "viewer/common/viewermessages.h"

using namespace viewer;
using namespace gaugetest;

namespace {

constexpr int kWidth = 400, kHeight = 300;

struct FixedExtents : MapExtents {
  double left = -75.7, right = -75.3, bottom = 40.3, top = 40.7;
  double LonLeft() override { return left; }
  double LonRight() override { return right; }
  double LatBottom() override { return bottom; }
  double LatTop() override { return top; }
};

// Points a minute apart: the store drops jumps between points a few seconds apart.
Pt point(double lat, double lon, int minute, float course = 0) {
  Pt p = at(2007, 3, 9, 10, minute, 0);
  p.lat = lat;
  p.lon = lon;
  p.course = course;
  return p;
}

// A track wider than the map: the bounds are 40.2..40.8 and -75.8..-75.2.
std::vector<Pt> track() {
  return {point(40.5, -75.5, 0),  point(40.5, -75.25, 1), point(40.5, -75.75, 2), point(40.75, -75.5, 3),
          point(40.25, -75.5, 4), point(40.8, -75.2, 5),  point(40.2, -75.8, 6),  point(40.6, -75.4, 7, 90)};
}

// A window showing the map picture on its retained surface, counting the pans it is asked for.
struct MapWindow {
  platform::Window window;
  std::vector<platform::WParam> pans;
  MapWindow() {
    window.resize(kWidth, kHeight);
    window.setHandler(WM_PAN_MAP, [this](platform::Window&, platform::WParam w, platform::LParam) {
      pans.push_back(w);
      return platform::LResult(0);
    });
    platform::WindowDc dc(window);
    QImage map = mapPicture(kWidth, kHeight);
    platform::PainterDc source(map);
    dc.bitBlt(0, 0, kWidth, kHeight, source, 0, 0, platform::BlitOp::SrcCopy);
  }
  QImage surface() const { return window.surfaceImage().copy(); }
};

}  // namespace

TEST(HeadingMarker, WindowPositionAndTheSideAPointLeavesBy) {
  Store store(track());
  FixedExtents map;
  MapWindow w;
  CHeadingMarker marker;
  marker.SetTrackApi(&store.api);
  marker.SetMap(&map);
  marker.Attach(&w.window, nullptr);
  struct Case {
    int index;
    int inside;
    platform::Point p;  // the point's pixel: (lon - left) / width x W, (top - lat) / height x H
  } cases[] = {
      {0, 1, {200, 150}},  // the centre
      {7, 1, {300, 75}},   //
      {1, 0, {450, 150}},  // east
      {2, 0, {-50, 150}},  // west
      {3, 0, {200, -37}},  // north
      {4, 0, {200, 337}},  // south
      {5, 0, {500, -75}},  // north-east: east, tested later, wins
      {6, 0, {-100, 375}}, // south-west: south wins
  };
  for (const Case& c : cases) {
    platform::Point p;
    EXPECT_EQ(marker.GetWindowPosition(0, c.index, p, 0), c.inside) << c.index;
    EXPECT_NEAR(p.x, c.p.x, 1) << c.index;
    EXPECT_NEAR(p.y, c.p.y, 1) << c.index;
  }
  EXPECT_TRUE(w.pans.empty());  // not following: no pans
}

TEST(HeadingMarker, FollowingAPointOffTheWindowPansOnceTowardItsSide) {
  Store store(track());
  FixedExtents map;
  struct Case {
    int index;
    platform::WParam side;
  } cases[] = {{1, kPanEast}, {2, kPanWest}, {3, kPanNorth}, {4, kPanSouth}, {5, kPanEast}, {6, kPanSouth}};
  for (const Case& c : cases) {
    MapWindow w;
    const QImage map0 = w.surface();
    CHeadingMarker marker;
    marker.SetTrackApi(&store.api);
    marker.SetMap(&map);
    {
      platform::WindowDc dc(w.window);
      marker.Attach(&w.window, &dc);
      marker.Draw(0, 0, 1);  // inside: drawn, no pan
      EXPECT_TRUE(w.pans.empty());
      EXPECT_EQ(marker.Saver().IsSaved(), 1);
      marker.Draw(0, c.index, 1);
    }
    EXPECT_EQ(w.pans, std::vector<platform::WParam>{c.side}) << c.index;
    EXPECT_EQ(marker.Saver().IsSaved(), 0);
    EXPECT_EQ(differingPixels(w.surface(), map0), 0) << "no marker is drawn";
  }
}

TEST(HeadingMarker, NoPointsOrNoMapExtentPlaceNothing) {
  FixedExtents map;
  MapWindow w;
  CHeadingMarker marker;
  marker.SetMap(&map);
  marker.Attach(&w.window, nullptr);
  Store empty({});
  marker.SetTrackApi(&empty.api);
  platform::Point p;
  EXPECT_EQ(marker.GetWindowPosition(0, 0, p, 1), 0);
  Store store(track());
  marker.SetTrackApi(&store.api);
  map.right = map.left;  // the control has no extent yet
  EXPECT_EQ(marker.GetWindowPosition(0, 0, p, 1), 0);
  EXPECT_TRUE(w.pans.empty());
}

TEST(HeadingMarker, OutlineTrailsBehindTheNoseAwayFromTheCourse) {
  struct Case {
    float course;
    int bodyX, bodyY;  // a pixel of the filled body, half a length behind the nose
    int aheadX, aheadY;
  } cases[] = {{0, 200, 158, 200, 142}, {90, 192, 150, 208, 150}, {180, 200, 142, 200, 158}, {270, 208, 150, 192, 150}};
  for (const Case& c : cases) {
    MapWindow w;
    platform::WindowDc dc(w.window);
    CHeadingMarker marker;
    marker.Attach(&w.window, &dc);
    marker.DrawArrow(c.course, 200, 150);
    const QImage& s = w.window.surfaceImage();
    EXPECT_EQ(pixelAt(s, c.bodyX, c.bodyY), platform::colors::black) << c.course;
    EXPECT_NE(pixelAt(s, c.aheadX, c.aheadY), platform::colors::black) << c.course;
  }
}

TEST(HeadingMarker, RoundTripGivesTheMapBackPixelForPixel) {
  Store store(track());
  FixedExtents map;
  MapWindow w;
  const QImage map0 = w.surface();
  CHeadingMarker marker;
  marker.SetTrackApi(&store.api);
  marker.SetMap(&map);
  platform::WindowDc dc(w.window);
  marker.Attach(&w.window, &dc);
  platform::Point p;
  ASSERT_EQ(marker.GetWindowPosition(0, 7, p, 0), 1);
  marker.Draw(0, 7, 0);
  const Box b = differingBox(w.window.surfaceImage(), map0);
  EXPECT_GT(b.width, 0);
  EXPECT_GE(b.x, p.x - 15);  // within the 31 by 31 box around the point
  EXPECT_LE(b.x + b.width, p.x + 16);
  EXPECT_GE(b.y, p.y - 15);
  EXPECT_LE(b.y + b.height, p.y + 16);
  EXPECT_EQ(marker.Saver().SavedArea(), (platform::Rect{p.x - 15, p.y - 15, p.x + 16, p.y + 16}));
  marker.Draw(0, 0, 0);  // moves: the old place comes back
  marker.Draw(0, 1, 0);  // off the window, not following: nothing drawn
  EXPECT_EQ(differingPixels(w.window.surfaceImage(), map0), 0);
  marker.Draw(0, 0, 0);
  marker.RestoreBackground();  // the view erasing the marker
  EXPECT_EQ(differingPixels(w.window.surfaceImage(), map0), 0);
}
