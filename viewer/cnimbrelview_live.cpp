// The track view's real-time tracking: starting and stopping it, and drawing the newest live
// segment as points arrive. The work itself is LiveTracking's.
#include <QWidget>

#include "platform/draw/dc.h"
#include "platform/gui/waitpopup.h"
#include "platform/gui/windowdc.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "recorder/dialogs/cutility.h"

namespace viewer {

void CNimbrelView::StartLiveTracking() {
  // Once per window: a port that cannot be opened is told once, not at every redraw.
  if (liveStartTried_) return;
  liveStartTried_ = true;
  live_.Start(app_.settings());
}

void CNimbrelView::StopLiveTracking() { live_.Stop(); }

void CNimbrelView::onTimer(int id) {
  if (live_.OnTimer(id)) return;
  platform::View::onTimer(id);
}

recorder::CTrackApi* CNimbrelView::LiveStore() {
  recorder::CNimbrelDoc* doc = GetDocument();
  return doc ? &doc->store() : nullptr;
}

std::optional<recorder::GeoArea> CNimbrelView::LiveMapExtent() {
  // Tracking starts at the first drawing, before the map has been moved to the area this view is
  // about to show: that area is the extent of this moment.
  if (hasExtent_ && !extentApplied_ && extent_.east > extent_.west && extent_.north > extent_.south) return extent_;
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(), bottom = vexel_.GetLatBottom();
  if (left && top && right && bottom && *right > *left && *top > *bottom) return recorder::GeoArea{*left, *top, *right, *bottom};
  return std::nullopt;
}

void CNimbrelView::DrawLivePanels() { DrawPanels(); }

void CNimbrelView::UpdateLivePanels() { UpdatePanels(1, 1); }

void CNimbrelView::RedrawTrack() {
  if (!live_.BeginRedraw()) return;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  platform::WaitCursor hourglass;
  // The map control's window shows the map and what is drawn over it. A control that keeps a
  // drawing surface takes the newest segment at once; any other repaints, and its PaintAfter draws
  // the whole overlay, the live track included.
  auto* map = qobject_cast<platform::Window*>(vexel_.ControlWidget());
  if (!map) {
    if (QWidget* w = vexel_.ControlWidget()) w->update();
    return;
  }
  platform::WindowDc dc(*map);
  drawNewestLiveSegment(dc, map->rect());
}

void CNimbrelView::drawNewestLiveSegment(platform::Dc& dc, const QRect& client) {
  recorder::CTrackApi& store = GetDocument()->store();
  if (!extentApplied_ && hasExtent_) {
    if (platform::Status st = vexel_.ZoomWindow(extent_.west, extent_.north, extent_.east, extent_.south); !st)
      reportMapFailure(st);
    extentApplied_ = true;
  }
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(), bottom = vexel_.GetLatBottom();
  if (!left || !top || !right || !bottom || *right == *left || *top == *bottom) return;
  extent_ = {*left, *top, *right, *bottom};
  hasExtent_ = true;

  vexel_.DrawScalebar(dc, client.right() + 1 - 160, client.bottom() + 1 - 18);
  const int count = store.GetPointCount(1);
  if (count < 2) return;
  // The overlay's transform over the client rectangle, from the plot area fixed at the start.
  const double w = client.width(), h = client.height();
  const double west = store.GetWestBound(nullptr), east = store.GetEastBound(nullptr);
  const double north = store.GetNorthBound(nullptr), south = store.GetSouthBound(nullptr);
  const double sx = (east - west) * w / (*right - *left), ox = w * (west - *left) / (*right - *left);
  const double sy = (north - south) * h / (*top - *bottom), oy = h * (*top - north) / (*top - *bottom);
  const platform::Pen normal(platform::PenStyle::Solid, 3, platform::ColorRef(recorder::CUtility::ColorFromIndex(app_.settings().trackColor)));
  const platform::Pen low(platform::PenStyle::Solid, 3, platform::ColorRef(recorder::CUtility::ColorFromIndex(app_.settings().lowTrackColor)));
  const platform::Pen high(platform::PenStyle::Solid, 3, platform::ColorRef(recorder::CUtility::ColorFromIndex(app_.settings().hiTrackColor)));
  const platform::Pen old = dc.selectPen(normal);
  drawLiveSegment(dc, client, count - 1, ox, sy, sx, oy, normal, low, high);
  dc.selectPen(old);
}

void CNimbrelView::drawLiveSegment(platform::Dc& dc, const QRect& client, int b, double ox, double sy, double sx,
                                   double oy, const platform::Pen& normal, const platform::Pen& low,
                                   const platform::Pen& high) {
  (void)low, (void)high;
  recorder::CTrackApi& store = GetDocument()->store();
  auto at = [&](int i) {
    return QPoint(client.left() + static_cast<int>(store.GetPlotX(1, i) * sx + ox),
                  client.top() + static_cast<int>((1 - store.GetPlotY(1, i)) * sy + oy));
  };
  const QPoint a = at(b - 1), z = at(b);
  dc.selectPen(normal);
  dc.moveTo(a.x(), a.y());
  dc.lineTo(z.x(), z.y());
}

}  // namespace viewer
