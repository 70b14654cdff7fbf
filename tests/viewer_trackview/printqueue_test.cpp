// The track view printed the way a user prints it: File > Print over the real map control, the
// print dialog accepted on the system's default printer (here the PDF queue of a private CUPS
// scheduler), never a PDF file the program names. The queue's PDF holds the title and period
// lines and the track in its colours; a queue that refuses the job is reported to the user.
#include <gtest/gtest.h>

#include <optional>

#include "platform/gui/dialog.h"
#include "platform/gui/frame/commands.h"
#include "platform/gui/print/printer.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "tests/support/printqueue.h"
#include "tests/viewer_trackview/realcontrolfixture.h"

using namespace tvtest;
using namespace tvfix;

namespace {

class TrackViewOnAQueue : public RealControl {
 protected:
  void SetUp() override {
    std::string whyNot;
    printQueue = &testsupport::programPrintQueue(&whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << "no private print queue: " << whyNot;
    RealControl::SetUp();
  }
  void TearDown() override {
    if (!printQueue || !prompts) return;
    printQueue->setAccepting(true);
    RealControl::TearDown();
  }
  // File > Print: the print dialog takes the default printer as it stands, then the title; then
  // the message the user is shown, when one is expected.
  void printWithTitle(const QString& title, std::optional<platform::PromptAnswer> message = {}) {
    queue(platform::PromptAnswer::printAccepted());
    queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [title](platform::Window& w) {
      static_cast<platform::Dialog&>(w).item(recorder::CPrintTitleDlg::kIdTitle).setText(title);
    }));
    if (message) queue(*message);
    frame().routeCommand(platform::cmd::kFilePrint);
  }
  testsupport::PrivatePrintQueue* printQueue = nullptr;
};

}  // namespace

TEST_F(TrackViewOnAQueue, FilePrintReachesTheQueueWithTitlePeriodAndTrack) {
  ASSERT_TRUE(start());
  platform::PrinterSelection::instance().refresh();
  ASSERT_EQ(platform::PrinterSelection::instance().settings().printerName.toStdString(),
            testsupport::PrivatePrintQueue::queueName());
  const auto city = data / "city.qrv";
  ASSERT_TRUE(pointgen::writeFile(city.string(), pointgen::generate(threeCityDays(9000))));
  viewer::CNimbrelView* view = open(city);
  ASSERT_NE(view, nullptr);
  settle(100);
  printWithTitle("Queue days");
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);

  const auto pdf = data / "queue.pdf";
  std::string why;
  ASSERT_TRUE(printQueue->takeOutput(pdf, 120, &why)) << why;
  const std::string text =
      QString::fromStdString(programOutput("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"}))
          .simplified()
          .toStdString();
  std::string first;
  view->GetDocument()->store().FormatLongDate(0, 0, first, 0);
  EXPECT_NE(text.find("Queue days"), std::string::npos) << text;
  EXPECT_NE(text.find("Start: " + first), std::string::npos) << text;
  EXPECT_NE(text.find("End: "), std::string::npos) << text;
  const std::string base = (data / "queue-page").string();
  programOutput("pdftoppm", {"-r", "60", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                             QString::fromStdString(base)});
  const QImage page(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(page.isNull());
  int track = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      track += (c.red() < 60 && c.green() > 200 && c.blue() > 200) || (c.red() > 200 && c.green() < 60 && c.blue() > 200);
    }
  EXPECT_GT(track, 100) << "the track in its colours";
}

TEST_F(TrackViewOnAQueue, ARefusingQueueIsReportedToTheUser) {
  ASSERT_TRUE(start());
  const auto city = data / "city.qrv";
  ASSERT_TRUE(pointgen::writeFile(city.string(), pointgen::generate(threeCityDays(3000))));
  ASSERT_NE(open(city), nullptr);
  settle(100);
  const int before = printQueue->completedJobs();
  ASSERT_TRUE(printQueue->setAccepting(false));
  printWithTitle("Refused days",
                 platform::PromptAnswer::messageButton(platform::kIdOk, testsupport::PrivatePrintQueue::queueName()));
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u) << "the user was told";
  EXPECT_EQ(printQueue->completedJobs(), before);
}
