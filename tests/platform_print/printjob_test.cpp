// Print jobs written as PDF files: the pages, their orientation and text as poppler reads them,
// the shapes as pdftoppm renders them against a golden page drawn apart, and jobs that fail or
// are dropped leaving no file behind.
#include "platform/gui/print/printjob.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/draw/dc.h"
#include "tests/platform_frame/frametest.h"

using namespace platform;

namespace {

// The code stays -1 unless the tool ran to its end, so a check for 0 also catches a tool that
// could not be started.
struct ToolRun {
  int code = -1;
  QString out;
  QString err;
};

// Waits up to two minutes for the tool. QProcess buffers both output channels meanwhile, so they
// can be read after the end without the tool blocking on a full pipe.
ToolRun run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ToolRun r;
  if (!p.waitForFinished(120000)) return r;
  r.code = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// One page of the job, laid out in inches: a frame half an inch in, a black square from 1 to 3
// inches, a line of text below it.
void drawPage(Dc& dc, int page, int pages) {
  // Every measure derives from the context's resolution, so the layout keeps its size in inches.
  // At 300 dots per inch the pen is 300 * 6 / 100 = 18 pixels, or 0.06 inch.
  const int ppi = dc.logPixelsX();
  const Size size = dc.pixelSize();
  dc.selectPen(Pen(PenStyle::Solid, ppi * 6 / 100, colors::black));
  dc.selectBrush(Brush::null());
  dc.rectangle(ppi / 2, ppi / 2, size.width - ppi / 2, size.height - ppi / 2);
  // Without a pen the square gets no outline that would widen it past its 1 to 3 inches.
  dc.selectPen(Pen::null());
  dc.selectBrush(Brush::solid(colors::black));
  dc.rectangle(ppi, ppi, 3 * ppi, 3 * ppi);
  Font f;
  f.face = "Arial";
  // A negative height sets the character height without internal leading: 300 / 4 = 75 pixels, a
  // quarter inch.
  f.height = -ppi / 4;
  dc.selectFont(f);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.textOut(ppi, 3 * ppi + ppi / 4, QStringLiteral("Page %1 of %2").arg(page).arg(pages).toStdString());
}

// The same page drawn with plain Qt at `dpi` on a sheet of `inches`, text left out.
QImage golden(QSize pixels, QSizeF inches, int dpi) {
  QImage img(pixels, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // These figures must follow drawPage: the pen is again 0.06 inch, here 50 * 0.06 = 3 pixels, and
  // the frame loses half an inch on each side.
  p.setPen(QPen(Qt::black, dpi * 0.06));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5 * dpi, 0.5 * dpi, (inches.width() - 1.0) * dpi, (inches.height() - 1.0) * dpi));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRect(QRect(dpi, dpi, 2 * dpi, 2 * dpi));
  return img;
}

// Whitens the line of text, which the golden page lacks. At 50 dots per inch the band starts at
// 150 + 6 = 156, just below the square's edge at 150, so the square stays whole for the
// comparison.
void blankTextBand(QImage& img, int dpi) {
  QPainter p(&img);
  p.fillRect(QRect(dpi, 3 * dpi + dpi / 8, 4 * dpi, dpi / 2), Qt::white);
}

// Each test gets a new fixture and so an empty folder, which the checks of its file list rely on.
class PrintJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    frameTestApp();
    ASSERT_TRUE(dir.isValid());
  }
  PrinterSettings pdfTo(const QString& name, PageOrientation o = PageOrientation::Portrait) {
    PrinterSettings s;
    s.outputFile = dir.filePath(name);
    s.paper = QPageSize(QPageSize::A4);
    s.orientation = o;
    s.resolution = 300;
    return s;
  }
  // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
  QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  QTemporaryDir dir;
};

TEST_F(PrintJobs, OneAndTwoPagePdfsCarryTheirPagesOrientationTextAndShapes) {
  struct Case {
    int pages;
    PageOrientation orientation;
  };
  for (const Case& c : {Case{1, PageOrientation::Portrait}, Case{2, PageOrientation::Landscape}}) {
    const QString name = QStringLiteral("job %1.pdf").arg(c.pages);
    const PrinterSettings s = pdfTo(name, c.orientation);
    PrintJob job;
    ASSERT_TRUE(job.begin("Track report", s).ok());
    EXPECT_EQ(job.dc().logPixelsX(), 300);
    EXPECT_TRUE(job.dc().isPrinter());
    for (int p = 1; p <= c.pages; ++p) {
      // The first page is already open after begin, so newPage is called only from the second page
      // on.
      if (p > 1) ASSERT_TRUE(job.newPage().ok());
      drawPage(job.dc(), p, c.pages);
    }
    EXPECT_EQ(job.pageCount(), c.pages);
    ASSERT_TRUE(job.end().ok());
    EXPECT_TRUE(filesInDir().contains(name));
    EXPECT_TRUE(filesInDir().filter(".part").isEmpty()) << "no temporary file is left";

    const ToolRun info = run("pdfinfo", {s.outputFile});
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.pages)))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Title:\\s+Track report"))) << info.out.toStdString();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info.out);
    ASSERT_TRUE(size.hasMatch()) << info.out.toStdString();
    const double w = size.captured(1).toDouble(), h = size.captured(2).toDouble();
    if (c.orientation == PageOrientation::Portrait) {
      // A4 is 210 x 297 mm, which is 595 x 842 points; one point is left for rounding.
      EXPECT_NEAR(w, 595, 1);
      EXPECT_NEAR(h, 842, 1);
    } else {
      EXPECT_NEAR(w, 842, 1);
      EXPECT_NEAR(h, 595, 1);
    }

    const ToolRun text = run("pdftotext", {s.outputFile, "-"});
    ASSERT_EQ(text.code, 0);
    for (int p = 1; p <= c.pages; ++p) EXPECT_TRUE(text.out.contains(QStringLiteral("Page %1 of %2").arg(p).arg(c.pages)));

    // The last page, rendered at 50 dots per inch, against the golden page.
    constexpr int dpi = 50;
    const QString stem = dir.filePath(QStringLiteral("render%1").arg(c.pages));
    // Equal first and last page numbers render just the last page, and -singlefile keeps the page
    // number out of the file name, which is therefore the stem plus ".png".
    const ToolRun render = run("pdftoppm", {"-r", QString::number(dpi), "-png", "-f", QString::number(c.pages), "-l",
                                        QString::number(c.pages), "-singlefile", s.outputFile, stem});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    QImage page(stem + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width() > page.height(), c.orientation == PageOrientation::Landscape);
    page = page.convertToFormat(QImage::Format_RGB32);
    blankTextBand(page, dpi);
    QSizeF inches = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    // QPageSize gives A4 upright, so the golden page needs width and height swapped for landscape.
    if (c.orientation == PageOrientation::Landscape) inches.transpose();
    // Taking the pixel size from the rendered page keeps rounding by pdftoppm from making the two
    // sizes differ.
    QImage expected = golden(page.size(), inches, dpi);
    ASSERT_TRUE(page.save(stem + "-actual.png"));
    ASSERT_TRUE(expected.save(stem + "-golden.png"));
    // AE counts the differing pixels, and the fuzz of 30% lets slightly different shades along
    // smoothed edges pass as equal.
    const ToolRun cmp = run("compare", {"-metric", "AE", "-fuzz", "30%", stem + "-actual.png", stem + "-golden.png", "null:"});
    // The tool exits with 1 when the images merely differ and with 2 on an error, so 1 is no
    // failure here.
    ASSERT_NE(cmp.code, 2) << cmp.err.toStdString();
    // The count arrives on standard error and may be followed by more text, so only its first
    // field is read.
    const double differing = cmp.err.trimmed().section(' ', 0, 0).toDouble();
    std::printf("%d-page job: %.0f of %d pixels differ from the golden page\n", c.pages, differing,
                page.width() * page.height());
    // At 50 dots per inch a page has some 240000 pixels, so about 480 may differ.
    EXPECT_LT(differing, 0.002 * page.width() * page.height())
        << "ImageMagick counts " << differing << " differing pixels of " << page.width() * page.height();
    // The comparison notices a page without its square.
    QImage broken = expected;
    QPainter(&broken).fillRect(QRect(dpi, dpi, 2 * dpi, 2 * dpi), Qt::white);
    ASSERT_TRUE(broken.save(stem + "-broken.png"));
    const ToolRun bad = run("compare", {"-metric", "AE", "-fuzz", "30%", stem + "-actual.png", stem + "-broken.png", "null:"});
    // The missing square is 100 x 100 = 10000 pixels, about 4% of the page and well over the 2%
    // asked for. This shows that the fuzz does not hide real differences.
    EXPECT_GT(bad.err.trimmed().section(' ', 0, 0).toDouble(), 0.02 * page.width() * page.height());
  }
}

TEST_F(PrintJobs, EveryPageStartsWithTheContextInItsDefaultState) {
  PrintJob job;
  ASSERT_TRUE(job.begin("State", pdfTo("state.pdf")).ok());
  // Mapping mode, origin and pen are all moved off their defaults first, so the checks after
  // newPage can tell a reset from values that were never changed.
  job.dc().setMapMode(MapMode::Anisotropic);
  job.dc().setWindowOrg(100, 100);
  job.dc().selectPen(Pen(PenStyle::Dash, 3, colors::black));
  ASSERT_TRUE(job.newPage().ok());
  EXPECT_EQ(job.dc().mapMode(), MapMode::Text);
  EXPECT_EQ(job.dc().windowOrg(), (Point{0, 0}));
  EXPECT_EQ(job.dc().pen(), Pen());
  ASSERT_TRUE(job.end().ok());
}

TEST_F(PrintJobs, AJobThatIsNotEndedIsDroppedAndTheOldFileStays) {
  const QString target = dir.filePath("kept.pdf");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
  }
  {
    // The inner block destroys the job while its second page is open; its destructor has to
    // discard the output, as neither end nor abort is called.
    PrintJob job;
    ASSERT_TRUE(job.begin("Dropped", pdfTo("kept.pdf")).ok());
    drawPage(job.dc(), 1, 2);
    ASSERT_TRUE(job.newPage().ok());
    // The route printing stops here with an error and never ends its job.
  }
  {
    PrintJob job;
    ASSERT_TRUE(job.begin("Aborted", pdfTo("kept.pdf")).ok());
    drawPage(job.dc(), 1, 1);
    job.abort();
    EXPECT_FALSE(job.active());
    // Ending an aborted job reports an error, so a caller cannot mistake it for a printed one.
    EXPECT_FALSE(job.end().ok());
  }
  QFile kept(target);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "the old file");
  // The exact list shows that neither dropped job left a second file beside the old one.
  EXPECT_EQ(filesInDir(), QStringList({"kept.pdf"}));
}

TEST_F(PrintJobs, ATargetThatCannotBeWrittenFailsAndLeavesNoFile) {
  struct Case {
    QString target;
    const char* says;
  };
  // The cases cover a missing folder, a folder as the target, a path that is not absolute, and an
  // existing folder in which no file can be created.
  const Case cases[] = {
      {"/nonexistent-folder-of-the-tests/out.pdf", "Cannot write the PDF file"},
      {dir.path(), "it is a folder"},
      {"relative.pdf", "not an absolute path"},
      {"/proc/out.pdf", "Cannot write the PDF file"},
  };
  for (const Case& c : cases) {
    // The other settings stay valid, so the target alone can cause the failure.
    PrinterSettings s = pdfTo("unused.pdf");
    s.outputFile = c.target;
    PrintJob job;
    // The error has to come from begin itself, before anything is drawn.
    const Status st = job.begin("Nowhere", s);
    EXPECT_FALSE(st.ok()) << c.target.toStdString();
    EXPECT_NE(st.message().find(c.says), std::string::npos) << st.message();
    EXPECT_FALSE(job.active());
  }
  EXPECT_FALSE(QFileInfo::exists("/proc/out.pdf"));
  EXPECT_TRUE(filesInDir().isEmpty());
  PrintJob none;
  // Default settings name neither a printer nor an output file.
  EXPECT_EQ(none.begin("No printer", PrinterSettings{}).message(), "No printer is selected.");
  EXPECT_FALSE(none.newPage().ok());
}

}  // namespace
