#include "mapcontrol/engine/userdata/underlay.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/userdata/bmpfile.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"

namespace mapengine {
namespace {

using platform::ColorRef;

// The first line of a text file, at most 255 characters; nothing when the file cannot be read.
std::optional<std::string> firstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line(255, '\0');
  in.read(line.data(), std::streamsize(line.size()));
  if (in.bad()) return std::nullopt;
  line.resize(size_t(in.gcount()));
  if (const size_t end = line.find_first_of("\r\n"); end != std::string::npos) line.resize(end);
  return line;
}

// Copies an 8-bit bitmap to (x, y) as rows of 32-bit pixels, through its colour table.
void copyBitmap(platform::Dc& dc, int32_t x, int32_t y, const platform::Bitmap& bitmap) {
  if (bitmap.format() != platform::Bitmap::Format::Indexed8) {
    std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
    memory->selectBitmap(bitmap);
    dc.bitBlt(x, y, bitmap.width(), bitmap.height(), *memory, 0, 0, platform::BlitOp::SrcCopy);
    return;
  }
  std::array<uint32_t, 256> value{};
  const std::vector<ColorRef> table = bitmap.colourTable();
  for (size_t i = 0; i < table.size() && i < 256; ++i) value[i] = table[i].toArgb();
  const int w = bitmap.width(), h = bitmap.height();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  const QImage& image = bitmap.image();
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = image.constScanLine(r);
    uint32_t* dst = &pixels[size_t(r) * size_t(w)];
    for (int c = 0; c < w; ++c) dst[c] = value[src[c]];
  }
  dc.drawPixelRows(x, y, w, h, pixels.data(), w);
}

}  // namespace

UnderlayState& underlayState() { return engine().underlay(); }

platform::Bitmap MakeUnderlayPattern() {
  constexpr int n = UnderlayState::kTile - 1;  // the speckled area, 74 x 74
  platform::Bitmap tile = platform::Bitmap::create(UnderlayState::kTile, UnderlayState::kTile,
                                                   platform::Bitmap::Format::Rgb32);
  if (tile.isNull()) return tile;
  // The last row and column are silver too, so that the tiles join without a seam.
  for (int y = 0; y < UnderlayState::kTile; ++y)
    for (int x = 0; x < UnderlayState::kTile; ++x) tile.setPixel(x, y, platform::colors::lightGrey);
  std::mt19937 random(1);  // a fixed seed: the same speckles on every start
  for (int i = 0; i < n * n / 4; ++i) {
    const int r = int(random() % uint32_t(n * n));
    const int row = r / n, column = r % n;
    tile.setPixel(column, row, platform::colors::grey);
    if (row > 0) tile.setPixel(column, row - 1, platform::colors::white);
  }
  return tile;
}

void SatUnitStart(Engine&) {
  UnderlayState& u = underlayState();
  u = UnderlayState{};
  u.pattern = MakeUnderlayPattern();
}

void SatUnitStop(Engine&) {
  UnderlayState& u = underlayState();
  u.pattern = platform::Bitmap();
  u.UnderlayPalette.clear();
}

std::string SatFileName(const std::string& imagePath) {
  const std::filesystem::path p(imagePath);
  std::string name = p.filename().string();
  name = name.substr(0, name.find('.')) + ".sat";
  return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

void SetupUnderlay() {
  UnderlayState& u = underlayState();
  const std::string name = mapSettings().CdCont;
  // An image that cannot be used draws nothing: its name is forgotten and the old box kept.
  auto refuse = [&](const std::string& why) {
    u.imageName.clear();
    TraceLine("Underlay " + name + ": " + why);
  };
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(name, ec)) return refuse("no such file");
  int32_t width = 0, height = 0, colours = 0;
  BmpInfo(name, width, height, colours);
  if (width == 0 || height == 0) return refuse("not an 8-bit BMP or PCC image");
  const std::string sat = SatFileName(name);
  const std::optional<std::string> line = firstLine(sat);
  if (!line) return refuse("its georeference " + sat + " cannot be read");
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ParseExtentText(ShortStr(*line), x1, y1, x2, y2);
  if (x1 == x2 || y1 == y2) return refuse("its georeference " + sat + " gives no box");
  u.imageName = name;
  u.imageWidth = width;
  u.imageHeight = height;
  u.x1 = x1;
  u.y1 = y1;
  u.x2 = x2;
  u.y2 = y2;
  u.UnderlayLoaded = true;
  renderer().settings.UnderlayLoaded = true;  // area shadings give way to the picture
  u.makePalette = true;
  u.UnderlayPalette.clear();
}

void PaintUnderlayBackground(platform::Dc& dc, const platform::Rect& rect) {
  const UnderlayState& u = underlayState();
  if (u.UnderlayBackColor.value() != 0 || u.pattern.isNull()) {
    dc.fillRect(rect, platform::Brush::solid(u.UnderlayBackColor));
    return;
  }
  // Tiles start at the context's origin, not at the rectangle's corner.
  std::unique_ptr<platform::Dc> memory = platform::createMemoryDc();
  memory->selectBitmap(u.pattern);
  const int t = UnderlayState::kTile;
  for (int i = 0; i <= rect.width() / t + 1; ++i)
    for (int j = 0; j <= rect.height() / t + 1; ++j) dc.bitBlt(t * i, t * j, t, t, *memory, 0, 0, platform::BlitOp::SrcCopy);
}

void DrawUnderlay(platform::Dc& dc, const platform::Rect& rect) {
  UnderlayState& u = underlayState();
  // The image read at screen resolution, and where it goes; a null bitmap when nothing is drawn.
  platform::Bitmap image;
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  const int32_t W = rect.width(), H = rect.height();
  [&] {
    if (!u.UnderlayLoaded || !mapSettings().Underlay || u.imageName.empty()) return;
    if (u.x1 > u.x2) std::swap(u.x1, u.x2);
    if (u.y1 < u.y2) std::swap(u.y1, u.y2);
    WorldToScreen(u.x1, u.y1, ax, ay);
    WorldToScreen(u.x2, u.y2, bx, by);
    const int32_t ax0 = ax, ay0 = ay;
    if (bx < 0 || ax > W || by < 0 || ay > H) return;
    if (std::abs(int64_t(bx) - ax) < 2 || std::abs(int64_t(by) - ay) < 2) return;
    const double rx = double(u.imageWidth) / double(int64_t(bx) - ax);
    const double ry = double(u.imageHeight) / double(int64_t(by) - ay);
    const int32_t sx = rx < 1 ? SafeRound(1 / rx) : 0, sy = ry < 1 ? SafeRound(1 / ry) : 0;
    if (sx > 100 || sy > 100) return;
    // Clip the box to the rectangle; a magnified image keeps its left and top edges on whole
    // image pixels.
    if (bx > W) bx = W + 1;
    if (ax < -1) ax = sx > 0 ? bx - (bx / sx + 1) * sx : -1;
    if (by > H) by = H + 1;
    if (ay < -1) ay = sy > 0 ? by - (by / sy + 1) * sy : -1;
    const int32_t left = SafeRound(rx * (ax - ax0));
    const int32_t right = std::min(SafeRound(rx * (bx - ax0)), u.imageWidth);
    const int32_t top = std::min(SafeRound(u.imageHeight - ry * (ay - ay0)), u.imageHeight);
    const int32_t bottom = SafeRound(u.imageHeight - ry * (by - ay0));
    image = ReadBmpRegion(u.imageName, left, bottom, right, top, bx - ax, by - ay, rx, ry, u.UnderlayPalette,
                          u.makePalette);
    if (image.isNull()) return;
    u.makePalette = false;
    if (image.width() < 3 || image.height() < 3) image = platform::Bitmap();
  }();
  // The background shows wherever the image does not cover the rectangle.
  const bool covers = !image.isNull() && ax <= rect.left && ay <= rect.top && bx >= rect.right && by >= rect.bottom;
  if (!covers) PaintUnderlayBackground(dc, rect);
  if (!image.isNull()) copyBitmap(dc, ax, ay, image);
}

bool UnderlayBox(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
  const UnderlayState& u = underlayState();
  if (!u.UnderlayLoaded) return false;
  x1 = u.x1;
  y1 = u.y1;
  x2 = u.x2;
  y2 = u.y2;
  return true;
}

bool ZoomUnderlay() {
  MapUnit x1, y1, x2, y2;
  if (!UnderlayBox(x1, y1, x2, y2)) return false;
  SetViewExtent(x1, y1, x2, y2, 1.0);
  return true;
}

}  // namespace mapengine
