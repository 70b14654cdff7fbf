// The track view's playback and information panels: the panel column, the heading marker and the
// status panes for the current point, the playback that moves that point along the stored points,
// the rewind to the visible days, and the view's timers.
#include "platform/gui/beep.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/playback.h"

namespace viewer {

// ---------------------------------------------------------------------------------------------- panels

PanelContext CNimbrelView::panelContext() {
  PanelContext c;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return c;
  c.surface = MapSurface();
  c.window = this;
  c.store = &doc->store();
  // The panels stand on this window's map: while the control holds another window's view (a paint
  // of that window came between), the extent this window's map was drawn with places them.
  ownExtent_.area = &extent_;
  c.map = hasExtent_ && mapShownBy() != this ? static_cast<MapExtents*>(&ownExtent_) : &vexel_;
  c.settings = &app_.settings();
  c.index = currentPoint_;
  c.live = realTime();
  c.elapsedStart = elapsedStart_;
  c.focus = HasViewFocus();
  return c;
}

void CNimbrelView::writeStatus(const StatusTexts& t) {
  CMainFrame* frame = app_.frame();
  if (!frame) return;
  platform::StatusBar& bar = frame->statusBar();
  const std::string* texts[] = {&t.altitude, &t.speed, &t.time, &t.date, &t.sample};
  for (int i = 1; i <= 5 && i < bar.paneCount(); ++i) bar.setPaneText(i, QString::fromStdString(*texts[i - 1]));
}

void CNimbrelView::ErasePanels() {
  if (vexel_.IsCreated()) panels_.Erase(MapSurface());
}

void CNimbrelView::ShowSettings() {
  DrawPanels();
  UpdatePanels(0, live_.running() ? 1 : 0);
  repaintAll();
}

void CNimbrelView::EraseHeadingMarker() {
  if (vexel_.IsCreated()) panels_.EraseMarker(MapSurface());
}

void CNimbrelView::DrawPanels() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  recorder::CTrackApi& store = doc->store();
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  // The current point stands on a visible day.
  if (days.size() >= 2 && store.HasStoredPoints())
    currentPoint_ = playback::ShownIndex(days, store.GetPointCount(0), currentPoint_);
  PanelContext c = panelContext();
  panels_.Draw(c);
  const ViewerSettings& s = app_.settings();
  const int list = c.live ? 1 : 0;
  writeStatus(StatusTexts::of(store, list, c.live ? -1 : currentPoint_, s.displayUnit, s.ifUse12HFormat != 0,
                              s.dataCutting != 0, "Sample# %d"));
}

void CNimbrelView::UpdatePanels(int follow, int live) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  recorder::CTrackApi& store = doc->store();
  if (!live) currentPoint_ = playback::ShownIndex(store.GetDayList(), store.GetPointCount(0), currentPoint_);
  PanelContext c = panelContext();
  c.live = live != 0;
  panels_.Update(c, follow);
  const ViewerSettings& s = app_.settings();
  writeStatus(StatusTexts::of(store, live ? 1 : 0, live ? -1 : currentPoint_, s.displayUnit, s.ifUse12HFormat != 0,
                              s.dataCutting != 0));
}

platform::LResult CNimbrelView::OnMapMoved(platform::WParam, platform::LParam) {
  DrawPanels();
  // A live window has no stored point: its marker and gauges stay on the newest live point.
  UpdatePanels(0, live_.running() ? 1 : 0);
  return 0;
}

// ---------------------------------------------------------------------------------------------- playback

void CNimbrelView::onTimer(int id) {
  if (live_.OnTimer(id)) return;
  if (id == kPlaybackTimer) {
    stepPlayback();
  } else if (id == kMapReadyTimer) {
    stopTimer(kMapReadyTimer);
    // Two white pixels where the map should be: the control has not painted yet.
    platform::Window* surface = MapSurface();
    const QImage& img = surface->surfaceImage();
    auto white = [&img](int x, int y) {
      return x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    };
    if (!img.isNull() && white(100, 100) && white(110, 110)) repaintAll();
  } else {
    platform::View::onTimer(id);
  }
}

void CNimbrelView::stepPlayback() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) {
    stopTimer(kPlaybackTimer);
    return;
  }
  recorder::CTrackApi& store = doc->store();
  // The last step before a hidden day, and the step onto the last point, end playback.
  if (playback::HiddenDayAhead(store.GetDayList(), currentPoint_)) stopTimer(kPlaybackTimer);
  if (currentPoint_ >= store.GetPointCount(0) - 2) stopTimer(kPlaybackTimer);
  ++currentPoint_;
  if (HasViewFocus()) UpdatePanels(1, 0);
}

void CNimbrelView::PlayPause() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  if (hasTimer(kPlaybackTimer)) {
    stopTimer(kPlaybackTimer);
  } else {
    setTimer(kPlaybackTimer, app_.settings().playbackSpeed);
  }
}

void CNimbrelView::StepForward() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  recorder::CTrackApi& store = doc->store();
  stopTimer(kPlaybackTimer);
  if (currentPoint_ >= store.GetPointCount(0) - 1) currentPoint_ = playback::FirstShownIndex(store.GetDayList()) - 1;
  ++currentPoint_;
  UpdatePanels(1, 0);
}

void CNimbrelView::changeSpeed(playback::SpeedChange (*next)(int)) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return;
  const bool ran = stopTimer(kPlaybackTimer);
  const playback::SpeedChange c = next(app_.settings().playbackSpeed);
  if (c.limited) platform::beep(platform::BeepKind::Warning);
  app_.settings().playbackSpeed = c.interval;
  if (ran) setTimer(kPlaybackTimer, c.interval);
}

void CNimbrelView::PlayFaster() { changeSpeed(&playback::Faster); }

void CNimbrelView::PlaySlower() { changeSpeed(&playback::Slower); }

void CNimbrelView::RewindPlayback() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints() || realTime()) return;
  ++rewinds_;
  recorder::CTrackApi& store = doc->store();
  stopTimer(kPlaybackTimer);
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  const int count = store.GetPointCount(0);
  currentPoint_ = playback::FirstShownIndex(days);
  const playback::Run run = playback::VisibleRun(days, count);
  store.ComputeExtents(run.first, run.end - 1);
  distanceFirst_ = run.first;
  distanceSecond_ = run.end - 1;
  ErasePanels();
  zoomDone_ = false;
  armed_ = false;
  extentApplied_ = false;
  DrawPanels();
  repaintAll();
}

}  // namespace viewer
