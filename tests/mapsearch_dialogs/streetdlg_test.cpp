// "Find Street" on the synthetic city (its grid is the expectation: avenue i holds the numbers
// i * 100 to i * 100 + 98 on every street, 45th St is street 44, Oak Ave avenue 14) and on the West
// Oakland import: house numbers, the crossing row, a ZIP choosing the state, the distance order,
// "&Goto" with its mark, and "&Cancel" heard while the search runs.
#include <QTimer>

#include "dialogfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/qstreet.h"
#include "mapcontrol/search/dialogs/streetfind.h"
#include "mapcontrol/search/searchstate.h"
#include "mapcontrol/search/zipindex.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

MapUnit units(double degrees) { return MapUnit(std::lround(degrees * 15625)); }

class StreetDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    openData(syntheticData(), syntheticIndex());
    viewAt(gridX(20), gridY(30), 2);
  }
  // Fills the form and presses "&Find"; the form stays open for `then`, then `button` is pressed.
  int search(const char* street, const char* cross, const char* zip, int radius, const std::string& state,
             const std::function<void(TQstreet&)>& then, int button = TQstreet::BtCancel) {
    answer<TQstreet>(button, [&](TQstreet& d) {
      d.item(TQstreet::EdStreet).setText(street);
      d.item(TQstreet::EdCross).setText(cross);
      d.item(TQstreet::EdZip).setText(zip);
      d.item(TQstreet::CbRadius).setCurSel(radius);
      d.item(TQstreet::CbState).setCurSel(d.item(TQstreet::CbState).findStringExact(QString::fromStdString(state)));
      d.command(TQstreet::BtFind);
      then(d);
    });
    return ExecStreet();
  }
};

TEST_F(StreetDialogTest, HouseNumbersStreetsAndCrossings) {
  // "1612 45TH ST": one hit, 12 of 98 along the block 1600 - 1698 from avenue 15.
  search("1612 45th St", "", "", 5, "CA", [](TQstreet& d) {
    ASSERT_EQ(d.hits().size(), 1u);
    EXPECT_EQ(d.rowCells(0)[1], "45th St");
    EXPECT_EQ(d.rowCells(0)[2], "1600 - 1698");
    EXPECT_EQ(d.rowCells(0)[3], "Northgate,CA");
    EXPECT_EQ(d.hits()[0].x, gridX(15) + int32_t(std::lround(12.0 / 98 * City::kBlockX)));
    EXPECT_EQ(d.hits()[0].y, gridY(44));
    EXPECT_TRUE(d.resultShown());
    EXPECT_EQ(d.windowTitle(), " Found 1 Street Matches");
  });
  // The street alone: one hit per block, each at its block's middle.
  search("45th St", "", "", 5, "* *", [](TQstreet& d) {
    EXPECT_GT(d.hits().size(), 40u);
    for (size_t i = 0; i < d.hits().size(); ++i) EXPECT_EQ(d.rowCells(int(i))[1], "45th St") << i;
  });
  // A cross street that meets it: exactly one row naming both, its "*" gone.
  search("Oak Ave", "45th St", "", 5, "CA", [](TQstreet& d) {
    ASSERT_EQ(d.hits().size(), 1u);
    EXPECT_EQ(d.rowCells(0)[1], "Oak Ave and 45th St");
    EXPECT_EQ(d.hits()[0].x, gridX(14));
    EXPECT_EQ(d.hits()[0].y, gridY(44));
  });
  // Nothing of that name.
  search("Nowhere Rd", "", "", 5, "* *", [](TQstreet& d) {
    EXPECT_TRUE(d.hits().empty());
    EXPECT_FALSE(d.resultShown());
    EXPECT_EQ(d.windowTitle(), " Unable to Find Any Matching Streets");
  });
}

TEST_F(StreetDialogTest, AZipChoosesTheStateAndTheCentre) {
  int32_t x = 0, y = 0;
  uint8_t state = 0;
  ZipCentre(95813, x, y, state);
  ASSERT_NE(x, 0) << "the synthetic index holds 95813";
  answer<TQstreet>(TQstreet::BtCancel, [&](TQstreet& d) {
    d.item(TQstreet::CbState).setCurSel(0);
    d.item(TQstreet::EdZip).setText("95813");
    d.ZipExit();
    EXPECT_EQ(d.item(TQstreet::CbState).text(), "CA");
    EXPECT_EQ(d.centreX(), -x);
    EXPECT_EQ(d.centreY(), y);
    // A ZIP beyond every record of its block gives no position: every state.
    d.item(TQstreet::EdZip).setText("99998");
    d.ZipExit();
    EXPECT_EQ(d.item(TQstreet::CbState).text(), "* *");
  });
  ExecStreet();
  EXPECT_EQ(mapSettings().LastZip, "99998") << "Cancel remembers the ZIP text";
}

TEST_F(StreetDialogTest, DistancesSortAsNumbersAndNameAndCityAsText) {
  // The distance order compares numbers: as text "10.5" would come before "9.5".
  std::vector<TStreetHit> hits(4);
  const std::pair<const char*, double> made[] = {
      {"B ST\tAlpha,CA\t1 - 9\t95811", 10.5}, {"A ST\tZulu,CA\t1 - 9\t95811", 9.5},
      {"C ST\tMike,CA\t1 - 9\t95811", 100.25}, {"D ST\tBravo,CA\t1 - 9\t95811", 9.5}};
  for (size_t i = 0; i < hits.size(); ++i) hits[i].text = made[i].first, hits[i].distance = made[i].second;
  auto order = [&](int mode) {
    std::vector<TStreetHit> h = hits;
    SortHitsByMode(h, int(h.size()), mode);
    std::string out;
    for (const auto& x : h) out += x.text.view().substr(0, 1);
    return out;
  };
  EXPECT_EQ(order(5), "ADBC");
  EXPECT_EQ(order(1), "ABCD");
  EXPECT_EQ(order(2), "BDCA") << "by city: Alpha, Bravo, Mike, Zulu";
}

TEST_F(StreetDialogTest, TheListShowsTheDistanceOrderAndGotoMarksTheHit) {
  std::string chosen;
  search("5th St", "", "", 2, "CA", [&](TQstreet& d) {
    ASSERT_GT(d.hits().size(), 3u);
    for (size_t i = 1; i < d.hits().size(); ++i) EXPECT_LE(d.hits()[i - 1].distance, d.hits()[i].distance) << i;
    // "City" and back to "Dist".
    d.command(TQstreet::RbCity);
    EXPECT_EQ(d.sortMode(), 2);
    d.command(TQstreet::RbDist);
    EXPECT_EQ(d.sortMode(), 5);
    choose(d, TQstreet::Lb1, 1);
    EXPECT_TRUE(d.item(TQstreet::BtGoto).isEnabled());
    chosen = d.rowCells(1)[1];
    EXPECT_EQ(d.item(TQstreet::StatusLine).text().toLatin1().toStdString(),
              (FmtCoord(d.hits()[1].x) + "," + FmtCoord(d.hits()[1].y)).str());
    d.item(TQstreet::CbZoom).setCurSel(3);
    screenshot(&d, "find-street");
  }, TQstreet::BtGoto);
  const TViewRec& v = CurView();
  EXPECT_DOUBLE_EQ(v.ScaleX, ScaleForMiles(1));
  EXPECT_EQ(fake.markLabel, chosen);
  EXPECT_EQ(mapSettings().LastStreet, chosen);
  EXPECT_NEAR((int64_t(v.Left) + v.Right) / 2.0, fake.markX, 2);
  EXPECT_NEAR((int64_t(v.Bottom) + v.Top) / 2.0, fake.markY, 2);
  EXPECT_EQ(fake.redraws, 1);
}

TEST_F(StreetDialogTest, CancelIsHeardBetweenMembersAndASecondFindIsRefused) {
  // Every member the walk passes reports once.
  int members = 0;
  searchState().status = [&](const ShortStr& s) {
    if (s.view().find(" Matches ...") != std::string_view::npos) ++members;
  };
  // The whole walk first, for comparison.
  search("St", "", "", 5, "CA", [](TQstreet&) {});
  const int all = members;
  ASSERT_GT(all, 10);
  members = 0;
  const TViewRec before = CurView();
  answer<TQstreet>(TQstreet::BtFind, [&](TQstreet& d) {
    d.item(TQstreet::EdStreet).setText("St");
    d.item(TQstreet::CbRadius).setCurSel(5);
    // While the search runs: a second Find (refused) and then Cancel.
    QTimer::singleShot(0, &d, [&d] {
      d.command(TQstreet::BtFind);
      QTimer::singleShot(0, &d, [&d] { d.command(TQstreet::BtCancel); });
    });
    d.command(TQstreet::BtFind);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(ExecStreet(), 2);
  EXPECT_GE(members, 1);
  EXPECT_LT(members, 5) << "the walk ended soon after Cancel (of " << all << " members)";
  EXPECT_EQ(CurView(), before);
  EXPECT_EQ(mapFiles().count(), 1) << "no member stays loaded";
}

TEST_F(StreetDialogTest, WestOaklandHouseNumbers) {
  openData(oaklandData(), oaklandIndex());
  viewAt(units(-122.30), units(37.807), 1);
  search("1612 7th St", "", "", 2, "CA", [](TQstreet& d) {
    ASSERT_FALSE(d.hits().empty());
    for (size_t i = 0; i < d.hits().size(); ++i) {
      const auto c = d.rowCells(int(i));
      EXPECT_EQ(c[1], "7th St");
      const auto dash = c[2].find(" - ");
      const int lo = std::stoi(c[2].substr(0, dash)), hi = dash == std::string::npos ? lo : std::stoi(c[2].substr(dash + 3));
      EXPECT_LE(lo, 1612);
      EXPECT_GE(hi, 1612);
    }
  });
}

}  // namespace
