// Playback and the information panels: the interval's steps, where the current point may stand
// with hidden days, the panel column's layout, the status texts per unit, and playback in the
// running viewer on the program clock, where a step repaints only the marker's and gauges' boxes.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/core/clock.h"
#include "platform/core/numbers.h"
#include "platform/gui/beep.h"
#include "platform/gui/frame/doctemplate.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "viewer/playback.h"
#include "viewer/viewerresources.h"

using namespace tvtest;
using namespace tvfix;
namespace pb = viewer::playback;

namespace {

std::vector<recorder::DayEntry> days(std::initializer_list<std::pair<int, int>> firstAndVisible) {
  std::vector<recorder::DayEntry> out;
  for (auto [first, visible] : firstAndVisible) {
    recorder::DayEntry d;
    d.firstIndex = first;
    d.visible = visible;
    out.push_back(d);
  }
  return out;
}

}  // namespace

TEST(PlaybackRules, FasterAndSlowerStepByTheInterval) {
  auto sequence = [](int from, bool faster, int n) {
    std::vector<std::pair<int, bool>> out;
    for (int v = from, i = 0; i < n; ++i) {
      const pb::SpeedChange c = faster ? pb::Faster(v) : pb::Slower(v);
      out.emplace_back(c.interval, c.limited);
      v = c.interval;
    }
    return out;
  };
  using V = std::vector<std::pair<int, bool>>;
  EXPECT_EQ(sequence(100, true, 6), (V{{75, 0}, {50, 0}, {25, 0}, {15, 0}, {10, 1}, {10, 1}}));
  EXPECT_EQ(sequence(100, false, 13), (V{{125, 0}, {150, 0}, {175, 0}, {200, 0}, {250, 0}, {300, 0}, {350, 0}, {400, 0},
                                         {450, 0}, {500, 0}, {500, 1}, {500, 1}, {500, 1}}));
  EXPECT_EQ(pb::Slower(45).interval, 55);
  EXPECT_EQ(pb::Faster(19).interval, 10);
  EXPECT_TRUE(pb::Faster(19).limited);
  EXPECT_EQ(pb::Faster(20).interval, 10);
  EXPECT_FALSE(pb::Faster(20).limited);
}

// The current point stands on a visible day: past two hidden days to the next visible one; past
// the end to the first shown point.
TEST(PlaybackRules, TheCurrentPointStandsOnAVisibleDay) {
  const auto d = days({{0, 1}, {10, 0}, {20, 0}, {30, 1}});
  const std::pair<int, int> table[] = {{5, 5},   {9, 9},   {10, 30}, {15, 30}, {25, 30},
                                       {30, 30}, {39, 39}, {40, 0},  {99, 0}};
  for (auto [index, expected] : table) EXPECT_EQ(pb::ShownIndex(d, 40, index), expected) << index;
  const auto lastHidden = days({{0, 0}, {10, 1}, {20, 0}});
  EXPECT_EQ(pb::ShownIndex(lastHidden, 30, 25), 10);
  EXPECT_EQ(pb::ShownIndex(lastHidden, 30, 3), 10);
  EXPECT_EQ(pb::ShownIndex({}, 30, 30), 0);
  EXPECT_EQ(pb::ShownIndex({}, 30, 12), 12);
  EXPECT_EQ(pb::ShownIndex(days({{0, 0}, {10, 0}}), 20, 12), 12);  // nothing visible: left alone

  EXPECT_TRUE(pb::HiddenDayAhead(d, 8));
  EXPECT_FALSE(pb::HiddenDayAhead(d, 7));
  EXPECT_FALSE(pb::HiddenDayAhead(d, 28));
  EXPECT_EQ(pb::FirstShownIndex(days({{0, 0}, {10, 0}, {20, 1}})), 20);
  const pb::Run r = pb::VisibleRun(days({{0, 0}, {10, 1}, {20, 1}, {30, 0}, {40, 1}}), 50);
  EXPECT_EQ(r.first, 10);
  EXPECT_EQ(r.end, 30);
  EXPECT_EQ(pb::VisibleRun(days({{0, 1}, {10, 1}}), 20).end, 20);
}

// The panel column: 112 pixels from the right edge, from y = 12 down in steps of 112; the elapsed
// time half as high, the coordinates 177 from the edge and under the elapsed time when it shows.
TEST(PanelLayout, GaugesTakeTheNextFreeSlot) {
  viewer::PanelSwitches s;
  s.clock = s.compass = true;
  viewer::PanelLayout l = viewer::PanelLayout::make(1000, s);
  EXPECT_EQ(l.clock, QRect(888, 12, 100, 100));
  EXPECT_EQ(l.compass, QRect(888, 124, 100, 100));
  EXPECT_TRUE(l.speed.isEmpty());

  s = {};
  s.elapsed = s.coordinate = true;
  l = viewer::PanelLayout::make(1000, s);
  EXPECT_EQ(l.elapsed, QRect(888, 12, 100, 50));
  EXPECT_EQ(l.coordinate, QRect(823, 74, 165, 70));

  s = {true, true, true, true, true, true, true};
  l = viewer::PanelLayout::make(800, s);
  const QRect expected[] = {{688, 12, 100, 100},  {688, 124, 100, 100}, {688, 236, 100, 100}, {688, 348, 100, 100},
                            {688, 460, 100, 100}, {688, 572, 100, 50},  {623, 634, 165, 70}};
  const QRect got[] = {l.clock, l.speed, l.compass, l.altimeter, l.analog, l.elapsed, l.coordinate};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], expected[k]) << k;
  s.elapsed = false;
  EXPECT_EQ(viewer::PanelLayout::make(800, s).coordinate, QRect(623, 572, 165, 70));
}

// The status panes per display unit: metres with km/h and feet with mph and with knots, the
// speed in the unit, the time and the long date, the 1-based sample with data cutting.
TEST(StatusTexts, EachUnitWithItsWords) {
  const auto dir = scratch("status-texts");
  Pt p{2007, 6, 14, 15, 0, 0, 37.7, -121.85, 50.0f, 123};
  Pt q{2007, 6, 14, 15, 0, 10, 37.701, -121.849, 50.0f};
  std::vector<recorder::TrackPointRecord> r = records({p, q});
  r[1].altitude = 0;  // no altitude
  writeRecords(dir / "t.qrv", r);
  auto store = loadStore(dir / "t.qrv");
  ASSERT_EQ(store->GetPointCount(0), 2);
  std::string date;
  store->FormatLongDate(0, 0, date, 0);
  struct Case {
    int unit;
    const char *altitude, *speed;
  } cases[] = {{0, "123 m", "  50.00kmh"}, {1, "403 ft.", "  31.07mph"}, {2, "403 ft.", "  27.00knots"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const viewer::StatusTexts t = viewer::StatusTexts::of(*store, 0, 0, c.unit, false, true);
    EXPECT_EQ(t.altitude, c.altitude);
    EXPECT_EQ(t.speed, c.speed);
    EXPECT_EQ(t.time, "15:00:00");
    EXPECT_EQ(t.date, date);
    EXPECT_EQ(t.sample, "Sample#: 1");
  }
  const viewer::StatusTexts none = viewer::StatusTexts::of(*store, 0, 1, 0, true, false, "Sample# %d");
  EXPECT_EQ(none.altitude, "");
  EXPECT_EQ(none.time, "03:00:10pm");
  EXPECT_EQ(none.sample, "");
  EXPECT_EQ(viewer::StatusTexts::of(*store, 0, 1, 0, true, true, "Sample# %d").sample, "Sample# 2");
  EXPECT_EQ(viewer::StatusTexts::of(*store, 0, 2, 0, false, true).speed, "");
}

namespace {

class Playback : public TrackViewApp {
 protected:
  // Four days of twenty points, one a second from 10:00:00 each morning.
  viewer::CNimbrelView* openFourDays() {
    std::vector<Pt> pts;
    for (int d = 0; d < 4; ++d)
      for (int i = 0; i < 20; ++i)
        pts.push_back({2007, 6, 14 + d, 10, 0, i, 37.70 + 0.0004 * i + 0.002 * d, -121.85 + 0.0006 * i + 0.003 * d,
                       30.0f + i});
    const auto path = data / "four-days.qrv";
    writeRecords(path, records(pts));
    viewer::CNimbrelView* view = open(path);
    if (!view) return nullptr;
    focus(view);
    return view;
  }
  void focus(viewer::CNimbrelView* view) {
    QApplication::setActiveWindow(&frame());
    view->setFocus();
    vtest::pumpUntil([view] { return view->HasViewFocus(); }, 5000);
  }
};

}  // namespace

// Playback on the program clock: it runs to the last point before a hidden day and stops there;
// a step on the last point goes back to the first shown one; a step into two hidden days lands on
// the next visible day.
TEST_F(Playback, PlaybackStopsBeforeAHiddenDayAndStepsOverHiddenDays) {
  ASSERT_TRUE(start());
  viewer::CNimbrelView* view = openFourDays();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasViewFocus());
  recorder::CTrackApi& store = view->GetDocument()->store();
  ASSERT_EQ(store.GetDayList().size(), 4u);
  store.GetDayList()[1].visible = 0;
  store.GetDayList()[2].visible = 0;
  platform::ScopedTimeScale fast(0.01);
  EXPECT_EQ(view->currentPoint(), 0);
  frame().routeCommand(viewer::cmd::kPlayTool);
  EXPECT_TRUE(view->playing());
  ASSERT_TRUE(vtest::pumpUntil([view] { return !view->playing(); }));
  EXPECT_EQ(view->currentPoint(), 19);  // the last point of the first day
  EXPECT_EQ(frame().statusBar().paneText(3), "10:00:19");

  frame().routeCommand(viewer::cmd::kStepPlay);
  EXPECT_EQ(view->currentPoint(), 60);  // over the two hidden days
  frame().routeCommand(viewer::cmd::kPlay);
  ASSERT_TRUE(vtest::pumpUntil([view] { return !view->playing(); }));
  EXPECT_EQ(view->currentPoint(), 79);
  frame().routeCommand(viewer::cmd::kStepPlayTool);
  EXPECT_EQ(view->currentPoint(), 0);  // round to the first shown point

  // Rewind fits the map to the visible run: the first day alone.
  store.GetDayList()[0].visible = 0;
  store.GetDayList()[1].visible = 1;
  view->RewindPlayback();
  EXPECT_EQ(view->currentPoint(), 20);
  EXPECT_EQ(view->distanceFirst(), 20);
  EXPECT_EQ(view->distanceSecond(), 39);
  ASSERT_TRUE(vtest::pumpUntil([view] { return view->extentApplied() && view->overlayArmed(); }));
  settle();
  int at = 0;
  EXPECT_NEAR(*view->vexel().GetLonLeft(), store.GetWestEdge(), 1e-9);
  EXPECT_NEAR(store.GetWestBound(&at), -121.85 + 0.003, 1e-6);
}

// Faster and Slower change the stored interval; at a limit they beep; a running playback goes on
// at the new pace. Nothing happens without points.
TEST_F(Playback, FasterAndSlowerChangeTheInterval) {
  ASSERT_TRUE(start());
  viewer::CNimbrelView* view = openFourDays();
  ASSERT_NE(view, nullptr);
  settings().playbackSpeed = 25;
  platform::resetBeeps();
  frame().routeCommand(viewer::cmd::kPlayFaster);
  EXPECT_EQ(settings().playbackSpeed, 15);
  frame().routeCommand(viewer::cmd::kPlayFasterTool);
  EXPECT_EQ(settings().playbackSpeed, 10);
  EXPECT_EQ(platform::beepCount(), 1);
  frame().routeCommand(viewer::cmd::kPlay);
  frame().routeCommand(viewer::cmd::kPlaySlower);
  EXPECT_EQ(settings().playbackSpeed, 20);
  EXPECT_TRUE(view->playing());
  EXPECT_EQ(view->activeTimers().at(viewer::CNimbrelView::kPlaybackTimer), 20);
  frame().routeCommand(viewer::cmd::kPlay);
  EXPECT_FALSE(view->playing());
}

// A playback step changes the map window's pixels only inside the gauges' boxes and the marker's
// old and new boxes; the gauges and the marker are drawn where the layout puts them.
TEST_F(Playback, AStepTouchesOnlyTheMarkerAndTheGauges) {
  ASSERT_TRUE(start());
  settings().ifDisplayClock = settings().ifDisplaySpeed = settings().ifDisplayCompass = 1;
  settings().ifDisplayAltimeter = settings().ifDisplayElapseTime = settings().ifDisplayCoordinate = 1;
  settings().ifDisplayAnalogChannel = 1;
  viewer::CNimbrelView* view = openFourDays();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasViewFocus());
  view->DrawPanels();
  view->UpdatePanels(0, 0);
  settle();
  const viewer::PanelLayout& l = view->panels().Layout();
  ASSERT_FALSE(l.analog.isEmpty());
  const QImage before = screen(view);
  // The clock's face is black.
  EXPECT_EQ(before.pixel(l.clock.center().x() - 30, l.clock.center().y() + 10) & 0xFFFFFF, 0u);
  const platform::Rect oldMarker = view->panels().Marker().Saver().SavedArea();
  ASSERT_TRUE(view->panels().Marker().Saver().IsSaved());
  frame().routeCommand(viewer::cmd::kStepPlay);
  settle();
  const QImage after = screen(view);
  const platform::Rect newMarker = view->panels().Marker().Saver().SavedArea();
  QRegion allowed;
  for (const QRect& r : {l.clock, l.speed, l.compass, l.altimeter, l.analog, l.elapsed, l.coordinate}) allowed += r;
  allowed += QRect(oldMarker.left, oldMarker.top, oldMarker.right - oldMarker.left, oldMarker.bottom - oldMarker.top);
  allowed += QRect(newMarker.left, newMarker.top, newMarker.right - newMarker.left, newMarker.bottom - newMarker.top);
  int changed = 0, outside = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      ++changed;
      if (!allowed.contains(QPoint(x, y))) ++outside;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(view->currentPoint(), 1);
  EXPECT_EQ(frame().statusBar().paneText(2).toStdString(), "  31.00kmh");
}

namespace {

// The time-bubble, stop-bubble and timer switches are one choice of three: each turns the other two
// off, settings and check marks alike; the distance switch leaves them be. After each switch the
// window shows what a redraw of everything shows with the new settings: no gauge or bubble of the
// choice before is left on the map.
TEST_F(Playback, TheBubbleAndTimerSwitchesAreOneChoiceAndLeaveNothingBehind) {
  ASSERT_TRUE(start());
  settings().ifDisplayClock = settings().ifDisplaySpeed = 1;
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  focus(view);
  ASSERT_TRUE(view->HasViewFocus());
  view->setCurrentPoint(60);
  platform::Menu& menu = view->GetDocument()->documentTemplate()->menu();
  namespace c = viewer::cmd;
  struct Case {
    int command;
    bool time, stop, timer, distance;
  } cases[] = {{c::kTimerStart, 0, 0, 1, 0},     {c::kTimeBubble, 1, 0, 0, 0},      {c::kStopBubble, 0, 1, 0, 0},
               {c::kTimerStartTool, 0, 0, 1, 0}, {c::kStopBubbleTool, 0, 1, 0, 0},  {c::kTimeBubbleTool, 1, 0, 0, 0},
               {c::kDistance, 1, 0, 0, 1},       {c::kTimerStart, 0, 0, 1, 1},      {c::kDistanceTool, 0, 0, 1, 0},
               {c::kStopBubble, 0, 1, 0, 0},     {c::kStopBubble, 0, 0, 0, 0}};
  QImage before = screen(view);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    const int drawn = view->overlaysDrawn();
    frame().routeCommand(k.command);
    EXPECT_FALSE(view->overlayArmed());
    // The panels the switch draws at once already follow it: no gauge it turned off is drawn.
    EXPECT_EQ(view->panels().Layout().elapsed.isEmpty(), !k.timer);
    ASSERT_TRUE(vtest::pumpUntil([&] { return view->overlaysDrawn() > drawn && view->overlayArmed(); }));
    settle(120);
    EXPECT_EQ(settings().isTimeBubble != 0, k.time);
    EXPECT_EQ(settings().ifStopBubble != 0, k.stop);
    EXPECT_EQ(settings().ifDisplayElapseTime != 0, k.timer);
    EXPECT_EQ(view->distanceMode(), k.distance);
    EXPECT_EQ(menu.isChecked(c::kTimeBubble), k.time);
    EXPECT_EQ(menu.isChecked(c::kStopBubble), k.stop);
    EXPECT_EQ(menu.isChecked(c::kPanelTimer), k.timer);
    EXPECT_EQ(menu.isChecked(c::kDistance), k.distance);
    EXPECT_EQ(view->panels().Layout().elapsed.isEmpty(), !k.timer);
    const QImage switched = screen(view);
    EXPECT_NE(switched, before);
    // Everything drawn again with the same settings.
    view->ShowSettings();
    ASSERT_TRUE(waitForOverlays(view));
    settle(120);
    EXPECT_EQ(screen(view), switched);
    before = switched;
  }
}

// A new display unit or clock form shows at once in every track window (over the real control in
// realcontrol_test.cpp).
TEST_F(Playback, ANewUnitOrClockFormShowsAtOnce) {
  ASSERT_TRUE(start());
  settings().ifDisplaySpeed = 1;
  viewer::CNimbrelView* view = openFourDays();
  ASSERT_NE(view, nullptr);
  expectNewUnitAndClockFormShowAtOnce(view, "10:00:00");
}

}  // namespace
