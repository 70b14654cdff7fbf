// Blits, memory contexts and pixels of 8-bit and 32-bit bitmaps.
#include "dcprobe.h"

using namespace dctest;

namespace {

TEST(DcBlit, RasterOperationsOfBitBlt) {
  const ColorRef s = ColorRef::rgb(0x0F, 0x0F, 0xF0), d = ColorRef::rgb(0x00, 0xF0, 0xF0);
  struct Case {
    BlitOp op;
    ColorRef expected;
  };
  const Case cases[] = {
      {BlitOp::SrcCopy, s},
      {BlitOp::SrcAnd, ColorRef::rgb(0x00, 0x00, 0xF0)},
      {BlitOp::SrcPaint, ColorRef::rgb(0x0F, 0xFF, 0xF0)},
      {BlitOp::SrcInvert, ColorRef::rgb(0x0F, 0xFF, 0x00)},
      {BlitOp::NotSrcCopy, ColorRef::rgb(0xF0, 0xF0, 0x0F)},
      {BlitOp::DstInvert, ColorRef::rgb(0xFF, 0x0F, 0x0F)},
      {BlitOp::Blackness, colors::black},
      {BlitOp::Whiteness, colors::white},
  };
  Bitmap bits = Bitmap::create(10, 10, Bitmap::Format::Rgb32);
  PainterDc memory;
  memory.selectBitmap(bits);
  memory.fillRect({0, 0, 10, 10}, Brush::solid(s));
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.op));
    QImage image = whiteImage(30, 30);
    image.fill(d.toQColor());
    {
      PainterDc dc(image);
      dc.bitBlt(5, 5, 10, 10, memory, 0, 0, c.op);
    }
    EXPECT_EQ(hex(at(image, 6, 6)), hex(c.expected));
    EXPECT_EQ(hex(at(image, 14, 14)), hex(c.expected));
    EXPECT_EQ(hex(at(image, 15, 15)), hex(d));
    EXPECT_EQ(hex(at(image, 4, 4)), hex(d));
  }
}

TEST(DcBlit, MonochromeSourceTakesTextAndBackgroundColours) {
  Bitmap mono = Bitmap::create(4, 1, Bitmap::Format::Mono);
  mono.setIndex(1, 0, 1);
  mono.setIndex(3, 0, 1);
  PainterDc memory;
  memory.selectBitmap(mono);
  QImage image = whiteImage(10, 10);
  {
    PainterDc dc(image);
    dc.setTextColour(kRed);
    dc.setBackgroundColour(kGreen);
    dc.bitBlt(0, 0, 4, 1, memory, 0, 0, BlitOp::SrcCopy);
  }
  EXPECT_EQ(at(image, 0, 0), kRed);
  EXPECT_EQ(at(image, 1, 0), kGreen);
  EXPECT_EQ(at(image, 2, 0), kRed);
  EXPECT_EQ(at(image, 3, 0), kGreen);
}

TEST(DcBlit, ColourToMonochromeMarksTheSourceBackground) {
  QImage picture = whiteImage(8, 8);
  picture.setPixel(2, 3, qRgb(10, 20, 30));
  PainterDc source(picture);
  source.setBackgroundColour(colors::white);
  Bitmap mask = Bitmap::create(8, 8, Bitmap::Format::Mono);
  PainterDc maskDc;
  maskDc.selectBitmap(mask);
  maskDc.bitBlt(0, 0, 8, 8, source, 0, 0, BlitOp::SrcCopy);
  EXPECT_EQ(mask.index(0, 0), 1);
  EXPECT_EQ(mask.index(2, 3), 0);
}

TEST(DcBlit, KeyedStretchAndMaskedBlits) {
  Bitmap sprite = Bitmap::create(4, 4, Bitmap::Format::Rgb32);
  PainterDc memory;
  memory.selectBitmap(sprite);
  const ColorRef magenta = ColorRef::rgb(255, 0, 255);
  memory.fillRect({0, 0, 4, 4}, Brush::solid(magenta));
  memory.fillRect({1, 1, 3, 3}, Brush::solid(kBlue));

  QImage image = whiteImage(40, 40);
  image.fill(Qt::red);
  Bitmap mask = Bitmap::create(4, 4, Bitmap::Format::Mono);
  for (int y = 0; y < 4; ++y) {
    mask.setIndex(0, y, 1);
    mask.setIndex(1, y, 1);
  }
  {
    PainterDc dc(image);
    dc.transparentBlt(0, 0, 8, 8, memory, 0, 0, 4, 4, magenta);  // doubled
    dc.stretchBlt(20, 0, 8, 8, memory, 0, 0, 4, 4, BlitOp::SrcCopy);
    dc.maskBlt(0, 20, 4, 4, memory, 0, 0, mask, 0, 0);
  }
  EXPECT_EQ(at(image, 0, 0), kRed);   // key colour left out
  EXPECT_EQ(at(image, 1, 1), kRed);
  EXPECT_EQ(at(image, 2, 2), kBlue);  // the 2x2 centre became 4x4
  EXPECT_EQ(at(image, 5, 5), kBlue);
  EXPECT_EQ(at(image, 6, 6), kRed);
  EXPECT_EQ(at(image, 20, 0), magenta);
  EXPECT_EQ(at(image, 22, 2), kBlue);
  EXPECT_EQ(at(image, 27, 7), magenta);
  EXPECT_EQ(at(image, 28, 7), kRed);
  EXPECT_EQ(at(image, 0, 20), magenta);  // mask 1: copied
  EXPECT_EQ(at(image, 1, 21), kBlue);
  EXPECT_EQ(at(image, 2, 21), kRed);      // mask 0: kept
  EXPECT_EQ(at(image, 3, 20), kRed);
}

TEST(DcBlit, BlitsKeepToTheClip) {
  Bitmap bits = Bitmap::create(20, 20, Bitmap::Format::Rgb32);
  PainterDc memory;
  memory.selectBitmap(bits);
  QImage image = whiteImage(30, 30);
  {
    PainterDc dc(image);
    dc.intersectClipRect({5, 5, 10, 10});
    dc.bitBlt(0, 0, 20, 20, memory, 0, 0, BlitOp::SrcCopy);
  }
  EXPECT_EQ(at(image, 5, 5), colors::black);
  EXPECT_EQ(at(image, 9, 9), colors::black);
  EXPECT_EQ(at(image, 10, 10), colors::white);
  EXPECT_EQ(at(image, 4, 5), colors::white);
}

TEST(DcBlit, SetPixelOnEightBitAndThirtyTwoBitBitmaps) {
  const std::vector<ColorRef> table{colors::black, kRed, kGreen, kBlue, colors::white};
  Bitmap indexed = Bitmap::create(8, 8, Bitmap::Format::Indexed8, table);
  Bitmap rgb = Bitmap::create(8, 8, Bitmap::Format::Rgb32);
  PainterDc dc;
  dc.selectBitmap(indexed);
  EXPECT_EQ(dc.setPixel(1, 2, ColorRef::rgb(250, 10, 5)), kRed);  // nearest entry
  EXPECT_EQ(indexed.index(1, 2), 1);
  EXPECT_EQ(dc.getPixel(1, 2), kRed);
  EXPECT_EQ(dc.setPixel(8, 0, kRed), invalidColour);
  EXPECT_EQ(dc.getPixel(-1, 0), invalidColour);
  // Drawing on an 8-bit bitmap stores table indices.
  dc.selectPen(Pen::null());
  dc.selectBrush(Brush::solid(ColorRef::rgb(0, 0, 250)));
  dc.rectangle(4, 4, 8, 8);
  EXPECT_EQ(indexed.index(5, 5), 3);
  EXPECT_EQ(indexed.index(1, 2), 1);  // untouched by the later call

  const Bitmap previous = dc.selectBitmap(rgb);
  EXPECT_TRUE(previous.sameAs(indexed));
  const ColorRef odd = ColorRef::rgb(250, 10, 5);
  EXPECT_EQ(dc.setPixel(3, 3, odd), odd);
  EXPECT_EQ(rgb.pixel(3, 3), odd);
  EXPECT_EQ(dc.getPixel(3, 3), odd);
  EXPECT_EQ(dc.pixelSize(), (Size{8, 8}));
}

TEST(DcBlit, EightBitImageTargetsAreWrittenBack) {
  QImage image(10, 10, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  {
    PainterDc dc(image);
    dc.moveTo(0, 5);
    dc.lineTo(10, 5);
  }
  EXPECT_EQ(image.pixelIndex(3, 5), 1);
  EXPECT_EQ(image.pixelIndex(3, 4), 0);
}

// An icon drawn with its white left out, the classic way: a monochrome mask made from the icon's
// white, ANDed onto the target; a work bitmap gets the mask (icon white, rest black) ANDed with
// the icon; that is ORed onto the target.
TEST(DcBlit, MaskedIconComposition) {
  Bitmap icon = Bitmap::create(6, 6, Bitmap::Format::Rgb32);
  PainterDc iconDc;
  iconDc.selectBitmap(icon);
  iconDc.fillRect({0, 0, 6, 6}, Brush::solid(colors::white));
  iconDc.fillRect({2, 2, 4, 4}, Brush::solid(kBlue));
  iconDc.setBackgroundColour(colors::white);

  Bitmap mask = Bitmap::create(6, 6, Bitmap::Format::Mono);
  PainterDc maskDc;
  maskDc.selectBitmap(mask);
  maskDc.bitBlt(0, 0, 6, 6, iconDc, 0, 0, BlitOp::SrcCopy);  // white -> 1, the rest 0

  QImage image = whiteImage(20, 20);
  image.fill(Qt::green);
  {
    PainterDc dc(image);
    dc.bitBlt(5, 5, 6, 6, maskDc, 0, 0, BlitOp::SrcAnd);  // mono 0 -> text colour black, 1 -> white
    Bitmap work = Bitmap::create(6, 6, Bitmap::Format::Rgb32);
    PainterDc workDc;
    workDc.selectBitmap(work);
    workDc.setTextColour(colors::white);
    workDc.setBackgroundColour(colors::black);
    workDc.bitBlt(0, 0, 6, 6, maskDc, 0, 0, BlitOp::SrcCopy);
    workDc.bitBlt(0, 0, 6, 6, iconDc, 0, 0, BlitOp::SrcAnd);
    dc.bitBlt(5, 5, 6, 6, workDc, 0, 0, BlitOp::SrcPaint);
  }
  EXPECT_EQ(at(image, 5, 5), kGreen);   // the icon's white is left out
  EXPECT_EQ(at(image, 7, 7), kBlue);    // its colours are drawn as they are
  EXPECT_EQ(at(image, 8, 8), kBlue);
  EXPECT_EQ(at(image, 10, 10), kGreen);
  EXPECT_EQ(at(image, 4, 4), kGreen);
}

TEST(DcBlit, SixteenBitAndEmptyImages) {
  QImage image(20, 20, QImage::Format_RGB16);
  image.fill(Qt::white);
  {
    PainterDc dc(image);
    dc.moveTo(0, 5);
    dc.lineTo(20, 5);
    dc.fillRect({0, 10, 20, 12}, Brush::solid(kRed));
  }
  EXPECT_EQ(image.format(), QImage::Format_RGB16);
  EXPECT_EQ(at(image, 3, 5), colors::black);
  EXPECT_EQ(at(image, 3, 11), kRed);
  EXPECT_EQ(at(image, 3, 8), colors::white);

  QImage empty;
  PainterDc dc(empty);
  dc.lineTo(10, 10);
  dc.rectangle(0, 0, 5, 5);
  dc.textOut(0, 0, "x");
  EXPECT_EQ(dc.getPixel(0, 0), invalidColour);
  EXPECT_EQ(dc.pixelSize(), (Size{0, 0}));
}

}  // namespace
