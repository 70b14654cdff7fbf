// Street segment addresses and the street search: the address table on crafted records, name
// alternatives and crossings on small streams, rows byte-exact on the synthetic city (its grid is
// the expectation) and the West Oakland import, the radius, the 1000 cap and the search guard.
#include <algorithm>

#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/segmentaddress.h"
#include "platform/core/numbers.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

// T{} zeroes the record before the type is set, so a test fills in just the fields it needs. An
// addrFlags left alone stays 0, which the next test shows to mean no ZIP code.
template <typename T>
T record(uint8_t type) {
  T r{};
  r.type = type;
  return r;
}

TEST(SegmentAddress, TheAddressTable) {
  struct Case {
    const char* what;
    uint8_t type;
    int32_t start;
    int64_t delta;
    int32_t from, to;
  };
  // The second number is start plus delta: 100 - 98 gives 2, so a range may run downwards. A sum
  // past the 32-bit limit or below zero (100 - 500 = -400) leaves the from-number and sets the
  // to-number to 0. A negative start clears both.
  const Case cases[] = {
      {"ascending", RkSegmentAddr, 100, 98, 100, 198},
      {"descending", RkSegmentAddr, 100, -98, 100, 2},
      {"short segment", RkShortSegment, 100, 98, 100, 198},
      {"polyline", 13, 100, 98, 100, 198},
      {"largest delta: no range", 12, 100, 2147483647, 100, 0},
      {"largest negative delta", 12, 100, -2147483647, 100, 0},
      {"delta below zero", 12, 100, -500, 100, 0},
      {"negative from-number", RkSegmentAddr, -5, 98, 0, 0},
      {"scaled polyline has none", 140, 100, 98, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at -1, a value no case expects, so a zero in the results proves that the
    // function wrote it.
    int32_t from = -1, to = -1, zip = -1;
    if (c.type == RkSegmentAddr) {
      auto r = record<TSegmentAddrRecord>(c.type);
      // The cast to 16 bits keeps 98 and -98 whole. The extreme deltas are given to polyline types
      // only, whose span is stored in 32 bits.
      r.addrStart = c.start, r.span = int16_t(c.delta);
      SegmentAddressRange(&r, from, to, zip, false);
    } else if (c.type == RkShortSegment) {
      auto r = record<TShortSegmentRecord>(c.type);
      r.addrStart = c.start, r.span = int16_t(c.delta);
      SegmentAddressRange(&r, from, to, zip, false);
    } else {
      auto r = record<TPolylineHeader>(c.type);
      r.addrStart = c.start, r.span = int32_t(c.delta);
      SegmentAddressRange(&r, from, to, zip, false);
    }
    EXPECT_EQ(from, c.from) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
    EXPECT_EQ(zip, 0) << c.what;
  }
  int32_t from = -1, to = -1, zip = -1;
  SegmentAddressRange(nullptr, from, to, zip, true);
  EXPECT_EQ(from + to + zip, 0);
  auto plain = record<TSegmentRecord>(RkSegment);
  SegmentAddressRange(&plain, from, to, zip, true);
  EXPECT_EQ(from + to + zip, 0);
}

TEST(SegmentAddress, TheZipIndexGoesThroughTheFilesTable) {
  // Two leading bytes hold the type and the count of 2, and eight more give room for two four-byte
  // values.
  alignas(4) uint8_t table[2 + 8] = {RkValueList, 2};
  reinterpret_cast<TValueListRecord*>(table)->setValue(0, 95811);
  reinterpret_cast<TValueListRecord*>(table)->setValue(1, 95812);
  searchState().ZipTable = reinterpret_cast<TValueListRecord*>(table);
  auto r = record<TSegmentAddrRecord>(RkSegmentAddr);
  r.addrStart = 100, r.span = 98;
  int32_t from, to, zip;
  // The record's index counts from 1 while setValue counts from 0, so index 2 reads the value
  // stored at 1, 95812. Index 0 means no ZIP code, 3 exceeds the count, and a false mapZip gives 0
  // even for a good index.
  for (const auto& [index, mapZip, want] : {std::tuple{2, true, 95812}, {1, true, 95811}, {2, false, 0},
                                            {3, true, 0} /* beyond the table */, {0, true, 0}}) {
    r.addrFlags = uint8_t(index);
    SegmentAddressRange(&r, from, to, zip, mapZip);
    EXPECT_EQ(zip, want) << index;
  }
  // The shared pointer refers to a buffer on this test's stack, so it has to be cleared before the
  // test returns. Doing it here also sets up the case without a table.
  searchState().ZipTable = nullptr;
  r.addrFlags = 1;
  SegmentAddressRange(&r, from, to, zip, true);
  EXPECT_EQ(zip, 0) << "no table known";
}

TEST(SegmentAddress, HouseFractionAndInterpolation) {
  // The fraction is (house - from) / (to - from), so a descending range works too: (50 - 100) / (2
  // - 100) = 50/98. The result is not clamped, and 99 before 100 - 198 gives -1/98. Equal ends
  // would divide by zero: the number itself gets 0.5 and another number gets -1.
  const struct {
    int32_t h, f, t;
    double want;
  } fractions[] = {{150, 100, 200, 0.5}, {100, 100, 198, 0}, {198, 100, 198, 1}, {50, 100, 2, 50.0 / 98},
                   {500, 500, 500, 0.5}, {501, 500, 500, -1}, {99, 100, 198, -1.0 / 98}};
  for (const auto& c : fractions) EXPECT_DOUBLE_EQ(HouseFraction(c.h, c.f, c.t), c.want) << c.h;

  // Three vertices: 300 units east, then 400 north; halfway along 700 lies 50 units up the second leg.
  alignas(4) uint8_t buf[64] = {};
  auto* p = reinterpret_cast<TPolylineHeader*>(buf);
  // The count is of steps, not vertices: two steps from the anchor make three vertices. Each step
  // is an x and y offset from the vertex before it.
  p->type = 12, p->count = 2, p->anchorX = -1900000, p->anchorY = 600000;
  const int32_t steps[] = {300, 0, 0, 400};
  std::memcpy(p->steps(), steps, sizeof steps);
  MapUnit x1, y1, x2, y2, x, y;
  const double hundredths = InterpolateOnLine(p, x1, y1, x2, y2, 0.5, x, y);
  EXPECT_EQ(std::tuple(x1, y1, x2, y2), std::tuple(-1900000, 600000, -1899700, 600400));
  EXPECT_EQ(std::tuple(x, y), std::tuple(-1899700, 600050));
  // The expected length adds the two legs rather than measuring straight from end to end. The
  // function returns it in hundredths of a mile, hence the factor of 100 below.
  const double miles = haversineMiles(lonOf(-1900000), latOf(600000), lonOf(-1899700), latOf(600000)) +
                       haversineMiles(lonOf(-1899700), latOf(600000), lonOf(-1899700), latOf(600400));
  EXPECT_NEAR(hundredths, miles * 100, 0.01);
  // A packed polyline of more than 3300 vertices has none: it is placed at (0, 0).
  std::vector<uint8_t> big(29 + 2 * 3301, 127);
  auto* b = reinterpret_cast<TPolylineHeader*>(big.data());
  b->type = 14, b->count = 3301, b->anchorX = -1900000, b->anchorY = 600000;
  EXPECT_EQ(InterpolateOnLine(b, x1, y1, x2, y2, 0.5, x, y), 0);
  EXPECT_EQ(std::tuple(x, y), std::tuple(0, 0));
}

class StreetTest : public SearchTest {};

TEST_F(StreetTest, ObjectNameTextClampsACopyOfTheLoadedName) {
  loadBase(dir);
  VjkWriter w;
  // The name is 60 characters long, 20 over the limit. The cut comes before the direction is
  // expanded, so "N " and 38 X's remain and the final text has 44 characters.
  const std::string longName = "N " + std::string(58, 'X');
  w.text(longName);
  w.text(std::string(1, char(16)) + "41");  // "US " as its word code
  const int slot = loadStream(dir, "NAMES.VJK", w);
  ASSERT_EQ(slot, 2);
  mapFiles().SelectMapFile(slot);
  ShortStr s;
  ObjectNameText(1, s);
  EXPECT_EQ(s.str(), "NORTH " + std::string(38, 'X')) << "40 stored characters, the direction expanded";
  // The length byte lies at offset 2 of the record. A cut made in place would have changed it to
  // 40 and damaged the loaded name for later readers.
  EXPECT_EQ(static_cast<const uint8_t*>(engine().records.RecordById(1))[2], 60) << "the record keeps its length";
  ObjectNameText(-2, s);
  EXPECT_EQ(s, "US 41") << "a negative id names the same record";
  // The stream holds two names, so 3 is just past the end. INT32_MIN has no positive counterpart
  // in 32 bits, so negating it cannot yield a usable id.
  for (int32_t id : {0, 3, 1000000, INT32_MIN}) {
    ObjectNameText(id, s);
    EXPECT_EQ(s, "") << id;
  }
}

// Two streets in a small stream: MAIN ST/US 41 along y = 600000 with addresses, and an unaddressed
// cross street OAK AVE meeting it at x = -1900000.
int mainAndOak(const std::filesystem::path& dir) {
  loadBase(dir);
  VjkWriter w;
  w.text("MAIN ST/" + std::string(1, char(16)) + "41");
  w.text("OAK AVE");
  w.featureCode(6);
  w.label(87, 0, 0, "RIVERTON:7");
  w.values({61001, 61002});
  w.nameRef(1);
  w.featureCode(78);
  piece(w, range(100, 198, 1), -1900200, 600000, -1900100, 600000);
  piece(w, range(200, 298, 2), -1900100, 600000, -1900000, 600000);
  piece(w, range(500, 500, 2), -1900000, 600000, -1899900, 600000);
  w.separator();
  w.nameRef(2);
  piece(w, VjkAddress{}, -1900000, 599900, -1900000, 600000);
  piece(w, VjkAddress{}, -1900000, 600000, -1900001, 600100);
  w.separator();
  return loadStream(dir, "RIVER.VJK", w);
}

// Takes the count separately because the tests reset n but not the vector between searches.
// Entries from n onwards may be left from an earlier search.
std::vector<std::string> texts(const std::vector<TStreetHit>& hits, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(hits[size_t(i)].text.str());
  return out;
}

TEST_F(StreetTest, AlternativesHouseNumbersAndCrossings) {
  const int slot = mainAndOak(dir);
  ASSERT_EQ(slot, 2);
  std::vector<TStreetHit> hits;
  int16_t n = 0;
  StreetSearch("US41", "", false, 600000, -1900000, n, hits, 0, int16_t(slot));
  EXPECT_EQ(texts(hits, n), (std::vector<std::string>{"US 41\tRiverton\t100 - 198\t61001", "US 41\tRiverton\t200 - 298\t61002",
                                                      "US 41\tRiverton\t500\t61002"}))
      << "spaces are removed on both sides; the alternative that matched is the hit's name";
  n = 0;
  // House 250 is 50/98 of the way along the piece from -1900100 to -1900000, about 51 units, which
  // gives x = -1900049.
  StreetSearch("ain", "", false, 600000, -1900000, n, hits, 250, int16_t(slot));
  ASSERT_EQ(n, 1) << "a substring; house 250 lies in one range only";
  EXPECT_EQ(hits[0].text, "Main St\tRiverton\t200 - 298\t61002");
  EXPECT_EQ(std::tuple(hits[0].x, hits[0].y), std::tuple(-1900049, 600000)) << "50 of 98 along the piece";
  n = 0;
  StreetSearch("MAIN", "", false, 600000, -1900000, n, hits, 500, int16_t(slot));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(std::tuple(hits[0].x, hits[0].y), std::tuple(-1899950, 600000)) << "a one-number range: its midpoint";
  n = 0;
  StreetSearch("OAK", "", false, 600000, -1900000, n, hits, 9999, int16_t(slot));
  EXPECT_EQ(n, 2) << "pieces without addresses are reported whatever the house number";
  EXPECT_EQ(hits[0].text, "Oak Ave\tRiverton\t\t") << "no numbers: a single TAB after the city's";
  EXPECT_EQ(std::tuple(hits[0].x, hits[0].y), std::tuple(-1900000, 599950));
  // The cross street meets MAIN ST: one row, at the corner.
  n = 0;
  // Two pieces of each street touch the corner, so several pairs of pieces describe the same
  // crossing, yet one row is expected.
  StreetSearch("MAIN ST", "OAK AVE", true, 600000, -1900000, n, hits, 0, int16_t(slot));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(hits[0].text, "*Main St and Oak Ave\tRiverton\tN/A\t61002") << "the text of the piece that meets it";
  EXPECT_EQ(std::tuple(hits[0].x, hits[0].y), std::tuple(-1900000, 600000));
}

TEST_F(StreetTest, StatusTextsGoThroughTheHook) {
  mainAndOak(dir);
  std::vector<std::string> status;
  searchState().status = [&](const ShortStr& s) { status.push_back(s.str()); };
  viewAt(-1900000, 600000, 0.5);
  std::vector<TStreetHit> hits;
  int16_t n = 0;
  StreetSearch("MAIN", "", false, 600000, -1900000, n, hits, 0, 0);
  EXPECT_EQ(n, 3);
  // Three hits produce a single "Found Match" text, so the status is not updated for each hit. The
  // empty text at the end clears the line.
  EXPECT_EQ(status, (std::vector<std::string>{"SEARCHING...MAIN", "Found Match: 1", ""}));
}

class SyntheticStreetTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    openData(syntheticData(), syntheticIndex());
  }
};

// Builds the longitude and latitude columns of a row. The distance that follows them is left out
// because the tests compare it with a tolerance or drop it.
std::string tail(int32_t x, int32_t y) { return "\t" + deg6(lonOf(x)) + "\t" + deg6(latOf(y)); }

TEST_F(SyntheticStreetTest, FindStreetsRowsFollowTheGrid) {
  const double lon = -121.75, lat = 37.9;
  // "?" stands for no cross street, radius 0 for no limit and an empty state for any state.
  FindStreets("45TH ST", "?", 1612, lon, lat, 0, "");
  // 45th St is street 44; house 1612 lies 12 of 98 along the piece 1600 - 1698 from avenue 15.
  const int32_t x = gridX(15) + int32_t(std::lround(12.0 / 98 * City::kBlockX)), y = gridY(44);
  ASSERT_EQ(host.finds.size(), 1u);
  const auto f = splitTabs(host.finds[0]);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(host.finds[0].substr(0, host.finds[0].rfind('\t')), "45th St\tNorthgate\t1600 - 1698\tCA\t95813" + tail(x, y));
  EXPECT_NEAR(std::stod(f[7]), haversineMiles(lon, lat, lonOf(x), latOf(y)), 0.01);
  // A state without the street, and a house number outside every range.
  host.finds.clear();
  FindStreets("45TH ST", "?", 1612, lon, lat, 0, "NV");
  FindStreets("45TH ST", "?", 99999, lon, lat, 0, "CA");
  EXPECT_TRUE(host.finds.empty());
}

TEST_F(SyntheticStreetTest, ACrossingIsOneRowPerFileThatHoldsIt) {
  FindStreets("OAK AVE", "45TH ST", 0, -121.76, 37.92, 0, "CA");
  std::vector<std::string> crossings;
  // Crossing rows are told apart by their leading star. Cutting at the last TAB removes the
  // distance column.
  for (const auto& r : host.finds)
    if (r[0] == '*') crossings.push_back(r.substr(0, r.rfind('\t')));
  EXPECT_EQ(crossings, std::vector<std::string>{"*Oak Ave and 45th St\tNorthgate\tN/A\tCA\t95813" +
                                                tail(gridX(14), gridY(44))});
  for (const auto& r : host.finds) EXPECT_EQ(splitTabs(r).size(), 8u) << r;
}

TEST_F(SyntheticStreetTest, ARadiusKeepsTheNearHitsOnly) {
  const double lon = lonOf(gridX(20)), lat = latOf(gridY(20));
  FindStreets("5TH ST", "?", 0, lon, lat, 0, "");
  const auto all = host.finds;
  host.finds.clear();
  FindStreets("5TH ST", "?", 0, lon, lat, 2, "");
  std::vector<std::string> want;
  // The expected rows come from the unlimited search, filtered by the distance in their last
  // column. The check that some remain keeps two empty lists from passing as equal, and sorting
  // makes the order of reporting irrelevant.
  for (const auto& r : all)
    if (std::stod(splitTabs(r)[7]) <= 2) want.push_back(r);
  ASSERT_FALSE(want.empty());
  auto got = host.finds;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(mapFiles().count(), 1) << "every member loaded by the search is unloaded again";
  // Far from every state box nothing is opened.
  host.finds.clear();
  FindStreets("5TH ST", "?", 0, -30.0, 0.0, 1, "");
  EXPECT_TRUE(host.finds.empty());
}

TEST_F(SyntheticStreetTest, AtMostAThousandHits) {
  loadAllStreets(syntheticData());
  viewAt(gridX(25), gridY(25), 0.5);
  mapFiles().StreetDetailScale = ScaleForMiles(2);
  // StreetSearch has no radius parameter and takes the radius from the shared search state, so it
  // is set to 0 here to let the hits reach the cap.
  searchState().SearchRadius = 0;
  std::vector<TStreetHit> hits;
  int16_t n = 0;
  StreetSearch("ST", "", false, gridY(25), gridX(25), n, hits, 0, 0);
  EXPECT_EQ(n, kMaxStreetHits);
}

// doFind runs while FindStreets is still reporting, so the call below is a nested search. If it
// were accepted, its own rows would come back to this handler and start further searches.
class NestingHost : public mapengine::test::FakeMapHost {
 public:
  void doFind(const ShortStr& text) override {
    FakeMapHost::doFind(text);
    FindStreets("OAK", "?", 0, 0, 0, 0, "");  // from the handler: refused
  }
};

TEST_F(SyntheticStreetTest, AFindHandlerCannotStartAnotherSearch) {
  NestingHost h;
  // While h is attached it receives the rows in place of the fixture's host. That is why
  // host.finds holds just one row at the end, from the search made after h is detached.
  engine().attach(&h);
  FindStreets("45TH ST", "?", 1612, -121.75, 37.9, 0, "CA");
  EXPECT_EQ(h.finds.size(), 1u);
  engine().detach(&h);
  FindStreets("45TH ST", "?", 1612, -121.75, 37.9, 0, "CA");
  EXPECT_EQ(host.finds.size(), 1u) << "the guard is released";
}

TEST_F(SearchTest, WestOaklandHouseNumbersAreInRange) {
  openData(oaklandData(), oaklandIndex());
  FindStreets("7TH ST", "?", 1612, -122.3, 37.807, 0, "CA");
  ASSERT_FALSE(host.finds.empty());
  for (const auto& row : host.finds) {
    const auto f = splitTabs(row);
    ASSERT_EQ(f.size(), 8u) << row;
    EXPECT_EQ(f[0], "7th St");
    const auto dash = f[2].find(" - ");
    // A one-number range has no dash, so the upper number equals the lower. An empty range column
    // would make std::stoi throw and fail the test.
    const int lo = std::stoi(f[2].substr(0, dash)), hi = dash == std::string::npos ? lo : std::stoi(f[2].substr(dash + 3));
    EXPECT_LE(lo, 1612) << row;
    EXPECT_GE(hi, 1612) << row;
    EXPECT_EQ(f[3], "CA");
    EXPECT_TRUE(f[4].empty() || f[4].size() == 5u) << row;
  }
}

}  // namespace
