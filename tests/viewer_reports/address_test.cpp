// Addresses from the map control's own closest-street search over the synthetic city: stops at
// chosen blocks are named as the data set names them (house-number range, street, place, state,
// ZIP), a point far from any street shows its coordinates, and a look-up that cannot start makes
// every place show coordinates while the report is still written.
#include <gtest/gtest.h>

#include <sstream>

#include "mapcontrol/engine/coords.h"
#include "platform/core/calendar.h"
#include "reportfixture.h"
#include "searchlookup.h"
#include "tools/mapbuild/synthetic.h"
#include "viewer/common/activityreport.h"
#include "viewer/common/maplink.h"

using namespace reporttest;
using City = mapbuild::SyntheticCity;

namespace {

double lonAt(double i, int32_t dx = 0) { return (City::kWest + int32_t(i * City::kBlockX) + dx) * mapengine::kDegPerUnit; }
double latAt(double j, int32_t dy = 0) { return (City::kSouth + int32_t(j * City::kBlockY) + dy) * mapengine::kDegPerUnit; }

// The text of the anchor, between its ">" and "</a>".
std::string anchorText(const std::string& link) {
  const size_t open = link.find("\">") + 2;
  return link.substr(open, link.rfind("</a>") - open);
}

}  // namespace

TEST(Address, StopsAtChosenBlocksGetTheDataSetsAddresses) {
  SearchLookup lookup(SearchLookup::syntheticData(), SearchLookup::syntheticIndex());
  ASSERT_TRUE(lookup.ready()) << "the synthetic city's data folder";
  struct Stop {
    double lat, lon;
    const char* address;
  };
  // Worked out from the generator's rules: numbered streets run west to east with 100 (i + 1) to
  // +98 between avenues i and i + 1, avenues south to north with 100 (j + 1) + 1 to +98 between
  // streets j and j + 1; the ZIP is 95811, +1 east of the interstate, +2 north of the 25th street.
  const std::vector<Stop> stops = {
      {latAt(35, 15), lonAt(12.5), "1300 - 1398 36TH ST, NORTHGATE, CA 95813"},
      {latAt(9.5), lonAt(4, 15), "1001 - 1099 ELM AVE, NORTHGATE, CA 95811"},
      {latAt(40, 15), lonAt(30.5), "3100 - 3198 41ST ST, NORTHGATE, CA 95814"},
      {latAt(3.5), lonAt(40, -12), "401 - 499 PIERCE AVE, NORTHGATE, CA 95812"},
  };
  // A recording that stands at each block for 20 minutes, arriving at the block's point.
  const int64_t base = platform::secondsFromCivil({{2008, 5, 6}, 8, 0, 0});
  std::vector<Fix> fixes;
  for (size_t k = 0; k < stops.size(); ++k)
    for (int i = 0; i < 5; ++i)
      fixes.push_back({base + static_cast<int64_t>(k) * 1220 + i * 5, stops[k].lat + (i - 4) * 0.00001, stops[k].lon, 30});
  auto l = load("blocks", fixes);
  ASSERT_EQ(l->store.GetStopCount(), 3);
  for (int k = 0; k < 3; ++k) {
    const int f = l->store.GetStopList()[k].firstIndex;
    EXPECT_EQ(anchorText(viewer::MakeMapLink(&lookup, l->store, f, 0)), stops[k].address) << k;
  }
  EXPECT_EQ(anchorText(viewer::MakeMapLink(&lookup, l->store, l->store.GetPointCount(0) - 1, 0)), stops[3].address);

  // The report names them in its rows.
  std::ostringstream out;
  ASSERT_TRUE(viewer::WriteActivityReportHtml(out, l->store, {}, &lookup).ok());
  for (const Stop& s : stops) EXPECT_NE(out.str().find(std::string(">") + s.address + "</a>"), std::string::npos) << s.address;
}

TEST(Address, FarFromStreetsOrWithoutAMapTheCoordinatesShow) {
  TrackBuilder t(2008, 5, 6, 8, 0, 0, 36.0, -124.9);  // the sea, inside the state's box
  t.drive(3, 5);
  auto l = load("sea", t.fixes);
  {
    SearchLookup lookup(SearchLookup::syntheticData(), SearchLookup::syntheticIndex());
    ASSERT_TRUE(lookup.ready());
    EXPECT_EQ(lookup.closestStreet(-124.9, 36.0, 2.0), std::string());
    EXPECT_EQ(anchorText(viewer::MakeMapLink(&lookup, l->store, 0, 0)), "36.000000 N        124.900000 W");
  }
  // A map data path that holds no map: the look-up cannot answer, the report is written with
  // coordinates everywhere.
  SearchLookup none((scratch() / "nomap/").string(), (scratch() / "nomap/").string());
  EXPECT_FALSE(none.ready());
  std::ostringstream out;
  ASSERT_TRUE(viewer::WriteActivityReportHtml(out, l->store, {}, &none).ok());
  EXPECT_NE(out.str().find(">36.002000 N        124.900000 W</a>"), std::string::npos);
}
