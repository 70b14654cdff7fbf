/*
 * Builds the surroundings each map object test runs in. SetUp resets the shared service table and
 * puts a counting tool bar into it before a control exists; makeControl then constructs and paints
 * one, and TearDown checks that no control is left before resetting the table again. PaintLog and
 * engineDrawing go through the same table: the first wraps its drawing entries to record their
 * order, the second calls them directly on an image. An attached log therefore records the passes
 * of engineDrawing too.
 */
#include "mapobjectfixture.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewload.h"
#include "platform/core/files.h"
#include "platform/draw/dcpainter.h"

namespace mapobjecttest {

using mapcontrol::TVxObject;

std::string syntheticDir() { return std::string(SYNTHETIC_DIR) + "/"; }

std::string scratchDir(const std::string& name) {
  auto cache = platform::userFolder(platform::UserFolder::Cache, "mapcontrol_object");
  std::filesystem::path p = (cache ? *cache : std::filesystem::temp_directory_path()) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

// Each wrapper keeps the entry it replaces and calls it after logging, so a service installed
// earlier still draws, while one assigned later drops the logging. The hooks hold this log and the
// control by pointer, so both must outlive the paints.
void PaintLog::attach(TVxObject& control) {
  TVxObject* c = &control;
  // Compares image addresses at the time of the call; a context on anything but the back buffer
  // counts as "window".
  auto kind = [c](platform::Dc& dc) { return dc.surfaceImage() == &c->BackBuffer() ? "back" : "window"; };
  auto& s = mapcontrol::mapServices();
  auto underlay = s.drawUnderlay;
  s.drawUnderlay = [this, underlay, kind](platform::Dc& dc, const platform::Rect& r) {
    events.push_back(std::string("underlay:") + kind(dc));
    if (underlay) underlay(dc, r);
  };
  auto map = s.drawMap;
  s.drawMap = [this, map, kind](platform::Dc& dc, int16_t mode) {
    events.push_back(std::string("map:") + kind(dc));
    // Taken before the renderer runs, so this is the view the pass starts with.
    mapViews.push_back(mapengine::CurView());
    mapModes.push_back(mode);
    // The renderer's own progress reports are not steps of the paint.
    inMap = true;
    if (map) map(dc, mode);
    inMap = false;
  };
  auto items = s.drawItems;
  s.drawItems = [this, items, kind](platform::Dc& dc, bool changed) {
    events.push_back(std::string("items:") + kind(dc));
    if (items) items(dc, changed);
  };
  control.OnPaintBefore = [this, kind](platform::Dc& dc) { events.push_back(std::string("before:") + kind(dc)); };
  control.OnpaintAfter = [this, kind](platform::Dc& dc) { events.push_back(std::string("after:") + kind(dc)); };
  control.OnStatus = [this](int32_t p) {
    if (!inMap) events.push_back("status:" + std::to_string(p));
  };
}

std::string PaintLog::joined() const {
  std::string s;
  for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
  return s;
}

void showAndPaint(TVxObject& control, int width, int height) {
  control.resize(width, height);
  control.show();
  // A failed ASSERT leaves just this function, so makeControl still hands back its unpainted
  // control.
  ASSERT_TRUE(widgettest::pumpUntil([&] { return control.paintCycles() > 0 && !control.ResetViewPending(); }))
      << "the control was never painted";
}

void MapObjectTest::SetUp() {
  widgettest::ensureApp();
  ::setenv("GEODREL40_DATA_DIR", SYNTHETIC_DIR, 1);
  mapcontrol::resetMapServices();
  auto& s = mapcontrol::mapServices();
  struct CountingToolbar : mapcontrol::MapToolbar {
    ToolbarLog* log;
    QWidget w;
    explicit CountingToolbar(ToolbarLog* l) : log(l) { ++log->created; }
    ~CountingToolbar() override { ++log->freed; }
    QWidget* widget() override { return &w; }
    void placeAgain() override { ++log->placed; }
    void setMode(int32_t mode) override { log->modes.push_back(mode); }
  };
  s.createToolbar = [this](TVxObject&) { return std::make_unique<CountingToolbar>(&toolbar); };
}

void MapObjectTest::TearDown() {
  // EXPECT rather than ASSERT, so the table is reset even when a control is left over.
  EXPECT_EQ(TVxObject::instanceCount(), 0) << "a control outlived its test";
  EXPECT_FALSE(mapengine::engine().started()) << "the engine must stop with the last control";
  mapcontrol::resetMapServices();
}

std::unique_ptr<TVxObject> MapObjectTest::makeControl(int width, int height) {
  auto c = std::make_unique<TVxObject>();
  c->setBevelOuter(mapcontrol::TBevelCut::None);
  showAndPaint(*c, width, height);
  return c;
}

QImage engineDrawing(int width, int height) {
  // A reference to the engine's live view: the sizes set below, one more than the image's (320
  // gives 321), are seen by the drawing code until the saved copy is put back.
  mapengine::TViewRec& v = mapengine::CurView();
  const mapengine::TViewRec saved = v;
  v.DrawWidth = v.WindowWidth = width + 1;
  v.DrawHeight = v.WindowHeight = height + 1;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::PainterDc dc(image);
    const platform::Rect rect{0, 0, width, height};
    mapengine::LoadViewData(v.ScaleX);
    auto& s = mapcontrol::mapServices();
    if (s.drawUnderlay) s.drawUnderlay(dc, rect);
    if (s.drawMap) s.drawMap(dc, 0);
    mapengine::DrawOverlays(dc);
  }
  v = saved;
  return image;
}

}  // namespace mapobjecttest
