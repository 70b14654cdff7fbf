// The map page printed the way a user prints it: the print dialog's Print on a real map object of
// the synthetic city, to the system's default printer, which here is the PDF queue of a private
// CUPS scheduler. The queue's PDF holds the title, the footer and the city in colour; a queue
// that refuses the job is reported to the user and the print is not counted as done.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/mapdialogs.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/search/printpage.h"
#include "mapobjectfixture.h"
#include "platform/gui/print/printer.h"
#include "tests/support/printqueue.h"
#include "tests/support/testfiles.h"

using namespace mapcontrol;
using namespace dialogtest;

namespace {

class MapPageOnAQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    queue = &testsupport::programPrintQueue(&whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << "no private print queue: " << whyNot;
    widgettest::ensureApp();
    ::setenv("GEODREL40_DATA_DIR", SYNTHETIC_DIR, 1);
    mapengine::engine().stop();
    resetMapServices();
    prompts = std::make_unique<widgettest::Prompts>();
    dir = testsupport::scratchDir("mapcontrol-printqueue", "out");
    saved = printSettings();
    savedRoute = mapsearch::routePrintState();
    SetPrintMarginsInches({0.5, 0.5, 0.5, 0.5});
    // The ordinary selection: nothing chosen, so the system's default printer.
    platform::PrinterSelection::instance().refresh();
    ASSERT_EQ(platform::PrinterSelection::instance().settings().printerName.toStdString(),
              testsupport::PrivatePrintQueue::queueName());
  }
  void TearDown() override {
    if (!prompts) return;
    printSettings() = saved;
    mapsearch::routePrintState() = savedRoute;
    prompts.reset();
    map.reset();
    EXPECT_EQ(TVxObject::instanceCount(), 0);
    queue->setAccepting(true);
  }
  void pressPrint() {
    prompts->service().queue(platform::PromptAnswer::dialogButton(TPrintdlg::IdPrint, [](platform::Window& w) {
      dynamic_cast<TPrintdlg&>(w).item(TPrintdlg::IdBlackWhite).setCheck(0);
    }));
  }
  testsupport::PrivatePrintQueue* queue = nullptr;
  std::unique_ptr<widgettest::Prompts> prompts;
  std::unique_ptr<TVxObject> map;
  std::filesystem::path dir;
  PrintSettings saved;
  mapsearch::RoutePrintState savedRoute;
};

TEST_F(MapPageOnAQueue, TheQueuesPdfHoldsTitleFooterAndTheCityInColour) {
  map = std::make_unique<TVxObject>();
  map->setBevelOuter(TBevelCut::None);
  mapobjecttest::showAndPaint(*map, 320, 240);
  map->setMagnitude(12);
  mapsearch::routePrintState().TitleP = "Synthetic city centre";
  pressPrint();
  ASSERT_TRUE(PrintMap(*map).ok());

  const std::filesystem::path pdf = dir / "map.pdf";
  std::string why;
  ASSERT_TRUE(queue->takeOutput(pdf, 120, &why)) << why;
  const std::string text = runProgram("pdftotext", {"-layout", pdf.string(), "-"});
  EXPECT_NE(text.find("Synthetic city centre"), std::string::npos) << text;
  EXPECT_NE(text.find("Created on"), std::string::npos) << text;
  const std::string base = (dir / "page").string();
  runProgram("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf.string(), base});
  const QImage page = QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  std::set<QRgb> inside;
  bool coloured = false;
  for (int y = page.height() / 4; y < page.height() * 3 / 4; ++y)
    for (int x = page.width() / 4; x < page.width() * 3 / 4; ++x) {
      const QRgb p = page.pixel(x, y);
      inside.insert(p);
      coloured = coloured || std::abs(qRed(p) - qGreen(p)) > 8 || std::abs(qGreen(p) - qBlue(p)) > 8;
    }
  EXPECT_GE(inside.size(), 3u) << "the city is drawn";
  EXPECT_TRUE(coloured);
}

TEST_F(MapPageOnAQueue, ARefusingQueueIsReportedAndNothingCountsAsPrinted) {
  map = std::make_unique<TVxObject>();
  map->setBevelOuter(TBevelCut::None);
  mapobjecttest::showAndPaint(*map, 320, 240);
  const int before = queue->completedJobs();
  ASSERT_TRUE(queue->setAccepting(false));
  pressPrint();
  prompts->service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, testsupport::PrivatePrintQueue::queueName()));
  EXPECT_FALSE(PrintMap(*map).ok());
  EXPECT_EQ(prompts->service().pendingAnswers(), 0u) << "the user was told";
  EXPECT_EQ(queue->completedJobs(), before);
}

}  // namespace
