#pragma once
// Host items: small markers a host places on the map, each a point with an optional bitmap, a
// rotation angle and a short label, drawn over the finished map in a drawing order of their own.
// Moving or turning an item records the screen areas it left and entered as dirty rectangles, so
// that the control can refresh just those areas from its back buffer and draw the items again.
//
// Ids are 16-bit: every operation takes the low 16 bits of the id it is given. Operations on an
// id that does not exist do nothing. Drawing, hit tests and dirty rectangles all place an item
// through the one screen transform of the view (turned with the map).
//
// Bitmaps are kept as 8-bit copies in two caches: one by file path, one by the host's bitmap
// handle. A bitmap exactly twice as wide as high is an image-and-mask strip: the left half is the
// image, the right half its mask (black = opaque).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"
#include "platform/draw/dc.h"

namespace mapengine {

struct TMapItem {
  uint16_t id = 0;
  int32_t order = 0;  // 1-based place in the drawing order
  double x = 0, y = 0;  // map units
  bool visible = true;
  bool changed = false;  // moved or turned since it was last drawn
  bool rotated = false;  // once drawn turned, always drawn through the turned path
  platform::Rect rect{};       // screen rectangle of the bitmap last drawn (turned)
  platform::Rect labelRect{};  // screen rectangle of the label last drawn; apart, so a moved item
                               // refreshes two snug boxes, not the corners beside the bitmap
  int16_t angle = 0;      // degrees
  platform::Bitmap bitmap;  // owned by a cache; null for none
  platform::Bitmap mask;    // of a strip: 1 where the image shows
  ShortStr label;           // at most 40 characters
};

struct ItemLayer {
  static constexpr int kMaxItems = 32000;
  static constexpr int kMaxCache = 200;
  static constexpr int kMaxDirty = 100;
  static constexpr int kLabelMax = 40;
  // Bitmap files larger than this on either side are refused.
  static constexpr int kMaxFileSide = 4096;

  struct CachedBitmap {
    platform::Bitmap bitmap;  // the 8-bit copy
    platform::Bitmap mask;    // of a strip
  };
  struct FileEntry {
    std::string path;  // the whole path as given: two files never share an entry
    CachedBitmap cached;
  };
  struct HandleEntry {
    uint32_t handle = 0;
    CachedBitmap cached;
  };

  std::vector<std::unique_ptr<TMapItem>> items;  // sorted by id
  std::vector<uint16_t> order;                   // ids, first drawn first
  std::vector<FileEntry> fileCache;
  std::vector<HandleEntry> handleCache;
  std::vector<platform::Rect> dirty;
  bool ItemsShown = true;
  bool LabelsShown = true;  // the control's option 134: labels are drawn
  int32_t LabelFontHeight = 13;  // the control's font height; labels use |height + 2|
};

ItemLayer& itemLayer();

class Engine;
// Unit "Extlink": empty layer and caches at start; everything freed at stop.
void ItemsUnitStart(Engine& e);
void ItemsUnitStop(Engine& e);

// Position in the sorted array (0-based), or -(insertion position) - 1 when absent.
int ItemIndexOf(uint16_t id);
TMapItem* FindItem(int32_t id);

void ItemSet(int32_t id, MapUnit x, MapUnit y);
// `handle` is the host's bitmap handle (the cache key), `hostBitmap` the bitmap it names; the
// cache keeps its own copy, whatever the host does with its bitmap later.
void ItemSetBitmap(int32_t id, uint32_t handle, const platform::Bitmap& hostBitmap);
// A file that cannot be loaded leaves the item's bitmap as it was, sets EngineError, is traced and
// is the failure returned. With the file cache full the item gets no bitmap (no failure).
platform::Status ItemSetLocalBitmap(int32_t id, const std::string& fileName);
void ItemSetLabel(int32_t id, const ShortStr& text);
void ItemSetAngle(int32_t id, int32_t degrees);
void ItemSetVisible(int32_t id, bool visible);
void ItemSetAllVisible(bool visible);
void ItemToFront(int32_t id);
void ItemToBack(int32_t id);
void ItemDeleteRange(int32_t first, int32_t last);
void ItemDeleteAll();
int ItemCount();

// The id of the first visible item (in ascending id order) at the point (degrees), 0 for none.
// The control's Result becomes "id TAB latitude TAB longitude TAB label" (degrees), or "".
int32_t ItemFindAt(double lon, double lat);

// Adds the rectangle grown by 2 pixels (an empty one, or one a held rectangle covers, is ignored).
// One that overlaps a held rectangle so far that their bounding box is little more than their
// union (an item's old and new place after a short move) widens that one instead. With 100 held,
// either the held one that grows least takes it, or, when that costs less, the last one held is
// merged with its nearest and the new one kept apart.
void ItemAddDirtyRect(const platform::Rect& rect);
// The union of the dirty rectangles (and the pixel at 0, 0) becomes the clip region; the list
// is emptied.
void ApplyDirtyClip(platform::Dc& dc);
// The paint of moved items in one call: ApplyDirtyClip, then the dirty areas (their union) are
// copied from the back buffer to the same place of `dc`.
void RefreshDirtyAreas(platform::Dc& dc, const platform::Dc& backBuffer);
// Draws the items in drawing order; with changedOnly only those moved or turned since they were
// last drawn.
void DrawItems(platform::Dc& dc, bool changedOnly = false);

// The bounding box of the rectangle turned by `degrees` about its centre.
platform::Rect RotateRectBounds(const platform::Rect& rect, int32_t degrees);
// An 8-bit copy of any bitmap (a copy even when it is 8-bit already).
platform::Bitmap To8BitBitmap(const platform::Bitmap& bitmap);
// The label font of the items.
platform::Font ItemLabelFont();

}  // namespace mapengine
