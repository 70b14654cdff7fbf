#include "viewer/trackpanels.h"

#include "platform/core/numbers.h"
#include "platform/gui/windowdc.h"
#include "viewer/common/reportunits.h"
#include "viewer/viewersettings.h"

namespace viewer {

namespace {

constexpr int kColumn = 112;     // from the right edge, and between two gauges
constexpr int kTop = 12;
constexpr int kGauge = 100;
constexpr int kMarkerReach = 15;  // the marker draws at most this far from its point

QRect boxOf(const platform::Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

PanelSwitches PanelSwitches::from(const ViewerSettings& s, bool altitudeData) {
  PanelSwitches p;
  p.clock = s.ifDisplayClock != 0;
  p.speed = s.ifDisplaySpeed != 0;
  p.compass = s.ifDisplayCompass != 0;
  p.altimeter = s.ifDisplayAltimeter != 0 && altitudeData;
  p.analog = s.ifDisplayAnalogChannel != 0;
  p.elapsed = s.ifDisplayElapseTime != 0;
  p.coordinate = s.ifDisplayCoordinate != 0;
  return p;
}

PanelLayout PanelLayout::make(int clientRight, const PanelSwitches& shown) {
  PanelLayout l;
  const int x = clientRight - kColumn;
  int n = 0;
  auto slot = [&](bool on, QRect& r) {
    if (!on) return;
    r = QRect(x, kTop + kColumn * n, kGauge, kGauge);
    ++n;
  };
  slot(shown.clock, l.clock);
  slot(shown.speed, l.speed);
  slot(shown.compass, l.compass);
  slot(shown.altimeter, l.altimeter);
  slot(shown.analog, l.analog);
  int elapsedSlot = -1;
  if (shown.elapsed) {
    l.elapsed = QRect(x, kTop + kColumn * n, kGauge, kGauge / 2);
    elapsedSlot = n++;
  }
  if (shown.coordinate) {
    // Right under the elapsed time when that is shown, else in the next slot.
    const int y = elapsedSlot >= 0 ? 74 + kColumn * elapsedSlot : kTop + kColumn * n;
    l.coordinate = QRect(clientRight - 177, y, 165, 70);
  }
  return l;
}

StatusTexts StatusTexts::of(const recorder::CTrackApi& store, int live, int index, int unit, bool twelveHour,
                            bool dataCutting, const char* sampleFormat) {
  StatusTexts t;
  const int count = store.GetPointCount(live);
  const bool exists = live ? count > 0 && index < count : index >= 0 && index < count;
  if (!exists) return t;
  if (store.GetAnalogValue(live, index, 0) != -1) {
    // Metres with km/h, feet with mph and with knots, as the altimeter reads.
    const int altitude = store.GetAltitude(live, index, unit == 0 ? 0 : 1);
    if (altitude != recorder::kNoAltitude) t.altitude = platform::cformat(unit == 0 ? "%d m" : "%d ft.", altitude);
  }
  const int u = unit >= 0 && unit <= 2 ? unit : 0;
  const double speed = store.GetSpeed(live, index, u);
  if (speed >= 0) t.speed = platform::cformat("%#7.2f%s", speed, reportUnit(u).speed);
  store.FormatTime(live, index, t.time, twelveHour ? 1 : 0, 0);
  store.FormatLongDate(live, index, t.date, 0);
  if (dataCutting) t.sample = platform::cformat(sampleFormat, (index < 0 ? count - 1 : index) + 1);
  return t;
}

TrackPanels::TrackPanels() = default;

void TrackPanels::Discard() {
  marker_.DiscardBackground();
  mark_.Discard();
  for (const auto& [g, r] : gauges()) g->DiscardBackground();
}

std::array<std::pair<TrackGauge*, QRect>, 7> TrackPanels::gauges() {
  return {{{&clock, layout_.clock},
           {&speed, layout_.speed},
           {&compass, layout_.compass},
           {&altimeter, layout_.altimeter},
           {&analog, layout_.analog},
           {&elapsed, layout_.elapsed},
           {&coordinate, layout_.coordinate}}};
}

void TrackPanels::EraseMarker(platform::Window* surface) {
  if (!surface || !marker_.Saver().IsSaved()) return;
  platform::WindowDc dc(*surface, boxOf(marker_.Saver().SavedArea()));
  marker_.Attach(window_, &dc);
  marker_.RestoreBackground();
  marker_.Attach(window_, nullptr);
}

void TrackPanels::restoreGauges(platform::Window* surface) {
  for (const auto& [g, r] : gauges()) {
    if (r.isEmpty() || !g->Saver().IsSaved()) continue;
    platform::WindowDc dc(*surface, r);
    g->SetDC(&dc);
    g->RestoreBackground();
    g->SetDC(nullptr);
  }
}

void TrackPanels::Erase(platform::Window* surface) {
  if (!surface) return;
  // The reverse of the drawing order: pixels one saved may hold what another drew over them.
  restoreGauges(surface);
  if (mark_.IsSaved()) {
    platform::WindowDc dc(*surface, boxOf(mark_.SavedArea()));
    mark_.SetDC(&dc);
    mark_.Restore();
    mark_.SetDC(nullptr);
  }
  EraseMarker(surface);
}

void TrackPanels::moveMarker(const PanelContext& c, int follow) {
  const int list = c.live ? 1 : 0;
  const int index = c.live ? -1 : c.index;
  marker_.SetTrackApi(c.store);
  marker_.SetMap(c.map);
  window_ = c.window;
  EraseMarker(c.surface);
  marker_.Attach(c.window, nullptr);
  platform::Point p;
  if (marker_.GetWindowPosition(list, index, p, 0)) {
    const QRect box(p.x - kMarkerReach, p.y - kMarkerReach, 2 * kMarkerReach + 1, 2 * kMarkerReach + 1);
    platform::WindowDc dc(*c.surface, box);
    marker_.Attach(c.window, &dc);
    marker_.Draw(list, index, follow);
    marker_.Attach(c.window, nullptr);
  } else if (follow) {
    // Off the window: the marker asks the view to pan there and draws nothing.
    marker_.Draw(list, index, follow);
  }
}

void TrackPanels::updateGauges(const PanelContext& c) {
  const int list = c.live ? 1 : 0;
  const int index = c.live ? -1 : c.index;
  auto run = [&](TrackGauge& g, const QRect& r, auto&& update) {
    if (r.isEmpty()) return;
    platform::WindowDc dc(*c.surface, r);
    g.SetDC(&dc);
    g.SetTrackApi(c.store);
    update();
    g.SetDC(nullptr);
  };
  run(clock, layout_.clock, [&] { clock.Update(list, index, 0); });
  run(speed, layout_.speed, [&] { speed.Update(list, index); });
  run(compass, layout_.compass, [&] { compass.Update(list, index); });
  if (c.store->IsValid()) run(altimeter, layout_.altimeter, [&] { altimeter.Update(list, index); });
  run(analog, layout_.analog, [&] { analog.Update(list, index); });
  run(elapsed, layout_.elapsed, [&] {
    if (c.live) {
      elapsed.Update(1, 0, -1);
    } else {
      elapsed.Update(0, c.elapsedStart, index);
    }
  });
  run(coordinate, layout_.coordinate, [&] { coordinate.Update(list, index); });
}

void TrackPanels::Draw(const PanelContext& c) {
  if (!c.surface || !c.window || !c.store || !c.settings) return;
  Erase(c.surface);
  const ViewerSettings& s = *c.settings;
  shown_ = PanelSwitches::from(s, c.store->IsValid() != 0);
  layout_ = PanelLayout::make(c.window->width(), shown_);
  speed.SetUnit(s.displayUnit);
  altimeter.SetUnit(s.displayUnit);
  analog.SetChannel(s.channelNumber);
  for (const auto& [g, r] : gauges()) {
    g->DiscardBackground();  // the dial is drawn anew over whatever was there
    if (r.isEmpty()) continue;
    platform::WindowDc dc(*c.surface, r);
    g->SetDC(&dc);
    g->SetRect(r.x(), r.y(), r.width(), r.height(), g == &elapsed || g == &coordinate ? 0 : 1);
    g->DrawDial();
    g->SetTrackApi(c.store);
    g->SetDC(nullptr);
  }
  // The marker after the dials: a dial keeps the pixels beneath it, and a marker among them would
  // come back whenever the gauge puts them back.
  if (c.store->HasStoredPoints() && c.focus) moveMarker(c, 0);
  if (c.focus) updateGauges(c);
}

void TrackPanels::Update(const PanelContext& c, int follow) {
  if (!c.surface || !c.window || !c.store) return;
  // The needles come off before the marker moves: where they overlap, the pixels a needle saved
  // hold the marker and would bring it back after it moved on.
  restoreGauges(c.surface);
  moveMarker(c, follow);
  updateGauges(c);
}

}  // namespace viewer
