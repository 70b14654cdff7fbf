// A route's directions printed the way a user prints them: to the system's default printer, here
// the PDF queue of a private CUPS scheduler, never to a file the program names. The queue's PDF
// holds the listing; a queue that refuses the job ends the printout with "Printer Error".
#include <QProcess>

#include <regex>

#include "dialogfixture.h"
#include "mapcontrol/search/dialogs/routeprint.h"
#include "mapcontrol/search/printpage.h"
#include "platform/gui/print/printer.h"
#include "tests/support/printqueue.h"
#include "tests/support/testfiles.h"

using namespace mapsearch;

namespace {

std::string pdfText(const std::filesystem::path& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  p.waitForFinished(120000);
  return p.readAllStandardOutput().toStdString();
}

// Start, one turn and the finish, as the directions write their rows.
RoutePrintInput threeRows() {
  RoutePrintInput in;
  in.startLabel = "Harbour Gate";
  in.finishLabel = "Ferry Pier";
  in.rows = {"0\tA30\tStart\tMAIN ST\r\nTOWN\t0\t0.0\t45\tN \t-121.80000,37.70000",
             "1\tA30\tTurn Left onto QUAY ST\r\nDrive North for 0.4 miles\tMAIN ST\r\nTOWN\t05:30:00\t1.4\t45\tN \t"
             "-121.79000,37.70000",
             "2\tA30\tFinish\tMAIN ST\r\nTOWN\t05:30:00\t1.4\t45\tN \t-121.78000,37.70000"};
  return in;
}

class RoutePrintOnAQueue : public DialogTest {
 protected:
  void SetUp() override {
    std::string whyNot;
    queue = &testsupport::programPrintQueue(&whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << "no private print queue: " << whyNot;
    DialogTest::SetUp();
    out = testsupport::scratchDir("route-printqueue", "out");
    saved = routePrintState();
    routePrintState().RoutePrintMode = 2;  // the directions
    routePrintState().TitleP = "Quay run";
    platform::PrinterSelection::instance().refresh();
    ASSERT_EQ(platform::PrinterSelection::instance().settings().printerName.toStdString(),
              testsupport::PrivatePrintQueue::queueName());
  }
  void TearDown() override {
    if (!queue || !prompts) return;
    routePrintState() = saved;
    queue->setAccepting(true);
    DialogTest::TearDown();
  }
  testsupport::PrivatePrintQueue* queue = nullptr;
  std::filesystem::path out;
  RoutePrintState saved;
};

TEST_F(RoutePrintOnAQueue, TheQueuesPdfHoldsTheDirections) {
  ASSERT_TRUE(PrintRoute(threeRows(), nullptr));
  EXPECT_TRUE(fake.messages.empty());
  const std::filesystem::path pdf = out / "directions.pdf";
  std::string why;
  ASSERT_TRUE(queue->takeOutput(pdf, 120, &why)) << why;
  const std::string t = pdfText(pdf);
  EXPECT_NE(t.find("Quay run"), std::string::npos) << t;
  EXPECT_NE(t.find("Driving Directions"), std::string::npos) << t;
  EXPECT_NE(t.find("From: Harbour Gate"), std::string::npos) << t;
  EXPECT_TRUE(std::regex_search(t, std::regex("Turn Left onto QUAY ST.* 5:30"))) << t;
}

TEST_F(RoutePrintOnAQueue, ARefusingQueueEndsWithPrinterErrorAndPrintsNothing) {
  const int before = queue->completedJobs();
  ASSERT_TRUE(queue->setAccepting(false));
  EXPECT_FALSE(PrintRoute(threeRows(), nullptr));
  EXPECT_EQ(fake.messages, std::vector<std::string>{"Printer Error"});
  EXPECT_EQ(queue->completedJobs(), before);
}

}  // namespace
