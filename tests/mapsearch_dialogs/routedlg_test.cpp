// The routing window on the synthetic city: FindRoute docking the panel and calculating, the rows,
// the dock hiding columns 5 to 8 and the undock bringing back exactly those that were on, the
// Calculate button's test of the stored points, the totals, saved routes to and from "*.hst",
// the combo history, the class bars pixel by pixel, and screenshots of the window and the dock.
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>

#include <csignal>
#include <sys/resource.h>

#include "dialogfixture.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/directionslist.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/dialogs/routehistory.h"
#include "mapcontrol/search/dialogs/routepanelside.h"
#include "mapcontrol/search/directions.h"
#include "mapcontrol/search/roadgraph.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routenode.h"
#include "mapcontrol/search/zipindex.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/beep.h"
#include "platform/gui/headerbar.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

MapUnit units(double degrees) { return MapUnit(std::lround(degrees * 15625)); }

std::array<int, 10> columnsOf(const TRtedlg& d) { return d.panel()->columns(); }

class RouteDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    openData(syntheticData(), syntheticIndex());
    ASSERT_TRUE(ReadConfigFile(syntheticData() + "Geodrel40.cfg"));
    routeNodes().setCapacity(RouteNodeStore::kMaxBlocks * RouteNodeStore::kBlockNodes);
    roadGraph().pages().setMaxPages(RoadGraph::kDefaultPages);
    viewAt(gridX(12), gridY(16), 4);
  }
  // FindRoute from avenue 3 / street 3 to avenue 20 / street 30 of the grid.
  TRtedlg* findRoute(int32_t flags = RT_Spots | RT_Hatch | RT_Total) {
    FindRoute(lonOf(gridX(3)), latOf(gridY(3)), lonOf(gridX(20)), latOf(gridY(30)), flags);
    return routeDialog();
  }
};

TEST_F(RouteDialogTest, FindRouteDocksCalculatesAndUndocksWithItsColumns) {
  CreateRouteDialog();
  const std::array<int, 10> floating = columnsOf(*routeDialog());
  EXPECT_EQ(floating, (std::array<int, 10>{24, 12, 216, 0, 48, 40, 32, 0, 0, 8}));
  TRtedlg* d = findRoute();
  ASSERT_TRUE(routeState().RouteSucceeded);
  // Docked into the map's side area, columns 5 to 8 hidden.
  EXPECT_TRUE(d->docked());
  EXPECT_TRUE(fake.routePanelInMap());
  EXPECT_EQ(fake.side->panel(), d->panel());
  EXPECT_TRUE(fake.anchor);
  EXPECT_EQ(columnsOf(*d), (std::array<int, 10>{24, 12, 216, 0, 0, 0, 0, 0, 0, 8}));
  EXPECT_EQ(engine().view.DockLeft, fake.side->width());
  EXPECT_LE(fake.side->width(), 275);
  // The rows, the status, the totals, the history and the report.
  const std::vector<std::string> rows = d->panel()->rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(RowFieldText(rows.front(), 3), "Start");
  EXPECT_EQ(RowFieldText(rows.back(), 3), "Finish");
  EXPECT_EQ(rows, directionsResult().rows);
  ASSERT_FALSE(fake.routeRows.empty()) << "FindRte events";
  EXPECT_EQ(fake.routeRows.front().substr(0, 8), "0\t\tStart");
  EXPECT_EQ(d->statusText(), "Completed.");
  EXPECT_EQ(d->startLabel(), "User Location");
  EXPECT_EQ(d->distanceText(), TotalsDistanceText(directionsResult().RouteTotalMiles, false));
  EXPECT_EQ(d->timeText(), TotalsTimeText(directionsResult().RouteTotalSeconds));
  ASSERT_EQ(d->history().size(), 1u);
  EXPECT_EQ(d->history()[0].substr(0, d->history()[0].find('\t')), "User Location to User Location");
  const HistoryLine h = ParseHistoryLine(d->history()[0]);
  EXPECT_TRUE(h.positions);
  EXPECT_EQ(h.startX, gridX(3));
  EXPECT_EQ(h.finishY, gridY(30));
  EXPECT_NE(std::find(d->reportLines().begin(), d->reportLines().end(), "-- Counts ---"), d->reportLines().end());
  EXPECT_GT(qobject_cast<QProgressBar*>(d->item(TRtedlg::Progress1).widget())->value(), 0)
      << "the strips moved during the calculation";
  EXPECT_GE(fake.redraws, 4);
  fake.map->show();
  fake.side->layOut();
  pumpEvents();
  EXPECT_EQ(fake.side->sizer()->width(), fake.side->width());
  screenshot(fake.map.get(), "routepanel-docked");
  fake.map->hide();

  // Undocked: exactly the columns that were on come back, the rows stay.
  d->ToggleDock(false);
  EXPECT_FALSE(d->docked());
  EXPECT_FALSE(fake.routePanelInMap());
  EXPECT_FALSE(fake.anchor);
  EXPECT_EQ(columnsOf(*d), floating);
  EXPECT_EQ(d->panel()->rows(), rows);
  EXPECT_EQ(d->panel()->parentWidget(), d);
  EXPECT_EQ(engine().view.DockLeft, 0);

  // A second FindRoute with bit 13 of the flags calculates without docking.
  fake.routeRows.clear();
  findRoute(RT_Spots | RT_Hatch | RT_Total | (1 << 13));
  EXPECT_FALSE(d->docked());
  EXPECT_EQ(d->history().size(), 2u);
  EXPECT_FALSE(fake.routeRows.empty());
}

// The docked panel is narrower than its columns when the map window is small (a viewer's track
// window): the directions fit the panel and scroll sideways, the header along with the rows, and
// up and down through every row.
TEST_F(RouteDialogTest, ADockedPanelNarrowerThanItsColumnsScrolls) {
  TRtedlg* d = findRoute();
  ASSERT_TRUE(d->docked());
  fake.map->resize(420, 300);
  fake.map->show();
  fake.side->layOut();
  RoutePanel* panel = d->panel();
  panel->resize(150, 240);
  pumpEvents();
  QListWidget* list = panel->list();
  const int total = panel->rowWidth();
  EXPECT_EQ(total, 24 + 12 + 216 + 8);
  ASSERT_LT(list->viewport()->width(), total);
  ASSERT_GT(list->count(), 0);
  EXPECT_EQ(list->visualItemRect(list->item(0)).width(), total) << "a row is as wide as its columns";
  QScrollBar* across = list->horizontalScrollBar();
  EXPECT_EQ(across->maximum(), total - list->viewport()->width());
  across->setValue(across->maximum());
  pumpEvents();
  EXPECT_EQ(panel->header()->offset(), across->maximum()) << "the header scrolls with the rows";
  EXPECT_EQ(list->visualItemRect(list->item(0)).right(), list->viewport()->width() - 1) << "the row's end shows";
  // Down to the last row.
  list->scrollToItem(list->item(list->count() - 1));
  pumpEvents();
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(list->count() - 1))));
  screenshot(panel, "routepanel-narrow");
  fake.map->hide();
}

// A one-line row (the start and the finish) shows its whole text: the row is as high as the text
// of the font it is drawn in.
TEST_F(RouteDialogTest, AOneLineRowShowsItsWholeText) {
  TRtedlg* d = findRoute();
  RoutePanel* panel = d->panel();
  panel->resize(400, 300);
  fake.map->show();
  pumpEvents();
  QListWidget* list = panel->list();
  ASSERT_GT(list->count(), 0);
  ASSERT_EQ(RowFieldText(panel->row(0), 3), "Start");
  // Where its text goes: the "Directions" cell, past the number and the class mark.
  const QRect row = list->visualItemRect(list->item(0));
  const int left = panel->columns()[0] + panel->columns()[1];
  const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The rows of a picture's area that hold ink: first and last.
  auto ink = [](const QImage& img, QRect area) {
    std::pair<int, int> rows{-1, -1};
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(img.pixel(x, y)) < 100) {
          if (rows.first < 0) rows.first = y;
          rows.second = y;
          break;
        }
    return rows;
  };
  // Inside the cell's frame; text cut at its edge would reach it.
  const QRect inner(left + 2, row.top() + 1, 60, row.height() - 2);
  const auto shown = ink(shot, inner);
  // The same word in the list's font, with room around it.
  QImage free(120, 60, QImage::Format_RGB32);
  free.fill(Qt::white);
  {
    platform::PainterDc dc(free);
    platform::Font font;
    font.face = "MS Sans Serif";
    font.height = -list->font().pixelSize();
    dc.selectFont(font);
    dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
    dc.textOut(10, 10, "Start");
  }
  const auto whole = ink(free, free.rect());
  ASSERT_GE(shown.first, 0);
  EXPECT_EQ(shown.second - shown.first, whole.second - whole.first) << "the whole word";
  EXPECT_LT(shown.second, inner.bottom()) << "the text is cut off at the row's edge";
  fake.map->hide();
}

TEST_F(RouteDialogTest, RowsShowTheirLegAndADoubleClickDocksAndGoes) {
  TRtedlg* d = findRoute(RT_Spots | RT_Hatch | RT_Total | (1 << 13));
  ASSERT_FALSE(d->docked());
  const std::string r = d->panel()->row(2);
  d->RowClick(2);
  EXPECT_EQ(d->panel()->info()->text().toStdString(), RowFieldText(r, 2) + ":" + RowFieldText(r, 9));
  EXPECT_EQ(d->panel()->status2()->text().toStdString(), "Time: " + RowFieldText(r, 6) + " mi , " + RowFieldText(r, 5));
  // Hover shows a row; with Shift it also goes there.
  d->RowHover(1, Qt::NoModifier);
  EXPECT_EQ(fake.gotos, 0);
  d->RowHover(3, Qt::ShiftModifier);
  EXPECT_EQ(fake.gotos, 1);
  viewAt(gridX(12), gridY(16), 4);
  d->RowDoubleClick(2);
  EXPECT_TRUE(d->docked());
  EXPECT_EQ(fake.gotos, 2);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, ScaleForMiles(0.5)) << "the map comes in to half a mile an inch";
  MapUnit x = 0, y = 0;
  ASSERT_TRUE(ParseCoordPair(ShortStr(RowFieldText(r, 9)), x, y));
  EXPECT_NEAR((int64_t(CurView().Left) + CurView().Right) / 2.0, x, 2);
}

TEST_F(RouteDialogTest, CalculateTestsTheStoredPointsNotTheLabels) {
  TRtedlg* d = CreateRouteDialog();
  // A place whose name holds "Select" is still a place.
  d->SetStart("Selected Ave", gridX(3), gridY(3));
  d->SetFinish("Select Street", gridX(10), gridY(10));
  d->CalculateClick();
  EXPECT_TRUE(routeState().RouteSucceeded);
  EXPECT_EQ(d->statusText(), "Completed.");
  EXPECT_EQ(platform::beepCount(), 1) << "the calculation's own beep";
  EXPECT_TRUE(d->item(TRtedlg::BtPrint).isEnabled());
  // No point: the label says so and Calculate beeps and does nothing.
  d->SetStart("anything", 0, 0);
  EXPECT_EQ(d->startLabel(), "Select Start Point");
  EXPECT_EQ(d->item(TRtedlg::LbStart).widget()->toolTip(), "");
  platform::resetBeeps();
  const size_t history = d->history().size();
  d->CalculateClick();
  EXPECT_EQ(platform::beepCount(), 1);
  EXPECT_EQ(d->history().size(), history);
}

TEST_F(RouteDialogTest, PickingAnEndWithTheLocator) {
  TRtedlg* d = CreateRouteDialog();
  mapSettings().Path_data1 = mapSettings().Path_data3 = syntheticIndex();
  fake.pickFlags = 3;
  answer<TLocator>(TLocator::BtOk, [](TLocator& l) {
    EXPECT_EQ(l.sizerCaption(), "START: Point Locator");
    EXPECT_FALSE(l.item(TLocator::CbZoom).isShown());
    l.item(TLocator::Tabs).setCurSel(TLocator::TabZip);
    l.command(TLocator::Tabs, platform::Notify::SelectionChanged);
    l.item(TLocator::EdZip).setText("95813");
    l.command(TLocator::BtFind);
    l.item(TLocator::List).setCurSel(0);
  });
  ASSERT_TRUE(d->PickPoint(1));
  EXPECT_EQ(d->startLabel(), "Northgate,CA,95813,916");
  EXPECT_EQ(fake.pickFlags, 2) << "the start was not chosen on the map";
  int32_t x = 0, y = 0;
  uint8_t state = 0;
  ZipCentre(95813, x, y, state);
  EXPECT_NEAR(routeState().RouteStartX, -x, 2);
  EXPECT_NEAR(routeState().RouteStartY, y, 2);
  // Cancelled: the finish stays as it was.
  answer<TLocator>(TLocator::BtCancel, [](TLocator& l) { EXPECT_EQ(l.sizerCaption(), "END: Point Locator"); });
  EXPECT_FALSE(d->PickPoint(2));
  EXPECT_EQ(d->finishLabel(), "Select Finish Location");
  EXPECT_EQ(fake.pickFlags, 2);
}

TEST_F(RouteDialogTest, TheSideAreasButtonsTakeThePanelBack) {
  TRtedlg* d = findRoute();
  ASSERT_TRUE(d->docked());
  // The close button: the panel goes back into the window, which stays closed.
  fake.side->sizer()->OnSpclose(fake.side->sizer());
  EXPECT_FALSE(d->docked());
  EXPECT_FALSE(fake.routePanelInMap());
  EXPECT_FALSE(d->isVisible());
  // The anchor: back into the window, which shows (and is closed here by its Cancel).
  d->ToggleDock(true);
  ASSERT_TRUE(d->docked());
  answer<TRtedlg>(TRtedlg::BtCancel, [](TRtedlg& w) {
    EXPECT_FALSE(w.docked());
    EXPECT_EQ(w.panel()->parentWidget(), &w);
    EXPECT_GT(w.panel()->rowCount(), 2);
  });
  fake.side->sizer()->OnSpAnchor(fake.side->sizer());
  EXPECT_FALSE(d->docked());
  // The window's own anchor docks and closes it.
  answer<TRtedlg>(TRtedlg::BtCancel, [](TRtedlg& w) {
    widgetOf<mapcontrol::tsizer>(w, TRtedlg::SzCalc)->OnSpAnchor(nullptr);
    EXPECT_TRUE(w.docked());
    EXPECT_TRUE(w.ended());
  });
  EXPECT_EQ(ShowRouteDialog(), 2);
  EXPECT_TRUE(d->docked());
}

TEST(RouteTotals, DriveTimesAndDistances) {
  EXPECT_EQ(TotalsTimeText(3725), " 1 Hour\r\n 2 Min");
  EXPECT_EQ(TotalsTimeText(125), " 2 Min\r\n 5 Sec");
  EXPECT_EQ(TotalsTimeText(5), " 5 Sec");
  EXPECT_EQ(TotalsTimeText(3600), " 1 Hour\r\n");
  EXPECT_EQ(TotalsTimeText(59.6), " 1 Min\r\n 0 Sec");
}

TEST_F(RouteDialogTest, SavedRoutesGoToAndComeFromHstFiles) {
  TRtedlg* d = CreateRouteDialog();
  const std::string a = "-121.800000,37.700000", b = "-121.750000,37.750000";
  d->history() = {"From A to B\t" + a + "\t" + b, "Broken\tnot a place\t" + b};
  const std::string file = (dir / "trips").string();
  platform::PromptService::instance().queue(platform::PromptAnswer::file(QString::fromStdString(file)));
  d->SaveAsClick();
  EXPECT_EQ(d->historyFile(), file + ".hst");
  EXPECT_EQ(readText(file + ".hst"), "From A to B\t" + a + "\t" + b + "\r\nBroken\tnot a place\t" + b + "\r\n");
  // Reloaded over other lines; a double click sets both ends.
  d->history() = {"something else"};
  platform::PromptService::instance().queue(platform::PromptAnswer::file(QString::fromStdString(file + ".hst")));
  d->LoadClick();
  ASSERT_EQ(d->history().size(), 2u);
  d->HistoryDoubleClick(0);
  EXPECT_EQ(d->startLabel(), "Saved Start");
  EXPECT_EQ(d->finishLabel(), "Saved Finish");
  EXPECT_EQ(routeState().RouteStartX, units(-121.8));
  EXPECT_EQ(routeState().RouteFinishY, units(37.75));
  EXPECT_EQ(d->startEntries().front(), a);
  // A line whose positions do not read leaves the points as they were.
  platform::resetBeeps();
  d->HistoryDoubleClick(1);
  EXPECT_EQ(routeState().RouteStartX, units(-121.8));
  EXPECT_EQ(d->startLabel(), "Saved Start");
  EXPECT_EQ(platform::beepCount(), 1);
  // Editing the description rewrites the line.
  d->HistorySelect(0);
  d->DescriptionEdited("Commute");
  EXPECT_EQ(d->history()[0], "Commute\t" + a + "\t" + b + "\t");
  // "Save" writes the file named in the status line.
  d->SaveClick();
  EXPECT_EQ(readText(file + ".hst").substr(0, 8), "Commute\t");
  // A failed save keeps the old file and says what failed (a file-size limit fails every write,
  // also for root).
  const std::string old = readText(file + ".hst");
  d->history().assign(200, std::string(200, 'x'));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  answerMessage(platform::kIdOk);
  d->SaveClick();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(readText(file + ".hst"), old);
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u) << "the failure was shown";
}

TEST_F(RouteDialogTest, AnEarlierComboEntryMovesTheEnd) {
  TRtedlg* d = CreateRouteDialog();
  const std::string first = "-121.800000,37.700000", second = "-121.790000,37.710000";
  for (const std::string& e : {first, second}) {
    MapUnit x = 0, y = 0;
    ASSERT_TRUE(ParseCoordPair(ShortStr(e), x, y));
    routeState().RouteStartX = x, routeState().RouteStartY = y;
    d->SetStartText(ShortStr(e), ShortStr(e));
  }
  EXPECT_EQ(d->startEntries(), (std::vector<std::string>{second, first}));
  // Shift + click shows the box, Enter puts its text first and hides it again.
  EXPECT_FALSE(d->item(TRtedlg::CbStart).isShown());
  d->GroupShiftClick(true);
  EXPECT_TRUE(d->item(TRtedlg::CbStart).isShown());
  d->item(TRtedlg::CbStart).setText("-121.700000,37.800000");
  d->ComboEnter(true);
  EXPECT_FALSE(d->item(TRtedlg::CbStart).isShown());
  EXPECT_EQ(d->startEntries(), (std::vector<std::string>{"-121.700000,37.800000", second, first}));
  d->ChooseStartEntry(2);
  MapUnit x = 0, y = 0;
  ASSERT_TRUE(ParseCoordPair(ShortStr(first), x, y));
  EXPECT_EQ(routeState().RouteStartX, x);
  EXPECT_EQ(routeState().RouteStartY, y);
  EXPECT_EQ(d->startEntries().front(), first) << "the chosen entry moves to the top";
}

TEST(DirectionsList, ClassBarsAndTwoLineRows) {
  // Rows drawn on white at 400 x 40: the "T" cell starts at 24; the bar's centre is 6 into it.
  struct Case {
    const char* type;
    QColor outer, inner;
    int half;
  };
  const Case cases[] = {
      {"A10", Qt::black, Qt::red, 3},       {"A20", Qt::black, Qt::yellow, 3},
      {"A30", QColor(128, 0, 0), QColor(128, 0, 0), 2}, {"A40", QColor(128, 0, 0), QColor(128, 0, 0), 1},
      {"A60", QColor(0, 128, 0), QColor(0, 128, 0), 1}, {"B00", Qt::cyan, Qt::cyan, 1},
  };
  const std::array<int, 10> widths{24, 12, 216, 0, 48, 40, 32, 0, 0, 8};
  for (const Case& c : cases) {
    QImage img(400, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      platform::PainterDc dc(img);
      DrawDirectionsRow(dc, {0, 0, 400, 40}, std::string("2\t") + c.type + "\tTurn Left\r\nDrive on\tNAME", 0, false,
                        widths);
    }
    const int cx = 24 + 6;
    EXPECT_EQ(img.pixelColor(cx - c.half, 20), c.outer) << c.type;
    EXPECT_EQ(img.pixelColor(cx + c.half - 1, 20), c.outer) << c.type;
    EXPECT_EQ(img.pixelColor(cx + c.half, 20), Qt::white) << c.type;
    if (c.half > 1) EXPECT_EQ(img.pixelColor(cx, 20), c.inner) << c.type;
    if (c.type == std::string("A20")) img.save(QString(SCREENSHOT_DIR) + "/classbar-a2.png");
  }
  EXPECT_EQ(DirectionsRowHeight("a\tb", 13), 15);
  EXPECT_EQ(DirectionsRowHeight("a\tb\r\nc", 13), 32);
  // Odd rows light yellow, the selected one blue.
  QImage img(100, 16, QImage::Format_RGB32);
  {
    platform::PainterDc dc(img);
    DrawDirectionsRow(dc, {0, 0, 100, 16}, "1", 1, false, widths);
  }
  EXPECT_EQ(img.pixelColor(90, 8), QColor(255, 255, 224));
  {
    platform::PainterDc dc(img);
    DrawDirectionsRow(dc, {0, 0, 100, 16}, "1", 1, true, widths);
  }
  EXPECT_EQ(img.pixelColor(90, 8), QColor(0, 0, 255));
}

TEST_F(RouteDialogTest, PagesOptionsAndTheWindowAsShown) {
  mapSettings().RouteDumpFile = true;
  findRoute(RT_Spots | RT_Hatch | RT_Total | (1 << 13));
  answer<TRtedlg>(TRtedlg::BtCancel, [this](TRtedlg& d) {
    EXPECT_EQ(d.page(), TRtedlg::PageA);
    EXPECT_TRUE(d.item(TRtedlg::BtPrint).isEnabled()) << "the list holds rows";
    EXPECT_EQ(d.panel()->parentWidget(), &d);
    EXPECT_TRUE(d.item(TRtedlg::BtProgrammer).isShown());
    choose(d, TRtedlg::CbType, 1);
    EXPECT_EQ(routeSettings().RouteType, 1);
    d.resize(432, 408);
    pumpEvents();
    screenshot(&d, "routing-window");
    // The programmer page: Esc goes back to the route page.
    d.command(TRtedlg::BtProgrammer);
    EXPECT_EQ(d.page(), TRtedlg::PageC);
    EXPECT_FALSE(d.panel()->isVisible());
    d.item(TRtedlg::TabProg).setCurSel(1);
    d.command(TRtedlg::TabProg, platform::Notify::SelectionChanged);
    EXPECT_EQ(d.item(TRtedlg::EdBand).number(), 25) << "the band the calculation used";
    d.item(TRtedlg::CkSuppress).setCheck(1);
    d.command(TRtedlg::CkSuppress);
    EXPECT_TRUE(routeSettings().SuppressNames);
    d.item(TRtedlg::EdDetail).setText("0");
    EXPECT_EQ(d.item(TRtedlg::EdDetail).number(), 10) << "0 is not taken";
    d.item(TRtedlg::EdDetail).setText("12");
    EXPECT_EQ(routeSettings().DetailRadius, 12);
    screenshot(&d, "routing-options");
    d.item(TRtedlg::TabProg).setCurSel(2);
    d.command(TRtedlg::TabProg, platform::Notify::SelectionChanged);
    screenshot(&d, "routing-routes");
    d.command(TRtedlg::BtCancel);  // hidden on page c: nothing
    EXPECT_FALSE(d.ended());
    d.command(platform::kIdCancel);
    EXPECT_EQ(d.page(), TRtedlg::PageA);
    EXPECT_FALSE(d.ended());
  });
  EXPECT_EQ(ShowRouteDialog(), 2);
  routeSettings().SuppressNames = false;
}

TEST_F(RouteDialogTest, ChangedReportOptionsRefreshTheDirections) {
  TRtedlg* d = findRoute(RT_Spots | RT_Hatch | RT_Total | (1 << 13));
  const std::string before = d->panel()->row(2);
  answer<TRdDlg>(TRdDlg::BtOk, [](TRdDlg& r) { r.item(TRdDlg::RbKm).setCheck(1); });
  d->OptionsClick();
  EXPECT_TRUE(routeSettings().Km);
  EXPECT_NE(d->panel()->row(2), before) << "the distances are kilometres now";
  EXPECT_EQ(d->panel()->header()->sectionText(5), "Km");
  routeSettings().Km = false;
}

TEST_F(RouteDialogTest, WestOaklandRoute) {
  openData(oaklandData(), oaklandIndex());
  ASSERT_TRUE(ReadConfigFile(oaklandData() + "Geodrel40.cfg"));
  routeSettings().RouteType = 4;
  TRtedlg* d = CreateRouteDialog();
  FindRoute(-122.3020, 37.8065, -122.2987, 37.8088, RT_Spots | RT_Hatch | RT_Total | (1 << 13));
  ASSERT_TRUE(routeState().RouteSucceeded);
  EXPECT_GE(d->panel()->rowCount(), 3);
}

}  // namespace
