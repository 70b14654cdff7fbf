// The object query's data side through a stand-in for the renderer's hit-test pass: which object
// of a file is found, what the attributes dialog shows, ZIP texts, and a query on the synthetic city.
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/mapsearch.h"
#include "streetfixture.h"

using namespace mapengine;
using namespace mapsearch;
using namespace searchtest;

namespace {

// A number of up to five digits is padded with zeros to five. A larger one is padded to nine and
// split after the fifth, so 100000 becomes 000100000 and then 00010-0000.
TEST(ZipTextTest, FiveDigitsOrZipPlusFour) {
  const std::pair<int32_t, const char*> cases[] = {{123456789, "12345-6789"}, {12345678, "01234-5678"},
                                                   {1234, "01234"},           {95811, "95811"},
                                                   {0, "00000"},              {100000, "00010-0000"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(ZipText(n), want) << n;
}

// The callbacks that standIn installs capture this fixture. SearchTest's TearDown puts a fresh
// QueryState in place, so they are gone before the fixture is.
class QueryTest : public SearchTest {
 protected:
  // A stand-in for the renderer: records whose feature code is in `hitCodes` are hit; every
  // record offered and every highlight is logged.
  void standIn(std::vector<int> hitCodes) {
    QueryRenderer& r = queryState().renderer;
    r.begin = [this](double lon, double lat) {
      log.push_back("begin " + deg6(lon) + "," + deg6(lat));
      return true;
    };
    // The code list is captured by value because the callback outlives the call of standIn. A
    // record is logged before the answer is worked out, so misses appear in `offered` too.
    r.hit = [this, hitCodes](const void* rec) {
      const auto* b = static_cast<const uint8_t*>(rec);
      offered.push_back(b[1]);
      return std::find(hitCodes.begin(), hitCodes.end(), b[1]) != hitCodes.end();
    };
    r.highlight = [this](const void* rec) { log.push_back("highlight " + std::to_string(static_cast<const uint8_t*>(rec)[1])); };
    r.end = [this] { log.push_back("end"); };
    queryState().show = [this](const TQueryTexts& t) { shown.push_back(t); };
  }
  // Begin, highlight and end share one list, so a test can check their order as well as their
  // number.
  std::vector<std::string> log;
  std::vector<int> offered;
  std::vector<TQueryTexts> shown;
};

// Codes 30 and 31, then two overlapping streets (codes 78 and 79) under one name, in a view.
int overlapping(const std::filesystem::path& dir) {
  // The base map takes slot 1 first, so QUERY.VJK lands in slot 2, which TextsOfOtherRecords
  // selects by number.
  loadBase(dir);
  VjkWriter w;
  w.blockExtent(-1900200, -1899800, 599800, 600200);
  // Name 1 of the stream. The tests expect the part before the slash in lb1, and the byte 16 with
  // its number as "US 41" in lb6.
  w.text("MAIN ST/" + std::string(1, char(16)) + "41");
  w.featureCode(5);
  w.label(87, 0, 0, "ALAMEDA/CONTRA COSTA");
  w.featureCode(6);
  w.label(87, 0, 0, "RIVERTON:7");
  // The first ZIP value. An address with index 1 refers to it, as the 198 to 100 range does; the 2
  // to 8 range keeps index 0 and so shows "N/A".
  w.values({123456789});
  // Codes 30 and 31 lie exactly on the streets and come before them in the stream, so they would
  // win the query if they were offered.
  w.featureCode(30);
  piece(w, range(1, 9), -1900100, 600000, -1899900, 600000);
  w.featureCode(31);
  piece(w, range(1, 9), -1900100, 600000, -1899900, 600000);
  w.nameRef(1);
  w.featureCode(78);
  piece(w, range(198, 100, 1), -1900100, 600000, -1899900, 600000);
  w.featureCode(79);
  piece(w, range(2, 8), -1900100, 600000, -1899900, 600000);
  w.separator();
  return loadStream(dir, "QUERY.VJK", w);
}

TEST_F(QueryTest, TheFirstObjectInRecordOrderAndNeverCodes30Or31) {
  overlapping(dir);
  viewAt(-1900000, 600000, 0.5);
  standIn({30, 31, 78, 79});
  QueryObjectAt(lonOf(-1900000), latOf(600000));
  EXPECT_EQ(offered, (std::vector<int>{78})) << "labels, lists and codes 30 and 31 are not drawn; the first hit ends";
  // A map unit is 0.000064 degrees: -1900000 units give -121.6 and 600000 give 38.4.
  EXPECT_EQ(log, (std::vector<std::string>{"begin -121.600000,38.400000", "highlight 78", "end"}));
  ASSERT_EQ(shown.size(), 1u);
  const TQueryTexts& t = shown[0];
  EXPECT_EQ(t.lb1, "MAIN ST");
  EXPECT_EQ(t.lb6, "US 41");
  EXPECT_TRUE(t.lb6Visible);
  EXPECT_EQ(t.lb2, "100 - 198 *") << "a range stored high to low";
  EXPECT_EQ(t.lb3, "12345-6789");
  EXPECT_EQ(t.lb4, "Riverton");
  EXPECT_EQ(t.lb5, "ALAMEDA / CONTRA COSTA");
  EXPECT_EQ(t.label5, FeatureNameOfCode(78));
  EXPECT_EQ(t.label7, " Str:1");
  EXPECT_EQ(t.label13, "Layer:78");
  EXPECT_EQ(t.label14, "Type:13");
  EXPECT_EQ(t.label15, "Code:1") << "the 16-bit field after the code byte: the polyline's point count";
  // The piece is stored as a start point and one step of 200 units east, so the far end is
  // -1900100 + 200 = -1899900.
  EXPECT_EQ(t.lbfy, "(-1900100,600000)");
  EXPECT_EQ(t.lbty, "(-1899900,600000)");
  EXPECT_EQ(t.lbfx, FmtCoord(-1900100) + "," + FmtCoord(600000));
  EXPECT_EQ(queryState().QueryNameId, 1);
}

TEST_F(QueryTest, NothingUnderThePointShowsNoDialog) {
  overlapping(dir);
  viewAt(-1900000, 600000, 0.5);
  standIn({});
  QueryObjectAt(lonOf(-1900000), latOf(600000));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(queryState().QueryHitObject, nullptr);
  // The closing call comes after a miss too, not just after a highlight.
  EXPECT_EQ(log.back(), "end");
  // Without a renderer there is no hit test.
  queryState().renderer = QueryRenderer{};
  // The show callback is still installed, so a dialog would be recorded if one came up.
  QueryObjectAt(lonOf(-1900000), latOf(600000));
  EXPECT_TRUE(shown.empty());
  // A file out of view is not queried.
  standIn({78});
  // The file's extent ends at x = -1899800, which is 99800 units west of this view's centre.
  viewAt(-1800000, 600000, 0.5);
  QueryObjectAt(lonOf(-1800000), latOf(600000));
  EXPECT_TRUE(shown.empty());
}

TEST_F(QueryTest, TextsOfOtherRecords) {
  overlapping(dir);
  mapFiles().SelectMapFile(2);
  int32_t nameId = 0;
  // Code 79 lies under 78 and is not reached by a query at the point, so the selected file is
  // scanned for it directly.
  const void* rec = QueryScanFile([&](const void* r) { return static_cast<const uint8_t*>(r)[1] == 79; }, nameId);
  ASSERT_NE(rec, nullptr);
  TQueryTexts t = QueryTexts(rec, nameId, "CA");
  EXPECT_EQ(t.lb2, "2 - 8");
  EXPECT_EQ(t.lb3, "N/A") << "no ZIP index";
  EXPECT_EQ(t.lb7, "CA");
  // An id without a name gives an error text with the last record id, while id 0 stands for a
  // street without a name and gives "N/A".
  t = QueryTexts(rec, 99, "");
  EXPECT_EQ(t.lb1, "Error:99: n:" + std::to_string(engine().records.RecordLastId));
  t = QueryTexts(rec, 0, "");
  EXPECT_EQ(t.lb1, "N/A");
  EXPECT_EQ(t.label7, "");
  // Feature texts by code range.
  TSegmentRecord seg{};
  seg.type = RkSegment;
  // The code picks the source of the text: 78 took FeatureNameOfCode above, 20 takes the class
  // name, and 35 falls back to "Generic:" and the number.
  seg.feature = 20;
  EXPECT_EQ(QueryTexts(&seg, 0, "").label5, featureClasses().ClassNames[20]);
  seg.feature = 35;
  EXPECT_EQ(QueryTexts(&seg, 0, "").label5, "Generic:35");
}

TEST_F(QueryTest, AStreetOfTheSyntheticCity) {
  openData(syntheticData(), syntheticIndex());
  // The point lies on grid row 44, 50 units east of column 15. Both count from zero, hence 45TH ST
  // and the 1600 block.
  const int32_t x = gridX(15) + 50, y = gridY(44);
  viewAt(x, y, 0.5);
  // The view has to be set first, because the data loaded here is that of the current view.
  LoadViewData(CurView().ScaleX);
  queryState().renderer = GeometricQueryRenderer(3);
  std::vector<TQueryTexts> shown;
  queryState().show = [&](const TQueryTexts& t) { shown.push_back(t); };
  QueryObjectAt(lonOf(x), latOf(y));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lb1, "45TH ST");
  EXPECT_FALSE(shown[0].lb6Visible);
  EXPECT_EQ(shown[0].lb2, "1600 - 1698");
  EXPECT_EQ(shown[0].lb3, "95813");
  EXPECT_EQ(shown[0].lb4, "Northgate");
  EXPECT_EQ(shown[0].lb5, "MERIDIAN");
  EXPECT_EQ(shown[0].lb7, "CA");
}

}  // namespace
