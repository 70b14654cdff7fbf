#include "mapcontrol/engine/userdata/bmpfile.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/rawfields.h"
#include "mapcontrol/engine/textutil.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

using platform::ColorRef;

// Target bitmaps larger than this are refused (the underlay asks for at most its window's size).
constexpr int32_t kMaxTarget = 32767;
// A packed row longer than this is cut: two bytes per pixel suffice for any run layout.
int64_t maxPackedRow(int64_t stride) { return 2 * stride + 1024; }

class FileImageSource : public ImageSource {
 public:
  explicit FileImageSource(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    if (f_ && std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
  }
  ~FileImageSource() override {
    if (f_) std::fclose(f_);
  }
  bool open() const { return f_ != nullptr && size_ >= 0; }
  int64_t size() const override { return size_; }
  size_t readAt(int64_t offset, uint8_t* out, size_t n) override {
    if (!f_ || offset < 0 || offset >= size_) return 0;
    if (std::fseek(f_, long(offset), SEEK_SET) != 0) return 0;
    return std::fread(out, 1, n, f_);
  }

 private:
  std::FILE* f_;
  int64_t size_ = -1;
};

// One channel of the blend between two $RRGGBB anchors, kept as a byte.
int blendChannel(int c0, int c1, double t) { return SafeRound((1 - t) * c0 + t * c1) & 0xFF; }

ColorRef blend(uint32_t rgb0, uint32_t rgb1, int i0, int i1, int i) {
  const double t = double(i - i0) / double(i1 - i0);
  auto ch = [&](int shift) { return blendChannel(int((rgb0 >> shift) & 0xFF), int((rgb1 >> shift) & 0xFF), t); };
  return ColorRef::rgb(ch(16), ch(8), ch(0));
}

struct RampSegment {
  int from, to;  // indices this segment colours
  int i0, i1;    // its anchors
  uint32_t c0, c1;
};

constexpr RampSegment kTopoRamp[] = {
    {1, 5, 1, 5, 0x406030, 0x708040},         {6, 9, 5, 10, 0x708040, 0x909050},
    {0, 0, 5, 10, 0x708040, 0x909050},        {10, 14, 10, 15, 0x909050, 0x90A010},
    {15, 24, 15, 25, 0x90A010, 0xA09020},     {25, 69, 25, 70, 0xA09020, 0x10E000},
    {70, 147, 70, 148, 0x10E000, 0xFFF000},   {148, 179, 148, 180, 0xFFF000, 0xC0C0C0},
    {180, 255, 180, 255, 0xC0C0C0, 0xFFFFFF},
};

uint32_t quadOf(ColorRef c) { return uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue()); }

}  // namespace

size_t MemoryImageSource::readAt(int64_t offset, uint8_t* out, size_t n) {
  if (offset < 0 || offset >= int64_t(bytes_.size())) return 0;
  const size_t got = std::min(n, bytes_.size() - size_t(offset));
  std::memcpy(out, bytes_.data() + offset, got);
  return got;
}

platform::Result<BmpHeader> ReadBmpHeader(ImageSource& source, bool pcc) {
  uint8_t h[54];
  if (source.readAt(0, h, sizeof h) != sizeof h) return platform::Error{"the file is shorter than its headers"};
  if (rd32(h + 14) != 40) return platform::Error{"the info header is not 40 bytes long"};
  BmpHeader b;
  b.fileSize = source.size();
  b.offBits = rd32(h + 10);
  b.width = rd32(h + 18);
  b.height = rd32(h + 22);
  const int bits = rd16(h + 28);
  const int32_t compression = rd32(h + 30);
  b.clrUsed = rd32(h + 46);
  if (bits != 8) return platform::Error{platform::cformat("%d bits per pixel (only 8-bit images are read)", bits)};
  if (b.width < 1 || b.width > 65535 || b.height < 1 || b.height > 65535)
    return platform::Error{platform::cformat("an image size of %d x %d", b.width, b.height)};
  // Compressed BMP rows would be read as pixels; PCC files pack their rows their own way.
  if (!pcc && compression != 0) return platform::Error{"compressed BMP rows"};
  if (b.clrUsed < 0 || b.clrUsed > 256) return platform::Error{"a colour count beyond 256"};
  b.tableSize = b.clrUsed == 0 ? 256 : b.clrUsed;
  if (54 + 4 * int64_t(b.tableSize) > b.fileSize) return platform::Error{"the colour table runs past the end"};
  b.stride = (int64_t(b.width) + 3) & ~int64_t(3);
  if (b.offBits < 54) return platform::Error{"the data offset lies inside the headers"};
  const int64_t need = pcc ? 4 * (int64_t(b.height) + 2) : b.stride * b.height;
  if (int64_t(b.offBits) + need > b.fileSize)
    return platform::Error{pcc ? "the row table runs past the end" : "the rows run past the end"};
  return b;
}

bool IsPccName(const std::string& fileName) {
  std::string upper = fileName;
  for (char& c : upper) c = UpperChar(c);
  return upper.find(".PCC") != std::string::npos;
}

void BmpInfo(const std::string& fileName, int32_t& width, int32_t& height, int32_t& colours) {
  width = height = 0;
  FileImageSource source(fileName);
  if (!source.open()) return;
  auto header = ReadBmpHeader(source, IsPccName(fileName));
  if (!header) {
    TraceLine("winbmp: " + fileName + ": " + header.error().message);
    return;
  }
  width = header->width;
  height = header->height;
  colours = header->tableSize;
}

std::vector<ColorRef> MakePalette(int count, std::span<const uint32_t> colours, bool swap) {
  std::vector<ColorRef> palette;
  if (count <= 0) return palette;
  const size_t n = std::min(size_t(count), colours.size());
  palette.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = colours[i];
    palette.push_back(swap ? ColorRef::rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF))
                           : ColorRef(v & 0x00FFFFFFu));
  }
  return palette;
}

size_t DecodePccRow(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  size_t o = 0;
  for (size_t i = 0; i < packed.size() && o < out.size(); ++i) {
    const uint8_t b = packed[i];
    if (b < 0xC0) {
      out[o++] = b;
      continue;
    }
    if (++i >= packed.size()) break;
    const size_t run = std::min<size_t>(b & 63, out.size() - o);
    std::memset(out.data() + o, packed[i], run);
    o += run;
  }
  return o;
}

void ApplyStyleColours(int32_t style, std::array<ColorRef, 256>& table) {
  switch (style) {
    case UndMono:
      for (int i = 0; i < 256; ++i) {
        const int g = i * 223 / 255 + 32;
        table[size_t(i)] = ColorRef::rgb(g, g, g);
      }
      break;
    case UndTopo:
      for (const RampSegment& s : kTopoRamp)
        for (int i = s.from; i <= s.to; ++i) table[size_t(i)] = blend(s.c0, s.c1, s.i0, s.i1, i);
      break;
    case UndShadow:
      for (int i = 0; i <= 191; ++i) table[size_t(i)] = blend(0x303000, 0xFFFF00, 0, 192, i);
      for (int i = 192; i <= 255; ++i) table[size_t(i)] = blend(0xFFFF00, 0xFFFFFF, 192, 255, i);
      break;
    default: break;
  }
}

std::optional<std::array<uint8_t, 511>> BuildShadeTable(int32_t shadow) {
  const double c = std::cos(30.0 * M_PI / 180.0), s = std::sin(30.0 * M_PI / 180.0);
  auto v = [&](int d) {
    const double k = double(shadow) * d;
    return (500 * s - k * c) / std::sqrt(k * k + 250000.0);
  };
  const double vLow = v(-255), vOne = v(1), vHigh = v(255);
  const double lowSpan = vOne - vLow, highSpan = vHigh - vOne;
  if (lowSpan == 0 || highSpan == 0 || !std::isfinite(lowSpan) || !std::isfinite(highSpan)) return std::nullopt;
  std::array<uint8_t, 511> t{};
  for (int d = -255; d <= 255; ++d) {
    const double x = d <= 0 ? (v(d) - vLow) / lowSpan * 55 : (v(d) - vOne) / highSpan * 200 + 55;
    if (!std::isfinite(x)) return std::nullopt;
    t[size_t(d + 255)] = uint8_t(std::clamp(SafeRound(x), 1, 255));
  }
  return t;
}

void ShadeLine(uint8_t* line, int32_t width, const std::array<uint8_t, 511>& shade) {
  if (width < 2) return;
  uint8_t left = line[0];  // the unshaded value of the left neighbour
  for (int32_t i = 1; i < width; ++i) {
    const uint8_t a = line[i];
    line[i] = (a != 0 && left != 0) ? shade[size_t(int(a) - int(left) + 255)] : 0;
    left = a;
  }
}

void SmoothLine(uint8_t* line, int32_t width) {
  if (width <= 3) return;
  // Every output pixel is computed from the unsmoothed line: keep the two pixels to the left.
  int l2 = line[0], l1 = line[1];
  for (int32_t i = 2; i <= width - 2; ++i) {
    const int c = line[i];
    line[i] = uint8_t((l2 + 3 * l1 + 8 * c + 3 * line[i + 1] + line[i + 2]) / 16);
    l2 = l1;
    l1 = c;
  }
}

platform::Bitmap ReadBmpRegionFrom(ImageSource& source, bool pcc, int32_t left, int32_t bottom, int32_t right,
                                   int32_t top, int32_t width, int32_t height, std::vector<ColorRef>& palette,
                                   bool makePalette) {
  if (width <= 0 || height <= 0 || width > kMaxTarget || height > kMaxTarget) return {};
  auto header = ReadBmpHeader(source, pcc);
  if (!header) {
    TraceLine("winbmp: " + header.error().message);
    return {};
  }
  const BmpHeader& b = *header;
  const MapSettings& settings = mapSettings();
  const int32_t style = settings.UnderlayStyle;
  std::optional<std::array<uint8_t, 511>> shade;
  if (style == UndShadow) {
    shade = BuildShadeTable(settings.UnderlayShadow);
    if (!shade) {
      TraceLine("winbmp: the shadow contrast cannot scale the shade table");
      return {};
    }
  }

  // The colour table: entries the file holds; the rest black.
  std::array<ColorRef, 256> colours{};
  {
    std::vector<uint8_t> quads(size_t(b.tableSize) * 4);
    source.readAt(54, quads.data(), quads.size());
    for (int32_t i = 0; i < b.tableSize; ++i) {
      const uint8_t* q = &quads[size_t(i) * 4];
      colours[size_t(i)] = ColorRef::rgb(q[2], q[1], q[0]);
    }
  }

  // The row table: absolute offsets of rows 0..height (entry height + 1 is not used).
  std::vector<int64_t> rows(size_t(b.height) + 2);
  if (pcc) {
    std::vector<uint8_t> raw(rows.size() * 4);
    if (source.readAt(b.offBits, raw.data(), raw.size()) != raw.size()) return {};
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = rd32(&raw[r * 4]);
  } else {
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = int64_t(b.offBits) + int64_t(r) * b.stride;
  }

  platform::Bitmap out = platform::Bitmap::create(width, height, platform::Bitmap::Format::Indexed8);
  if (out.isNull()) return {};

  std::vector<uint8_t> row(size_t(b.stride), 0);  // starts zeroed: an unreadable first row is blank
  std::vector<uint8_t> packed;
  std::vector<uint8_t> line(size_t(width) + 4, 0);

  auto readRow = [&](int64_t r) {
    // A row outside the image or behind a bad table entry keeps the previous row's bytes.
    if (r < 0 || r >= b.height) return;
    const int64_t offset = rows[size_t(r)], length = rows[size_t(r) + 1] - offset;
    if (offset < 0 || offset >= b.fileSize || length <= 0) return;
    if (!pcc) {
      source.readAt(offset, row.data(), size_t(std::min(length, b.stride)));
      return;
    }
    const int64_t n = std::min({length, b.fileSize - offset, maxPackedRow(b.stride)});
    packed.resize(size_t(n));
    const size_t got = source.readAt(offset, packed.data(), packed.size());
    const size_t written = DecodePccRow(std::span(packed.data(), got), row);
    std::fill(row.begin() + ptrdiff_t(written), row.end(), uint8_t(0));
  };

  // Columns left..right of the row onto `width` pixels, each target pixel taking the source pixel
  // under its centre, so that 1:1 copies and a magnified pixel covers whole target pixels; one
  // more is computed for the smoothing's right neighbour. One column, or none, repeats the column
  // at `left`.
  const int64_t lo = std::clamp<int64_t>(left, 0, b.width - 1);
  const int64_t span = std::max<int64_t>(std::min<int64_t>(right, b.width) - lo, 1);
  const int64_t lastColumn = b.width - 1;
  auto resample = [&] {
    const int64_t d = width, q = span / d, rem = span % d;
    int64_t s = span / (2 * d), err = span % (2 * d);
    for (int64_t t = 0; t <= d; ++t) {
      line[size_t(t)] = row[size_t(std::min(lo + s, lastColumn))];
      s += q;
      err += 2 * rem;
      if (err >= 2 * d) {
        err -= 2 * d;
        s += 1;
      }
    }
    if (shade) {
      ShadeLine(line.data(), width, *shade);
      if (!renderState().options.ShowGrid) SmoothLine(line.data(), width);
    }
  };

  // Rows bottom..top onto `height` rows the same way, bottom row first.
  const int64_t sy = std::max<int64_t>(int64_t(top) - bottom, 1), h = height;
  const int64_t q = sy / h, rem = sy % h;
  int64_t current = sy / (2 * h), err = sy % (2 * h), lastRead = INT64_MIN;
  QImage& pixels = out.image();
  for (int64_t j = 0; j < h; ++j) {
    if (j % 32 == 0) ShowProgressText("Underlay..", int32_t(j), int32_t(h));
    if (current != lastRead) {
      readRow(int64_t(bottom) + current);
      resample();
      lastRead = current;
    }
    // The bitmap's rows run top-down.
    std::memcpy(pixels.scanLine(int(h - 1 - j)), line.data(), size_t(width));
    current += q;
    err += 2 * rem;
    if (err >= 2 * h) {
      err -= 2 * h;
      current += 1;
    }
  }

  ApplyStyleColours(style, colours);
  out.setColourTable(std::vector<ColorRef>(colours.begin(), colours.end()));
  if (makePalette) {
    std::array<uint32_t, 256> quads{};
    for (size_t i = 0; i < 256; ++i) quads[i] = quadOf(colours[i]);
    // A true-colour surface needs no merge with a system palette and no remapping of pixels.
    palette = MakePalette(216, quads, true);
  }
  return out;
}

platform::Bitmap ReadBmpRegion(const std::string& fileName, int32_t left, int32_t bottom, int32_t right, int32_t top,
                               int32_t width, int32_t height, double /*ratioX*/, double /*ratioY*/,
                               std::vector<ColorRef>& palette, bool makePalette) {
  FileImageSource source(fileName);
  if (!source.open()) {
    TraceLine("winbmp: cannot open " + fileName);
    return {};
  }
  return ReadBmpRegionFrom(source, IsPccName(fileName), left, bottom, right, top, width, height, palette,
                           makePalette);
}

}  // namespace mapengine
