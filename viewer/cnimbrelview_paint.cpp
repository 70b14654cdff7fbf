// The track view's drawing: the fit of its first drawing, the extent it hands to the control (whose
// view every window of the process shares) and reads back, and the overlay, armed by the control's
// PaintAfter and drawn on the control's context on screen and on paper.
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "platform/comlite/handletable.h"
#include "platform/draw/dc.h"
#include "platform/gui/waitpopup.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/common/viewermessages.h"

namespace viewer {

std::optional<recorder::GeoArea> CNimbrelView::fitExtent() {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return std::nullopt;
  recorder::CTrackApi& store = doc->store();
  if (store.HasStoredPoints()) {
    const double w = std::max(1, width()), h = std::max(1, height());
    const double west = store.GetWestEdge(), east = store.GetEastEdge();
    const double north = store.GetNorthEdge(), south = store.GetSouthEdge();
    // Room above and to the right of the track, where the panels and bubbles go.
    return recorder::GeoArea{west, north + (north - south) * 50 / h, east + (east - west) * 80 / w, south};
  }
  return doc->area();
}

void CNimbrelView::prepareFirstDrawExtent() {
  zoomDone_ = true;
  extentApplied_ = false;
  fit_ = fitExtent();
  fitShown_.reset();
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return;
  recorder::CTrackApi& store = doc->store();
  if (fit_) {
    extent_ = *fit_;
    hasExtent_ = true;
  }
  if (store.HasStoredPoints()) {
    currentPoint_ = 0;
    distanceFirst_ = 0;
    distanceSecond_ = store.GetPointCount(0) - 1;
    if (app_.settings().viewByDate) {
      for (const recorder::DayEntry& d : store.GetDayList()) {
        if (d.visible) {
          currentPoint_ = d.firstIndex;
          break;
        }
      }
    }
  } else if (fit_) {
    areaLoaded_ = true;
    currentPoint_ = -1;
  }
  // Anything else: the map keeps the view it has.
  if (!store.HasStoredPoints() && app_.settings().openMode == recorder::ViewerAppSettings::kOpenRealTime)
    StartLiveTracking();
}

void CNimbrelView::onDraw(platform::Dc& dc) {
  (void)dc;
  if (vexel_.IsCreated()) vexel_.Move(rect());
  drawn_ = true;
  if (zoomDone_) return;
  prepareFirstDrawExtent();
}

void CNimbrelView::onSize(const QSize& size) {
  platform::View::onSize(size);
  if (!vexel_.IsCreated()) return;
  // A map that still shows what the first drawing fitted is fitted again for the new size, as a
  // window opened at this size would show it; a map the user has moved keeps its top edge and
  // scale and shows more or less of itself (the control's own rule).
  const bool refit = zoomDone_ && fit_;
  if (refit) {
    fit_ = fitExtent();
    fitShown_.reset();
    extentApplied_ = false;
  }
  vexel_.Move(QRect(QPoint(0, 0), size));
  // Only while the control shows this window's map, and once the control has taken its new size
  // (a hidden control takes it when it is shown: the fit would be worked out for the old one);
  // otherwise the fit goes over when this window next draws or is activated.
  const QWidget* control = vexel_.ControlWidget();
  if (refit && mapShownBy() == this && control && control->isVisible()) applyExtent();
}

CNimbrelView*& CNimbrelView::mapShownBy() {
  static CNimbrelView* shown = nullptr;
  return shown;
}

void CNimbrelView::redrawMapLater() {
  // Never from inside the control's own paint: the request waits for the paint to end.
  QPointer<CNimbrelView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->vexel_.IsCreated()) self->vexel_.Redraw();
  });
}

void CNimbrelView::repaintAll() {
  invalidate();
  if (vexel_.IsCreated()) redrawMapLater();
}

void CNimbrelView::OnPaintAfter(uint32_t dc) {
  // Disarmed: this paint only arms the overlay (by a posted message); armed, every paint carries it.
  // There is no PaintAfter count here, with a first armed paint that only repaints the view and a
  // second one that is skipped: they kept an overlay off a map still painted at the control's
  // earlier extent, and off the repaint the first one asked for. Here a paint before the view's own
  // extent was handed over draws nothing and hands it over (OnDrawOverlay), and each paint of the
  // map raises PaintAfter once, so every armed paint draws the overlay once.
  if (!armed_) {
    post(WM_DRAW_OVERLAY, static_cast<platform::WParam>(kOverlayArmOnly), static_cast<platform::LParam>(dc));
    return;
  }
  send(WM_DRAW_OVERLAY, kOverlayScreen, static_cast<platform::LParam>(dc));
}

void CNimbrelView::readControlExtent() {
  auto left = vexel_.GetLonLeft(), top = vexel_.GetLatTop(), right = vexel_.GetLonRight(),
       bottom = vexel_.GetLatBottom();
  if (left && top && right && bottom) {
    extent_ = {*left, *top, *right, *bottom};
    hasExtent_ = true;
  }
}

bool CNimbrelView::applyExtent() {
  if (extentApplied_) return false;
  if (!zoomDone_) prepareFirstDrawExtent();
  EraseHeadingMarker();
  // Set first: the control may paint (and so ask for the overlay) before the zoom returns.
  extentApplied_ = true;
  mapShownBy() = this;
  if (!hasExtent_) return false;
  // The fit itself while the map shows it: the edges read back from the control are rounded to
  // its scale, and fitting those again would let the map creep at every activation.
  const recorder::GeoArea& area = fit_ ? *fit_ : extent_;
  if (platform::Status st = vexel_.ZoomWindow(area.west, area.north, area.east, area.south); !st) {
    reportMapFailure(st);
    return false;
  }
  return true;
}

void CNimbrelView::applyExtentLater() {
  QPointer<CNimbrelView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || self->extentApplied_ || !self->vexel_.IsCreated()) return;
    // The zoom repaints the control; without one the paint that carries the overlay is asked for.
    if (!self->applyExtent()) self->vexel_.Redraw();
  });
}

OverlayRequest CNimbrelView::MakeOverlayRequest(int mode, const QRect& rect) {
  OverlayRequest r;
  r.mode = mode;
  r.rect = rect;
  r.map = extent_;
  auto magnitude = vexel_.GetMagnitude();
  r.magnitude = magnitude ? *magnitude : 0;
  r.elapsedStart = elapsedStart_;
  r.distanceMode = distanceMode_;
  r.distanceFirst = distanceFirst_;
  r.distanceSecond = distanceSecond_;
  const bool paper = mode == kOverlayPrint || mode == kOverlayPreview;
  if (paper) {
    r.title = printTitle_;
    r.titleFont = printFont_;
    r.monochrome = monochromePaper_;
  } else {
    r.window = this;
  }
  return r;
}

OverlayTransform CNimbrelView::PrepareSegments(platform::Dc& dc, const QRect& rect, int mode, TrackPens* pens) {
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return {};
  applyExtent();
  readControlExtent();
  return overlay_.Begin(dc, doc->store(), OverlayOptions::from(app_.settings()), MakeOverlayRequest(mode, rect), pens);
}

int CNimbrelView::DrawSegment(int live, int visible, int state, int b, int mode, double ox, double sy, double sx,
                              double oy, platform::Dc& dc, const platform::Pen& normal, const platform::Pen& low,
                              const platform::Pen& high) {
  return overlay_.DrawSegment(live, visible, state, b, mode, ox, sy, sx, oy, dc, normal, low, high);
}

platform::LResult CNimbrelView::OnDrawOverlay(platform::WParam w, platform::LParam l) {
  const int mode = static_cast<int>(static_cast<intptr_t>(w));
  const bool paper = mode == kOverlayPrint || mode == kOverlayPreview;
  // Printing always carries the overlay; the screen's arming does not hold it back.
  if (!armed_ && !paper) {
    armed_ = true;
    // The control's next paint brings the overlay; while the view's own extent is still to be
    // shown, that paint is asked for now.
    if (!extentApplied_) redrawMapLater();
    return 0;
  }
  if (l == 0 || mode == kOverlayArmOnly) return 0;
  auto handle =
      comlite::HandleTable::instance().get<platform::Dc>(static_cast<uint32_t>(l), comlite::HandleKind::DeviceContext);
  if (!handle) return 0;
  platform::Dc& dc = **handle;
  recorder::CNimbrelDoc* doc = GetDocument();
  if (!doc) return 0;
  platform::WaitCursor hourglass;
  const QRect rect = paper ? drawRect_ : QRect(0, 0, width(), height());
  // The map was just painted afresh beneath the panels: what they kept of it is out of date.
  if (!paper) panels_.Discard();
  // The control's view is shared by the windows of the process: a paint of this window while the
  // control holds another window's view shows that view, and this window's own is handed over.
  if (!paper && mapShownBy() != this) extentApplied_ = false;
  if (!extentApplied_) {
    // This paint still shows the control's earlier extent; the one asked for carries the overlay.
    // On screen it is handed over once the paint has ended: the control keeps the view it paints
    // with and would lose a change made from inside its own paint.
    if (!paper) {
      applyExtentLater();
      return 0;
    }
    applyExtent();
  }
  readControlExtent();
  if (!paper) noteUserMove();
  if (!paper && searchDone_) {
    searchDone_ = false;
    return 0;
  }
  // The scale bar, inside the drawing rectangle also on paper.
  // A control without a scale bar still shows the track.
  (void)vexel_.DrawScalebar(dc, rect.left() + rect.width() - 180, rect.top() + rect.height() - 18);
  overlay_.Draw(dc, doc->store(), OverlayOptions::from(app_.settings()), MakeOverlayRequest(mode, rect));
  ++overlaysDrawn_;
  if (!paper) post(WM_MAP_MOVED);
  return 0;
}

void CNimbrelView::noteUserMove() {
  if (!fit_) return;
  if (!fitShown_) {
    fitShown_ = extent_;
    return;
  }
  // The edges a paint reports may differ from those of the last one by a rounding step of the
  // control's; a zoom, a pan or a search moves them by far more.
  const double dx = std::abs(fitShown_->east - fitShown_->west) * 1e-3;
  const double dy = std::abs(fitShown_->north - fitShown_->south) * 1e-3;
  const bool moved = std::abs(extent_.west - fitShown_->west) > dx || std::abs(extent_.east - fitShown_->east) > dx ||
                     std::abs(extent_.north - fitShown_->north) > dy ||
                     std::abs(extent_.south - fitShown_->south) > dy;
  if (moved) {
    fit_.reset();
    fitShown_.reset();
  }
}

void CNimbrelView::onActivateView(bool active) {
  platform::View::onActivateView(active);
  if (!active) return;
  // The control's view is shared by every window: this one brings back its own extent.
  extentApplied_ = false;
  repaintAll();
}

void CNimbrelView::ClearFirstDraw() {
  // The control may have painted (and the view shown the map as it was) before the file was
  // read: the next drawing fits what was read and hands it to the control.
  zoomDone_ = false;
  extentApplied_ = false;
  repaintAll();
}

}  // namespace viewer
