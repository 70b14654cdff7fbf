// State of a context: selecting objects, stock objects, saving, mapping, clip boxes.
#include "dcprobe.h"

using namespace dctest;

namespace {

TEST(DcState, SelectingReturnsThePreviousObject) {
  QImage image = whiteImage(10, 10);
  PainterDc dc(image);
  const Pen red(PenStyle::Dash, 2, kRed);
  EXPECT_EQ(dc.selectPen(red), stockPen(StockObject::BlackPen));
  EXPECT_EQ(dc.selectStockPen(StockObject::NullPen), red);
  EXPECT_TRUE(dc.pen().isNull());
  EXPECT_EQ(dc.selectStockBrush(StockObject::GreyBrush), stockBrush(StockObject::WhiteBrush));
  EXPECT_EQ(dc.brush().colour(), colors::grey);
  EXPECT_EQ(stockBrush(StockObject::LightGreyBrush).colour(), colors::lightGrey);
  EXPECT_TRUE(stockBrush(StockObject::NullBrush).isNull());
  EXPECT_EQ(stockPen(StockObject::WhitePen).colour(), colors::white);
  EXPECT_EQ(dc.setTextColour(kRed), colors::black);
  EXPECT_EQ(dc.setBackgroundMode(BackgroundMode::Transparent), BackgroundMode::Opaque);
  EXPECT_EQ(dc.setRop2(Rop2::XorPen), Rop2::CopyPen);
  EXPECT_EQ(dc.setTextAlign(textalign::Centre | textalign::Baseline), textalign::Left | textalign::Top);
}

TEST(DcState, ColourReferencesAndQtColours) {
  const ColorRef c = ColorRef::rgb(0x12, 0x34, 0x56);
  EXPECT_EQ(c.value(), 0x00563412u);
  EXPECT_EQ(c.toQColor(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ColorRef::fromQColor(QColor(0x12, 0x34, 0x56)), c);
  EXPECT_EQ(c.toArgb(), 0xFF123456u);
  EXPECT_EQ(ColorRef(0x02563412u).toQColor(), c.toQColor());  // a palette-relative reference
}

TEST(DcState, SaveAndRestore) {
  QImage image = whiteImage(40, 40);
  PainterDc dc(image);
  dc.selectPen(Pen(PenStyle::Solid, 1, kRed));
  EXPECT_EQ(dc.save(), 1);
  dc.selectPen(Pen(PenStyle::Solid, 1, kBlue));
  dc.intersectClipRect({0, 0, 5, 5});
  EXPECT_EQ(dc.save(), 2);
  dc.setRop2(Rop2::XorPen);
  EXPECT_TRUE(dc.restore(1));
  EXPECT_EQ(dc.pen().colour(), kRed);
  EXPECT_FALSE(dc.hasClip());
  EXPECT_EQ(dc.rop2(), Rop2::CopyPen);
  EXPECT_EQ(dc.saveDepth(), 0);
  EXPECT_FALSE(dc.restore(-1));
  dc.save();
  dc.selectPen(Pen(PenStyle::Solid, 1, kGreen));
  EXPECT_TRUE(dc.restore(-1));
  EXPECT_EQ(dc.pen().colour(), kRed);
  dc.moveTo(0, 20);
  dc.lineTo(40, 20);  // the clip is gone again
  EXPECT_EQ(at(image, 30, 20), kRed);
}

TEST(DcState, MappingModes) {
  QImage image = whiteImage(200, 200);
  PainterDc dc(image);
  dc.setWindowOrg(10, 10);
  EXPECT_EQ(dc.toDevice({10, 10}), (Point{0, 0}));
  dc.setWindowOrg(0, 0);
  dc.setMapMode(MapMode::Isotropic);
  dc.setWindowExt(100, 100);
  dc.setViewportExt(200, 100);  // the narrower side wins
  EXPECT_EQ(dc.viewportExt(), (Size{100, 100}));
  dc.setViewportOrg(50, 20);
  EXPECT_EQ(dc.toDevice({10, 10}), (Point{60, 30}));
  EXPECT_EQ(dc.toLogical({60, 30}), (Point{10, 10}));
  dc.setMapMode(MapMode::Anisotropic);
  dc.setWindowExt(100, -100);  // y up
  dc.setViewportExt(200, 100);
  EXPECT_EQ(dc.toDevice({10, 10}), (Point{70, 10}));
  dc.selectPen(Pen::null());
  dc.selectBrush(Brush::solid(kRed));
  dc.rectangle(0, 0, 20, -20);  // device 50,20 .. 90,40
  EXPECT_EQ(at(image, 50, 20), kRed);
  EXPECT_EQ(at(image, 88, 38), kRed);
  EXPECT_EQ(at(image, 89, 39), colors::white);
  EXPECT_EQ(dc.clipBox(), (Rect{-25, -180, 75, 20}));
}

TEST(DcState, MemoryContextStartsWithAOnePixelBitmap) {
  auto dc = createMemoryDc();
  EXPECT_EQ(dc->pixelSize(), (Size{1, 1}));
  EXPECT_FALSE(dc->isPrinter());
  Bitmap big = Bitmap::create(300, 100, Bitmap::Format::Rgb32);
  dc->selectBitmap(big);
  EXPECT_EQ(dc->pixelSize(), (Size{300, 100}));
  dc->selectBrush(Brush::solid(kRed));
  dc->selectPen(Pen::null());
  dc->rectangle(0, 0, 301, 101);
  EXPECT_EQ(big.pixel(299, 99), kRed);
  // A bitmap too large to allocate gives a null bitmap, not a crash.
  EXPECT_TRUE(Bitmap::create(-1, 10, Bitmap::Format::Rgb32).isNull());
}

}  // namespace
