// The label passes, shields, markers, furniture and the hover hint on the records of arbitrary
// streams: each input is loaded as a street file, a layer file and a point file and drawn in full
// passes at three scales with the label routines in their call points, then hinted at a grid of
// points, with the grid, scale bar and north arrow drawn over it. Whatever the names and codes
// hold, labels stay inside their lists and texts inside their limits.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/mapinput.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/labels/hint.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "platform/draw/recordingdc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapengine;
  if (!fuzzsupport::loadInputAsMapFiles("fuzz_labels", data, size, {"B.VJK", "Y0A0B106", "M0A0B95", "P.VJK"})) return 0;
  Engine& e = engine();
  RenderState& rs = renderState();
  rs.options.ShowGrid = true;
  rs.options.HintKind = true;
  const auto [cx, cy] = fuzzsupport::middleOfFirstMap();
  int sink = 0;
  for (double miles : {0.05, 1.0, 60.0}) {
    rs.options.RotationAngle = miles == 1.0 ? 0.5 : 0;
    rs.options.RotateLabels = miles == 1.0;
    fuzzsupport::setViewAbout(cx, cy, miles);
    platform::RecordingDc dc({fuzzsupport::kViewWidth, fuzzsupport::kViewHeight});
    dc.setLogQueries(false);
    DrawMap(dc, 0);
    for (int32_t y = 10; y < 120; y += 25)
      for (int32_t x = 10; x < 160; x += 25) sink += HintTextAt(dc, x, y).size();
    DrawLatLonGrid(dc, 160, 120);
    DrawScaleBar(dc, 5, 5);
    DrawNorthArrow(dc, 130, 60);
  }
  mapFiles().clear();
  e.stop();
  return sink == -1;
}
