// Reading 8-bit BMP and PCC images: decodes checked against bmptopnm, pcxtoppm and ImageMagick,
// the run-length code, the style tables, region resampling and damaged files.
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/userdata/bmpfile.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;
using platform::ColorRef;

namespace {

class BmpTest : public UserDataTest {
 protected:
  // The whole image read at 1:1 in style 0.
  platform::Bitmap readWhole(const std::filesystem::path& path) {
    int32_t w = 0, h = 0, colours = 0;
    BmpInfo(path.string(), w, h, colours);
    std::vector<ColorRef> palette;
    return ReadBmpRegion(path.string(), 0, 0, w, h, w, h, 1, 1, palette, true);
  }
  // Every pixel of the bitmap has the picture's colour.
  static void expectSamePixels(const platform::Bitmap& b, const Pnm& p, const std::string& what) {
    ASSERT_TRUE(p.ok()) << what;
    ASSERT_EQ(b.width(), p.width) << what;
    ASSERT_EQ(b.height(), p.height) << what;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (!(b.pixel(x, y) == p.at(x, y)) && ++wrong < 5)
          ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << b.pixel(x, y).value() << " vs "
                        << p.at(x, y).value();
    EXPECT_EQ(wrong, 0) << what;
  }
  std::vector<uint8_t> indexes(const platform::Bitmap& b) {
    std::vector<uint8_t> v;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) v.push_back(uint8_t(b.index(x, y)));
    return v;
  }
  platform::Bitmap readRegion(ImageSource& s, bool pcc, int left, int bottom, int right, int top, int w, int h) {
    std::vector<ColorRef> palette;
    return ReadBmpRegionFrom(s, pcc, left, bottom, right, top, w, h, palette, false);
  }
};

TEST_F(BmpTest, WrittenAndImageMagickFilesDecodeAsBmptopnmAndImageMagickDo) {
  // Our own writer: an odd width (padded rows) and the full colour table.
  const auto written = dir / "written.bmp";
  writeBytes(written, bmpBytes(makeBmp(37, 23, [](int x, int y) { return (x * 7 + y * 11) % 256; })));
  // A short colour table: the pixel data follows 16 entries.
  BmpSpec small = makeBmp(5, 3, [](int x, int y) { return (x + y) % 16; });
  small.colours.resize(16);
  const auto shortTable = dir / "short-table.bmp";
  writeBytes(shortTable, bmpBytes(small));
  // ImageMagick's own palette BMP, with uncompressed rows.
  const auto magick = dir / "magick.bmp";
  const std::string picture = "-size 61x29 gradient:red-blue -fill yellow -draw 'circle 20,14 20,4' -type Palette ";
  ASSERT_EQ(run("convert " + picture + "-compress None BMP3:" + shellQuote(magick.string())), 0);
  for (const auto& file : {written, shortTable, magick}) {
    const platform::Bitmap b = readWhole(file);
    expectSamePixels(b, pnmFrom("bmptopnm " + shellQuote(file.string()) + " 2>/dev/null"), "bmptopnm " + file.string());
    expectSamePixels(b, pnmFrom("convert " + shellQuote(file.string()) + " ppm:-"), "convert " + file.string());
  }
  // ImageMagick's default for such a file packs its rows (BI_RLE8): it is refused, not misread.
  const auto packed = dir / "packed.bmp";
  ASSERT_EQ(run("convert " + picture + "BMP3:" + shellQuote(packed.string())), 0);
  EXPECT_TRUE(readWhole(packed).isNull());
}

TEST_F(BmpTest, PccTwinsDecodeAsPcxtoppmAndImageMagickDecodeTheirPcx) {
  const auto magick = dir / "magick.bmp";
  ASSERT_EQ(run("convert -size 45x31 gradient:green-white -fill black -draw 'line 0,0 44,30' -type Palette -compress None "
                "BMP3:" +
                shellQuote(magick.string())),
            0);
  ASSERT_EQ(run(std::string(PCCGEN_PATH) + " convert " + shellQuote(magick.string()) + " --pcc " +
                shellQuote((dir / "a.pcc").string()) + " --pcx " + shellQuote((dir / "a.pcx").string())),
            0);
  ASSERT_EQ(run(std::string(PCCGEN_PATH) + " relief 301 157 --bmp " + shellQuote((dir / "relief.bmp").string()) +
                " --pcc " + shellQuote((dir / "relief.pcc").string()) + " --pcx " + shellQuote((dir / "relief.pcx").string())),
            0);
  for (const std::string name : {"a", "relief"}) {
    const platform::Bitmap b = readWhole(dir / (name + ".pcc"));
    const std::string pcx = shellQuote((dir / (name + ".pcx")).string());
    expectSamePixels(b, pnmFrom("pcxtoppm " + pcx + " 2>/dev/null"), "pcxtoppm " + name);
    expectSamePixels(b, pnmFrom("convert " + pcx + " ppm:-"), "convert " + name);
  }
  // The relief's PCC and BMP forms hold the same picture.
  EXPECT_EQ(indexes(readWhole(dir / "relief.pcc")), indexes(readWhole(dir / "relief.bmp")));
}

TEST(PccRows, RunLengthCode) {
  struct Case {
    std::vector<uint8_t> packed;
    size_t room;
    std::vector<uint8_t> out;
  } cases[] = {
      {{0xC3, 0x05, 0x07}, 8, {0x05, 0x05, 0x05, 0x07}},
      {{0xC0, 0xAA, 0x01}, 8, {0x01}},                // a run of 0 writes nothing
      {{0xC1, 0xC8, 0xBF}, 8, {0xC8, 0xBF}},          // a byte of 0xC0 or more needs a run of one
      {{0xC5, 0x09}, 3, {0x09, 0x09, 0x09}},          // a run is cut at the row's end
      {{0x01, 0x02, 0x03}, 2, {0x01, 0x02}},          // so is a row that decodes too long
      {{0x05, 0xC4}, 8, {0x05}},                      // a run without its byte ends the row
      {{}, 4, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.room, 0xEE);
    const size_t n = DecodePccRow(c.packed, out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + ptrdiff_t(n)), c.out);
  }
}

TEST(StyleTables, ExactColours) {
  struct Case {
    int style, index;
    ColorRef colour;
  } cases[] = {
      {UndMono, 0, ColorRef::rgb(0x20, 0x20, 0x20)},   {UndMono, 128, ColorRef::rgb(143, 143, 143)},
      {UndMono, 255, ColorRef::rgb(255, 255, 255)},    {UndTopo, 0, ColorRef::rgb(0x50, 0x70, 0x30)},
      {UndTopo, 1, ColorRef::rgb(0x40, 0x60, 0x30)},   {UndTopo, 5, ColorRef::rgb(0x70, 0x80, 0x40)},
      {UndTopo, 70, ColorRef::rgb(0x10, 0xE0, 0x00)},  {UndTopo, 148, ColorRef::rgb(0xFF, 0xF0, 0x00)},
      {UndTopo, 179, ColorRef::rgb(194, 194, 186)},    {UndTopo, 180, ColorRef::rgb(0xC0, 0xC0, 0xC0)},
      {UndTopo, 255, ColorRef::rgb(255, 255, 255)},    {UndShadow, 0, ColorRef::rgb(0x30, 0x30, 0x00)},
      {UndShadow, 96, ColorRef::rgb(152, 152, 0)},     {UndShadow, 192, ColorRef::rgb(0xFF, 0xFF, 0x00)},
      {UndShadow, 255, ColorRef::rgb(255, 255, 255)},  {UndUser, 7, ColorRef::rgb(1, 2, 3)},
  };
  for (const Case& c : cases) {
    std::array<ColorRef, 256> table;
    table.fill(ColorRef::rgb(1, 2, 3));
    ApplyStyleColours(c.style, table);
    EXPECT_EQ(table[size_t(c.index)].value(), c.colour.value()) << "style " << c.style << " index " << c.index;
  }
}

TEST(StyleTables, ShadeTableRunsFromOneThroughFiftyFiveToTwoHundredFiftyFive) {
  const auto shade = BuildShadeTable(10);
  ASSERT_TRUE(shade);
  EXPECT_EQ((*shade)[0], 1);          // difference -255
  EXPECT_EQ((*shade)[255 + 1], 55);   // difference 1
  EXPECT_EQ((*shade)[510], 255);      // difference 255
  for (size_t i = 1; i < shade->size(); ++i) EXPECT_GE((*shade)[i], (*shade)[i - 1]) << i;
  EXPECT_LT((*shade)[255], 55);  // flat ground is darker than a step up to the right
  EXPECT_FALSE(BuildShadeTable(0));  // no contrast cannot be scaled
}

TEST(StyleTables, SmoothingFilter) {
  uint8_t line[7] = {0, 0, 16, 0, 0, 0, 0};
  SmoothLine(line, 6);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 6), (std::vector<uint8_t>{0, 0, 8, 3, 1, 0}));
  uint8_t narrow[4] = {0, 16, 0, 0};
  SmoothLine(narrow, 3);
  EXPECT_EQ(narrow[1], 16);
}

TEST_F(BmpTest, ShadowStyleShadesAgainstTheLeftNeighbourAndKeepsTheFirstPixel) {
  const std::vector<uint8_t> row = {7, 9, 0, 5, 5, 8};
  BmpSpec spec = makeBmp(6, 2, [&](int x, int) { return row[size_t(x)]; });
  const auto bytes = bmpBytes(spec);
  mapSettings().UnderlayStyle = UndShadow;
  mapSettings().UnderlayShadow = 10;
  renderState().options.ShowGrid = true;  // no smoothing
  MemoryImageSource source(bytes);
  const platform::Bitmap b = readRegion(source, false, 0, 0, 6, 2, 6, 2);
  const auto shade = *BuildShadeTable(10);
  auto s = [&](int d) { return int(shade[size_t(d + 255)]); };
  const std::vector<int> want = {7, s(2), 0, 0, s(0), s(3)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(b.index(x, y), want[size_t(x)]) << x << "," << y;
  EXPECT_EQ(b.colourTable()[255].value(), ColorRef::rgb(255, 255, 255).value());
  mapSettings().UnderlayShadow = 0;
  EXPECT_TRUE(readRegion(source, false, 0, 0, 6, 2, 6, 2).isNull());
}

TEST_F(BmpTest, RegionsAreCutAndResampledFromTheBottomRow) {
  // Pixel value 10 * row-from-bottom + column.
  const int w = 10, h = 8;
  const auto bytes = bmpBytes(makeBmp(w, h, [&](int x, int y) { return 10 * (h - 1 - y) + x; }));
  MemoryImageSource source(bytes);
  auto value = [](const platform::Bitmap& b, int x, int rowFromBottom) { return b.index(x, b.height() - 1 - rowFromBottom); };
  // Columns 1..3 of rows 1..2.
  platform::Bitmap b = readRegion(source, false, 1, 1, 4, 3, 3, 2);
  EXPECT_EQ(value(b, 0, 0), 11);
  EXPECT_EQ(value(b, 2, 1), 23);
  // Halved: the pixel under each target pixel's centre, every second column and row.
  b = readRegion(source, false, 0, 0, 10, 8, 5, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(value(b, c, r), 10 * (2 * r + 1) + 2 * c + 1) << c << "," << r;
  // Doubled: each source pixel covers two whole target pixels.
  b = readRegion(source, false, 8, 6, 10, 7, 4, 2);
  EXPECT_EQ(indexes(b), (std::vector<uint8_t>{68, 68, 69, 69, 68, 68, 69, 69}));
  // A one-column region repeats its column; so does an empty one.
  for (int right : {3, 2}) {
    b = readRegion(source, false, 2, 0, right, 2, 5, 2);
    EXPECT_EQ(indexes(b), (std::vector<uint8_t>{12, 12, 12, 12, 12, 2, 2, 2, 2, 2})) << right;
  }
}

TEST_F(BmpTest, DamagedHeadersReadNothing) {
  struct Case {
    const char* what;
    std::function<void(BmpSpec&)> change;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"4 bits", [](BmpSpec& s) { s.bitCount = 4; s.colours.resize(16); }, nullptr},
      {"1 bit", [](BmpSpec& s) { s.bitCount = 1; s.colours.resize(2); }, nullptr},
      {"24 bits", [](BmpSpec& s) { s.bitCount = 24; }, nullptr},
      {"info header 12", [](BmpSpec& s) { s.infoSize = 12; }, nullptr},
      {"run-length BMP", [](BmpSpec& s) { s.compression = 1; }, nullptr},
      {"300 colours", [](BmpSpec& s) { s.clrUsed = 300; }, nullptr},
      {"width 0", nullptr, [](std::vector<uint8_t>& b) { std::memset(&b[18], 0, 4); }},
      {"negative width", nullptr, [](std::vector<uint8_t>& b) { std::memset(&b[18], 0xFF, 4); }},
      {"top-down rows", nullptr, [](std::vector<uint8_t>& b) { std::memset(&b[22], 0xFF, 4); }},
      {"width 70000", nullptr, [](std::vector<uint8_t>& b) { b[18] = 0x70; b[19] = 0x11; b[20] = 0x01; }},
      {"height 65536", nullptr, [](std::vector<uint8_t>& b) { b[22] = 0; b[23] = 0; b[24] = 1; }},
      {"rows past the end", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"data inside the headers", nullptr, [](std::vector<uint8_t>& b) { std::memset(&b[10], 0, 4); }},
      {"data offset past the end", nullptr, [](std::vector<uint8_t>& b) { b[13] = 0x7F; }},
      {"colour table past the end", nullptr, [](std::vector<uint8_t>& b) { b.resize(60); }},
      {"shorter than its headers", nullptr, [](std::vector<uint8_t>& b) { b.resize(40); }},
  };
  for (const Case& c : cases) {
    BmpSpec spec = makeBmp(4, 3, [](int x, int y) { return x + y; });
    if (c.change) c.change(spec);
    std::vector<uint8_t> bytes = bmpBytes(spec);
    if (c.damage) c.damage(bytes);
    const auto path = dir / "bad.bmp";
    writeBytes(path, bytes);
    int32_t w = -1, h = -1, colours = 77;
    BmpInfo(path.string(), w, h, colours);
    EXPECT_EQ(w, 0) << c.what;
    EXPECT_EQ(h, 0) << c.what;
    EXPECT_EQ(colours, 77) << c.what;
    std::vector<ColorRef> palette;
    EXPECT_TRUE(ReadBmpRegion(path.string(), 0, 0, 4, 3, 4, 3, 1, 1, palette, true).isNull()) << c.what;
  }
  int32_t w = -1, h = -1, colours = 77;
  BmpInfo((dir / "missing.bmp").string(), w, h, colours);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(colours, 77);
  std::vector<ColorRef> palette;
  EXPECT_TRUE(ReadBmpRegion((dir / "missing.bmp").string(), 0, 0, 1, 1, 1, 1, 1, 1, palette, true).isNull());
}

// A PCC file of 4 x `rows.size()` pixels from packed rows (bottom row first) with a row table
// that a case may change.
std::vector<uint8_t> pccBytes(const std::vector<std::vector<uint8_t>>& rows,
                              const std::function<void(std::vector<int32_t>&)>& table = nullptr) {
  BmpSpec spec = makeBmp(4, int(rows.size()), [](int, int) { return 0; });
  std::vector<uint8_t> b = bmpBytes(spec);
  b.resize(54 + 1024);
  const int32_t tableAt = 54 + 1024;
  std::vector<int32_t> offsets;
  int32_t at = tableAt + int32_t(rows.size() + 2) * 4;
  for (const auto& r : rows) {
    offsets.push_back(at);
    at += int32_t(r.size());
  }
  offsets.push_back(at);
  offsets.push_back(at);
  if (table) table(offsets);
  for (int32_t o : offsets)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(o) >> (8 * i)));
  for (const auto& r : rows) b.insert(b.end(), r.begin(), r.end());
  return b;
}

TEST_F(BmpTest, DamagedPccRowsRepeatThePreviousRowAndStayInTheirBuffers) {
  const std::vector<std::vector<uint8_t>> rows = {
      {0xC4, 0x01},                    // row 0: 1 1 1 1
      {0xC4, 0x02},                    // row 1
      {0xFF, 0x03, 0xFF, 0x04, 0x05},  // row 2: decodes far past the row: cut at 4 bytes
      {0xC4, 0x06},                    // row 3
  };
  auto rowValues = [&](const std::vector<uint8_t>& bytes) {
    MemoryImageSource s(bytes);
    const platform::Bitmap b = readRegion(s, true, 0, 0, 4, 4, 4, 4);
    std::vector<int> firsts;  // first pixel of each row, bottom row first
    for (int r = 0; r < 4 && !b.isNull(); ++r) firsts.push_back(b.index(0, 3 - r));
    return firsts;
  };
  EXPECT_EQ(rowValues(pccBytes(rows)), (std::vector<int>{1, 2, 3, 6}));
  // Row 1 behind an offset past the end, row 2 with a negative length: each repeats the row before.
  EXPECT_EQ(rowValues(pccBytes(rows, [](std::vector<int32_t>& t) { t[1] = 0x7FFFFFF0; })), (std::vector<int>{1, 1, 3, 6}));
  EXPECT_EQ(rowValues(pccBytes(rows, [](std::vector<int32_t>& t) { t[2] = t[3] + 1; })), (std::vector<int>{1, 2, 2, 6}));
  // A first row that cannot be read is blank.
  EXPECT_EQ(rowValues(pccBytes(rows, [](std::vector<int32_t>& t) { t[0] = -5; })), (std::vector<int>{0, 2, 3, 6}));
  // A last entry that claims the whole address space reads what the file holds.
  EXPECT_EQ(rowValues(pccBytes(rows, [](std::vector<int32_t>& t) { t[4] = 0x7FFFFFFF; })), (std::vector<int>{1, 2, 3, 6}));
  // A row table that does not fit in the file refuses the file.
  std::vector<uint8_t> cut = pccBytes(rows);
  cut.resize(54 + 1024 + 10);
  MemoryImageSource s(cut);
  EXPECT_TRUE(readRegion(s, true, 0, 0, 4, 4, 4, 4).isNull());
}

TEST_F(BmpTest, MakePaletteSwapsColourTableQuadsOnly) {
  const uint32_t quads[] = {0x00112233u, 0x00AABBCCu};
  auto swapped = MakePalette(2, quads, true);
  ASSERT_EQ(swapped.size(), 2u);
  EXPECT_EQ(swapped[0].value(), ColorRef::rgb(0x11, 0x22, 0x33).value());
  auto kept = MakePalette(1, quads, false);
  EXPECT_EQ(kept[0].value(), 0x00112233u);
  EXPECT_TRUE(MakePalette(0, quads, true).empty());
  // A read that makes the palette gives the first 216 colours of the table.
  const auto bytes = bmpBytes(makeBmp(2, 2, [](int x, int) { return x; }));
  MemoryImageSource source(bytes);
  std::vector<ColorRef> palette;
  ASSERT_FALSE(ReadBmpRegionFrom(source, false, 0, 0, 2, 2, 2, 2, palette, true).isNull());
  ASSERT_EQ(palette.size(), 216u);
  EXPECT_EQ(palette[5].value(), ColorRef::rgb(5, 250, (5 * 37) & 255).value());
}

}  // namespace
