// The track view's side of the map control's mouse events: a click selects the point under it, or
// picks an end of the two-point distance; the press is followed so that the click knows where it was.
#include <QCursor>

#include <algorithm>
#include <cmath>

#include "viewer/cnimbrelview.h"
#include "viewer/common/viewermessages.h"

namespace viewer {

int CNimbrelView::FindPointAt(int x, int y, int& index) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || !doc->store().HasStoredPoints()) return 0;
  recorder::CTrackApi& store = doc->store();
  const int w = width(), h = height();
  readControlExtent();
  const OverlayTransform t = OverlayTransform::make(store, extent_, QRect(0, 0, w, h));
  if (!t.valid) return 0;
  auto scale = vexel_.GetScale();
  const double s = scale ? *scale * 4 : 0;
  const int tolerance = std::isfinite(s) && s > 4 ? static_cast<int>(std::min(s, 1e6)) : 4;
  const std::vector<recorder::DayEntry>& days = store.GetDayList();
  const bool byDay = days.size() >= 2;
  const int n = store.GetPointCount(0);
  size_t day = 0;
  for (int i = 0; i < n; ++i) {
    while (day + 1 < days.size() && i >= days[day + 1].firstIndex) ++day;
    const platform::Point p = t.project(store.GetPlotX(0, i), store.GetPlotY(0, i));
    if (p.x < 0 || p.x >= w || p.y < 0 || p.y >= h) continue;
    if (std::abs(p.x - x) > tolerance || std::abs(p.y - y) > tolerance) continue;
    // A point of a hidden day is passed over; a visible one further on may still be there.
    if (byDay && !days[day].visible) continue;
    index = i;
    return 1;
  }
  return 0;
}

void CNimbrelView::OnClick() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc || (!doc->store().HasStoredPoints() && !doc->store().HasLivePoints())) return;
  ErasePanels();
  if (!doc->store().HasStoredPoints()) return;
  // The control reports the click before the button's MouseUp: the position is the press's, as
  // far as the mouse has moved with the button held since.
  const QPoint at = pressAt_ ? *pressAt_ : mapFromGlobal(QCursor::pos());
  int found = -1;
  if (!FindPointAt(at.x(), at.y(), found)) return;
  currentPoint_ = found;
  if (distanceMode_) {
    if (clickState_ == 1) {
      distanceSecond_ = currentPoint_;
      clickState_ = 2;
    } else {
      distanceFirst_ = currentPoint_;
      clickState_ = 1;
    }
    // The bubbles show the new pick.
    repaintAll();
  } else {
    clickState_ = 0;
  }
  send(WM_POINT_SELECTED);
}

void CNimbrelView::OnDblClick() { ErasePanels(); }

void CNimbrelView::OnMouseDown(int button, int, int x, int y) {
  // The control fills the view: its client position is the view's.
  if (button == kLeftButton) pressAt_ = QPoint(x, y);
}

void CNimbrelView::OnMouseMove(int buttons, int, int x, int y) {
  if (buttons & kLeftButton) pressAt_ = QPoint(x, y);
}

void CNimbrelView::OnMouseUp(int, int, int, int) {
  EraseHeadingMarker();
  post(WM_MAP_MOVED);
}

}  // namespace viewer
