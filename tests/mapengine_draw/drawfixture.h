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
#include "tests/mapengine_core/enginefixture.h"
#include "tests/support/engineview.h"

namespace mapengine::test {

class DrawTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setView(0, 0, 1.0, 200, 150);
  }

 public:
  // A view with its lower left corner at (left, bottom), `scale` pixels per map unit across and
  // scale / aspect down, and a drawing area of width by height pixels.
  static void setView(MapUnit left, MapUnit bottom, double scale, int32_t width, int32_t height, double aspect = 1.0) {
    testsupport::setEngineView(left, bottom, scale, width, height, aspect);
  }

 protected:

  static RenderState& rs() { return renderState(); }

  // The recorded lines that start with one of the prefixes.
  static std::vector<std::string> calls(const platform::RecordingDc& dc, std::initializer_list<std::string> prefixes) {
    return testsupport::recordedCalls(dc, prefixes);
  }
};

}  // namespace mapengine::test
