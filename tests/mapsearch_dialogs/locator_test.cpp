// The Point Locator: grid house numbers and the address filter as tables of cases, then each tab's
// row in Result through the form on the synthetic city and the public place data, the "!" row,
// the handler swap (the host sees none of the locator's own search events) and ExecSearch.
#include "dialogfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/locator.h"
#include "mapcontrol/search/dialogs/locatorsearch.h"
#include "mapcontrol/search/searchstate.h"
#include "platform/gui/maskededit.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

TEST(LocatorSearch, GridHouseNumbers) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12345", 12345},
      {"12W345", 43 * 400000 + 12345},  // W: fourth of "NSEW", at position 3
      {"12 W 345", 43 * 400000 + 12345},
      {"N1234", 11 * 400000 + 1234},
      {"12s34", 23 * 400000 + 1234},
      {"1E2W3", 44 * 400000 + 123},  // the last letter wins
      {"", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadGridHouseNumber(text), value) << text;
}

TEST(LocatorSearch, AddressTextsSplitIntoTheirParts) {
  struct Case {
    const char* text;
    const char *street, *city, *state, *zip;
    int32_t house;
  };
  const Case cases[] = {
      {"1612 45th St, Northgate, CA", "45TH ST", "NORTHGATE", "CA", "", 1612},
      {"#12W345 Main St,,IL 60601", "MAIN ST", "", "IL", "60601", 43 * 400000 + 12345},
      {"Main St,Springfield,IL,62701", "MAIN ST", "SPRINGFIELD", "IL", "62701", 0},
      {"0 Oak Ave", "0 OAK AVE", "", "", "", 0},
  };
  for (const Case& c : cases) {
    const AddressParts a = ParseAddressText(c.text);
    EXPECT_EQ(a.street, c.street) << c.text;
    EXPECT_EQ(a.city, c.city) << c.text;
    EXPECT_EQ(a.state, c.state) << c.text;
    EXPECT_EQ(a.zip, c.zip) << c.text;
    EXPECT_EQ(a.house, c.house) << c.text;
  }
}

TEST(LocatorSearch, TheHouseNumberKeepsTheSegmentsThatHoldIt) {
  const std::vector<ShortStr> rows = {
      "MAIN ST\tTown\t100 - 198\tIL\t60601\t\t-87.1,41.1", "MAIN ST\tTown\t200 - 298\tIL\t60601\t\t-87.2,41.2",
      "MAIN ST\tTown\t12W300 - 12W398\tIL\t60601\t\t-87.3,41.3", "MAIN ST\tTown\t350\tIL\t60601\t\t-87.4,41.4",
      "MAINE AVE\tTown\t100 - 198\tIL\t60601\t\t-87.5,41.5", "OAK ST\tTown\t100 - 198\tIL\t60601\t\t-87.6,41.6"};
  struct Case {
    const char* street;
    int32_t house;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"MAIN", 0, {0, 1, 2, 3, 4}},                              // the street part, spaces aside
      {"MAIN ST", 150, {0}},                                     // one range holds it
      {"MAIN ST", 198, {0}},                                     // ends count
      {"MAIN ST", 350, {3}},                                     // a single number
      {"MAIN ST", ReadGridHouseNumber("12W345"), {2}},           // a grid address
      {"MAIN ST", 999, {0, 1, 2, 3}},                            // outside every range: all of them
  };
  for (const Case& c : cases) {
    std::vector<ShortStr> r = rows;
    FilterAddressCandidates(r, c.street, c.house);
    std::vector<ShortStr> want;
    for (int i : c.kept) want.push_back(rows[size_t(i)]);
    EXPECT_EQ(r, want) << c.street << " " << c.house;
  }
}

TEST(LocatorSearch, ResultRowsAreReordered) {
  EXPECT_EQ(ReorderedResult("MAIN ST\tTown\t100 - 198\tIL\t60601\t\t-87.1,41.1", false),
            "100 - 198\tMAIN ST\tTown\tIL\t60601\t\t-87.1,41.1");
  EXPECT_EQ(ReorderedResult("\tTown\t\tIL\t312\t60601\t-87.1,41.1", true), "\t\tTown\tIL\t60601\t312\t-87.1,41.1");
  EXPECT_EQ(CandidateText("MAIN ST\tTOWN\t100 - 198\tIL\t60601\t\t-87.1,41.1"), "100 - 198 Main St, Town, IL 60601");
  EXPECT_EQ(CandidateText("\tTOWN\t\tIL\t60601\t(312) 555\t-87.1,41.1"), " (312) 555 - Town, IL 60601");
  EXPECT_EQ(CandidateText("!"), " No Matches Found ");
}

class LocatorTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    openData(syntheticData(), syntheticIndex());
    viewAt(gridX(20), gridY(30), 2);
  }
  // Types into a tab, presses "&Find", chooses a row and presses "&Ok"; the locator's result.
  int locate(int tab, const QString& text, int row = 0, const std::function<void(TLocator&)>& check = {},
             int button = TLocator::BtOk) {
    answer<TLocator>(button, [&](TLocator& d) {
      d.item(TLocator::Tabs).setCurSel(tab);
      d.command(TLocator::Tabs, platform::Notify::SelectionChanged);
      if (tab == TLocator::TabPhone) platform::MaskedEdit::of(d.item(TLocator::EdPhone))->setText(text);
      else d.item(TLocator::EdAddress + 2 * tab).setText(text);
      d.command(TLocator::BtFind);
      if (!d.ended()) d.item(TLocator::List).setCurSel(row);
      if (check) check(d);
    });
    return OpenLocator()->runModal();
  }
  std::string field(int n) { return RowField(CurrentResult(), n); }
};

TEST_F(LocatorTest, EachTabLeavesItsRowInResult) {
  // Address: the one segment that holds the number, its start point as the position.
  locate(TLocator::TabAddress, "2512 30th St, Northgate, CA", 0,
         [](TLocator& d) { EXPECT_EQ(d.candidates().size(), 1u); });
  EXPECT_EQ(field(1), "2500 - 2598");
  EXPECT_EQ(field(2), "30th St");
  EXPECT_EQ(field(3), "Northgate");
  EXPECT_EQ(field(4), "CA");
  EXPECT_EQ(field(5).size(), 5u);
  MapUnit x = 0, y = 0;
  ASSERT_TRUE(ParseCoordPair(ShortStr(field(7)), x, y)) << field(7);
  EXPECT_EQ(y, gridY(29));
  EXPECT_TRUE(x == gridX(24) || x == gridX(25) || x == gridX(26)) << field(7);
  // Zip: the exact code; the area code goes to field 6.
  ASSERT_EQ(locate(TLocator::TabZip, "95813"), 1);
  EXPECT_EQ(field(3), "NORTHGATE");
  EXPECT_EQ(field(4), "CA");
  EXPECT_EQ(field(5), "95813");
  EXPECT_EQ(field(6), "916");
  // Phone: area code and exchange of the masked text.
  ASSERT_EQ(locate(TLocator::TabPhone, "916201"), 1);
  EXPECT_EQ(field(3), "NORTHGATE");
  EXPECT_EQ(field(5), "95812");
  EXPECT_EQ(field(6), "(916) 201");
  EXPECT_EQ(field(7), "-121.605000,37.751500");
  // The area code alone: the exchange's blank positions read as 000, so the area's exchanges from
  // its first.
  locate(TLocator::TabPhone, "916", 0, [](TLocator& d) { EXPECT_EQ(d.candidates().size(), 4u); });
  EXPECT_EQ(field(6), "(916) 200");
  // Place.
  ASSERT_EQ(locate(TLocator::TabPlace, "Northgate"), 1);
  EXPECT_EQ(field(3), "Northgate");
  EXPECT_EQ(field(4), "CA");
  EXPECT_FALSE(field(7).empty());
  // The host saw none of these searches' events, and has its handlers back.
  EXPECT_TRUE(fake.finds.empty());
  EXPECT_TRUE(fake.places.empty());
  EXPECT_FALSE(fake.findSink);
  EXPECT_FALSE(fake.placeSink);
}

TEST_F(LocatorTest, ZipPatternsAndTheNoMatchRow) {
  locate(TLocator::TabZip, "958*", 0, [](TLocator& d) {
    EXPECT_EQ(d.candidates().size(), 4u);
    screenshot(&d, "point-locator");
  });
  // Nothing: the single "!" row, OK disabled and doing nothing.
  answer<TLocator>(TLocator::BtCancel, [](TLocator& d) {
    d.item(TLocator::Tabs).setCurSel(TLocator::TabZip);
    d.command(TLocator::Tabs, platform::Notify::SelectionChanged);
    d.item(TLocator::EdZip).setText("12345");
    d.command(TLocator::BtFind);
    ASSERT_EQ(d.candidates().size(), 1u);
    EXPECT_EQ(d.candidates()[0], "!");
    EXPECT_FALSE(d.item(TLocator::BtOk).isEnabled());
    d.OkClick();
    EXPECT_FALSE(d.ended());
  });
  EXPECT_EQ(OpenLocator()->runModal(), 2);
}

TEST_F(LocatorTest, AStateAloneSearchesTheWholeState) {
  // The view lies 60 miles away: 8 miles around it hold nothing, the state holds the street.
  viewAt(gridX(20) + 60 * 15625, gridY(30), 2);
  locate(TLocator::TabAddress, "45th St", 0, [](TLocator& d) { EXPECT_EQ(d.candidates()[0], "!"); }, TLocator::BtCancel);
  locate(TLocator::TabAddress, "45th St,,CA", 0, [](TLocator& d) { EXPECT_GT(d.candidates().size(), 40u); });
  // With the city, 8 miles around the city's place.
  locate(TLocator::TabAddress, "45th St,Northgate,CA", 0, [](TLocator& d) { EXPECT_GT(d.candidates().size(), 1u); });
}

TEST_F(LocatorTest, LatitudeFirstCoordinatesCloseAtOnce) {
  fake.order = CdLatLon;
  answer<TLocator>(TLocator::BtCancel, [](TLocator& d) {
    EXPECT_EQ(d.item(TLocator::Tabs).string(TLocator::TabLonLat), " Lat/Lon");
    EXPECT_EQ(d.item(TLocator::ExText1).text(), "37.8044,-122.2711");
    d.item(TLocator::Tabs).setCurSel(TLocator::TabLonLat);
    d.command(TLocator::Tabs, platform::Notify::SelectionChanged);
    EXPECT_FALSE(d.item(TLocator::List).isShown());
    EXPECT_TRUE(d.item(TLocator::GbExamples).isShown());
    d.item(TLocator::EdCoord).setText("37.8,-121.85");
    d.command(TLocator::BtFind);
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(OpenLocator()->runModal(), 1);
  EXPECT_EQ(field(7), "-121.8500, 37.8000");
  EXPECT_EQ(field(2), field(7));
  // Longitude first reads the same pair the other way.
  fake.order = CdLonLat;
  ShortStr row;
  ASSERT_TRUE(LonLatCandidate("-72:20:15,32:30:15", CdLonLat, row));
  EXPECT_EQ(RowField(row, 7), "-72.3375, 32.5042");
  EXPECT_FALSE(LonLatCandidate("-72.5", CdLonLat, row));
}

TEST_F(LocatorTest, ExecSearchZoomsCentresAndMarks) {
  LocatorMarkPoint() = true;
  answer<TLocator>(TLocator::BtOk, [](TLocator& d) {
    EXPECT_EQ(d.currentTab(), TLocator::TabZip);
    EXPECT_TRUE(d.item(TLocator::CbZoom).isShown());
    EXPECT_EQ(d.sizerCaption(), "Find a ZIP");
    d.item(TLocator::EdZip).setText("95811");
    d.command(TLocator::BtFind);
    d.item(TLocator::List).setCurSel(0);
    d.item(TLocator::CbZoom).setCurSel(3);
  });
  EXPECT_EQ(ExecSearch("Find a ZIP", TLocator::TabZip), 1);
  const TViewRec& v = CurView();
  EXPECT_DOUBLE_EQ(v.ScaleX, ScaleForMiles(1));
  MapUnit x = 0, y = 0;
  ASSERT_TRUE(ParseCoordPair(ShortStr(field(7)), x, y));
  EXPECT_NEAR((int64_t(v.Left) + v.Right) / 2.0, x, 2);
  EXPECT_NEAR((int64_t(v.Bottom) + v.Top) / 2.0, y, 2);
  EXPECT_EQ(fake.markX, x);
  EXPECT_EQ(fake.markLabel, "NORTHGATE");
  EXPECT_EQ(fake.redraws, 1);
  // Bit 3 of the tab keeps the view; the map repaints all the same.
  const TViewRec before = CurView();
  answer<TLocator>(TLocator::BtOk, [](TLocator& d) {
    d.item(TLocator::EdZip).setText("95814");
    d.command(TLocator::BtFind);
    d.item(TLocator::List).setCurSel(0);
  });
  EXPECT_EQ(ExecSearch("Find a ZIP", TLocator::TabZip | 8), 1);
  EXPECT_EQ(CurView(), before);
  EXPECT_EQ(fake.redraws, 2);
  LocatorMarkPoint() = false;
}

TEST_F(LocatorTest, PublicZipCodes) {
  mapSettings().Path_data3 = realIndex();
  locate(TLocator::TabZip, "60601", 0, [](TLocator& d) {
    ASSERT_EQ(d.candidates().size(), 1u);
    EXPECT_EQ(RowField(d.candidates()[0], 6), "60601");
  });
  locate(TLocator::TabZip, "606*", 0, [](TLocator& d) {
    EXPECT_GT(d.candidates().size(), 30u);
    for (const ShortStr& r : d.candidates()) EXPECT_EQ(RowField(r, 6).substr(0, 3), "606") << r.str();
  });
}

}  // namespace
