// The map object's host items and overlays: the host's arguments (degrees, 16-bit ids) become the
// item store's (map units); nothing here repaints but opening an overlay, the host asks for
// `Redirty` or `Refresh` itself.
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/overlayfiles.h"
#include "mapcontrol/engine/engine.h"

namespace mapcontrol {
namespace {

using mapengine::ShortStr;

MapServices::HostItems& items() { return mapServices().items; }

}  // namespace

void TVxObject::SetItem(uint16_t id, double x, double y) {
  if (items().set) items().set(id, mapengine::DegToUnits(x), mapengine::DegToUnits(y));
}

void TVxObject::SetItemBitmap(uint16_t id, uint32_t handle, const platform::Bitmap& bitmap) {
  if (items().setBitmap) items().setBitmap(id, handle, bitmap);
}

void TVxObject::SetItemLocalBitmap(uint16_t id, const std::string& path) {
  if (items().setLocalBitmap) items().setLocalBitmap(id, path);
}

void TVxObject::SetItemString(uint16_t id, const ShortStr& text) {
  ShortStr label = text;
  if (!label.empty() && label[label.size() - 1] == '\0') label.assign(label.view().substr(0, size_t(label.size() - 1)));
  if (items().setLabel) items().setLabel(id, label);
}

void TVxObject::SetItemAngle(uint16_t id, int32_t angle) {
  if (items().setAngle) items().setAngle(id, angle);
}

void TVxObject::SetItemVis(uint16_t id, bool visible) {
  if (items().setVisible) items().setVisible(id, visible);
}

void TVxObject::HideAllItems() {
  if (items().setAllVisible) items().setAllVisible(false);
}

void TVxObject::ShowAllItems() {
  if (items().setAllVisible) items().setAllVisible(true);
}

void TVxObject::SetItem2Front(uint16_t id) {
  if (items().toFront) items().toFront(id);
}

void TVxObject::SetItem2Back(uint16_t id) {
  if (items().toBack) items().toBack(id);
}

void TVxObject::DeleteItem(uint16_t id) { DeleteItemRange(id, id); }

void TVxObject::DeleteItemRange(uint16_t id1, uint16_t id2) {
  if (items().deleteRange) items().deleteRange(id1, id2);
}

void TVxObject::DeleteAllItems() {
  if (mapServices().itemDeleteAll) mapServices().itemDeleteAll();
}

int32_t TVxObject::Finditem(double x, double y) {
  // While the Point Locator is open its clicks are not item hits; Result stays as it is.
  if (LocatorOpen() || !items().findAt) return 0;
  return items().findAt(x, y);
}

void TVxObject::SetDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (items().addDirtyRect) items().addDirtyRect(platform::Rect{left, top, right, bottom});
}

platform::Status TVxObject::OpenOverlay(const std::string& filename) {
  const platform::Status st = mapengine::OpenOverlayFile(filename);
  invalidate(QRect(), false);
  return st;
}

}  // namespace mapcontrol
