#pragma once
// The heading marker: a small vehicle outline on the map at the shown point, turned to its true
// course, with the nose on the point. It keeps the pixels under it in its own saver and, while
// following, asks its window to pan the map (WM_PAN_MAP) when the point leaves the window.
#include "platform/gui/window.h"
#include "recorder/ctrackapi.h"
#include "viewer/common/backgroundsaver.h"
#include "viewer/common/mapextents.h"

namespace viewer {

class CHeadingMarker {
 public:
  CHeadingMarker() = default;
  virtual ~CHeadingMarker() = default;
  CHeadingMarker(const CHeadingMarker&) = delete;
  CHeadingMarker& operator=(const CHeadingMarker&) = delete;

  void SetTrackApi(const recorder::CTrackApi* api) { api_ = api; }
  void SetMap(MapExtents* map) { map_ = map; }

  // The window the marker stands on (its client size, the pan messages) and the context to draw on.
  virtual void Attach(platform::Window* window, platform::Dc* dc);
  // Puts back what the marker covered and draws it at the point, when the point is in the window.
  virtual void Draw(int list, int index, int follow);
  // Forgets the pixels under the marker without drawing them.
  virtual void DiscardBackground();

  // Puts back what the marker covers (the view erasing the marker), on the attached context.
  void RestoreBackground();

  // The point's window position; 1 inside the window, 0 outside or without points. With `follow`
  // a point outside makes the marker forget its background and send WM_PAN_MAP once.
  int GetWindowPosition(int list, int index, platform::Point& result, int follow);
  // The outline turned to `course` with its nose at (x, y), 15 pixels per unit.
  void DrawArrow(float course, int x, int y);

  const CBackgroundSaver& Saver() const { return saver_; }

 private:
  const recorder::CTrackApi* api_ = nullptr;
  platform::Window* window_ = nullptr;
  platform::Dc* dc_ = nullptr;
  MapExtents* map_ = nullptr;
  CBackgroundSaver saver_;
};

}  // namespace viewer
