// The searches' and the routing's forms: street, ZIP code, area code and place look-ups, go to
// coordinate, postal code, closest streets, the locator on each of its tabs, object attributes on
// both pages, road options, the line editor and the routing window.
#include "dialogfixture.h"
#include "layouttest.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/closestdlg.h"
#include "mapcontrol/search/dialogs/gotodlg.h"
#include "mapcontrol/search/dialogs/indexdlgs.h"
#include "mapcontrol/search/dialogs/linedlg.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/qstreet.h"
#include "mapcontrol/search/dialogs/querydlg.h"
#include "mapcontrol/search/dialogs/roadoptionsdlg.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/objectquery.h"
#include "mapcontrol/search/routecalc.h"
#include "streetfixture.h"

using namespace mapsearch;
using namespace searchtest;

namespace {

// Gives each test the same synthetic map data, index and view. Modal forms are answered through
// the prompt service; the line editor and the routing window are checked directly through the
// pointers their open calls return.
class MapSearchLayout : public DialogTest {
 protected:
  void SetUp() override {
    // Has to come first, since no widget can be built without the application.
    layouttest::app();
    DialogTest::SetUp();
    openData(syntheticData(), syntheticIndex());
    viewAt(gridX(20), gridY(30), 2);
  }
  template <typename Form>
  void checkNext(const QString& name, int button, std::function<void(Form&)> prepare = {}) {
    // Only queues the answer; the form is checked and closed during the opening call that follows.
    platform::PromptService::instance().queue(layouttest::checkedAnswer<Form>(name, button, std::move(prepare)));
  }
};

TEST_F(MapSearchLayout, LookUps) {
  checkNext<TQstreet>("mapsearch-street", TQstreet::BtCancel);
  ExecStreet();
  checkNext<TZipdlg>("mapsearch-zip", platform::kIdCancel);
  ShowZipcodeDialog();
  checkNext<TpHONEDLG>("mapsearch-area-code", platform::kIdCancel);
  ExecPhone();
  checkNext<TQplace>("mapsearch-place", platform::kIdCancel);
  ExecPlace();
  checkNext<TGotoDlg>("mapsearch-go-to", platform::kIdCancel);
  ExecLonLat();
  checkNext<TPcode>("mapsearch-postal-code", platform::kIdCancel);
  ShowPostalCodeDialog();
  checkNext<TQclosest>("mapsearch-closest", platform::kIdCancel);
  ExecClosest();
  for (int tab = 0; tab < 4; ++tab) {
    // The tab is made current before the notification goes out, so the form's handler finds the
    // new selection in place. Tabs 0 to 3 give the pictures tab1 to tab4.
    checkNext<TLocator>(QStringLiteral("mapsearch-locator-tab%1").arg(tab + 1), TLocator::BtCancel, [tab](TLocator& d) {
      d.item(TLocator::Tabs).setCurSel(tab);
      d.command(TLocator::Tabs, platform::Notify::SelectionChanged);
    });
    OpenLocator()->runModal();
  }
}

TEST_F(MapSearchLayout, ObjectAttributesOnBothPages) {
  // The view is set to this point and the query at the end asks for the same one, converted to
  // degrees. Changing one without the other would look for the object away from the loaded view.
  const int32_t x = gridX(15) + 50, y = gridY(44);
  viewAt(x, y, 0.5);
  mapengine::LoadViewData(mapengine::CurView().ScaleX);
  queryState().renderer = GeometricQueryRenderer(3);
  InstallQueryDialog();
  // Queued here, but run inside QueryObjectAt below. The form is shown once and checked three
  // times in between, which is why checkShown is called directly instead of through checkNext.
  answer<TQuery>(TQuery::Button1, [](TQuery& d) {
    layouttest::checkShown(&d, "mapsearch-attributes-page1");
    d.item(TQuery::Tabs).setCurSel(1);
    d.command(TQuery::Tabs, platform::Notify::SelectionChanged);
    layouttest::checkShown(&d, "mapsearch-attributes-page2");
    // The longest description a feature may have.
    QString longest;
    // Both ends count, 191 codes in all. Length is taken in characters, not pixels, and the first
    // of equally long names stays.
    for (int code = 41; code <= 231; ++code) {
      const QString text = qs(mapengine::FeatureNameOfCode(code));
      if (text.size() > longest.size()) longest = text;
    }
    // Puts the text straight into the label, so the layout is tried with it whatever object was
    // found.
    d.item(TQuery::Label5).setText(longest);
    layouttest::checkShown(&d, "mapsearch-attributes-page2-longest");
  });
  QueryObjectAt(lonOf(x), latOf(y));
}

TEST_F(MapSearchLayout, RoutingForms) {
  checkNext<TRdDlg>("mapsearch-road-options", platform::kIdCancel);
  ShowRoadOptions();
  // No answer is queued for these two windows, as the calls return while they are open. The
  // pointers are asserted before use because checkShown needs a real window.
  TLineDlg* line = OpenLineEditor();
  ASSERT_TRUE(line);
  layouttest::checkShown(line, "mapsearch-line-editor");
  TRtedlg* route = CreateRouteDialog();
  ASSERT_TRUE(route);
  route->show();
  layouttest::checkShown(route, "mapsearch-route");
}

}  // namespace
