// The same drawing on a PDF page: poppler's tools read the text and render the shapes.
#include "dcprobe.h"

#include "platform/draw/imagecompare.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace dctest;

namespace {

// One inch is `ppi` device units; the drawing is laid out in inches.
void drawSample(Dc& dc, int ppi) {
  dc.selectPen(Pen(PenStyle::Solid, ppi / 50, colors::black));
  dc.selectBrush(Brush::solid(colors::black));
  dc.rectangle(ppi, ppi, 2 * ppi, 2 * ppi);  // a black square, 1..2 inches
  dc.selectBrush(Brush::solid(kBlue));
  dc.ellipse(3 * ppi, ppi, 4 * ppi, 2 * ppi);
  dc.selectBrush(Brush::hatch(HatchStyle::Cross, kRed));
  dc.rectangle(ppi, 3 * ppi, 2 * ppi, 4 * ppi);
  dc.selectPen(Pen(PenStyle::Dash, 0, colors::black));
  dc.moveTo(ppi, 5 * ppi);
  dc.lineTo(4 * ppi, 5 * ppi);
  // A white XOR band over white paper must still show.
  dc.setRop2(Rop2::XorPen);
  dc.selectPen(Pen::null());
  dc.selectBrush(Brush::solid(colors::white));
  dc.rectangle(3 * ppi, 3 * ppi, 4 * ppi, 4 * ppi);
  dc.setRop2(Rop2::CopyPen);
  // A masked icon on a grey area: the white of the AND mask must not wipe the grey.
  dc.fillRect({5 * ppi, ppi, 7 * ppi, 3 * ppi}, Brush::solid(colors::grey));
  Bitmap mask = Bitmap::create(24, 24, Bitmap::Format::Rgb32);
  PainterDc maskDc;
  maskDc.selectBitmap(mask);
  maskDc.fillRect({0, 0, 24, 24}, Brush::solid(colors::white));
  maskDc.fillRect({8, 8, 16, 16}, Brush::solid(colors::black));
  dc.stretchBlt(5 * ppi, ppi, 2 * ppi, 2 * ppi, maskDc, 0, 0, 24, 24, BlitOp::SrcAnd);
  Font f;
  f.face = "Arial";
  f.height = -ppi / 3;  // a third of an inch at any resolution
  dc.selectFont(f);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.textOut(ppi, 6 * ppi, "Quorix track overlay");
  f.escapement = 900;
  dc.selectFont(f);
  dc.textOut(5 * ppi, 9 * ppi, "Rotated label");
}

TEST(DcPdf, PopplerReadsTheTextAndRendersTheShapes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("page.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PainterDc dc(writer, true);
    EXPECT_TRUE(dc.isPrinter());
    EXPECT_EQ(dc.logPixelsY(), 300);
    EXPECT_GT(dc.pixelSize().width, 2000);
    drawSample(dc, 300);
    EXPECT_TRUE(dc.newPage());
    dc.selectFont(Font{});
    dc.textOut(300, 300, "Second page");
  }
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(words.contains("Quorix track overlay")) << words.toStdString();
  EXPECT_TRUE(words.contains("Second page")) << words.toStdString();

  QProcess render;
  render.start("pdftoppm", {"-r", "50", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, dir.filePath("page")});
  ASSERT_TRUE(render.waitForFinished(60000));
  ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
  QImage page(dir.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  auto grey = [&](double xin, double yin) { return qGray(page.pixel(int(xin * 50), int(yin * 50))); };
  auto colour = [&](double xin, double yin) { return QColor(page.pixel(int(xin * 50), int(yin * 50))); };
  EXPECT_LT(grey(1.5, 1.5), 40);        // black square
  EXPECT_GT(grey(2.5, 1.5), 215);       // paper between
  EXPECT_GT(colour(3.5, 1.5).blue(), 180);
  EXPECT_LT(colour(3.5, 1.5).red(), 80);  // blue ellipse
  EXPECT_GT(grey(3.02, 1.02), 215);     // outside the ellipse, inside its box
  EXPECT_LT(grey(3.5, 3.5), 60);        // white XOR over white paper shows dark
  EXPECT_NEAR(grey(5.2, 1.2), 128, 20);  // grey kept under the mask's white
  EXPECT_LT(grey(6.0, 2.0), 40);         // the mask's black
  int reddish = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 50; x < 100; ++x) {
      const QColor c(page.pixel(x, y));
      reddish += c.red() > 150 && c.green() < 150;
    }
  EXPECT_GT(reddish, 50);  // hatch lines

  // The page as a whole matches the same drawing made on an image at the rendering's resolution.
  QImage screen(page.width(), page.height(), QImage::Format_RGB32);
  screen.fill(Qt::white);
  {
    PainterDc dc(screen);
    drawSample(dc, 50);
  }
  // Hatches repeat every 8 device pixels, so the page's is finer: leave that square out.
  for (QImage* im : {&page, &screen}) {
    QPainter p(im);
    p.fillRect(QRect(48, 148, 55, 55), Qt::white);
  }
  const ImageComparison cmp = compareImages(page, screen, {96, 0.01}, PROJECT_BINARY_DIR "/test-output", "pdf-page");
  EXPECT_TRUE(cmp.matches) << cmp.message;
  std::printf("PDF page against image: %s\n", cmp.message.c_str());
}

}  // namespace
