// Print jobs on a real print queue: a private CUPS scheduler whose default queue is a PDF printer,
// found through the ordinary printer selection (the system's default printer), never through a
// PDF file named by the program. The PDF the queue writes is read back with poppler; a queue that
// refuses jobs makes the job fail with the printer's name and reason, and nothing is printed.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/print/printjob.h"
#include "tests/platform_frame/frametest.h"
#include "tests/support/printqueue.h"
#include "tests/support/testfiles.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

QString tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintQueueJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    queue = &testsupport::programPrintQueue(&whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << "no private print queue: " << whyNot;
    frameTestApp();
    dir = testsupport::scratchDir("printqueue-jobs", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(queue->setAccepting(true));
  }
  testsupport::PrivatePrintQueue* queue = nullptr;
  fs::path dir;
};

TEST_F(PrintQueueJobs, TheDefaultPrinterIsTheQueueAndItsPdfHoldsThePages) {
  PrinterSelection::instance().refresh();
  const PrinterSettings s = PrinterSelection::instance().settings();
  ASSERT_EQ(s.printerName.toStdString(), testsupport::PrivatePrintQueue::queueName());
  ASSERT_FALSE(s.toPdf()) << "the job goes to the printer, not to a file";
  EXPECT_TRUE(PrinterSelection::printerNames().contains(testsupport::PrivatePrintQueue::queueName()));

  const int before = queue->completedJobs();
  PrintJob job;
  ASSERT_TRUE(job.begin("Queue report").ok());
  for (int page = 1; page <= 2; ++page) {
    if (page > 1) ASSERT_TRUE(job.newPage().ok());
    Dc& dc = job.dc();
    const int ppi = dc.logPixelsX();
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::solid(colors::black));
    dc.rectangle(ppi, ppi, 3 * ppi, 3 * ppi);
    Font f;
    f.face = "Arial";
    f.height = -ppi / 4;
    dc.selectFont(f);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.textOut(ppi, 3 * ppi + ppi / 4, QStringLiteral("Queue page %1 of 2").arg(page).toStdString());
  }
  ASSERT_TRUE(job.end().ok());

  const fs::path pdf = dir / "queue.pdf";
  std::string why;
  ASSERT_TRUE(queue->takeOutput(pdf, 120, &why)) << why;
  EXPECT_EQ(queue->completedJobs(), before + 1);
  const QString info = tool("pdfinfo", {QString::fromStdString(pdf.string())});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
  const QString text = tool("pdftotext", {QString::fromStdString(pdf.string()), "-"});
  EXPECT_TRUE(text.contains("Queue page 1 of 2")) << text.toStdString();
  EXPECT_TRUE(text.contains("Queue page 2 of 2")) << text.toStdString();

  // The square, an inch from the printable area's corner and two inches wide, is where it was
  // drawn: at 20 dots per inch its middle is black and the page's middle-bottom white.
  const std::string stem = (dir / "page").string();
  tool("pdftoppm", {"-r", "20", "-png", "-f", "1", "-l", "1", "-singlefile", QString::fromStdString(pdf.string()),
                    QString::fromStdString(stem)});
  const QImage page(QString::fromStdString(stem + ".png"));
  ASSERT_FALSE(page.isNull());
  const QRect printable = s.printableRect();
  const double k = 20.0 / s.resolution;
  const QPoint squareMiddle(int((printable.left() + 2 * s.resolution) * k), int((printable.top() + 2 * s.resolution) * k));
  EXPECT_LT(qGray(page.pixel(squareMiddle)), 64);
  EXPECT_GT(qGray(page.pixel(page.width() / 2, page.height() * 3 / 4)), 192);
}

TEST_F(PrintQueueJobs, AQueueThatRefusesJobsFailsTheJobWithItsNameAndPrintsNothing) {
  PrinterSelection::instance().refresh();
  // The queue refuses before the job starts, or stops taking jobs while its pages are drawn.
  for (const bool refuseWhileDrawing : {false, true}) {
    SCOPED_TRACE(refuseWhileDrawing ? "refused at the end" : "refused at the start");
    const int before = queue->completedJobs();
    if (!refuseWhileDrawing) ASSERT_TRUE(queue->setAccepting(false));
    PrintJob job;
    Status status = job.begin("Refused report");
    if (refuseWhileDrawing) {
      ASSERT_TRUE(status.ok()) << status.message();
      job.dc().textOut(10, 10, "refused");
      ASSERT_TRUE(queue->setAccepting(false));
      status = job.end();
    }
    ASSERT_FALSE(status.ok()) << "a refused job is never counted as printed";
    EXPECT_NE(status.message().find(std::string("\"") + testsupport::PrivatePrintQueue::queueName() + "\""),
              std::string::npos)
        << status.message();
    EXPECT_FALSE(job.active());
    std::string why;
    EXPECT_FALSE(queue->takeOutput(dir / "refused.pdf", 3, &why));
    EXPECT_EQ(queue->completedJobs(), before);
    ASSERT_TRUE(queue->setAccepting(true));
  }
}

}  // namespace
