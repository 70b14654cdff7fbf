#pragma once
// Every drawing test starts from a freshly started engine with a known view: Left/Bottom at the
// origin, one pixel per map unit, a 200 by 150 drawing area, no rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/recordingdc.h"

namespace mapengine::test {

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine& e = engine();
    e.stop();
    e.DebugOn = false;
    e.start();
    setView(0, 0, 1.0, 200, 150);
  }
  void TearDown() override { engine().stop(); }

 public:
  // A view with its lower left corner at (left, bottom), `scale` pixels per map unit across and
  // scale / aspect down, and a drawing area of width by height pixels.
  static void setView(MapUnit left, MapUnit bottom, double scale, int32_t width, int32_t height, double aspect = 1.0) {
    TViewRec& v = CurView();
    v.Left = left;
    v.Bottom = bottom;
    v.Aspect = aspect;
    v.ScaleX = scale;
    v.ScaleY = scale / aspect;
    v.DrawWidth = v.WindowWidth = width;
    v.DrawHeight = v.WindowHeight = height;
    PrepareViewTransform();
  }

 protected:

  static RenderState& rs() { return renderState(); }

  // The recorded lines that start with one of the prefixes.
  static std::vector<std::string> calls(const platform::RecordingDc& dc, std::initializer_list<std::string> prefixes) {
    std::vector<std::string> out;
    for (const std::string& l : dc.lines())
      for (const std::string& p : prefixes)
        if (l.rfind(p, 0) == 0) {
          out.push_back(l);
          break;
        }
    return out;
  }
};

}  // namespace mapengine::test
