// The map object's host items and overlays: the host's arguments (degrees, 16-bit ids) become the
// item store's (map units); nothing here repaints but opening an overlay, the host asks for
// `Redirty` or `Refresh` itself.
#include <algorithm>
#include <cstdint>

#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/overlayfiles.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/userdata/hostitems.h"

namespace mapcontrol {

using mapengine::ShortStr;

void TVxObject::SetItem(uint16_t id, double x, double y) {
  mapengine::ItemSet(id, mapengine::DegToUnits(x), mapengine::DegToUnits(y));
}

void TVxObject::SetItemBitmap(uint16_t id, uint32_t handle, const platform::Bitmap& bitmap) {
  mapengine::ItemSetBitmap(id, handle, bitmap);
}

platform::Status TVxObject::SetItemLocalBitmap(uint16_t id, const std::string& path) {
  return mapengine::ItemSetLocalBitmap(id, path);
}

void TVxObject::SetItemString(uint16_t id, const ShortStr& text) {
  ShortStr label = text;
  if (!label.empty() && label[label.size() - 1] == '\0') label.assign(label.view().substr(0, size_t(label.size() - 1)));
  mapengine::ItemSetLabel(id, label);
}

void TVxObject::SetItemAngle(uint16_t id, int32_t angle) { mapengine::ItemSetAngle(id, angle); }
void TVxObject::SetItemVis(uint16_t id, bool visible) { mapengine::ItemSetVisible(id, visible); }
void TVxObject::HideAllItems() { mapengine::ItemSetAllVisible(false); }
void TVxObject::ShowAllItems() { mapengine::ItemSetAllVisible(true); }
void TVxObject::SetItem2Front(uint16_t id) { mapengine::ItemToFront(id); }
void TVxObject::SetItem2Back(uint16_t id) { mapengine::ItemToBack(id); }
void TVxObject::DeleteItem(uint16_t id) { DeleteItemRange(id, id); }
void TVxObject::DeleteItemRange(uint16_t id1, uint16_t id2) { mapengine::ItemDeleteRange(id1, id2); }
void TVxObject::DeleteAllItems() { mapengine::ItemDeleteAll(); }

int32_t TVxObject::Finditem(double x, double y) {
  // While the Point Locator is open its clicks are not item hits; Result stays as it is.
  if (LocatorOpen()) return 0;
  return mapengine::ItemFindAt(x, y);
}

void TVxObject::SetDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Pixels lie within 16 bits of the window; a rectangle reaching beyond covers no more of it, and
  // clamped its width and height stay countable.
  auto pixel = [](int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); };
  mapengine::ItemAddDirtyRect(platform::Rect{pixel(left), pixel(top), pixel(right), pixel(bottom)});
}

platform::Status TVxObject::OpenOverlay(const std::string& filename) {
  const platform::Status st = mapengine::OpenOverlayFile(filename);
  invalidate(QRect(), false);
  return st;
}

}  // namespace mapcontrol
