#pragma once
// 8-bit palette images from BMP files and from ".PCC" files (BMP headers, rows packed with the
// PCX run-length code and reached through a table of row offsets), read a region at a time,
// resampled to a target size and recoloured by the underlay style.
//
// In: a file (or bytes) in the BMP layout: "BM", bfOffBits at 10, the 40-byte info header at 14,
// a colour table of blue, green, red, reserved quads at 54, rows bottom row first. BMP rows are
// padded to a multiple of 4 bytes at bfOffBits + r * stride; a PCC file holds biHeight + 2
// absolute offsets at bfOffBits, and row r is packed between entries r and r + 1.
// Out: a `platform::Bitmap` in Indexed8 whose colour table is the (recoloured) palette.
//
// Only 8-bit files with a width and height of 1..65535 whose rows (or row table) lie inside the
// file are read; every row offset, run and column is checked against the file and the buffers,
// so a damaged file gives fewer or repeated rows, never a read outside them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/draw/gdibitmap.h"

namespace mapengine {

// Underlay styles (configuration key UMONO=).
enum UnderlayStyleKind : int32_t { UndUser = 0, UndMono = 1, UndTopo = 2, UndShadow = 3 };

// Where a reader gets its bytes: a file or a block in memory.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual int64_t size() const = 0;
  // Reads up to `n` bytes at `offset`; the count read (short at the end, 0 outside).
  virtual size_t readAt(int64_t offset, uint8_t* out, size_t n) = 0;
};

class MemoryImageSource : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t size() const override { return int64_t(bytes_.size()); }
  size_t readAt(int64_t offset, uint8_t* out, size_t n) override;

 private:
  std::span<const uint8_t> bytes_;
};

// The header fields the readers use, checked.
struct BmpHeader {
  int32_t offBits = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t clrUsed = 0;    // as stored; 0 means 256
  int32_t tableSize = 0;  // colour-table entries present in the file (at most 256)
  int64_t stride = 0;     // (width + 3) and not 3
  int64_t fileSize = 0;
};

// Reads and checks the headers; the error says what is wrong with the file.
platform::Result<BmpHeader> ReadBmpHeader(ImageSource& source, bool pcc);

// A file is read as PCC when its upper-cased file name contains ".PCC".
bool IsPccName(const std::string& fileName);

// Width, height and colour count (biClrUsed, 256 when 0) of an image file. A missing file, or one
// that cannot be read as an 8-bit image, gives 0 x 0 and leaves `colours` as it was.
void BmpInfo(const std::string& fileName, int32_t& width, int32_t& height, int32_t& colours);

// Reads source columns left..right and rows bottom..top (counted from the bottom of the image),
// resamples them to width x height pixels and recolours the palette by `UnderlayStyle`. With
// makePalette, `palette` becomes the underlay palette (the first 216 colours). A null bitmap when
// the file cannot be read, the sizes are not positive or style 3 cannot make its shade table
// (a shadow contrast of 0). The two ratios are carried for the caller and not used.
platform::Bitmap ReadBmpRegion(const std::string& fileName, int32_t left, int32_t bottom, int32_t right, int32_t top,
                               int32_t width, int32_t height, double ratioX, double ratioY,
                               std::vector<platform::ColorRef>& palette, bool makePalette);
platform::Bitmap ReadBmpRegionFrom(ImageSource& source, bool pcc, int32_t left, int32_t bottom, int32_t right,
                                   int32_t top, int32_t width, int32_t height,
                                   std::vector<platform::ColorRef>& palette, bool makePalette);

// A palette of `count` colours from 4-byte values: with swap, colour-table quads (blue, green,
// red as the low three bytes from the bottom) become colour references; without, the values are
// colour references already.
std::vector<platform::ColorRef> MakePalette(int count, std::span<const uint32_t> colours, bool swap);

// Unpacks one PCC row into `out`: a byte below 0xC0 is one pixel, a byte of 0xC0 or more repeats
// the next byte (byte and 63) times. Stops at the end of either buffer; returns the bytes written.
size_t DecodePccRow(std::span<const uint8_t> packed, std::span<uint8_t> out);

// The 256 colours of style 1 (grey), 2 (topographic ramp) and 3 (hill shading); style 0 leaves
// `table` as it is.
void ApplyStyleColours(int32_t style, std::array<platform::ColorRef, 256>& table);

// The shade table of style 3, indexed by difference + 255 (-255..255); nothing when the contrast
// cannot scale it (0, or values that make it non-finite).
std::optional<std::array<uint8_t, 511>> BuildShadeTable(int32_t shadow);
// Shades pixels 1..width-1 against their unshaded left neighbours; the first pixel keeps its value.
void ShadeLine(uint8_t* line, int32_t width, const std::array<uint8_t, 511>& shade);
// The 1, 3, 8, 3, 1 filter over pixels 2..width-2 (line holds width + 1 pixels); nothing for
// width 3 or less.
void SmoothLine(uint8_t* line, int32_t width);

}  // namespace mapengine
