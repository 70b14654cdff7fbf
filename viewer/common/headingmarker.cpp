/*
 * Places a recorded point on the map window and draws a turned vehicle outline there. Draw first
 * puts back the pixels under the old marker, then asks GetWindowPosition for the new place, saves
 * the square around it and draws. A point outside the window draws nothing and, when following,
 * sends a pan message instead.
 */
#include "viewer/common/headingmarker.h"

#include <algorithm>
#include <cmath>

#include "viewer/common/viewermessages.h"

namespace viewer {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kPixelsPerUnit = 15;
constexpr int kHalfBox = 15;  // the marker reaches at most 15 pixels from the point

// (u, v): u from the nose backward, v across.
constexpr float kOutline[26][2] = {
    {0.0f, 0.0f},   {0.0f, -0.2f},  {0.1f, -0.25f}, {0.9f, -0.25f}, {1.0f, -0.2f},  // body
    {1.0f, 0.2f},   {0.9f, 0.25f},  {0.1f, 0.25f},  {0.0f, 0.2f},   {0.0f, 0.0f},   //
    {0.3f, -0.35f}, {0.3f, 0.35f},  {0.8f, -0.35f}, {0.8f, 0.35f},                  // axles
    {0.2f, -0.35f}, {0.45f, -0.35f}, {0.2f, 0.35f}, {0.45f, 0.35f},                 // front wheels
    {0.7f, -0.35f}, {0.95f, -0.35f}, {0.7f, 0.35f}, {0.95f, 0.35f},                 // rear wheels
    {0.0f, -0.12f}, {-0.2f, -0.12f}, {0.0f, 0.12f}, {-0.2f, 0.12f},                 // headlight beams
};
constexpr int kBodyPoints = 10;  // P0..P9, the last repeating the first

}  // namespace

void CHeadingMarker::Attach(platform::Window* window, platform::Dc* dc) {
  window_ = window;
  dc_ = dc;
}

void CHeadingMarker::DiscardBackground() {
  if (saver_.IsSaved()) saver_.Discard();
}

void CHeadingMarker::RestoreBackground() {
  // Set even when nothing is saved, because Draw relies on it for the Save that follows.
  saver_.SetDC(dc_);
  if (saver_.IsSaved()) saver_.Restore();
}

void CHeadingMarker::Draw(int list, int index, int follow) {
  // Comes before the early returns, so the old marker disappears even when no new one is drawn.
  RestoreBackground();
  if (!api_) return;
  platform::Point p;
  if (!GetWindowPosition(list, index, p, follow)) return;
  saver_.Save(p.x - kHalfBox, p.y - kHalfBox, 2 * kHalfBox + 1, 2 * kHalfBox + 1);
  DrawArrow(api_->GetCourse(list, index, 0), p.x, p.y);
}

int CHeadingMarker::GetWindowPosition(int list, int index, platform::Point& result, int follow) {
  if (!api_ || (!api_->HasStoredPoints() && !api_->HasLivePoints())) return 0;
  if (!window_ || !map_) return 0;
  const double w = window_->width(), h = window_->height();
  const double left = map_->LonLeft(), right = map_->LonRight();
  const double bottom = map_->LatBottom(), top = map_->LatTop();
  int at = 0;
  const double west = api_->GetWestBound(&at), east = api_->GetEastBound(&at);
  const double north = api_->GetNorthBound(&at), south = api_->GetSouthBound(&at);
  // sx is the width in pixels of the track's bounds and ox the pixel column of their west edge.
  // With map edges 10 and 20, a window 500 wide and bounds 12 to 16, sx is 200 and ox 100, so a
  // plot x of 0.5 lands at 200.
  const double sx = (west - east) * w / (left - right), ox = (left - west) * w / (left - right);
  const double sy = (north - south) * h / (top - bottom), oy = (top - north) * h / (top - bottom);
  double x = api_->GetPlotX(list, index) * sx + ox;
  double y = (1 - api_->GetPlotY(list, index)) * sy + oy;
  // A map without an extent yet (its edges equal) places nothing and pans nowhere.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  // Far-off points keep their side; the clamp only keeps the conversion to int defined.
  x = std::clamp(x, -1e9, 1e9);
  y = std::clamp(y, -1e9, 1e9);
  // Truncation goes toward zero, so -0.6 becomes 0 and still counts as inside.
  result = {static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))};

  int direction = kPanNone;
  // Later tests win: a point beyond both the left and the top edge asks for north alone.
  if (result.x < 0) direction = kPanWest;
  if (result.y < 0) direction = kPanNorth;
  if (result.x >= window_->width()) direction = kPanEast;
  if (result.y >= window_->height()) direction = kPanSouth;
  if (direction == kPanNone) return 1;
  if (follow) {
    // The pan moves the map under the marker, so the saved pixels must not be put back afterwards.
    DiscardBackground();
    window_->send(WM_PAN_MAP, static_cast<platform::WParam>(direction), 0);
  }
  return 0;
}

void CHeadingMarker::DrawArrow(float course, int x, int y) {
  if (!dc_) return;
  const double p = (std::isfinite(course) ? course : 0.0f) * kRadiansPerDegree;
  const double c = std::cos(p), s = std::sin(p);
  platform::Point pts[26];
  for (int k = 0; k < 26; ++k) {
    // At course 0 the body lies below the nose, at 90 to its left. The rear corner (1, 0.2) at
    // course 0 gives 3.5 and 15.5, truncated to 3 and 15, so it lands at (x - 3, y + 15).
    const double u = kOutline[k][0], v = kOutline[k][1];
    pts[k] = {x - static_cast<int>(std::trunc((u * s + v * c) * kPixelsPerUnit + 0.5)),
              y + static_cast<int>(std::trunc((u * c - v * s) * kPixelsPerUnit + 0.5))};
  }
  const platform::Pen old = dc_->selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc_->moveTo(pts[0].x, pts[0].y);
  for (int k = 1; k < kBodyPoints; ++k) {
    dc_->lineTo(pts[k].x, pts[k].y);
    dc_->moveTo(pts[k].x, pts[k].y);
  }
  for (int k = kBodyPoints; k + 1 < 26; k += 2) {
    dc_->moveTo(pts[k].x, pts[k].y);
    dc_->lineTo(pts[k + 1].x, pts[k + 1].y);
  }
  // Nine points are enough, because the tenth repeats the first.
  dc_->fillRegion(platform::Region::polygon(pts, kBodyPoints - 1, platform::Region::FillMode::Alternate),
                  platform::Brush::solid(platform::colors::black));
  dc_->selectPen(old);
}

}  // namespace viewer
