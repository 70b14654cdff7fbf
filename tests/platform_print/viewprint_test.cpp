// A view's print flow through the standard commands: the print dialog and what it chooses, print
// without the dialog, the preview running the same routine with its flag set, and failures.
#include <QProcess>
#include <QRegularExpression>

#include "platform/gui/print/printer.h"
#include "platform/gui/print/printpreview.h"
#include "tests/platform_frame/frametest.h"

using namespace platform;
using namespace showcase;

namespace {

QString pdfInfo(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ViewPrinting : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    app->openDocumentFile(makeFile("ride.txt", 55));  // 55 lines: two pages of 40
    view = qobject_cast<ShowcaseView*>(frame->activeView());
    ASSERT_NE(view, nullptr);
    PrinterSettings none;
    none.paper = QPageSize(QPageSize::A4);
    PrinterSelection::instance().setSettings(none);
  }
  void selectPdf(const QString& path, PageOrientation o = PageOrientation::Portrait) {
    PrinterSettings s = PrinterSelection::instance().settings();
    s.outputFile = path;
    s.orientation = o;
    PrinterSelection::instance().setSettings(s);
  }
  std::vector<std::pair<int, bool>> printed() const {
    std::vector<std::pair<int, bool>> out;
    for (const auto& p : view->printedPages()) out.push_back({p.page, p.preview});
    return out;
  }
  ShowcaseView* view = nullptr;
};

TEST_F(ViewPrinting, ThePrintDialogsChoiceIsPrintedAndBecomesTheSelection) {
  const QString pdf = dir.filePath("chosen.pdf");
  prompts().queue(PromptAnswer::printAccepted([&pdf](PrinterSettings& s) {
    s.outputFile = pdf;
    s.orientation = PageOrientation::Landscape;
  }));
  EXPECT_TRUE(frame->routeCommand(cmd::kFilePrint));
  EXPECT_EQ(printed(), (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
  const QString info = pdfInfo(pdf);
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains("842 x 595")) << info.toStdString();
  EXPECT_EQ(PrinterSelection::instance().settings().outputFile, pdf);
  EXPECT_EQ(PrinterSelection::instance().settings().orientation, PageOrientation::Landscape);
}

TEST_F(ViewPrinting, ACancelledPrintDialogPrintsNothing) {
  selectPdf(dir.filePath("never.pdf"));
  prompts().queue(PromptAnswer::printCancelled());
  EXPECT_FALSE(view->print(PrintKind::Print));
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("never.pdf")));
}

TEST_F(ViewPrinting, PrintWithoutTheDialogUsesTheSelection) {
  const QString pdf = dir.filePath("direct.pdf");
  selectPdf(pdf);
  EXPECT_TRUE(frame->routeCommand(cmd::kFilePrintDirect));  // no prompt is queued: none may come
  EXPECT_EQ(printed().size(), 2u);
  EXPECT_TRUE(pdfInfo(pdf).contains("595 x 842"));
}

TEST_F(ViewPrinting, ThePreviewRunsTheSameRoutineWithItsFlagAndPrintsNothing) {
  selectPdf(dir.filePath("preview.pdf"));
  EXPECT_TRUE(frame->routeCommand(cmd::kFilePrintPreview));
  EXPECT_EQ(printed(), (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("preview.pdf")));
  PrintPreview* preview = view->preview();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->pageCount(), 2);
  // A sheet of A4 at the preview's resolution, with the frame and the text drawn on it.
  const QImage& sheet = preview->page(0);
  EXPECT_LT(std::abs(double(sheet.width()) / sheet.height() - 210.0 / 297.0), 0.01);
  int dark = 0;
  for (int y = 0; y < sheet.height(); y += 2)
    for (int x = 0; x < sheet.width(); x += 2) dark += qGray(sheet.pixel(x, y)) < 100;
  EXPECT_GT(dark, 100);
  preview->pressNext();
  EXPECT_EQ(preview->shownPage(), 1);
  preview->pressNext();
  EXPECT_EQ(preview->shownPage(), 1) << "no page past the last";

  // The preview's Print button prints for real, through the dialog.
  prompts().queue(PromptAnswer::printAccepted());
  preview->pressPrint();
  pumpEvents(50);
  EXPECT_EQ(printed().size(), 4u);
  EXPECT_FALSE(printed().back().second);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("preview.pdf")));
}

TEST_F(ViewPrinting, ATargetThatCannotBeWrittenIsReportedAndLeavesNoFile) {
  selectPdf("/nonexistent-folder-of-the-tests/out.pdf");
  prompts().queue(PromptAnswer::messageButton(kIdOk, "The document could not be printed."));
  EXPECT_FALSE(view->print(PrintKind::Direct));
  EXPECT_TRUE(printed().empty());
  // No printer at all: said so, nothing printed.
  PrinterSelection::instance().setSettings(PrinterSettings{});
  prompts().queue(PromptAnswer::messageButton(kIdOk, "No printer is selected."));
  EXPECT_FALSE(view->print(PrintKind::Direct));
}

// A routine that fails half-way (as the route maps may) drops its job: no file is left.
class FailingView : public ShowcaseView {
 public:
  void onPrint(Dc& dc, PrintInfo& info) override {
    ShowcaseView::onPrint(dc, info);
    if (info.currentPage == 2) info.failed = true;
  }
};

TEST_F(ViewPrinting, ARoutineThatFailsHalfWayLeavesNoFile) {
  DocumentTemplate::Parts parts;
  parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
  QPointer<FailingView> failing;
  parts.makeView = [&failing] { return failing = new FailingView(); };
  DocumentTemplate t(std::move(parts));
  ASSERT_NE(t.openDocumentFile(makeFile("long.txt", 90)), nullptr);
  ASSERT_TRUE(failing);
  selectPdf(dir.filePath("failed.pdf"));
  EXPECT_FALSE(failing->print(PrintKind::Direct));
  EXPECT_EQ(failing->printedPages().size(), 2u);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("failed.pdf")));
  EXPECT_EQ(QDir(dir.path()).entryList({"*.part", ".*.part"}, QDir::Files | QDir::Hidden).size(), 0);
  t.closeAllDocuments();
}

TEST_F(ViewPrinting, PrintSetupChangesTheProcesssSelection) {
  prompts().queue(PromptAnswer::pageSetupAccepted([](PrinterSettings& s) {
    s.paper = QPageSize(QPageSize::Letter);
    s.orientation = PageOrientation::Landscape;
  }));
  EXPECT_TRUE(frame->routeCommand(cmd::kFilePrintSetup));
  EXPECT_TRUE(PrinterSelection::instance().settings().paper.isEquivalentTo(QPageSize(QPageSize::Letter)));
  EXPECT_EQ(PrinterSelection::instance().settings().orientation, PageOrientation::Landscape);
  prompts().queue(PromptAnswer::pageSetupCancelled());
  EXPECT_TRUE(frame->routeCommand(cmd::kFilePrintSetup));
  EXPECT_EQ(PrinterSelection::instance().settings().orientation, PageOrientation::Landscape);
}

TEST_F(ViewPrinting, ThePdfTargetOfTheEnvironmentSendsEveryJobThere) {
  const QString pdf = dir.filePath("from the environment.pdf");
  qputenv("PLATFORM_PRINT_PDF", pdf.toLocal8Bit());
  PrinterSelection::instance().refresh();
  qunsetenv("PLATFORM_PRINT_PDF");
  EXPECT_EQ(PrinterSelection::instance().settings().outputFile, pdf);
  EXPECT_TRUE(view->print(PrintKind::Direct));
  EXPECT_TRUE(QFileInfo::exists(pdf));
  // The printable area of a PDF page is the whole sheet.
  const PrinterSettings s = PrinterSelection::instance().settings();
  EXPECT_EQ(s.printableRect(), QRect(QPoint(0, 0), s.pageSizePixels()));
}

}  // namespace
