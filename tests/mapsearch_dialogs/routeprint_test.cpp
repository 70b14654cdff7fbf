// Route printing to PDF files, read back with poppler: the directions listing (" 5:30", the dot
// leader only on two-line instructions, no distance or time on the start and finish rows), the map
// pages (seven rows give one page of five cells, twelve rows two pages; the cells as pdftoppm draws
// them), the page numbers running on across both jobs of one printout, the footer, and a failure
// part way that puts every setting back, aborts its job and says "Printer Error", as paper too
// small for a page's header and one row or one map does.
#include <QImage>
#include <QProcess>

#include <cstdio>
#include <regex>

#include "dialogfixture.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/routeprint.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routedraw.h"
#include "platform/draw/recordingdc.h"
#include "platform/gui/print/printer.h"

using namespace mapengine;
using namespace mapsearch;

namespace {

std::string tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return "<" + program.toStdString() + " failed>";
  return p.readAllStandardOutput().toStdString();
}

int pages(const std::string& pdf) {
  const std::string info = tool("pdfinfo", {QString::fromStdString(pdf)});
  std::smatch m;
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string text(const std::string& pdf) { return tool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}); }

// A directions row as the directions write them: number, class, instruction, name, time, distance,
// speed, bearing, position.
std::string row(int n, const std::string& instruction, const std::string& time, const std::string& miles, double lon,
                double lat) {
  char pos[64];
  std::snprintf(pos, sizeof pos, "%.5f,%.5f", lon, lat);
  return std::to_string(n) + "\tA30\t" + instruction + "\tMAIN ST\r\nTOWN\t" + time + "\t" + miles + "\t45\tN \t" + pos;
}

RoutePrintInput route(int count) {
  RoutePrintInput in;
  in.startLabel = "Saved Start";
  in.finishLabel = "Saved Finish";
  for (int i = 0; i < count; ++i) {
    std::string instruction = i == 0 ? "Start" : i == count - 1 ? "Finish"
                                                               : "Turn Left onto LEG " + std::to_string(i) +
                                                                     " ST\r\nDrive North for 0.4 miles";
    in.rows.push_back(row(i, instruction, i == 0 ? "0" : "05:30:00", "1." + std::to_string(i), -121.8 + i * 0.01, 37.7));
  }
  return in;
}

class Drawer : public RouteMapDrawer {
 public:
  explicit Drawer(dialogtest::FakeFormHost& h) : host(h) {}
  void drawMap(platform::Dc& dc, int w, int h, bool mono) override { host.directDraw(dc, 0, 0, w, h, false, false, mono); }
  bool blackAndWhite() const override { return host.printBlackAndWhite(); }
  dialogtest::FakeFormHost& host;
};

class PrintTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    viewAt(-1900000, 590000, 2);
    pdf = (dir / "route.pdf").string();
    platform::PrinterSettings s;
    s.outputFile = QString::fromStdString(pdf);
    s.paper = QPageSize(QPageSize::Letter);
    s.resolution = 300;
    platform::PrinterSelection::instance().setSettings(s);
  }
  std::string pdf;
};

TEST_F(PrintTest, SevenRowsGiveOnePageOfFiveMapsAndTwelveTwo) {
  Drawer drawer(fake);
  routePrintState().RoutePrintMode = 1;
  ASSERT_TRUE(PrintRoute(route(7), &drawer));
  EXPECT_EQ(pages(pdf), 1);
  EXPECT_EQ(fake.directDraws, 5);
  std::string t = text(pdf);
  EXPECT_TRUE(std::regex_search(t, std::regex("Saved Start +to +Saved Finish"))) << t;
  EXPECT_NE(t.find("Point to Point Directions"), std::string::npos);
  EXPECT_NE(t.find("p.1"), std::string::npos);
  EXPECT_EQ(t.find("p.2"), std::string::npos);
  EXPECT_NE(t.find("Created on"), std::string::npos);
  EXPECT_NE(t.find("Drive Time: 05:30:00"), std::string::npos);
  EXPECT_NE(t.find("Distance: 1.3 mile"), std::string::npos);
  for (int i = 1; i <= 5; ++i) EXPECT_NE(t.find("LEG " + std::to_string(i) + " ST"), std::string::npos) << i;
  EXPECT_EQ(t.find("LEG 6"), std::string::npos);

  // The cells as poppler draws them at 100 dots an inch (a pixel is a logical unit): the map's
  // fill inside each of the five cells, white where a sixth would be, the centre dot black.
  const std::string png = (dir / "page").string();
  tool("pdftoppm", {"-r", "100", "-png", "-f", "1", "-l", "1", QString::fromStdString(pdf), QString::fromStdString(png)});
  QImage page(QString::fromStdString(png + "-1.png"));
  ASSERT_FALSE(page.isNull());
  page.save(QString::fromStdString(std::string(SCREENSHOT_DIR) + "/routemaps.png"));
  const int W = 850 - 8, H = 1100 - 1, UW = W - 24, UH = H - 150;
  const int CW = (UW + 12 + 25) / 2, RH = UH / 3, MW = CW - 50, MH = RH - 75;
  for (int k = 0; k < 6; ++k) {
    const int x = 24 + (k % 2) * CW, y = 75 + (k / 2) * RH;
    const QColor fill = page.pixelColor(x + 12, y + MH / 3);
    if (k < 5) {
      EXPECT_LT(std::abs(fill.green() - 230), 20) << "cell " << k;
      EXPECT_LT(fill.blue(), 220) << "cell " << k;
      EXPECT_LT(page.pixelColor(x + MW / 2, y + MH / 2).lightness(), 60) << "centre dot of cell " << k;
    } else {
      EXPECT_EQ(fill, QColor(Qt::white)) << "no sixth cell";
    }
  }
  // Twelve rows: ten maps over two pages.
  fake.directDraws = 0;
  ASSERT_TRUE(PrintRoute(route(12), &drawer));
  EXPECT_EQ(pages(pdf), 2);
  EXPECT_EQ(fake.directDraws, 10);
  t = text(pdf);
  EXPECT_NE(t.find("p.2"), std::string::npos);
  // Black and white comes from the print dialog's option.
  fake.blackAndWhite = true;
  ASSERT_TRUE(PrintRoute(route(3), &drawer));
  EXPECT_TRUE(fake.lastMono);
}

TEST_F(PrintTest, TheListingAndPageNumbersAcrossBothJobs) {
  Drawer drawer(fake);
  routePrintState().RoutePrintMode = 3;
  routePrintState().TitleU = "Test Drive";
  RoutePrintInput in = route(12);
  in.rows[3] = row(3, "Continue on ONE LINE AVE", "01:05:00", "7.5", -121.7, 37.71);
  ASSERT_TRUE(PrintRoute(in, &drawer));
  const std::string directions = DirectionsPdfPath(pdf);
  ASSERT_EQ(pages(pdf), 2) << "the maps";
  ASSERT_GE(pages(directions), 1) << "the listing, beside the maps";
  const std::string maps = text(pdf), list = text(directions);
  EXPECT_NE(maps.find("p.1"), std::string::npos);
  EXPECT_NE(maps.find("p.2"), std::string::npos);
  EXPECT_NE(list.find("p.3"), std::string::npos) << "the listing's numbers run on from the maps";
  EXPECT_EQ(list.find("p.1 "), std::string::npos);
  EXPECT_NE(list.find("Test Drive"), std::string::npos);
  EXPECT_NE(list.find("From: Saved Start"), std::string::npos);
  EXPECT_TRUE(std::regex_search(list, std::regex("To +: Saved Finish"))) << list;
  EXPECT_NE(list.find("Driving Directions"), std::string::npos);
  EXPECT_NE(list.find("Shortest Route:"), std::string::npos);
  // Line by line: two-line instructions get a dot leader and the time without seconds, the
  // one-line one no leader; the start and finish rows no distance or time.
  std::vector<std::string> lines;
  for (size_t a = 0, b; a < list.size(); a = b + 1) {
    b = list.find('\n', a);
    if (b == std::string::npos) b = list.size();
    lines.push_back(list.substr(a, b - a));
  }
  auto lineOf = [&](const std::string& what) {
    for (const std::string& l : lines)
      if (l.find(what) != std::string::npos) return l;
    return std::string();
  };
  const std::string leg1 = lineOf("Turn Left onto LEG 1 ST");
  EXPECT_NE(leg1.find("....."), std::string::npos) << leg1;
  EXPECT_NE(leg1.find(" 5:30"), std::string::npos) << leg1;
  EXPECT_EQ(leg1.find("05:30"), std::string::npos) << leg1;
  EXPECT_NE(leg1.find("1.1"), std::string::npos) << leg1;
  const std::string one = lineOf("Continue on ONE LINE AVE");
  EXPECT_EQ(one.find(".."), std::string::npos) << one;
  EXPECT_NE(one.find(" 1:05"), std::string::npos) << one;
  const std::string start = lineOf("Start");
  EXPECT_EQ(start.find("0"), std::string::npos) << start;
  const std::string finish = lineOf("Finish");
  EXPECT_EQ(finish.find("1.11"), std::string::npos) << finish;
  EXPECT_EQ(routePrintState().PrintPageCount, 2 + pages(directions));
}

TEST_F(PrintTest, AFailurePutsEverySettingBack) {
  Drawer drawer(fake);
  routePrintState().RoutePrintMode = 3;
  RouteSettings& rs = routeSettings();
  rs.HighlightType = 3;
  rs.HighlightColor = 0x123456;
  const TViewRec before = CurView();
  fake.failAfterDraws = 2;
  EXPECT_FALSE(PrintRoute(route(7), &drawer));
  EXPECT_EQ(fake.messages, std::vector<std::string>{"Printer Error"});
  EXPECT_FALSE(routePrintState().RoutePrintBusy);
  EXPECT_TRUE(routeDrawState().RouteBandOn);
  EXPECT_FALSE(renderState().options.Printing);
  EXPECT_TRUE(renderState().options.PrintShading);
  EXPECT_EQ(rs.HighlightType, 3);
  EXPECT_EQ(rs.HighlightColor, 0x123456u);
  EXPECT_EQ(CurView(), before) << "the maps moved the view";
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "the job was dropped";
  EXPECT_FALSE(std::filesystem::exists(DirectionsPdfPath(pdf))) << "the listing did not print after the failure";
  // No printer and no file: the listing fails the same way.
  fake.messages.clear();
  platform::PrinterSelection::instance().setSettings(platform::PrinterSettings{});
  routePrintState().RoutePrintMode = 2;
  EXPECT_FALSE(PrintRoute(route(4), &drawer));
  EXPECT_EQ(fake.messages, std::vector<std::string>{"Printer Error"});
  EXPECT_FALSE(routePrintState().RoutePrintBusy);
}

TEST_F(PrintTest, PaperTooSmallForAPageFailsTheJobAndWritesNothing) {
  Drawer drawer(fake);
  auto paper = [&](const QPageSize& size, platform::PageOrientation o) {
    platform::PrinterSettings s = platform::PrinterSelection::instance().settings();
    s.paper = size;
    s.orientation = o;
    platform::PrinterSelection::instance().setSettings(s);
  };
  const auto landscape = platform::PageOrientation::Landscape, portrait = platform::PageOrientation::Portrait;
  // Paper the print dialog offers that holds neither the listing's first-page header and a row
  // nor a map cell: each printout fails with the printer error and leaves no file behind.
  const struct {
    const char* what;
    QPageSize size;
    platform::PageOrientation orientation;
  } small[] = {
      {"A7 landscape", QPageSize(QPageSize::A7), landscape},
      {"3 x 5 index card", QPageSize(QSizeF(5, 3), QPageSize::Inch), portrait},
      {"2 x 4 label", QPageSize(QSizeF(4, 2), QPageSize::Inch), portrait},
      {"1 inch label", QPageSize(QSizeF(2.5, 1), QPageSize::Inch), portrait},
  };
  for (const auto& c : small) {
    paper(c.size, c.orientation);
    for (int mode : {2, 1, 3}) {
      std::filesystem::remove(pdf);
      std::filesystem::remove(DirectionsPdfPath(pdf));
      fake.messages.clear();
      routePrintState().RoutePrintMode = mode;
      EXPECT_FALSE(PrintRoute(route(7), &drawer)) << c.what << " mode " << mode;
      EXPECT_EQ(fake.messages, std::vector<std::string>{"Printer Error"}) << c.what << " mode " << mode;
      EXPECT_FALSE(std::filesystem::exists(pdf)) << c.what << " mode " << mode;
      EXPECT_FALSE(std::filesystem::exists(DirectionsPdfPath(pdf))) << c.what << " mode " << mode;
      EXPECT_FALSE(routePrintState().RoutePrintBusy);
    }
  }
  // A 4 x 6 card in landscape holds both: the listing runs over several pages and keeps every row.
  paper(QPageSize(QSizeF(4, 6), QPageSize::Inch), landscape);
  fake.messages.clear();
  routePrintState().RoutePrintMode = 2;
  ASSERT_TRUE(PrintRoute(route(12), &drawer));
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_GT(pages(pdf), 1);
  const std::string list = text(pdf);
  for (int i = 1; i <= 10; ++i) EXPECT_NE(list.find("LEG " + std::to_string(i) + " ST"), std::string::npos) << i;
  EXPECT_NE(list.find("Finish"), std::string::npos);
  std::filesystem::remove(pdf);
  routePrintState().RoutePrintMode = 1;
  ASSERT_TRUE(PrintRoute(route(7), &drawer));
  EXPECT_EQ(pages(pdf), 1);
}

TEST(PrintPage, ANarrowFooterShrinksItsFontAndKeepsItsLines) {
  platform::RecordingDc dc({2000, 2000}, true, 100);
  routePrintState().PrintPageCount = 4;
  routePrintState().TitleU = "Mine";
  PrintFont(8, false);
  dc.selectFont(PrintFont(8, false, false));
  const int notice = dc.textExtent(kPrintNotice).width;
  auto fontOfNotice = [&] {
    std::string font;
    for (const std::string& l : dc.lines()) {
      if (l.rfind("SelectFont", 0) == 0) font = l;
      if (l.find("TextOut") == 0 && l.find("Street data") != std::string::npos) return font;
    }
    return std::string();
  };
  dc.clear();
  PrintPageFooter(dc, 0, notice * 2, 8, 500, "today");
  EXPECT_NE(fontOfNotice().find("font(-8 "), std::string::npos) << fontOfNotice();
  EXPECT_NE(dc.text().find("TextOut 0,496 \"Mine\""), std::string::npos) << dc.text();
  EXPECT_EQ(routePrintState().PrintPageCount, 5);
  EXPECT_NE(dc.text().find("\"p.5\""), std::string::npos);
  dc.clear();
  PrintPageFooter(dc, 0, notice, 8, 500, "today");
  EXPECT_NE(fontOfNotice().find("font(-6 "), std::string::npos) << "notice x 13 / 10 must fit: " << fontOfNotice();
  EXPECT_NE(dc.text().find("TextOut 0,496 \"Mine\""), std::string::npos) << "the title keeps its place";
  EXPECT_NE(dc.text().find("TextOut 0,504"), std::string::npos) << "the notice keeps its place";
  EXPECT_NE(dc.text().find("\"Created on today\""), std::string::npos);
  EXPECT_EQ(ListingTime("05:30:00"), " 5:30");
  EXPECT_EQ(ListingTime("12:05"), "12");
}

}  // namespace
