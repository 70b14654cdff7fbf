// "Attributes of Selected Object": a street of the synthetic city found by the object query and
// shown on both pages.
#include "dialogfixture.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/querydlg.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

TEST_F(DialogTest, BothAttributePagesOfAStreet) {
  openData(syntheticData(), syntheticIndex());
  // The point lies 50 map units past grid column 15 while staying on row 44, so it falls on the
  // row's street and not on the column line itself.
  const int32_t x = gridX(15) + 50, y = gridY(44);
  viewAt(x, y, 0.5);
  // The view has to be set first, because the load takes its scale from the current view.
  LoadViewData(CurView().ScaleX);
  queryState().renderer = GeometricQueryRenderer(3);
  InstallQueryDialog();
  bool shown = false;
  // This only registers the checks; they run when QueryObjectAt below opens the dialog. If the
  // query found nothing, none of them would run and none could fail, so the flag set here is
  // tested at the end.
  answer<TQuery>(TQuery::Button1, [&](TQuery& d) {
    shown = true;
    EXPECT_EQ(d.windowTitle(), "Attributes of Selected Object");
    EXPECT_EQ(d.currentPage(), 0);
    EXPECT_TRUE(d.item(TQuery::Lb1).isShown());
    EXPECT_FALSE(d.item(TQuery::Label5).isShown());
    EXPECT_EQ(d.item(TQuery::Lb1).text(), "45TH ST");
    EXPECT_FALSE(d.item(TQuery::Lb6).isShown()) << "no second name";
    EXPECT_EQ(d.item(TQuery::Lb2).text(), "1600 - 1698");
    EXPECT_EQ(d.item(TQuery::Lb3).text(), "95813");
    EXPECT_EQ(d.item(TQuery::Lb4).text(), "Northgate");
    EXPECT_EQ(d.item(TQuery::Lb5).text(), "MERIDIAN");
    EXPECT_EQ(d.item(TQuery::Lb7).text(), "CA");
    d.item(TQuery::Tabs).setCurSel(1);
    d.command(TQuery::Tabs, platform::Notify::SelectionChanged);
    EXPECT_EQ(d.currentPage(), 1);
    EXPECT_FALSE(d.item(TQuery::Lb1).isShown());
    EXPECT_TRUE(d.item(TQuery::Label5).isShown());
    EXPECT_FALSE(d.item(TQuery::Label5).text().isEmpty());
    EXPECT_TRUE(d.item(TQuery::Label13).text().startsWith("Layer:"));
    EXPECT_TRUE(d.item(TQuery::Label14).text().startsWith("Type:"));
    EXPECT_TRUE(d.item(TQuery::Label15).text().startsWith("Code:"));
    EXPECT_TRUE(d.item(TQuery::Label7).text().startsWith(" Str:"));
    EXPECT_TRUE(d.item(TQuery::Lbfy).text().startsWith("("));
    screenshot(&d, "query");
  });
  // The query takes degrees, so the map units are converted back to the same point the view was
  // centred on.
  QueryObjectAt(lonOf(x), latOf(y));
  EXPECT_TRUE(shown);
}

}  // namespace
