// "Locate Zip Code", "Locate Area Code " and "Find City or County" on the index files of the
// public place data: the ZIP window of 21 codes before and 20 at and after with the exact one
// selected, the area-code list stopping at a change of state, place paging near both ends of the
// file, the "Province" column, and "&Goto" under the view protocol. Expectations come from the
// exported CSV files and the index builder's manifest.
#include <QListWidget>

#include <fstream>
#include <map>
#include <sstream>

#include "dialogfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/cityindex.h"
#include "mapcontrol/search/dialogs/indexdlgs.h"
#include "mapcontrol/search/indexfile.h"
#include "platform/gui/headerbar.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

struct FonLine {
  int area, exchange;
  std::string zip, state;
};

// The telephone rows in file order, as the index builder listed them.
std::vector<FonLine> manifest() {
  std::vector<FonLine> out;
  std::ifstream in(realIndex() + "indexmanifest.txt");
  std::string tag, code, zip, state;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    if (!(s >> tag) || tag != "fon") continue;
    s >> code >> zip >> state;
    out.push_back({std::stoi(code.substr(0, 3)), std::stoi(code.substr(3)), zip, state});
  }
  return out;
}

class IndexDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    mapSettings().Path_data1 = mapSettings().Path_data3 = realIndex();
    ASSERT_TRUE(std::filesystem::exists(realIndex() + "ZIP.BIN")) << "the index data fixture did not run";
    viewAt(-1400000, 650000, 10);
  }
};

TEST_F(IndexDialogTest, TheZipWindowHoldsTwentyOneBeforeAndTwentyFrom) {
  std::vector<int> zips;
  for (const auto& z : realCsvRows("zips.csv")) {
    const int st = StateCodeIndex(ShortStr(z[2]));
    if (st >= 1 && st <= 56 && std::stod(z[4]) <= 0) zips.push_back(std::stoi(z[0]));
  }
  std::sort(zips.begin(), zips.end());
  const auto at = std::find(zips.begin(), zips.end(), 60614);
  ASSERT_NE(at, zips.end());
  const std::vector<int> want(at - 21, at + 20);
  int missing = 60615;
  while (std::binary_search(zips.begin(), zips.end(), missing)) ++missing;
  const int next = *std::upper_bound(zips.begin(), zips.end(), missing);

  answer<TZipdlg>(TZipdlg::BtGoto, [&](TZipdlg& d) {
    EXPECT_FALSE(d.expanded());
    d.item(TZipdlg::EdZip).setText("60614");
    d.command(TZipdlg::BtFind);
    EXPECT_TRUE(d.expanded());
    std::vector<int> got;
    for (const auto& e : d.list().entries) got.push_back(e.zip);
    EXPECT_EQ(got, want);
    EXPECT_EQ(d.list().target, 21);
    EXPECT_TRUE(d.list().exact);
    EXPECT_EQ(d.item(TZipdlg::Lb1).curSel(), 21);
    EXPECT_EQ(d.cells(21)[0], "60614");
    EXPECT_EQ(d.cells(21)[2], "IL");
    screenshot(&d, "zip-window");
    // A ZIP that does not exist: the list goes to the next one without selecting it.
    d.item(TZipdlg::EdZip).setText(QString::number(missing));
    d.command(TZipdlg::BtFind);
    ASSERT_GE(d.list().target, 0);
    EXPECT_EQ(d.list().entries[size_t(d.list().target)].zip, next);
    EXPECT_FALSE(d.list().exact);
    EXPECT_EQ(d.item(TZipdlg::Lb1).curSel(), -1);
    // Back to the exact one, and go there at 2 miles an inch (the zoom's "2").
    d.item(TZipdlg::EdZip).setText("60614");
    d.command(TZipdlg::BtFind);
    d.item(TZipdlg::CbZoom).setCurSel(3);
  });
  ASSERT_EQ(ShowZipcodeDialog(), 1);
  const TViewRec& v = CurView();
  EXPECT_DOUBLE_EQ(v.ScaleX, ScaleForMiles(2));
  EXPECT_NEAR((int64_t(v.Left) + v.Right) / 2.0 / 15625, -87.66, 0.05);
  EXPECT_NEAR((int64_t(v.Bottom) + v.Top) / 2.0 / 15625, 41.92, 0.05);
  EXPECT_EQ(fake.redraws, 1);
  EXPECT_EQ(mapSettings().LastZip, "60614");
}

TEST_F(IndexDialogTest, TheAreaCodeListStopsAtAChangeOfState) {
  const std::vector<FonLine> rows = manifest();
  ASSERT_FALSE(rows.empty());
  std::vector<int> zipsOf;  // the ZIP of each expected row, each from its own area's base
  // The list an area code should give: its records and those after, until (from the third on) the
  // state changes.
  auto expected = [&](int area) {
    std::vector<std::pair<int, int>> out;
    zipsOf.clear();
    size_t i = 0;
    while (i < rows.size() && rows[i].area != area) ++i;
    for (; i < rows.size(); ++i) {
      if (out.size() >= 2 && rows[i].state != rows[i - 1].state) break;
      out.emplace_back(rows[i].area, rows[i].exchange);
      zipsOf.push_back(std::stoi(rows[i].zip));
    }
    return out;
  };
  // One area whose next area lies in another state, and one followed by an area of the same state.
  int stops = 0, runsOn = 0;
  for (size_t i = 1; i < rows.size() && (!stops || !runsOn); ++i) {
    if (rows[i].area == rows[i - 1].area) continue;
    if (rows[i].state != rows[i - 1].state && !stops) stops = rows[i - 1].area;
    if (rows[i].state == rows[i - 1].state && !runsOn) runsOn = rows[i - 1].area;
  }
  ASSERT_TRUE(stops && runsOn);
  for (int area : {stops, runsOn}) {
    const auto want = expected(area);
    const int exchange = want[want.size() / 3].second;
    answer<TpHONEDLG>(TpHONEDLG::BtCancel, [&](TpHONEDLG& d) {
      d.item(TpHONEDLG::EdArea).setText(QString::number(area));
      d.item(TpHONEDLG::EdExchange).setText(QString::asprintf("%03d", exchange));
      d.command(TpHONEDLG::BtFind);
      ASSERT_EQ(d.list().rows.size(), want.size()) << area;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(d.list().rows[i].exchange, want[i].second) << area << " " << i;
        EXPECT_EQ(d.list().rows[i].zip, zipsOf[i]) << area << " " << i;
      }
      EXPECT_TRUE(d.list().exact);
      EXPECT_EQ(d.list().target, int(want.size() / 3));
      EXPECT_EQ(d.item(TpHONEDLG::Lb1).curSel(), int(want.size() / 3));
      EXPECT_TRUE(d.item(TpHONEDLG::BtGoto).isEnabled());
      screenshot(&d, "area-code");
    });
    ExecPhone();
  }
  EXPECT_GT(expected(runsOn).back().first, runsOn) << "the list ran on into the next area";
  // An area code the file does not have: no list.
  answer<TpHONEDLG>(TpHONEDLG::BtCancel, [](TpHONEDLG& d) {
    d.item(TpHONEDLG::EdArea).setText("999");
    d.command(TpHONEDLG::BtFind);
    EXPECT_FALSE(d.expanded());
  });
  ExecPhone();
}

TEST_F(IndexDialogTest, PlacesPageAndSelectNearBothEnds) {
  CityFile f(IndexFilePath("Cities.bin"));
  ASSERT_GT(f.count(), 200);
  auto nameAt = [&](int i) {
    int st = 0;
    MapUnit x = 0, y = 0;
    ShortStr n;
    EXPECT_TRUE(f.read(i, st, x, y, n));
    return std::make_pair(n.str() + "," + StateCodeTable()[size_t(st)].str(), std::make_pair(x, y));
  };
  // Near the start, in the middle and near the end: the place is selected wherever the window lies.
  for (int i : {2, f.count() / 2, f.count() - 1, f.count()}) {
    const auto [query, point] = nameAt(i);
    answer<TQplace>(TQplace::BtCancel, [&, query = query, point = point](TQplace& d) {
      d.item(TQplace::EdPlace).setText(QString::fromLatin1(query.c_str()));
      d.command(TQplace::BtFind);
      const int sel = d.item(TQplace::Lb1).curSel();
      ASSERT_GE(sel, 0) << query;
      EXPECT_EQ(d.places().first() + sel, i) << query;
      EXPECT_EQ(d.selectedX(), point.first) << query;
      EXPECT_EQ(d.selectedY(), point.second) << query;
      EXPECT_LE(d.rowCount(), 100);
    });
    ExecPlace();
    // The name with an empty state part ("NAME,") is the name in any state: a place of that name
    // is selected, whatever the empty code would sort next to.
    const std::string bare = query.substr(0, query.find(',') + 1);
    answer<TQplace>(TQplace::BtCancel, [&, bare](TQplace& d) {
      d.item(TQplace::EdPlace).setText(QString::fromLatin1(bare.c_str()));
      d.command(TQplace::BtFind);
      const int sel = d.item(TQplace::Lb1).curSel();
      ASSERT_GE(sel, 0) << bare;
      EXPECT_EQ(d.cells(sel)[0] + ",", bare) << bare;
    });
    ExecPlace();
  }
  // Paging: "-" 50 towards the end, "+" back, never before the first record.
  answer<TQplace>(TQplace::BtCancel, [&](TQplace& d) {
    d.item(TQplace::EdPlace).setText(QString::fromLatin1(nameAt(f.count() / 2).first.c_str()));
    d.command(TQplace::BtFind);
    const int first = d.places().first();
    d.command(TQplace::BtMinus);
    EXPECT_EQ(d.places().first(), first + 50);
    EXPECT_EQ(d.item(TQplace::Lb1).curSel(), -1);
    d.command(TQplace::BtPlus);
    d.command(TQplace::BtPlus);
    EXPECT_EQ(d.places().first(), first - 50);
    for (int k = 0; k < 1000 && d.places().first() > 1; ++k) d.command(TQplace::BtPlus);
    EXPECT_EQ(d.places().first(), d.places().firstOrdinary());
  });
  ExecPlace();
}

TEST_F(IndexDialogTest, PlaceColumnsFollowTheDataModeAndGotoMoves) {
  engine().view.DataMode = 2;
  answer<TQplace>(TQplace::BtCancel, [](TQplace& d) {
    auto* h = platform::HeaderBar::of(d.item(TQplace::Hd1));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sectionText(1), "Province");
    EXPECT_EQ(h->sectionCount(), 2);
  });
  ExecPlace();
  engine().view.DataMode = 1;
  MapUnit x = 0, y = 0;
  answer<TQplace>(TQplace::BtGoto, [&](TQplace& d) {
    auto* h = platform::HeaderBar::of(d.item(TQplace::Hd1));
    EXPECT_EQ(h->sectionText(1), "State");
    d.item(TQplace::EdPlace).setText("Oakland,CA");
    d.command(TQplace::BtFind);
    const int sel = d.item(TQplace::Lb1).curSel();
    ASSERT_GE(sel, 0);
    EXPECT_EQ(d.cells(sel)[0], "Oakland");
    EXPECT_EQ(d.cells(sel)[1], "CA");
    x = d.selectedX();
    y = d.selectedY();
    d.item(TQplace::CbZoom).setCurSel(2);
  });
  ASSERT_EQ(ExecPlace(), 1);
  EXPECT_NEAR((int64_t(CurView().Left) + CurView().Right) / 2.0, x, 2);
  EXPECT_NEAR((int64_t(CurView().Bottom) + CurView().Top) / 2.0, y, 2);
  EXPECT_DOUBLE_EQ(CurView().ScaleX, ScaleForMiles(1));
  EXPECT_EQ(mapSettings().LastPlace, "Oakland,CA");
}

}  // namespace
