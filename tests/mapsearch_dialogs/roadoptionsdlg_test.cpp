// "Road Options": OK without a change returns 1, a changed report option 3, Cancel 2 (with the
// live colour and pattern kept); the edits' limits; the sample map as drawn.
#include "dialogfixture.h"
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tpedit.h"

using namespace mapsearch;

namespace {

class RoadOptionsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The route settings are shared state that these tests change, so each test starts from a
    // reset; otherwise kilometres or a highlight left by one would alter the results of the next.
    ResetRouteSettings();
  }
};

// The four runs build on each other: kilometres chosen in the second run must still be set after
// the cancelled fourth.
TEST_F(RoadOptionsTest, ResultsSayWhetherAReportOptionChanged) {
  answer<TRdDlg>(TRdDlg::BtOk);
  EXPECT_EQ(ShowRoadOptions(), 1);
  answer<TRdDlg>(TRdDlg::BtOk, [](TRdDlg& d) { d.item(TRdDlg::RbKm).setCheck(1); });
  EXPECT_EQ(ShowRoadOptions(), 3);
  EXPECT_TRUE(routeSettings().Km);
  // "Leg" is written at once; OK still reports it as a change.
  answer<TRdDlg>(TRdDlg::BtOk, [](TRdDlg& d) {
    d.item(TRdDlg::TabControl1).setCurSel(2);
    d.command(TRdDlg::TabControl1, platform::Notify::SelectionChanged);
    d.item(TRdDlg::CbColumn1).setCheck(0);
    // The click is sent by hand after the check mark is cleared, and the setting is read while the
    // dialog is still open, before OK could have copied it.
    d.command(TRdDlg::CbColumn1);
    EXPECT_EQ(routeSettings().RouteColumns[1], 0);
  });
  EXPECT_EQ(ShowRoadOptions(), 3);
  // Cancel copies nothing back, but the band's colour and pattern changed on the way stay.
  answer<TRdDlg>(TRdDlg::BtCancel, [](TRdDlg& d) {
    d.item(TRdDlg::RbMiles).setCheck(1);
    widgetOf<mapcontrol::TBmpBut>(d, TRdDlg::BmpBut1)->setItemindex(0);
    widgetOf<mapcontrol::Tclrbox>(d, TRdDlg::Clrbox1)->setValue(0x0000FF);
    // This edit belongs to RoadSpeed[1]. The 99 is dropped by Cancel, so the speed is still 65
    // afterwards, while the pattern and colour set just above survive.
    widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pe1)->setVali(99);
  });
  EXPECT_EQ(ShowRoadOptions(), 2);
  EXPECT_TRUE(routeSettings().Km);
  EXPECT_EQ(routeSettings().HighlightType, 0);
  EXPECT_EQ(routeSettings().HighlightColor, 0x0000FFu);
  EXPECT_EQ(routeSettings().RoadSpeed[1], 65);
}

TEST_F(RoadOptionsTest, EditsTheirLimitsAndDefaults) {
  answer<TRdDlg>(TRdDlg::BtOk, [](TRdDlg& d) {
    // The edits count from 0 but the settings they fill from 1: Pb1 + 3 ends up in
    // RoadPriority[4], and Pe1 + 1 in RoadSpeed[2].
    auto* minor = widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pb1 + 3);
    minor->setText("-2");
    EXPECT_EQ(minor->Vali(), 0) << "below 0 is put back to 0 at once";
    widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pe1 + 1)->setVali(55);
    widgetOf<mapcontrol::TPEdit>(d, TRdDlg::PEdit1)->setVali(7);
    d.command(TRdDlg::BtDefault);
    EXPECT_EQ(widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pe1 + 1)->Vali(), 50);
    EXPECT_EQ(widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pb1 + 3)->Vali(), 3);
    // Set after Default, which has just put this priority back to 3; an earlier 0 would be
    // overwritten before OK stored it.
    widgetOf<mapcontrol::TPEdit>(d, TRdDlg::Pb1 + 3)->setVali(0);
    d.item(TRdDlg::TabControl1).setCurSel(1);
    d.command(TRdDlg::TabControl1, platform::Notify::SelectionChanged);
    EXPECT_TRUE(d.item(TRdDlg::Sample).isShown());
    EXPECT_FALSE(d.item(TRdDlg::Pb1).isShown());
    screenshot(&d, "road-options-highlight");
  });
  // The result is 1 although a priority and the turn factor changed: only report options give 3.
  EXPECT_EQ(ShowRoadOptions(), 1);
  EXPECT_EQ(routeSettings().RoadPriority[4], 0) << "Minor Roads left out";
  EXPECT_EQ(routeSettings().RoadSpeed[2], 50);
  EXPECT_EQ(routeSettings().TurnFactor, 7) << "Default leaves the turn factor";
}

TEST_F(RoadOptionsTest, TheSampleMapShowsTheBandAndBothMarkers) {
  routeSettings().HighlightType = 3;
  routeSettings().HighlightColor = 0x00FF00;  // green band
  const QImage img = TRdDlg::SampleMap(180, 120).image();
  img.save(QString(SCREENSHOT_DIR) + "/road-sample.png");
  // Counts exact colour matches, which suits the markers but not the band, whose pixels are mixed
  // with the map below.
  auto count = [&](const QColor& c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
    return n;
  };
  // The band lets the map show through: the band colour over what lies under it.
  int band = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Full green with red and blue under 250 leaves out white (255, 255, 255) by its red, and
      // the finish marker (0, 128, 0) by its green.
      band += c.green() == 255 && c.red() < 250 && c.blue() < 250;
    }
  EXPECT_GT(band, 100) << "the solid band in its colour";
  EXPECT_GT(count(QColor(255, 0, 0)), 20) << "the red start";
  EXPECT_GT(count(QColor(0, 128, 0)), 20) << "the green finish";
  EXPECT_EQ(img.pixelColor(0, 60), QColor(Qt::black)) << "the frame";
}

}  // namespace
