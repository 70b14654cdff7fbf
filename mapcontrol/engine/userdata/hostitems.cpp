#include "mapcontrol/engine/userdata/hostitems.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/userdata/rotatedbitmap.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"

namespace mapengine {
namespace {

using platform::Bitmap;
using platform::Rect;

uint16_t id16(int32_t id) { return uint16_t(uint32_t(id) & 0xFFFF); }

bool isStrip(const Bitmap& b) { return !b.isNull() && b.width() == 2 * b.height(); }

// The drawn size of a bitmap: a strip counts its half width; 20 x 20 without one.
platform::Size bitmapSize(const TMapItem& item) {
  if (item.bitmap.isNull()) return {20, 20};
  const int w = item.bitmap.width();
  return {isStrip(item.bitmap) ? w / 2 : w, item.bitmap.height()};
}

platform::Point screenPoint(double x, double y) {
  int32_t sx = 0, sy = 0;
  WorldToScreenD(x, y, sx, sy);
  return {sx, sy};
}

// Inside the view rectangle; on a turned map, inside the square that holds the turned view, so
// that items in its corners are drawn too.
bool inView(const TMapItem& item) {
  const TViewRec& v = CurView();
  if (!CurrentTransform().MapRotated)
    return v.Left <= item.x && item.x <= v.Right && v.Bottom <= item.y && item.y <= v.Top;
  const double cx = (double(v.Left) + v.Right) / 2, cy = (double(v.Bottom) + v.Top) / 2;
  const double half = std::max(double(v.Right) - v.Left, double(v.Top) - v.Bottom);
  return std::fabs(item.x - cx) <= half && std::fabs(item.y - cy) <= half;
}

// The monochrome mask of a strip's right half: 1 (the image shows) where the mask is black.
Bitmap stripMask(const Bitmap& strip) {
  const int w = strip.width() / 2, h = strip.height();
  Bitmap mask = Bitmap::create(w, h, Bitmap::Format::Mono);
  if (mask.isNull()) return mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.setIndex(x, y, strip.pixel(w + x, y) == platform::colors::black ? 1 : 0);
  return mask;
}

ItemLayer::CachedBitmap cacheEntryOf(const Bitmap& source) {
  ItemLayer::CachedBitmap c;
  c.bitmap = To8BitBitmap(source);
  if (isStrip(c.bitmap)) c.mask = stripMask(c.bitmap);
  return c;
}

void useCached(TMapItem& item, const ItemLayer::CachedBitmap* c) {
  item.bitmap = c ? c->bitmap : Bitmap();
  item.mask = c ? c->mask : Bitmap();
}

// The cached picture of a file; null (and no failure) when the cache is full.
platform::Result<const ItemLayer::CachedBitmap*> fileBitmap(const std::string& path) {
  ItemLayer& layer = itemLayer();
  for (const ItemLayer::FileEntry& e : layer.fileCache)
    if (e.path == path) return &e.cached;
  if (int(layer.fileCache.size()) >= ItemLayer::kMaxCache) {
    NoteError();
    return nullptr;
  }
  auto fail = [&](const std::string& why) {
    engine().EngineError = true;
    TraceLine("Item bitmap " + path + ": " + why);
    return platform::Error{"The item bitmap \"" + path + "\" cannot be loaded: " + why};
  };
  QImageReader reader(QString::fromStdString(path));
  const QSize size = reader.size();
  if (!reader.canRead())
    return fail(reader.error() == QImageReader::FileNotFoundError ? "there is no such file" : "not a picture file");
  if (!size.isValid() || size.width() > ItemLayer::kMaxFileSide || size.height() > ItemLayer::kMaxFileSide)
    return fail("too large or of no known size");
  QImage image;
  if (!reader.read(&image) || image.isNull()) return fail(reader.errorString().toStdString());
  ItemLayer::CachedBitmap c = cacheEntryOf(Bitmap::fromImage(image));
  if (c.bitmap.isNull()) return fail("cannot be converted");
  layer.fileCache.push_back({path, std::move(c)});
  return &layer.fileCache.back().cached;
}

void purgeFileBitmaps() {
  ItemLayer& layer = itemLayer();
  std::erase_if(layer.fileCache, [&](const ItemLayer::FileEntry& e) {
    for (const auto& item : layer.items)
      if (item->bitmap.sameAs(e.cached.bitmap)) return false;
    return true;
  });
}

void renumberItemOrder() {
  ItemLayer& layer = itemLayer();
  for (size_t i = 0; i < layer.order.size(); ++i)
    if (TMapItem* item = FindItem(layer.order[i])) item->order = int32_t(i + 1);
}

// A context for measuring labels outside a drawing pass.
std::unique_ptr<platform::Dc> measuringDc() {
  std::unique_ptr<platform::Dc> dc;
  if (MapHost* host = engine().MapObject()) dc = host->windowDc();
  if (!dc) dc = platform::createMemoryDc();
  return dc;
}

void drawMaskedBitmap(platform::Dc& dc, int32_t x, int32_t y, const TMapItem& item) {
  const Bitmap& strip = item.bitmap;
  const int w = strip.width() / 2, h = strip.height();
  if (renderState().options.Printing) {
    // Printers get the opaque pixels one by one, without raster operations.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (item.mask.index(i, j) == 1) dc.setPixel(x + i, y + j, strip.pixel(i, j));
    return;
  }
  std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
  memory->selectBitmap(strip);
  const platform::ColorRef background = dc.setBackgroundColour(platform::colors::white);
  const platform::ColorRef text = dc.setTextColour(platform::ColorRef::rgb(0, 0, 255));
  dc.maskBlt(x, y, w, h, *memory, 0, 0, item.mask, 0, 0);
  dc.setBackgroundColour(background);
  dc.setTextColour(text);
}

// Whether labels may come from the kept pictures: a plain 32-bit surface, one device pixel per
// unit, with the state DrawItems sets and the box drawn over what lies there.
bool plainSurface(const platform::Dc& dc) {
  const QImage* surface = dc.surfaceImage();
  return surface && surface->format() == QImage::Format_RGB32 && surface->devicePixelRatio() == 1.0 &&
         dc.mapMode() == platform::MapMode::Text &&
         dc.rop2() == platform::Rop2::CopyPen && !dc.isPrinter();
}

// A label's text box and text as drawn about the item's point: the pixels they set, row by row in
// runs. With aliased text and fixed colours these pixels do not depend on what lies under them;
// the picture is made on two backgrounds to be sure, and a label for which they differ is drawn
// in place instead (`usable` false).
struct LabelPicture {
  platform::Size extent;
  bool usable = false;
  int left = 0, top = 0;          // the picture's corner about the point
  std::vector<uint32_t> pixels;   // the runs' pixels, one run after the other
  struct Run {
    int row, left, right;
    size_t at;  // its first pixel in `pixels`
  };
  std::vector<Run> runs;
  Rect bounds{};  // of the runs, about the point
};

// Where the label's box lies about the point, from the text's extent: centred on it, or lifted
// over a bitmap of half height hh (-1: none).
Rect labelBox(platform::Point p, platform::Size extent, int hh) {
  const int lhw = std::max(extent.width, extent.height) / 2 + 2, lhh = extent.height / 2 + 2;
  Rect label{p.x - lhw, p.y - lhh, p.x + lhw, p.y + lhh};
  if (hh >= 0) {
    const int up = lhh + hh + 1;
    label.top -= up;
    label.bottom -= up;
  }
  return label;
}

void drawLabel(platform::Dc& dc, const Rect& label, int x, const std::string& text) {
  dc.rectangle(label.left, label.top + 1, label.right, label.bottom);
  dc.textOut(x, label.bottom - 1, text);
}

LabelPicture makeLabelPicture(const platform::Dc& dc, const std::string& text, int hh) {
  LabelPicture pic;
  pic.extent = dc.textExtent(text);
  // Room around the box for text reaching past it.
  const int margin = pic.extent.height + 4;
  const Rect box = labelBox({0, 0}, pic.extent, hh);
  pic.left = box.left - margin;
  pic.top = box.top - margin;
  const int width = box.width() + 2 * margin, height = box.height() + 2 * margin;
  if (width <= 0 || height <= 0 || int64_t(width) * height > (1 << 20)) return pic;
  constexpr QRgb kBackgrounds[2] = {0xFF000000u, 0xFFFFFFFFu};
  QImage images[2];
  for (int k = 0; k < 2; ++k) {
    images[k] = QImage(width, height, QImage::Format_RGB32);
    images[k].fill(kBackgrounds[k]);
    images[k].setDotsPerMeterX(dc.surfaceImage()->dotsPerMeterX());
    images[k].setDotsPerMeterY(dc.surfaceImage()->dotsPerMeterY());
    platform::PainterDc scratch(images[k]);
    scratch.selectFont(dc.font());
    scratch.setTextAlign(dc.textAlign());
    scratch.setBackgroundMode(dc.backgroundMode());
    scratch.setTextColour(dc.textColour());
    scratch.selectPen(dc.pen());
    scratch.selectBrush(dc.brush());
    Rect label = box;
    label.left -= pic.left;
    label.right -= pic.left;
    label.top -= pic.top;
    label.bottom -= pic.top;
    drawLabel(scratch, label, -pic.left, text);
  }
  auto inPlace = [&] {
    pic.runs = {};
    pic.pixels = {};
    return pic;
  };
  for (int y = 0; y < height; ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(images[0].constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(images[1].constScanLine(y));
    for (int x = 0; x < width;) {
      if (a[x] != b[x]) {
        if (a[x] != kBackgrounds[0] || b[x] != kBackgrounds[1]) return inPlace();  // depends on the background
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < width && a[end] == b[end]) ++end;
      if (x == 0 || y == 0 || end == width || y == height - 1) return inPlace();  // may reach further
      const Rect run{pic.left + x, pic.top + y, pic.left + end, pic.top + y + 1};
      pic.bounds = pic.runs.empty() ? run
                                    : Rect{std::min(pic.bounds.left, run.left), std::min(pic.bounds.top, run.top),
                                           std::max(pic.bounds.right, run.right), run.bottom};
      pic.runs.push_back({y, x, end, pic.pixels.size()});
      pic.pixels.insert(pic.pixels.end(), a + x, a + end);
      x = end;
    }
  }
  pic.usable = true;
  return pic;
}

// The kept label pictures, by text, drawing state and the half height of the bitmap under them.
const LabelPicture& labelPicture(const platform::Dc& dc, const std::string& text, int hh) {
  struct Entry {
    platform::Font font;
    platform::ColorRef textColour;
    platform::Pen pen;
    platform::Brush brush;
    int align = 0, hh = 0;
    platform::BackgroundMode mode{};
    LabelPicture picture;
  };
  thread_local std::map<std::string, std::vector<Entry>> kept;
  thread_local size_t count = 0;
  auto& entries = kept[text];
  for (const Entry& e : entries)
    if (e.hh == hh && e.font == dc.font() && e.textColour == dc.textColour() && e.pen == dc.pen() &&
        e.brush == dc.brush() && e.align == dc.textAlign() && e.mode == dc.backgroundMode())
      return e.picture;
  if (count >= 1024) {
    kept.clear();
    count = 0;
  }
  ++count;
  auto& fresh = kept[text];
  fresh.push_back({dc.font(), dc.textColour(), dc.pen(), dc.brush(), dc.textAlign(), hh, dc.backgroundMode(),
                   makeLabelPicture(dc, text, hh)});
  return fresh.back().picture;
}

void drawLabelPicture(platform::Dc& dc, const LabelPicture& pic, platform::Point p) {
  thread_local std::vector<platform::Dc::PixelRun> runs;
  runs.clear();
  for (const LabelPicture::Run& run : pic.runs)
    runs.push_back({p.x + pic.left + run.left, p.y + pic.top + run.row, run.right - run.left,
                    pic.pixels.data() + run.at});
  dc.drawPixelRuns(runs.data(), runs.size());
}

void drawItem(platform::Dc& dc, TMapItem& item) {
  if (!item.visible) return;
  item.changed = false;
  if (!inView(item)) return;
  const platform::Point p = screenPoint(item.x, item.y);
  const platform::Size bs = bitmapSize(item);
  const int hw = bs.width / 2 + 1, hh = bs.height / 2 + 1;
  if (!item.bitmap.isNull()) {
    if (item.angle != 0 || item.rotated) {
      item.rotated = true;
      Rect covered{};
      if (isStrip(item.bitmap)) DrawRotatedStrip(dc, item.bitmap, p.x, p.y, item.angle, covered);
      else DrawRotatedBitmap(dc, item.bitmap, p.x, p.y, item.angle, covered);
    } else if (isStrip(item.bitmap)) {
      drawMaskedBitmap(dc, p.x - hw, p.y - hh, item);
    } else {
      std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
      memory->selectBitmap(item.bitmap);
      const int h = item.bitmap.height();
      dc.transparentBlt(p.x - hw, p.y - hh, item.bitmap.width(), h, *memory, 0, 0, item.bitmap.width(), h,
                        item.bitmap.pixel(0, h - 1));
    }
    item.rect = RotateRectBounds(Rect{p.x - hw, p.y - hh, p.x + hw, p.y + hh}, item.angle);
  } else {
    item.rect = Rect{};
  }
  item.labelRect = Rect{};
  if (item.label.empty() || !itemLayer().LabelsShown) return;
  // The label is measured (or its picture made) only when it is drawn.
  const std::string text = EngineTextToUtf8(item.label.view());
  const int lift = item.bitmap.isNull() ? -1 : hh;
  const LabelPicture* picture = plainSurface(dc) ? &labelPicture(dc, text, lift) : nullptr;
  const platform::Size extent = picture ? picture->extent : dc.textExtent(text);
  const Rect label = labelBox(p, extent, lift);
  if (picture && picture->usable) {
    drawLabelPicture(dc, *picture, p);
    // Text may reach past its box: the rectangle holds every pixel the picture sets.
    const Rect& set = picture->bounds;
    item.labelRect = Rect{std::min(label.left, p.x + set.left), std::min(label.top, p.y + set.top),
                          std::max(label.right, p.x + set.right), std::max(label.bottom, p.y + set.bottom)};
  } else {
    drawLabel(dc, label, p.x, text);
    item.labelRect = label;
  }
}

// The drawn rectangle stays as it is: it is what the next move or turn marks dirty.
bool hitTest(platform::Dc& dc, const TMapItem& item, int32_t hx, int32_t hy) {
  const platform::Point p = screenPoint(item.x, item.y);
  const platform::Size extent = dc.textExtent(EngineTextToUtf8(item.label.view()));
  const int lhw = extent.width / 2 + 1, lhh = extent.height / 2 + 2;
  Rect label{p.x - lhw, p.y - lhh, p.x + lhw, p.y + lhh};
  if (!item.bitmap.isNull()) {
    const platform::Size bs = bitmapSize(item);
    const Rect box{p.x - bs.width / 2, p.y - bs.height / 2, p.x - bs.width / 2 + bs.width,
                   p.y - bs.height / 2 + bs.height};
    if (RotateRectBounds(box, item.angle).contains(hx, hy)) return true;
    const int up = lhh + bs.height / 2 + 2;
    label.top -= up;
    label.bottom -= up;
  }
  return label.contains(hx, hy);
}

}  // namespace

ItemLayer& itemLayer() { return engine().items(); }

void ItemsUnitStart(Engine&) { itemLayer() = ItemLayer{}; }

void ItemsUnitStop(Engine&) {
  ItemDeleteAll();
  itemLayer() = ItemLayer{};
}

int ItemIndexOf(uint16_t id) {
  const auto& items = itemLayer().items;
  int lo = 0, hi = int(items.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint16_t m = items[size_t(mid)]->id;
    if (m == id) return mid;
    if (m < id) lo = mid + 1;
    else hi = mid - 1;
  }
  return -lo - 1;
}

TMapItem* FindItem(int32_t id) {
  const int i = ItemIndexOf(id16(id));
  return i >= 0 ? itemLayer().items[size_t(i)].get() : nullptr;
}

int ItemCount() { return int(itemLayer().items.size()); }

void ItemSet(int32_t id, MapUnit x, MapUnit y) {
  ItemLayer& layer = itemLayer();
  const uint16_t key = id16(id);
  const int at = ItemIndexOf(key);
  if (at >= 0) {
    TMapItem& item = *layer.items[size_t(at)];
    item.changed = true;
    // The old rectangles move with the item's screen point, so both areas are refreshed.
    const platform::Point from = screenPoint(item.x, item.y), to = screenPoint(x, y);
    const int dx = to.x - from.x, dy = to.y - from.y;
    for (Rect* r : {&item.rect, &item.labelRect}) {
      ItemAddDirtyRect(*r);
      *r = Rect{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
      ItemAddDirtyRect(*r);
    }
    item.x = x;
    item.y = y;
    return;
  }
  if (int(layer.items.size()) >= ItemLayer::kMaxItems) {
    NoteError();
    TraceLine("Items: no room for item " + std::to_string(key));
    return;
  }
  auto item = std::make_unique<TMapItem>();
  item->id = key;
  item->x = x;
  item->y = y;
  layer.items.insert(layer.items.begin() + (-at - 1), std::move(item));
  layer.order.push_back(key);
  FindItem(key)->order = int32_t(layer.order.size());
}

void ItemSetBitmap(int32_t id, uint32_t handle, const Bitmap& hostBitmap) {
  TMapItem* item = FindItem(id);
  if (!item) return;
  ItemLayer& layer = itemLayer();
  for (const ItemLayer::HandleEntry& e : layer.handleCache)
    if (e.handle == handle) return useCached(*item, &e.cached);
  if (int(layer.handleCache.size()) >= ItemLayer::kMaxCache || hostBitmap.isNull()) {
    NoteError();
    return useCached(*item, nullptr);
  }
  layer.handleCache.push_back({handle, cacheEntryOf(hostBitmap)});
  useCached(*item, &layer.handleCache.back().cached);
}

platform::Status ItemSetLocalBitmap(int32_t id, const std::string& fileName) {
  TMapItem* item = FindItem(id);
  if (!item) return {};
  const auto cached = fileBitmap(fileName);
  if (!cached) return cached.status();
  useCached(*item, *cached);
  purgeFileBitmaps();
  return {};
}

void ItemSetLabel(int32_t id, const ShortStr& text) {
  TMapItem* item = FindItem(id);
  if (!item) return;
  ShortStr s = text;
  if (!s.empty() && s[s.size() - 1] == '\0') s.cut(s.size() - 1);
  item->label = s.cut(ItemLayer::kLabelMax);
}

void ItemSetAngle(int32_t id, int32_t degrees) {
  TMapItem* item = FindItem(id);
  if (!item) return;
  // Only the bitmap turns: the label stays where it is drawn.
  ItemAddDirtyRect(item->rect);
  item->angle = int16_t(degrees);
  item->changed = true;
  const platform::Point p = screenPoint(item->x, item->y);
  int hw = 20 / 2 + 2, hh = 20 / 2 + 2;
  if (!item->bitmap.isNull()) {
    const platform::Size bs = bitmapSize(*item);
    hw = bs.width / 2 + 2;
    hh = bs.height / 2 + 2;
  }
  item->rect = RotateRectBounds(Rect{p.x - hw, p.y - hh, p.x + hw, p.y + hh}, item->angle);
  ItemAddDirtyRect(item->rect);
}

void ItemSetVisible(int32_t id, bool visible) {
  if (TMapItem* item = FindItem(id)) item->visible = visible;
}

void ItemSetAllVisible(bool visible) {
  for (auto& item : itemLayer().items) item->visible = visible;
}

void ItemToFront(int32_t id) {
  ItemLayer& layer = itemLayer();
  const uint16_t key = id16(id);
  auto it = std::find(layer.order.begin(), layer.order.end(), key);
  if (it == layer.order.end()) return;
  layer.order.erase(it);
  layer.order.push_back(key);
  renumberItemOrder();
}

void ItemToBack(int32_t id) {
  ItemLayer& layer = itemLayer();
  const uint16_t key = id16(id);
  auto it = std::find(layer.order.begin(), layer.order.end(), key);
  if (it == layer.order.end()) return;
  layer.order.erase(it);
  layer.order.insert(layer.order.begin(), key);
  renumberItemOrder();
}

void ItemDeleteRange(int32_t first, int32_t last) {
  if (last < first) return;
  ItemLayer& layer = itemLayer();
  // The ids first..last taken as 16-bit values: a range of 65536 or more names every id.
  const bool all = int64_t(last) - first >= 0xFFFF;
  const uint16_t lo = id16(first), hi = id16(last);
  auto named = [&](uint16_t id) { return all || (lo <= hi ? (id >= lo && id <= hi) : (id >= lo || id <= hi)); };
  std::erase_if(layer.items, [&](const std::unique_ptr<TMapItem>& item) { return named(item->id); });
  std::erase_if(layer.order, named);
  renumberItemOrder();
}

void ItemDeleteAll() {
  ItemLayer& layer = itemLayer();
  layer.fileCache.clear();
  layer.items.clear();
  layer.order.clear();
}

int32_t ItemFindAt(double lon, double lat) {
  MapHost* host = engine().MapObject();
  if (host) host->setResult(ShortStr());
  const platform::Point hit = screenPoint(SafeRound(lon * kUnitsPerDeg), SafeRound(lat * kUnitsPerDeg));
  std::unique_ptr<platform::Dc> dc = measuringDc();
  const platform::Font previous = dc->selectFont(ItemLabelFont());
  int32_t found = 0;
  for (auto& item : itemLayer().items) {
    if (!item->visible || !hitTest(*dc, *item, hit.x, hit.y)) continue;
    found = item->id;
    if (host)
      host->setResult(IntToShortStr(item->id) + "\t" + RealToDecStr(item->y * kDegPerUnit) + "\t" +
                      RealToDecStr(item->x * kDegPerUnit) + "\t" + item->label);
    break;
  }
  dc->selectFont(previous);
  return found;
}

namespace {

int64_t area(const Rect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

Rect boundsOf(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int64_t overlapOf(const Rect& a, const Rect& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The pixels the bounding box of two rectangles holds beyond the two.
int64_t wasteOf(const Rect& a, const Rect& b) { return area(boundsOf(a, b)) - area(a) - area(b) + overlapOf(a, b); }

// The held rectangle other than `skip` whose bounding box with `r` holds the fewest pixels
// beyond the two; null when there is none.
Rect* nearestTo(std::vector<Rect>& held, const Rect& r, const Rect* skip, int64_t& waste) {
  Rect* best = nullptr;
  for (Rect& h : held) {
    if (&h == skip) continue;
    const int64_t w = wasteOf(h, r);
    if (!best || w < waste) {
      best = &h;
      waste = w;
    }
  }
  return best;
}

}  // namespace

void ItemAddDirtyRect(const Rect& rect) {
  ItemLayer& layer = itemLayer();
  if (rect.right == rect.left || rect.bottom == rect.top) return;
  const Rect grown{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
  auto covers = [&](const Rect& r) {
    return r.left <= grown.left && r.top <= grown.top && r.right >= grown.right && r.bottom >= grown.bottom;
  };
  if (std::any_of(layer.dirty.begin(), layer.dirty.end(), covers)) return;  // nothing new to refresh
  // Far enough over a held one that their bounding box adds at most an eighth to the two.
  Rect* merge = nullptr;
  int64_t least = 0;
  for (Rect& r : layer.dirty) {
    const int64_t overlap = overlapOf(r, grown);
    if (overlap == 0) continue;
    const int64_t waste = wasteOf(r, grown);
    if (waste * 8 <= area(r) + area(grown) - overlap && (!merge || waste < least)) {
      merge = &r;
      least = waste;
    }
  }
  if (merge) {
    *merge = boundsOf(*merge, grown);
    return;
  }
  if (int(layer.dirty.size()) < ItemLayer::kMaxDirty) {
    layer.dirty.push_back(grown);
    return;
  }
  // A full list still refreshes every area asked for, at the least cost in extra pixels: the
  // held rectangle nearest to the new one takes it, or the last one held (as a rule the other
  // box of the same item) goes into its nearest and the new one takes its place.
  int64_t intoHeld = 0, lastIntoNearest = 0;
  Rect* nearest = nearestTo(layer.dirty, grown, nullptr, intoHeld);
  Rect* partner = nearestTo(layer.dirty, layer.dirty.back(), &layer.dirty.back(), lastIntoNearest);
  if (partner && lastIntoNearest < intoHeld) {
    *partner = boundsOf(*partner, layer.dirty.back());
    layer.dirty.back() = grown;
    return;
  }
  *nearest = boundsOf(*nearest, grown);
}

namespace {

// The pixel at the origin and every dirty rectangle with its right and bottom edges.
platform::Region dirtyRegion() {
  std::vector<Rect> parts{Rect{0, 0, 1, 1}};
  for (const Rect& r : itemLayer().dirty) parts.push_back(Rect{r.left, r.top, r.right + 1, r.bottom + 1});
  return platform::Region::unionOf(parts);
}

void applyClip(platform::Dc& dc, const platform::Region& region) {
  dc.selectClipRegion(region);
  itemLayer().dirty.clear();
}

}  // namespace

void ApplyDirtyClip(platform::Dc& dc) { applyClip(dc, dirtyRegion()); }

void RefreshDirtyAreas(platform::Dc& dc, const platform::Dc& backBuffer) {
  const QImage* back = backBuffer.surfaceImage();
  const bool rows = back && (back->format() == QImage::Format_RGB32 || back->format() == QImage::Format_ARGB32) &&
                    backBuffer.mapMode() == platform::MapMode::Text && backBuffer.windowOrg() == platform::Point{} &&
                    backBuffer.viewportOrg() == platform::Point{};
  const platform::Region region = dirtyRegion();
  applyClip(dc, region);
  // One copy of the region's bounds under that clip: the context takes each row's runs in turn,
  // so the buffers are read row after row, not rectangle after rectangle.
  const Rect area = region.boundingBox();
  if (!rows) {
    dc.bitBlt(area.left, area.top, area.width(), area.height(), backBuffer, area.left, area.top,
              platform::BlitOp::SrcCopy);
    return;
  }
  // A 32-bit back buffer goes over as rows of pixels.
  const Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, back->width()),
               std::min(area.bottom, back->height())};
  if (r.isEmpty()) return;
  const auto* first = reinterpret_cast<const uint32_t*>(back->constScanLine(r.top)) + r.left;
  dc.drawPixelRows(r.left, r.top, r.width(), r.height(), first, int(back->bytesPerLine() / 4));
}


void DrawItems(platform::Dc& dc, bool changedOnly) {
  ItemLayer& layer = itemLayer();
  if (layer.items.empty() || !layer.ItemsShown) return;
  const platform::Font font = dc.selectFont(ItemLabelFont());
  const int align = dc.setTextAlign(platform::textalign::Bottom | platform::textalign::Centre);
  const platform::BackgroundMode mode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const platform::ColorRef text = dc.setTextColour(platform::colors::black);
  const platform::Pen pen = dc.selectStockPen(platform::StockObject::BlackPen);
  const platform::Brush brush = dc.selectStockBrush(platform::StockObject::WhiteBrush);
  // A copy of the order: nothing in a pass changes it, but the loop must not depend on that.
  const std::vector<uint16_t> order = layer.order;
  for (uint16_t id : order) {
    TMapItem* item = FindItem(id);
    if (!item || (changedOnly && !item->changed)) continue;
    drawItem(dc, *item);
  }
  dc.selectBrush(brush);
  dc.selectPen(pen);
  dc.setTextColour(text);
  dc.setBackgroundMode(mode);
  dc.setTextAlign(align);
  dc.selectFont(font);
}

Rect RotateRectBounds(const Rect& rect, int32_t degrees) {
  if (degrees == 0) return rect;
  const double a = double(degrees) * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const platform::Point corners[4] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
  Rect out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const platform::Point& k : corners) {
    const int x = cx + SafeRound((k.x - cx) * c - (k.y - cy) * s);
    const int y = cy + SafeRound((k.x - cx) * s + (k.y - cy) * c);
    out.left = std::min(out.left, x);
    out.top = std::min(out.top, y);
    out.right = std::max(out.right, x);
    out.bottom = std::max(out.bottom, y);
  }
  return out;
}

Bitmap To8BitBitmap(const Bitmap& bitmap) {
  if (bitmap.isNull()) return {};
  if (bitmap.format() == Bitmap::Format::Indexed8) return bitmap.clone();
  const int w = bitmap.width(), h = bitmap.height();
  // The first 256 colours met get their own entries; any further colour takes the nearest one.
  std::vector<platform::ColorRef> table;
  std::map<uint32_t, int> index;
  for (int y = 0; y < h && table.size() < 256; ++y)
    for (int x = 0; x < w && table.size() < 256; ++x) {
      const platform::ColorRef c = bitmap.pixel(x, y);
      if (index.emplace(c.value() & 0xFFFFFF, int(table.size())).second) table.push_back(c);
    }
  Bitmap out = Bitmap::create(w, h, Bitmap::Format::Indexed8, table);
  if (out.isNull()) return out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const platform::ColorRef c = bitmap.pixel(x, y);
      auto it = index.find(c.value() & 0xFFFFFF);
      out.setIndex(x, y, it != index.end() ? it->second : out.nearestIndex(c));
    }
  return out;
}

platform::Font ItemLabelFont() {
  platform::Font f;
  f.height = std::abs(itemLayer().LabelFontHeight + 2);
  f.weight = 400;
  f.face = "ARIAL";
  return f;
}

}  // namespace mapengine
