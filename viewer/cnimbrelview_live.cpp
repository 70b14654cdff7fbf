// The track view's real-time tracking: starting and stopping it, and drawing the newest live
// segment as points arrive. The work itself is LiveTracking's; the segment is the overlay's own
// DrawSegment, so a live track looks as it does when the whole overlay is drawn again.
#include "platform/draw/dc.h"
#include "platform/gui/waitpopup.h"
#include "platform/gui/windowdc.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"

namespace viewer {

void CNimbrelView::StartLiveTracking() {
  // Once per window: a port that cannot be opened is told once, not at every redraw.
  if (liveStartTried_) return;
  liveStartTried_ = true;
  live_.Start(app_.settings());
}

void CNimbrelView::StopLiveTracking() { live_.Stop(); }

recorder::CTrackApi* CNimbrelView::LiveStore() {
  recorder::CNimbrelDoc* doc = GetDocument();
  return doc ? &doc->store() : nullptr;
}

std::optional<recorder::GeoArea> CNimbrelView::LiveMapExtent() {
  // Tracking starts at the first drawing, before the map has been moved to the area this view is
  // about to show: that area is the extent of this moment.
  if (hasExtent_ && !extentApplied_ && extent_.east > extent_.west && extent_.north > extent_.south) return extent_;
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop();
  auto right = vexel_.GetLonRight(), bottom = vexel_.GetLatBottom();
  if (left && top && right && bottom && *right > *left && *top > *bottom)
    return recorder::GeoArea{*left, *top, *right, *bottom};
  return std::nullopt;
}

void CNimbrelView::DrawLivePanels() { DrawPanels(); }

void CNimbrelView::UpdateLivePanels() { UpdatePanels(1, 1); }

void CNimbrelView::RedrawTrack() {
  if (!live_.BeginRedraw()) return;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !vexel_.IsCreated()) return;
  platform::WaitCursor hourglass;
  platform::Window* surface = MapSurface();
  // What the marker and the current-point mark saved beneath them goes back first: they are drawn
  // again over the new segment, and putting back pixels saved before it would cut it.
  EraseHeadingMarker();
  CBackgroundSaver& mark = panels_.Mark();
  if (mark.IsSaved()) {
    const platform::Rect r = mark.SavedArea();
    platform::WindowDc markDc(*surface, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    mark.SetDC(&markDc);
    mark.Restore();
    mark.SetDC(nullptr);
  }
  platform::WindowDc dc(*surface);
  const QRect client(0, 0, width(), height());
  TrackPens pens;
  const OverlayTransform t = PrepareSegments(dc, client, kOverlayScreen, &pens);
  // Where the overlay puts it, so that the two drawings of the bar cover each other.
  (void)vexel_.DrawScalebar(dc, client.width() - 180, client.height() - 18);
  const int count = doc->store().GetPointCount(1);
  if (count < 2 || !t.valid) return;
  const platform::Pen old = dc.selectPen(pens.normal);
  DrawSegment(1, 1, 0, count - 1, kOverlayScreen, t.ox, t.sy, t.sx, t.oy, dc, pens.normal, pens.low, pens.high);
  dc.selectPen(old);
}

}  // namespace viewer
