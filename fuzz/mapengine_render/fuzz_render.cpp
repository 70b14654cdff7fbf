// The renderer on the records of arbitrary streams: each input is loaded as a street file, a layer
// file, a point file and a highway-network file, drawn in full passes at three scales with every
// label call point set, and hit-tested. Whatever the records hold, drawing must stay inside them
// and inside the renderer's tables.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/mapinput.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/hittest.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "platform/draw/recordingdc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapengine;
  if (!fuzzsupport::loadInputAsMapFiles("fuzz_render", data, size, {"S.VJK", "M0A0B95", "P.VJK", "G0001"})) return 0;
  Engine& e = engine();
  RendererState& r = renderer();
  int sink = 0;
  r.hooks.offerStreetName = [&](const ShortStr& t, int32_t, int32_t, int32_t, int32_t) { sink += t.size(); };
  r.hooks.offerPlaceName = [&](platform::Dc&, const ShortStr& t, int32_t, int32_t, int32_t) { sink += t.size(); };
  r.hooks.queuePlaceLabel = [&](platform::Dc&, const ShortStr& t, int32_t, int32_t) { sink += t.size(); };
  r.hooks.addLandmarkLabel = [&](const ShortStr& t, int32_t, int32_t) { sink += t.size(); };
  r.hooks.scanRouteShields = [&](const ShortStr& t) { sink += t.size(); };
  r.hooks.classifyRouteNumber = [&](const ShortStr& t, int32_t, int32_t) { sink += t.size(); };
  r.hooks.drawNumberBox = [&](platform::Dc&, int32_t, int32_t, int32_t n) { sink += n; };
  // The view about the middle of the stream's extent, wherever the stream puts it.
  const auto [cx, cy] = fuzzsupport::middleOfFirstMap();
  for (double miles : {0.05, 1.0, 60.0}) {
    fuzzsupport::setViewAbout(cx, cy, miles);
    platform::RecordingDc dc({fuzzsupport::kViewWidth, fuzzsupport::kViewHeight});
    dc.setLogQueries(false);
    DrawMap(dc, 0);
    BeginHitTest(80, 60);
    for (int i = 1; i <= mapFiles().count(); ++i) {
      if (!mapFiles().SelectMapFile(i)) continue;
      for (int32_t id = 1; id <= e.records.RecordLastId; ++id) HitTestRecord(dc, e.records.RecordById(id));
    }
    EndHitTest(dc);
  }
  mapFiles().clear();
  e.stop();
  return sink == -1;
}
