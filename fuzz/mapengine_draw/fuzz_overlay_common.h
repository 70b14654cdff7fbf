#pragma once
// What both overlay fuzzers do after a file was read: measure, draw and hit-test whatever came
// out of it on a recording context, with the map turned and unturned.
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/recordingdc.h"

namespace fuzzoverlay {

inline void startEngine() {
  using namespace mapengine;
  static bool started = [] {
    engine().start();
    TViewRec& v = CurView();
    v.Left = -100000;
    v.Bottom = -100000;
    v.ScaleX = v.ScaleY = 0.001;
    v.Aspect = 1;
    v.DrawWidth = v.WindowWidth = 200;
    v.DrawHeight = v.WindowHeight = 150;
    PrepareViewTransform();
    return true;
  }();
  (void)started;
}

inline void exercise() {
  using namespace mapengine;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  OverlayExtent(x1, y1, x2, y2);
  platform::RecordingDc dc({200, 150});
  dc.setLogQueries(false);
  for (double angle : {0.0, 0.5}) {
    renderState().options.RotationAngle = angle;
    DrawOverlays(dc);
    HitTestOverlays(dc, 100, 75);
    dc.clear();
  }
  renderState().options.RotationAngle = 0;
}

}  // namespace fuzzoverlay
