// The print dialog's geometry, spins, drags, pages and set-up, and the map printout checked in the
// PDF it writes with poppler's pdftotext and pdftoppm.
#include "mapcontrol/control/dialogs/tprintdlg.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>

#include <cmath>
#include <filesystem>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/execprint.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/gui/print/printer.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::kIdCancel;
using platform::Rect;

namespace {

// Checks the print dialog from its plain arithmetic up to the page it prints. The geometry tests
// call the layout, spin and hit functions with fixed numbers. The PrintTest ones first queue an
// answer, which is a callback on the open dialog plus the button that ends it, and then call
// ShowPage or ExecPrint, which uses it up. The printer selection, print settings and route print
// state are shared by the whole process, so the fixture points printing at a PDF in the temporary
// directory and puts the shared state back afterwards. Page tests read that PDF back as text or as
// an image and measure it.
class PrintTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The copies are taken before selectPdf and the test body change anything, so TearDown can
    // give back the values from before the test.
    saved = printSettings();
    savedRoute = mapsearch::routePrintState();
    pdf = temp.path().toStdString() + "/map.pdf";
    selectPdf(platform::PageOrientation::Portrait);
  }
  void TearDown() override {
    printSettings() = saved;
    mapsearch::routePrintState() = savedRoute;
    // Default settings mean that no printer is chosen. Without this reset the next test in the
    // process would inherit a PDF path inside this test's temporary directory.
    platform::PrinterSelection::instance().setSettings(platform::PrinterSettings{});
    DialogTest::TearDown();
  }
  // At the default 100 dots per inch a portrait Letter page is 850 by 1100 device pixels, so half
  // an inch is 50 of them and an image from pdfPage(100) can be compared with device coordinates
  // one to one.
  void selectPdf(platform::PageOrientation o, int dpi = 100) {
    platform::PrinterSettings s;
    s.outputFile = QString::fromStdString(pdf);
    s.paper = QPageSize(QPageSize::Letter);
    s.orientation = o;
    s.resolution = dpi;
    platform::PrinterSelection::instance().setSettings(s);
  }
  std::string pdfText() { return runProgram("pdftotext", {"-layout", pdf, "-"}); }
  // Renders page 1 only. With -singlefile pdftoppm adds no page number, so the result is exactly
  // page.png. If that file can't be read the image is null, which callers notice by checking its
  // size or isNull before they read pixels.
  QImage pdfPage(int dpi) {
    const std::string base = temp.path().toStdString() + "/page";
    runProgram("pdftoppm", {"-r", std::to_string(dpi), "-png", "-f", "1", "-l", "1", "-singlefile", pdf, base});
    return QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
  }
  PrintSettings saved;
  mapsearch::RoutePrintState savedRoute;
  std::string pdf;
};

// The portrait paper is 143 - 41 = 102 pixels wide and 133 high. The inner size leaves out 8
// pixels on each side, giving 86 by 117, and margins are scaled on that inner part: 86 pixels
// stand for 8.5 inches and 117 for 11.
TEST(PrintGeometry, MarginsPlaceTheRectangleOnThePaperPicture) {
  const PaperLayout portrait = LayoutPaper(185, 173, false, 8.5, 11);
  EXPECT_EQ(portrait.paper, (Rect{41, 20, 143, 153}));
  EXPECT_EQ(portrait.innerWidth, 86);
  EXPECT_EQ(portrait.innerHeight, 117);
  const PaperLayout landscape = LayoutPaper(185, 173, true, 11, 8.5);
  EXPECT_EQ(landscape.paper, (Rect{20, 30, 165, 142}));
  EXPECT_EQ(landscape.innerWidth, 129);
  EXPECT_EQ(landscape.innerHeight, 96);
  struct Case {
    std::array<double, 4> margins;  // left, right, top, bottom
    bool maximized;
    Rect expect;
  } cases[] = {
      {{0.25, 0.25, 0.25, 0.25}, false, {52, 31, 132, 142}},
      {{1, 0.5, 2, 0}, false, {59, 49, 130, 145}},
      {{1, 0.5, 2, 0}, true, {49, 28, 135, 145}},
      {{0, 0, 0, 0}, false, {49, 28, 135, 145}},
  };
  // A margin of 0.25 inch is 0.25 * 86 / 8.5 = 2.53 pixels across, so the left edge is 41 + 8 +
  // 2.53, rounded to 52, and the right one 143 - 8 - 2.53, rounded to 132. Down the page it is
  // 2.66 pixels, which gives 31 and 142.
  for (const Case& c : cases) {
    const Rect r = MarginRect(portrait, c.margins, c.maximized);
    EXPECT_EQ(r, c.expect) << c.margins[0] << " " << c.margins[2];
    // A maximized rectangle fills the inner paper whatever the margins are, so they can't be
    // worked back from it: here 1, 0.5 and 2 would come back as 0.
    if (c.maximized) continue;
    // And back, to within a pixel of the picture.
    const std::array<double, 4> m = MarginsOfRect(portrait, r);
    // Edges sit on whole pixels, so a margin comes back changed by the rounding. One pixel is
    // about 0.1 inch (8.5 / 86 across, 11 / 117 down), and the tolerance of 0.128 covers that in
    // both directions.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(m[i], c.margins[i], 11.0 / 86) << i;
  }
  // A page size of zero or NaN becomes 1 inch, so the scaling from inches to pixels still has a
  // usable divisor.
  const PaperLayout none = LayoutPaper(185, 173, false, 0, std::nan(""));
  EXPECT_EQ(none.pageWidthIn, 1);
  EXPECT_EQ(none.pageHeightIn, 1);
}

// A click moves the value by a quarter inch and the result lands on a multiple of 0.25: 1.13 up is
// 1.38, which rounds to 1.5, and 2.6 down is 2.35, which rounds to 2.25. The limits apply after
// the step, so -7 up gives 0 and not 0.25. Text that is no number counts as 0.
TEST(PrintGeometry, SpinsRoundToQuarterInchesWithinZeroToFour) {
  struct Case {
    const char* text;
    bool up;
    double result;
  } cases[] = {{"3.9", true, 4},    {"0.1", false, 0},  {"4", true, 4},     {"0", false, 0},     {"1.13", true, 1.5},
               {"2.6", false, 2.25}, {"abc", true, 0.25}, {"", false, 0},    {"-7", true, 0},  {"1e300", true, 4}};
  for (const Case& c : cases) EXPECT_EQ(SpinMargin(c.text, c.up), c.result) << c.text << (c.up ? " up" : " down");
  // Typed text follows other rules than the spins: blank means 0, a negative number is raised to
  // 0, and 0.75 is taken as it is. The second argument is the margin that stays when the text
  // can't be read.
  EXPECT_EQ(MarginOfText("", 0.5), 0);
  EXPECT_EQ(MarginOfText("  ", 0.5), 0);
  EXPECT_EQ(MarginOfText("0.75", 0.5), 0.75);
  EXPECT_EQ(MarginOfText("-1", 0.5), 0);
  EXPECT_EQ(MarginOfText("one inch", 0.5), 0.5) << "text that is no number keeps the margin";
}

// Each edge has a band of three pixels on both sides. For the left edge at 50, x from 47 to 53
// grabs it, 54 already moves the whole rectangle and 46 hits nothing. Where two bands cross, the
// corner wins, as at 132,28.
TEST(PrintGeometry, DragHitsWithinThreePixelsOfTheEdges) {
  const Rect r{50, 30, 130, 140};
  struct Case {
    int x, y;
    DragPart part;
  } cases[] = {
      {53, 80, DragPart::Left},     {54, 80, DragPart::Move},      {47, 80, DragPart::Left},
      {46, 80, DragPart::None},     {127, 80, DragPart::Right},    {133, 80, DragPart::Right},
      {134, 80, DragPart::None},    {90, 27, DragPart::Top},       {90, 26, DragPart::None},
      {90, 143, DragPart::Bottom},  {90, 144, DragPart::None},     {50, 30, DragPart::TopLeft},
      {132, 28, DragPart::TopRight}, {48, 142, DragPart::BottomLeft}, {130, 140, DragPart::BottomRight},
      {90, 90, DragPart::Move},
  };
  for (const Case& c : cases) EXPECT_EQ(HitMarginRect(r, c.x, c.y), c.part) << c.x << "," << c.y;
}

TEST_F(PrintTest, ShowPageSetsTheFormHeightAndEachPageStoresItsOwnSettings) {
  SetPrintMarginsInches({0.25, 0.25, 0.25, 0.25});
  // RoutePrintMode is a set of bits: 1 checks the maps box and 2 the directions box. Checking
  // directions as well therefore stores 3.
  mapsearch::routePrintState().RoutePrintMode = 1;
  TPrintdlg route(&host, host.dialogParent());
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg& d) {
    EXPECT_EQ(d.formHeight(), 250);
    EXPECT_EQ(d.height(), 250 - TPrintdlg::kFrameHeight);
    EXPECT_TRUE(d.page(TPrintdlg::PageRoute)->isVisibleTo(&d));
    EXPECT_FALSE(d.page(TPrintdlg::PageMap)->isVisibleTo(&d));
    EXPECT_EQ(d.item(TPrintdlg::IdRouteMaps).check(), 1);
    EXPECT_EQ(d.item(TPrintdlg::IdDirections).check(), 0);
    d.item(TPrintdlg::IdDirections).setCheck(1);
    d.item(TPrintdlg::IdTitle).setText("Route to the lake");
    // The control exists on the hidden page too, so its text can be set. Print must store only the
    // shown page's settings, and the left margin has to stay 0.25.
    d.item(TPrintdlg::IdLeft).setText("2");  // not on this page
  });
  EXPECT_EQ(route.ShowPage(TPrintdlg::PageRoute), 1);
  EXPECT_EQ(mapsearch::routePrintState().RoutePrintMode, 3);
  EXPECT_EQ(mapsearch::routePrintState().TitleP, "Route to the lake");
  EXPECT_EQ(PrintMarginsInches()[0], 0.25);

  TPrintdlg map(&host, host.dialogParent());
  // The second dialog opens on what the first one stored: the title is shared by both pages, while
  // the margin is still the untouched 0.25, shown with three decimals.
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg& d) {
    EXPECT_EQ(d.formHeight(), 387);
    EXPECT_EQ(d.height(), 387 - TPrintdlg::kFrameHeight);
    EXPECT_EQ(d.item(TPrintdlg::IdLeft).text(), "0.250");
    EXPECT_EQ(d.item(TPrintdlg::IdTitle).text(), "Route to the lake");
    d.item(TPrintdlg::IdLeft).setText("1");
    d.item(TPrintdlg::IdBottom).setText("");
    d.item(TPrintdlg::IdRight).setText("wide");
    d.item(TPrintdlg::IdMaximized).setCheck(1);
    d.item(TPrintdlg::IdShading).setCheck(0);
    d.item(TPrintdlg::IdDirections).setCheck(0);  // not on this page
  });
  EXPECT_EQ(map.ShowPage(TPrintdlg::PageMap), 1);
  // The array runs left, right, top, bottom, so m[1] is the right margin given as "wide" and m[3]
  // the emptied bottom one.
  const std::array<double, 4> m = PrintMarginsInches();
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 0.25) << "a margin that is no number stays";
  EXPECT_EQ(m[3], 0) << "an empty margin is 0";
  EXPECT_TRUE(printSettings().maximized);
  EXPECT_FALSE(printSettings().shading);
  EXPECT_EQ(mapsearch::routePrintState().RoutePrintMode, 3);
}

// Text, a spin click and check boxes with their commands are all used before the cancel. Handlers
// that run while the dialog is open may change only its own controls and must leave the stored
// settings for Print to write.
TEST_F(PrintTest, CancelLeavesEverySettingAsItWas) {
  SetPrintMarginsInches({0.25, 0.5, 0.75, 1});
  const PrintSettings before = printSettings();
  const mapengine::ShortStr title = mapsearch::routePrintState().TitleP;
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [](TPrintdlg& d) {
    d.item(TPrintdlg::IdLeft).setText("3");
    d.spin(2, true);
    d.item(TPrintdlg::IdTitle).setText("Changed my mind");
    d.item(TPrintdlg::IdShading).setCheck(0);
    d.command(TPrintdlg::IdShading);
    d.item(TPrintdlg::IdBlackWhite).setCheck(0);
    d.command(TPrintdlg::IdBlackWhite);
  });
  EXPECT_EQ(dialog.ShowPage(TPrintdlg::PageMap), 2);
  EXPECT_EQ(PrintMarginsInches(), (std::array<double, 4>{0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(mapsearch::routePrintState().TitleP, title);
  EXPECT_EQ(printSettings().shading, before.shading);
  EXPECT_EQ(printSettings().blackWhite, before.blackWhite);
}

TEST_F(PrintTest, SpinButtonsAndThePrinterLine) {
  // The printable size is the page less its margins: 8.5 - 3.9 - 0.1 = 4.5 across and 11 - 0.25 -
  // 0.25 = 10.5 down.
  SetPrintMarginsInches({3.9, 0.1, 0.25, 0.25});
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [&](TPrintdlg& d) {
    EXPECT_EQ(d.item(TPrintdlg::IdPrinter).text().toStdString(), "PDF file " + pdf);
    EXPECT_EQ(d.item(TPrintdlg::IdSize).text(), "8.500 x 11.000 in.");
    EXPECT_EQ(d.item(TPrintdlg::IdPrintable).text(), "4.500x10.500");
    // Spin numbers don't follow the order of the margin array: 1 is left but 4 is right. A press
    // near the top of the button, at y 3, steps up and one near the bottom, at y 17, steps down.
    Tspdbtn* left = d.spinButton(1);
    widgettest::press(left, QPoint(8, 3));
    widgettest::release(left, QPoint(8, 3));
    EXPECT_EQ(d.item(TPrintdlg::IdLeft).text(), "4");
    Tspdbtn* right = d.spinButton(4);
    widgettest::press(right, QPoint(8, 17));
    widgettest::release(right, QPoint(8, 17));
    EXPECT_EQ(d.item(TPrintdlg::IdRight).text(), "0");
    // The width is unchanged because the two steps cancel out: 8.5 - 4 - 0 is again 4.5.
    EXPECT_EQ(d.item(TPrintdlg::IdPrintable).text(), "4.500x10.500");
  });
  dialog.ShowPage(TPrintdlg::PageMap);

  platform::PrinterSelection::instance().setSettings(platform::PrinterSettings{});
  TPrintdlg none(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [](TPrintdlg& d) {
    EXPECT_EQ(d.item(TPrintdlg::IdPrinter).text(), "None Loaded");
    EXPECT_EQ(d.item(TPrintdlg::IdSize).text(), "");
    // With no printer there is no paper size to ask for, so the page width falls back to 1 inch
    // and the size text stays empty.
    EXPECT_EQ(d.pageWidthIn(), 1);
  });
  none.ShowPage(TPrintdlg::PageMap);
}

TEST_F(PrintTest, DraggingMovesMarginsAndMaximizedIgnoresPresses) {
  SetPrintMarginsInches({0.25, 0.25, 0.25, 0.25});
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [](TPrintdlg& d) {
    PaperPicture* p = d.paper();
    const PaperLayout& l = p->layout();
    const Rect r = p->marginRect();
    // The left edge 20 pixels to the right.
    const int y = (r.top + r.bottom) / 2;
    // The press is two pixels off the edge and still grabs it. The edge then moves by the distance
    // the pointer travels, 20 pixels, and doesn't jump to the pointer.
    widgettest::press(p, QPoint(r.left + 2, y));
    EXPECT_EQ(p->grabbed(), DragPart::Left);
    widgettest::move(p, QPoint(r.left + 22, y));
    widgettest::release(p, QPoint(r.left + 22, y));
    EXPECT_EQ(p->marginRect().left, r.left + 20);
    // This is the margin formula backwards: pixels from the inner left border, times the page
    // width in inches, over the inner width. The tolerance is half of the last decimal that the
    // text shows.
    const double expect = l.pageWidthIn * (r.left + 20 - l.paper.left - 8) / l.innerWidth;
    EXPECT_NEAR(d.item(TPrintdlg::IdLeft).text().toDouble(), expect, 0.0005);
    EXPECT_EQ(d.item(TPrintdlg::IdTop).text(), "0.250") << "only the dragged margin changes";
    // The whole rectangle moved as far as the paper lets it: down and right to the inner corner.
    const Rect before = p->marginRect();
    // The press has to be inside the rectangle and more than three pixels from its edges, or it
    // would resize instead of move. The target lies far outside the paper, so the move must stop
    // at the border with the size kept.
    widgettest::press(p, QPoint(100, 90));
    EXPECT_EQ(p->grabbed(), DragPart::Move);
    widgettest::move(p, QPoint(400, 400));
    widgettest::release(p, QPoint(400, 400));
    EXPECT_EQ(p->marginRect().right, l.paper.right - 8);
    EXPECT_EQ(p->marginRect().bottom, l.paper.bottom - 8);
    EXPECT_EQ(p->marginRect().width(), before.width());
    EXPECT_EQ(d.item(TPrintdlg::IdRight).text(), "0.000");
    EXPECT_EQ(d.item(TPrintdlg::IdBottom).text(), "0.000");
    // More than three pixels outside the rectangle starts no drag.
    const Rect now = p->marginRect();
    widgettest::press(p, QPoint(now.left - 4, (now.top + now.bottom) / 2));
    EXPECT_EQ(p->grabbed(), DragPart::None);
    widgettest::release(p, QPoint(now.left - 4, (now.top + now.bottom) / 2));
    // Maximized: the whole inner paper, and presses do nothing.
    d.item(TPrintdlg::IdMaximized).setCheck(1);
    // Setting the check only changes the box; the command is what a click sends and makes the
    // dialog act on it.
    d.command(TPrintdlg::IdMaximized);
    EXPECT_EQ(p->marginRect(), (Rect{l.paper.left + 8, l.paper.top + 8, l.paper.right - 8, l.paper.bottom - 8}));
    // This point is on the left edge of the rectangle and would start a drag if the box were not
    // checked.
    widgettest::press(p, QPoint(l.paper.left + 8, 90));
    EXPECT_EQ(p->grabbed(), DragPart::None);
  });
  dialog.ShowPage(TPrintdlg::PageMap);
}

TEST_F(PrintTest, SetupTurningThePaperSwapsTheMargins) {
  // Four different margins show which one goes where: left changes places with top, and right with
  // bottom.
  SetPrintMarginsInches({0.25, 1, 0.5, 1.5});
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [&](TPrintdlg& d) {
    EXPECT_FALSE(d.paper()->layout().paper.width() > d.paper()->layout().paper.height());
    // The answer has to be queued before the command, because the command opens the page set-up
    // prompt and waits for it.
    prompts->service().queue(platform::PromptAnswer::pageSetupAccepted(
        [](platform::PrinterSettings& s) { s.orientation = platform::PageOrientation::Landscape; }));
    d.command(TPrintdlg::IdSetup);
    EXPECT_EQ(d.item(TPrintdlg::IdLeft).text(), "0.500");
    EXPECT_EQ(d.item(TPrintdlg::IdTop).text(), "0.250");
    EXPECT_EQ(d.item(TPrintdlg::IdRight).text(), "1.500");
    EXPECT_EQ(d.item(TPrintdlg::IdBottom).text(), "1.000");
    EXPECT_TRUE(d.paper()->layout().paper.width() > d.paper()->layout().paper.height()) << "the picture turned";
    EXPECT_EQ(d.item(TPrintdlg::IdSize).text(), "11.000 x 8.500 in.");
    // The same orientation again swaps nothing.
    prompts->service().queue(platform::PromptAnswer::pageSetupAccepted());
    d.command(TPrintdlg::IdSetup);
    EXPECT_EQ(d.item(TPrintdlg::IdLeft).text(), "0.500");
  });
  dialog.ShowPage(TPrintdlg::PageMap);
}

TEST_F(PrintTest, PreviewDrawsTheViewInsideTheMarginsInBlackAndWhite) {
  SetPrintMarginsInches({0.5, 0.5, 0.5, 0.5});
  // Set before the dialog is built, so the box starts checked and the preview asks the host for a
  // mono picture.
  printSettings().blackWhite = true;
  TPrintdlg dialog(&host, host.dialogParent());
  answer<TPrintdlg>(kIdCancel, [&](TPrintdlg& d) {
    const Rect r = d.paper()->marginRect();
    d.command(TPrintdlg::IdPreview);
    ASSERT_EQ(host.draws.size(), 1u);
    const FakeHost::DrawCall& c = host.draws[0];
    // The view is drawn one pixel inside the margin rectangle on each side, which leaves that
    // pixel for the frame checked below. Unlike the printout, the preview doesn't keep the aspect.
    EXPECT_EQ(c.x, r.left + 1);
    EXPECT_EQ(c.y, r.top + 1);
    EXPECT_EQ(c.w, r.width() - 2);
    EXPECT_EQ(c.h, r.height() - 2);
    EXPECT_TRUE(c.clear);
    EXPECT_FALSE(c.keepAspect);
    EXPECT_TRUE(c.mono);
    ASSERT_TRUE(d.paper()->hasPreview());
    const platform::Bitmap& shown = d.paper()->previewPicture();
    EXPECT_EQ(shown.pixel(r.left, r.top + 5), platform::colors::black) << "the frame";
    EXPECT_EQ(shown.pixel(r.left + 3, r.top + 10), platform::ColorRef::rgb(128, 128, 128)) << "the view";
    // The paper picture on the screen shows it, and shows the paper again once it is dropped.
    const auto onScreen = [&](int x, int y) { return QColor(d.paper()->surfaceImage().pixel(x, y)); };
    // The widget repaints from the event loop, so the test pumps events until the pixel changes
    // and gives up after three seconds.
    EXPECT_TRUE(widgettest::pumpUntil([&] { return onScreen(r.left + 3, r.top + 10) == QColor(128, 128, 128); }, 3000));
    d.spin(1, true);
    EXPECT_FALSE(d.paper()->hasPreview()) << "a new margin drops the preview";
    EXPECT_TRUE(widgettest::pumpUntil([&] { return onScreen(r.left + 3, r.top + 10) == QColor(Qt::white); }, 3000));
  });
  dialog.ShowPage(TPrintdlg::PageMap);
}

TEST_F(PrintTest, ThePrintedPageHasTitleMapFrameAndFooterInsideTheMargins) {
  SetPrintMarginsInches({0.5, 0.75, 1, 0.5});
  mapsearch::routePrintState().TitleP = "Harbour district";
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg& d) { d.item(TPrintdlg::IdBlackWhite).setCheck(1); });
  ASSERT_TRUE(ExecPrint(host));
  // Printing is engine-wide state that must be off again once ExecPrint returns, whether the job
  // worked or, as the last test checks, failed.
  EXPECT_FALSE(mapengine::renderState().options.Printing);
  EXPECT_TRUE(mapengine::renderState().options.PrintShading);
  const std::string text = pdfText();
  EXPECT_NE(text.find("Harbour district"), std::string::npos) << text;
  EXPECT_TRUE(QString::fromStdString(text).contains(QRegularExpression("p\\. ?\\d+"))) << text;
  EXPECT_NE(text.find("Created on"), std::string::npos) << text;

  // Letter at 100 pixels per inch: 850 by 1100.
  const QImage page = pdfPage(100);
  ASSERT_EQ(page.size(), QSize(850, 1100));
  // The map is smaller than the area inside the margins. Its top is 24 pixels below the 1 inch
  // margin, 100 + 24 = 124, and its bottom is 50 pixels above the half inch one, 1100 - 50 - 50 =
  // 1000.
  const PrintedMapArea a = MapAreaOnPage(850, 1100, 100, 100, {0.5, 0.75, 1, 0.5});
  EXPECT_EQ(a.left, 50);
  EXPECT_EQ(a.top, 124);
  EXPECT_EQ(a.width, 850 - 50 - 75);
  EXPECT_EQ(a.height, 1100 - 124 - 100);
  ASSERT_EQ(host.draws.size(), 1u);
  EXPECT_TRUE(host.draws[0].keepAspect);
  EXPECT_TRUE(host.draws[0].mono);
  // The limit of 100 lies between the black frame and the grey of 128 that the fake host draws as
  // its map, so a scan stops at the frame and not at the map.
  auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 100; };
  // The frame's outer edges, found across a row and down a column clear of the texts.
  const int row = a.top + a.height / 3, col = a.left + a.width / 5;
  // The scans run inward from both sides and stop at the first dark pixel. If there is no frame
  // the values stay 0, far from the expected 50 and 775, so the checks below fail.
  int first = 0, last = 0;
  for (int x = 0; x < page.width(); ++x)
    if (dark(x, row)) {
      first = x;
      break;
    }
  for (int x = page.width() - 1; x >= 0; --x)
    if (dark(x, row)) {
      last = x;
      break;
    }
  EXPECT_NEAR(first, a.left, 2);
  EXPECT_NEAR(last + 1, a.left + a.width, 2);
  int top = 0, bottom = 0;
  for (int y = a.top - 20; y < page.height(); ++y)
    if (dark(col, y)) {
      top = y;
      break;
    }
  for (int y = a.top + a.height + 10; y >= 0; --y)
    if (dark(col, y)) {
      bottom = y;
      break;
    }
  EXPECT_NEAR(top, a.top, 2);
  EXPECT_NEAR(bottom + 1, a.top + a.height, 2);
  EXPECT_EQ(qGray(page.pixel(a.left + 20, a.top + a.height / 2)), 128) << "the map inside";
  // Black and white: nothing on the page has a colour.
  for (int y = 0; y < page.height(); y += 3)
    for (int x = 0; x < page.width(); x += 3) {
      // Equal red, green and blue make a grey. The difference of 2 allows for small rounding in
      // the rendering.
      const QRgb p = page.pixel(x, y);
      ASSERT_TRUE(std::abs(qRed(p) - qGreen(p)) <= 2 && std::abs(qGreen(p) - qBlue(p)) <= 2) << x << "," << y;
    }
}

TEST_F(PrintTest, ColourPrintsColourAndASmallAreaGivesAnEmptyPage) {
  SetPrintMarginsInches({0.5, 0.5, 0.5, 0.5});
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg& d) { d.item(TPrintdlg::IdBlackWhite).setCheck(0); });
  ASSERT_TRUE(ExecPrint(host));
  EXPECT_FALSE(host.draws.back().mono);
  const QImage coloured = pdfPage(50);
  // At 50 pixels per inch this point is 2 inches from the left and 4 from the top, well inside the
  // map, so it shows the host's own colour.
  EXPECT_EQ(coloured.pixelColor(100, 200), QColor(40, 80, 200));

  // 8.5 inches less 4 and 4.25 leaves a quarter inch: 25 pixels, too small for a map.
  host.draws.clear();
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg& d) {
    d.item(TPrintdlg::IdLeft).setText("4");
    d.item(TPrintdlg::IdRight).setText("4.25");
  });
  ASSERT_TRUE(ExecPrint(host));
  EXPECT_TRUE(host.draws.empty());
  // Title and footer are left out along with the map, yet ExecPrint returns true and the PDF holds
  // one white page.
  EXPECT_EQ(QString::fromStdString(pdfText()).trimmed(), "");
  const QImage empty = pdfPage(50);
  ASSERT_FALSE(empty.isNull()) << "the job still ran and ended";
  for (int y = 0; y < empty.height(); y += 2)
    for (int x = 0; x < empty.width(); x += 2) ASSERT_EQ(empty.pixel(x, y), qRgb(255, 255, 255));

  // Cancel prints nothing; no printer is reported, not announced as printed.
  std::filesystem::remove(pdf);
  answer<TPrintdlg>(kIdCancel, [](TPrintdlg&) {});
  EXPECT_TRUE(ExecPrint(host));
  EXPECT_FALSE(std::filesystem::exists(pdf));
  platform::PrinterSelection::instance().setSettings(platform::PrinterSettings{});
  answer<TPrintdlg>(TPrintdlg::IdPrint, [](TPrintdlg&) {});
  // Answers are used in order: first the dialog's Print, then the message that nothing was
  // printed. Only this failure makes ExecPrint return false; the cancel above returned true.
  prompts->service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "not printed"));
  EXPECT_FALSE(ExecPrint(host));
  EXPECT_FALSE(mapengine::renderState().options.Printing);
}

}  // namespace
