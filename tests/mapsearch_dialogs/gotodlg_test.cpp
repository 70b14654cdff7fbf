// "Move to Specified Coordinate" and "Locate Postal Code": the three notations and the beep, the
// view protocol around them, and the postal code form whose "&Find" finds nothing.
#include <cmath>

#include "dialogfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/gotodlg.h"
#include "platform/gui/beep.h"

using namespace mapengine;
using namespace mapsearch;

namespace {

class GotoTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    viewAt(-1900000, 590000, 2);
  }
};

TEST_F(GotoTest, NotationsMoveTheMapAndBadTextsBeep) {
  struct Case {
    const char* text;
    int zoom;  // index of the zoom list
    double lon, lat, miles;
  };
  const Case good[] = {
      {"-87.5,41.25", 3, -87.5, 41.25, 1},
      {"-72:20.123,42:30.00", 0, -(72 + 20.123 / 60), 42.5, 0.1},
      {"-72:20:15,32:30:15", 8, -(72 + 20 / 60.0 + 15 / 3600.0), 32 + 30 / 60.0 + 15 / 3600.0, 50},
  };
  for (const Case& c : good) {
    answer<TGotoDlg>(TGotoDlg::Button1, [&](TGotoDlg& d) {
      d.item(TGotoDlg::Edit1).setText(c.text);
      d.item(TGotoDlg::Cb1).setCurSel(c.zoom);
    });
    const int redraws = fake.redraws;
    ASSERT_EQ(ExecLonLat(), 1) << c.text;
    const TViewRec& v = CurView();
    EXPECT_NEAR(((int64_t(v.Left) + v.Right) / 2) / 15625.0, c.lon, 2e-4) << c.text;
    EXPECT_NEAR(((int64_t(v.Bottom) + v.Top) / 2) / 15625.0, c.lat, 2e-4) << c.text;
    EXPECT_DOUBLE_EQ(v.ScaleX, ScaleForMiles(c.miles)) << c.text;
    EXPECT_EQ(fake.redraws, redraws + 1) << "OK keeps the new view and redraws";
  }
  // An empty text, one without a comma and one that does not parse beep and leave the form open;
  // Cancel then puts the stored view back.
  const TViewRec before = CurView();
  for (const char* bad : {"", "-87.5 41.25", "west,north"}) {
    platform::resetBeeps();
    answer<TGotoDlg>(TGotoDlg::Button2, [&](TGotoDlg& d) {
      d.item(TGotoDlg::Edit1).setText(bad);
      d.command(TGotoDlg::Button1);
      EXPECT_FALSE(d.ended()) << bad;
    });
    EXPECT_EQ(ExecLonLat(), 2) << bad;
    EXPECT_EQ(platform::beepCount(), 1) << bad;
    EXPECT_EQ(CurView(), before) << bad;
  }
}

TEST_F(GotoTest, HelpShowsTheNotationsAndTheZoomIsKept) {
  answer<TGotoDlg>(TGotoDlg::Button2, [](TGotoDlg& d) {
    EXPECT_FALSE(d.item(TGotoDlg::HelpPanel).isShown());
    const int collapsed = d.height();
    d.item(TGotoDlg::Cb1).setCurSel(5);
    d.command(TGotoDlg::Button3);
    EXPECT_TRUE(d.helpShown());
    EXPECT_TRUE(d.item(TGotoDlg::HelpPanel).isShown());
    EXPECT_EQ(d.item(TGotoDlg::HelpFirst + 2).text(), "-72.45");
    EXPECT_GT(d.height(), collapsed);
    screenshot(&d, "goto-help");
  });
  ExecLonLat();
  answer<TGotoDlg>(TGotoDlg::Button2, [](TGotoDlg& d) { EXPECT_EQ(d.item(TGotoDlg::Cb1).curSel(), 5); });
  ExecLonLat();
}

TEST_F(GotoTest, PostalCodeFindLeavesTheListEmptyAndGotoRestoresTheView) {
  const TViewRec before = CurView();
  answer<TPcode>(TPcode::BtGoto, [](TPcode& d) {
    d.item(TPcode::Edit1).setText("94607");
    d.command(TPcode::BtFind);
    EXPECT_EQ(d.item(TPcode::Lb1).count(), 0);
    EXPECT_FALSE(d.item(TPcode::Lb1).isShown());
  });
  EXPECT_EQ(ShowPostalCodeDialog(), 2);
  EXPECT_EQ(CurView(), before);
  EXPECT_EQ(mapSettings().LastZip, "94607") << "the postal code text is shared with the ZIP dialog";
}

TEST_F(GotoTest, PostalCodeRowsReadTheirStoredPosition) {
  // The row format the list and "&Goto" read: 1/10000 degree, west positive.
  PostalCodeRow row{"94607", "OAKLAND", 6, "X1Y", 1222711, 378044};
  EXPECT_EQ(TPcode::rowCells(row), (std::vector<std::string>{"94607", "OAKLAND", "CA", "X1Y"}));
  row.province = 60;
  EXPECT_EQ(TPcode::rowCells(row)[2], "??");
  answer<TPcode>(TPcode::BtGoto, [&](TPcode& d) {
    d.item(TPcode::Lb1).setCurSel(0);
    MapUnit x = 0, y = 0;
    d.SelectedPoint(x, y);
    EXPECT_EQ(x, 0) << "no rows: no point";
  });
  ShowPostalCodeDialog();
}

}  // namespace
