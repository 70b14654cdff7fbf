#pragma once
// A bitmap object: monochrome, 8-bit with a colour table, or 32-bit. Copies share the pixels,
// as handles to one bitmap do; `clone` makes an independent copy.

#include "platform/draw/gdicolor.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace platform {

class Bitmap {
public:
  enum class Format { Mono, Indexed8, Rgb32 };

  Bitmap() = default;
  // A bitmap filled with index 0 (Mono, Indexed8) or black (Rgb32). An 8-bit bitmap without a
  // colour table gets a grey ramp; a monochrome one is always black (0) and white (1).
  static Bitmap create(int width, int height, Format format, const std::vector<ColorRef>& colourTable = {});
  // Takes a copy of an image; other formats become Rgb32 (Mono and Indexed8 are kept).
  static Bitmap fromImage(const QImage& image);

  bool isNull() const { return !image_; }
  int width() const;
  int height() const;
  Format format() const;
  std::vector<ColorRef> colourTable() const;
  void setColourTable(const std::vector<ColorRef>& table);

  // Pixel access by colour; an 8-bit or monochrome bitmap stores the nearest table entry.
  // Coordinates outside the bitmap are ignored (setPixel) or read as CLR_INVALID (pixel).
  void setPixel(int x, int y, ColorRef colour);
  ColorRef pixel(int x, int y) const;
  bool contains(int x, int y) const;
  // Raw index access for Mono and Indexed8 bitmaps (rows top-down).
  void setIndex(int x, int y, int index);
  int index(int x, int y) const;
  // The table index nearest to a colour (exact match first, then least squared distance).
  int nearestIndex(ColorRef colour) const;

  Bitmap clone() const;
  bool sameAs(const Bitmap& other) const { return image_ == other.image_; }

  // The pixels, for the drawing layer.
  QImage& image() const { return *image_; }

private:
  std::shared_ptr<QImage> image_;
};

// The value GetPixel gives for a point outside the surface.
inline constexpr ColorRef invalidColour = ColorRef(0xFFFFFFFFu);

}  // namespace platform
