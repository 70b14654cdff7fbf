// The viewer end to end over the map double, checked against golden screenshots of the map
// window: a three-day drive inside the synthetic city opens fitted to the track; playback on a
// sped-up program clock runs to the end of the first day, a step goes over the hidden second day;
// a second recording in another window and back again shows each window as it was.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/core/clock.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "viewer/viewerresources.h"

using namespace tvtest;
using namespace tvfix;

namespace {

class PlaybackEndToEnd : public TrackViewApp {
 protected:
  // Activates the view's window; an activation brings back its extent through a fresh paint.
  void focus(viewer::CNimbrelView* view) {
    const int before = view->overlaysDrawn();
    frame().activate(view->frame());
    QApplication::setActiveWindow(&frame());
    view->setFocus();
    ASSERT_TRUE(vtest::pumpUntil([view] { return view->HasViewFocus(); }, 5000));
    // An activation of the window that is active already paints nothing.
    vtest::pumpUntil([view, before] { return view->overlaysDrawn() > before; }, 1500);
  }
  // The window once its own extent is back, the overlay drawn and the panels on it.
  QImage shown(viewer::CNimbrelView* view) {
    EXPECT_TRUE(vtest::pumpUntil([view] { return view->extentApplied() && view->overlayArmed(); }));
    settle(100);
    view->DrawPanels();
    view->UpdatePanels(0, 0);
    settle();
    return screen(view);
  }
  // Differing pixels against the golden picture; small differences of anti-aliasing pass.
  void expectGolden(const QImage& image, const std::string& name) {
    const long d = goldenDifference(image, name, 3);
    EXPECT_GE(d, 0) << "no golden " << name << " (UPDATE_GOLDEN=1 writes it)";
    EXPECT_LE(d, 40) << name << ": " << saveOutput(image, name + "-failed");
  }
};

}  // namespace

TEST_F(PlaybackEndToEnd, ThreeCityDaysPlayBackOverAHiddenDayAndTwoWindowsKeepTheirPictures) {
  ASSERT_TRUE(start());
  settings().ifDisplayClock = settings().ifDisplaySpeed = settings().ifDisplayCompass = 1;
  settings().ifDisplayElapseTime = 1;
  const auto city = data / "city.qrv";
  ASSERT_TRUE(pointgen::writeFile(city.string(), pointgen::generate(threeCityDays(9000))));
  viewer::CNimbrelView* a = open(city);
  ASSERT_NE(a, nullptr);
  recorder::CTrackApi& store = a->GetDocument()->store();
  ASSERT_EQ(store.GetDayList().size(), 3u);
  // Inside the city, and fitted as the first drawing fits: the store's edges, room above and right.
  const double west = store.GetWestEdge(), east = store.GetEastEdge(), north = store.GetNorthEdge(),
               south = store.GetSouthEdge();
  int at = 0;
  EXPECT_GE(store.GetWestBound(&at), kCityWest);
  EXPECT_LE(store.GetEastBound(&at), kCityEast);
  EXPECT_GE(store.GetSouthBound(&at), kCitySouth);
  EXPECT_LE(store.GetNorthBound(&at), kCityNorth);
  EXPECT_DOUBLE_EQ(*a->vexel().GetLonLeft(), west);
  EXPECT_DOUBLE_EQ(*a->vexel().GetLatBottom(), south);
  EXPECT_NEAR(*a->vexel().GetLatTop(), north + (north - south) * 50 / a->height(), 1e-9);
  EXPECT_NEAR(*a->vexel().GetLonRight(), east + (east - west) * 80 / a->width(), 1e-9);
  focus(a);
  expectGolden(shown(a), "city-opened");

  // The second day hidden: playback from late on the first day runs to its last point and stops.
  store.GetDayList()[1].visible = 0;
  a->RewindPlayback();
  settle();
  const int secondDay = store.GetDayList()[1].firstIndex, thirdDay = store.GetDayList()[2].firstIndex;
  ASSERT_GT(secondDay, 100);
  a->setCurrentPoint(secondDay - 60);
  {
    platform::ScopedTimeScale fast(0.002);
    settings().playbackSpeed = 10;
    frame().routeCommand(viewer::cmd::kPlay);
    ASSERT_TRUE(vtest::pumpUntil([a] { return !a->playing(); }, 60000));
  }
  EXPECT_EQ(a->currentPoint(), secondDay - 1);
  const QImage dayOneEnd = shown(a);
  expectGolden(dayOneEnd, "city-day1-end");
  frame().routeCommand(viewer::cmd::kStepPlay);
  EXPECT_EQ(a->currentPoint(), thirdDay);
  const QImage dayThree = shown(a);
  expectGolden(dayThree, "city-day3-first");

  // Another window on another drive, then back: each shows its own map, track and marker.
  const auto trip = data / "trip.qrv";
  writeRecords(trip, records(everyBubbleTrip()));
  viewer::CNimbrelView* b = open(trip);
  ASSERT_NE(b, nullptr);
  focus(b);
  const QImage other = shown(b);
  expectGolden(other, "trip-window");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    focus(a);
    expectGolden(shown(a), "city-day3-first");
    focus(b);
    expectGolden(shown(b), "trip-window");
  }
}
