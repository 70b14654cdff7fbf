#pragma once
// What the map object's tests share: the synthetic data folder as the control's data folder, the
// service table reset before each test, a tool bar that counts its creations, a recorder of the
// paint's steps, and controls shown offscreen and painted once.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/comlite/control.h"
#include "platform/comlite/variant.h"

namespace mapobjecttest {

// The build's synthetic map data folder, ending with "/".
std::string syntheticDir();
// A fresh scratch folder of the test program.
std::string scratchDir(const std::string& name);

// A tool bar that only counts.
struct ToolbarLog {
  int created = 0;
  int freed = 0;
  std::vector<int32_t> modes;
  int placed = 0;
};

// The steps of the paint as the hooks and events see them. Contexts are named "back" (the back
// buffer of `control`) or "window".
struct PaintLog {
  std::vector<std::string> events;
  std::vector<mapengine::TViewRec> mapViews;  // the view of each map pass
  std::vector<int16_t> mapModes;
  bool inMap = false;
  void attach(mapcontrol::TVxObject& control);
  std::string joined() const;
  void clear() {
    events.clear();
    mapViews.clear();
    mapModes.clear();
  }
};

// Shows the control at the size and waits until its first paint is done.
void showAndPaint(mapcontrol::TVxObject& control, int width, int height);

class MapObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control of the size, shown and painted once.
  std::unique_ptr<mapcontrol::TVxObject> makeControl(int width = 250, int height = 165);

  ToolbarLog toolbar;
};

// A site whose ambient UserMode is fixed (false: the host designs), or that answers nothing.
class FixedSite : public comlite::ComObject<comlite::ClientSite> {
 public:
  explicit FixedSite(std::optional<bool> userMode) : userMode_(userMode) {}
  comlite::HResult ambientProperty(comlite::DispId id, comlite::Variant* out) noexcept override {
    if (id != comlite::kAmbientUserMode || !userMode_) return comlite::hresult::memberNotFound;
    *out = comlite::Variant(*userMode_);
    return comlite::hresult::ok;
  }

 private:
  std::optional<bool> userMode_;
};

// The picture of the current view as the engine draws it (underlay, map, overlays) on an image of
// the drawing area's size, with the view set up the way the paint sets it.
QImage engineDrawing(int width, int height);

}  // namespace mapobjecttest
