#pragma once
// The one transform between map units and screen pixels of the drawing area that every drawing
// and hit-testing path uses. It reads the current view (`CurView()`) and the map rotation
// (`renderState().options.RotationAngle`); its derived values are recomputed whenever either
// changes, so no caller has to prepare it.
//
// Screen x grows to the right from the view's Left, screen y downwards from the view's Top. A
// turned map is turned on the screen about the middle of the drawing area (the view's half
// extents in pixels), so the picture stays rigid whatever the aspect ratio and
// `UnrotateScreenPoint` undoes `WorldToScreen` exactly up to rounding.
#include <cstdint>

#include "mapcontrol/engine/draw/renderstate.h"

namespace mapengine {

// The derived values of the current view and rotation.
const ScreenTransform& CurrentTransform();

// The render pass's preparation of the view: the view's Right and Top are recomputed from its
// Left, Bottom, drawing size and scale (Right = Left + round(width / ScaleX + 0.5), likewise Top),
// then the transform values are computed.
void PrepareViewTransform();

// Map point to screen pixels; an axis whose conversion overflows gives 1.
void WorldToScreen(MapUnit x, MapUnit y, int32_t& sx, int32_t& sy);
// The same for a map point held as a real (overlay coordinates).
void WorldToScreenD(double x, double y, int32_t& sx, int32_t& sy);
// A screen point of the turned map back to the unturned drawing frame.
void UnrotateScreenPoint(int32_t sx, int32_t sy, int32_t& ux, int32_t& uy);

// Limits a map point to the drawing window (`GdiLimitX`, `GdiLimitY`).
double ClampToGdiLimitX(double x);
double ClampToGdiLimitY(double y);

}  // namespace mapengine
