// "Find Closest Street" on the synthetic city: the ten nearest around the view's centre sorted by
// distance, every row's texts whole in their columns, "&Goto" with its mark, "&Cancel" heard while
// the search runs, and Enter in the radius list moving on to the zoom list.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "dialogfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/closestdlg.h"
#include "mapcontrol/search/searchstate.h"
#include "platform/draw/recordingdc.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

class ClosestDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    openData(syntheticData(), syntheticIndex());
    // Beside the interstate, between two avenues.
    viewAt(gridX(24.5), gridY(30) + 40, 0.5);
  }
};

TEST_F(ClosestDialogTest, TheTenNearestAndGotoMarks) {
  std::string street;
  MapUnit x = 0, y = 0;
  answer<TQclosest>(TQclosest::Button1, [&](TQclosest& d) {
    EXPECT_EQ(d.windowTitle(), "Find Top 10 Closest Streets");
    EXPECT_FALSE(d.listShown());
    EXPECT_EQ(d.item(TQclosest::Label3).text().toLatin1().toStdString(),
              (FmtCoord(d.centreX()) + "," + FmtCoord(d.centreY())).str());
    d.item(TQclosest::Cb2).setCurSel(0);  // 0.2 miles
    d.command(TQclosest::BtFind);
    ASSERT_EQ(d.hits().size(), 10u);
    EXPECT_EQ(d.windowTitle(), "Found 10 Street Matches");
    EXPECT_TRUE(d.listShown());
    for (size_t i = 1; i < d.hits().size(); ++i) EXPECT_LE(d.hits()[i - 1].distance, d.hits()[i].distance);
    EXPECT_EQ(d.rowCells(0)[0], "1:");
    EXPECT_EQ(d.rowCells(0)[1], "I-5");
    EXPECT_EQ(d.rowCells(0)[5].find('.'), d.rowCells(0)[5].size() - 4) << "three decimals";
    EXPECT_TRUE(d.item(TQclosest::Label1).text().startsWith("T:"));
    choose(d, TQclosest::Lb1, 2);
    street = d.rowCells(2)[1];
    x = d.hits()[2].x;
    y = d.hits()[2].y;
    d.item(TQclosest::Cb1).setCurSel(2);  // 0.5 miles an inch
    screenshot(&d, "closest-streets");
  });
  ASSERT_EQ(ExecClosest(), 1);
  EXPECT_EQ(fake.markX, x);
  EXPECT_EQ(fake.markY, y);
  EXPECT_EQ(ProperCase(ShortStr(fake.markLabel)).str(), street);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, ScaleForMiles(0.5));
  EXPECT_NEAR((int64_t(CurView().Left) + CurView().Right) / 2.0, x, 2);
  EXPECT_EQ(rememberedChoice(RdClosest, 0), 2);
  EXPECT_EQ(rememberedChoice(RdClosest, 1), 0);
}

// Each row draws its block, ZIP code and distance whole in the columns' widths (the "Dist" column
// keeps its 31 pixels), near the streets and more than a mile away from them.
TEST_F(ClosestDialogTest, EveryRowDrawsItsTextsWhole) {
  struct Case {
    const char* where;
    MapUnit x, y;
  };
  for (const Case& c : {Case{"in the city", gridX(24.5), gridY(30) + 40}, Case{"a mile and more west", gridX(-15), gridY(30)}}) {
    SCOPED_TRACE(c.where);
    viewAt(c.x, c.y, 0.5);
    answer<TQclosest>(TQclosest::BtQuit, [&](TQclosest& d) {
      d.item(TQclosest::Cb2).setCurSel(5);  // 4 miles
      d.command(TQclosest::BtFind);
      ASSERT_EQ(d.hits().size(), 10u);
      for (int row = 0; row < 10; ++row) {
        platform::RecordingDc dc;
        dc.setLogQueries(false);
        platform::DrawItemInfo info;
        info.index = row;
        info.rect = d.item(TQclosest::Lb1).itemRect(row);
        d.drawRow(dc, info);
        const std::vector<std::string> cells = d.rowCells(row);
        for (size_t i = 1; i < cells.size(); ++i)
          EXPECT_NE(dc.text().find("\"" + cells[i] + "\""), std::string::npos)
              << "row " << row << " column " << i << " \"" << cells[i] << "\" is cut:\n" << dc.text();
      }
      if (c.x < gridX(0)) {
        EXPECT_GE(d.hits().front().distance, 1.0) << "a distance of four digits";
      }
      screenshot(&d, std::string("closest-streets-") + (c.x < gridX(0) ? "far" : "near"));
    });
    ExecClosest();
  }
}

TEST_F(ClosestDialogTest, CancelIsHeardWhileTheSearchRuns) {
  // A wide radius walks many members: the whole walk first, then one cancelled.
  int all = 0;
  answer<TQclosest>(TQclosest::BtQuit, [&](TQclosest& d) {
    d.item(TQclosest::Cb2).setCurSel(5);  // 4 miles
    d.command(TQclosest::BtFind);
    all = d.stopChecks();
  });
  ExecClosest();
  ASSERT_GT(all, 5);
  const TViewRec before = CurView();
  answer<TQclosest>(TQclosest::BtFind, [&](TQclosest& d) {
    d.item(TQclosest::Cb2).setCurSel(5);  // 4 miles
    QTimer::singleShot(0, &d, [&d] {
      d.command(TQclosest::BtFind);  // refused while one runs
      QTimer::singleShot(0, &d, [&d] { d.command(TQclosest::BtQuit); });
    });
    d.command(TQclosest::BtFind);
    EXPECT_TRUE(d.ended());
    EXPECT_LT(d.stopChecks(), 4) << "of " << all;
  });
  EXPECT_EQ(ExecClosest(), 2);
  EXPECT_EQ(CurView(), before);
  EXPECT_EQ(mapFiles().count(), 1) << "no member stays loaded";
  EXPECT_EQ(fake.markX, 0);
}

TEST_F(ClosestDialogTest, EnterInTheRadiusListMovesToTheZoomList) {
  answer<TQclosest>(TQclosest::BtQuit, [&](TQclosest& d) {
    auto enter = [](QWidget* w) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(w, &press);
    };
    d.item(TQclosest::Cb2).setFocus();
    enter(d.item(TQclosest::Cb2).widget());
    EXPECT_TRUE(d.item(TQclosest::Cb1).hasFocus());
    EXPECT_TRUE(d.hits().empty()) << "no search";
    EXPECT_FALSE(d.listShown());
    // Enter elsewhere is the default button's, "&Find".
    d.item(TQclosest::Cb2).setCurSel(0);
    enter(d.item(TQclosest::Cb1).widget());
    EXPECT_FALSE(d.hits().empty());
  });
  ExecClosest();
}

}  // namespace
