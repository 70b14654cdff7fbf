/*
 * Resets the shared engine around each test and draws one map file without a whole DrawMap pass.
 * The engine, file table and renderer are global, so SetUp puts back defaults before a test loads
 * anything. The index that load returns goes to drawFile, which has beginFile prepare the pass and
 * then walks the records.
 */
#include "renderfixture.h"

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/classstyles.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/vjkloader.h"

namespace rendertest {

std::filesystem::path scratchDir(const std::string& name) { return testsupport::scratchDir("mapengine_render", name); }

void setView(mapengine::MapUnit left, mapengine::MapUnit bottom, double scale, int32_t width, int32_t height) {
  testsupport::setEngineView(left, bottom, scale, width, height);
}

void setViewMiles(mapengine::MapUnit cx, mapengine::MapUnit cy, double miles, int32_t width, int32_t height) {
  const double s = mapengine::ScaleForMiles(miles);
  // The corner lies half the drawing area from the centre, in map units: at 2 pixels per unit, 200
  // by 150 pixels put it 50 left and 37.5 below, before rounding.
  setView(mapengine::SafeRound(cx - width / s / 2), mapengine::SafeRound(cy - height / s / 2), s, width, height);
}

}  // namespace rendertest

void RenderTest::SetUp() {
  using namespace mapengine;
  Engine& e = engine();
  e.stop();
  e.DebugOn = false;
  e.start();
  ResetConfigSettings();
  mapFiles().clear();
  InitClassDefaults();
  InitFeatureClasses();
  dir = rendertest::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  e.DataDir = dir.string() + "/";
  renderer().settings.LabelsOn = true;
  rendertest::setView(-1000, 1000, 1.0, 200, 150);
}

void RenderTest::TearDown() {
  using namespace mapengine;
  mapFiles().clear();
  engine().stop();
}

int RenderTest::load(const std::string& name, const mapengine::VjkWriter& w) {
  using namespace mapengine;
  rendertest::writeBytes(dir / name, w.bytes());
  // Cleared so that an error left by an earlier load is not taken for one of this load.
  engine().IoError = false;
  vjkLoader().LoadMapFile(1, name, "");
  return mapFiles().FindMapFile(name);
}

void RenderTest::beginFile(int index) {
  using namespace mapengine;
  RendererState& r = renderer();
  ComputeZoomThresholds();
  // Index 0 has no table entry to read a name from, so the kind is fixed as street level.
  r.fileKind = index > 0 ? FileKindOf(mapFiles().entry(index).name) : int32_t(FkStreet);
  r.ZFile = false;
  PrepareDraw();
  if (index > 0) mapFiles().SelectMapFile(index);
  r.CurrentGroup = 0;
  r.segmentToggle = false;
}

void RenderTest::drawFile(platform::Dc& dc, int index) {
  using namespace mapengine;
  beginFile(index);
  // DrawRecordAt returns the id to go on with, hence no increment; ids start at 1 and RecordLastId
  // is included.
  for (int32_t id = 1; id <= engine().records.RecordLastId;) id = DrawRecordAt(dc, id);
}
