// The ".str" and city label files: the format by hand, round trips, damaged files, the
// modified flag, saving, and the autoload files of the start-up load.
#include <gtest/gtest.h>

#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;

namespace {

using Points = std::vector<MapPoint>;

// Gives the tests short access to the engine's one shared street state. Loads and additions both
// end in that state, so a test that needs a clean list within its body has to call
// ClearUserStreets itself.
class StreetFileTest : public UserDataTest {
 protected:
  UserStreetState& st() { return userStreetState(); }
  // Streets are numbered from 1, as the tests count them: street(1) is streets[0]. A number past
  // the end, or 0, makes at() throw instead of reading outside the vector.
  const TUserStreet& street(int i) { return st().streets.at(size_t(i - 1)); }
  // Goes through the shared edit buffer, so it overwrites whatever the buffer held. The points are
  // copied without a bounds check and must fit the buffer. A failed ASSERT here leaves only this
  // helper; the calling test runs on.
  void addStreet(const std::string& name, int type, const Points& pts) {
    StreetEditBuffer& b = st().edit;
    b.name = ShortStr(name);
    b.NewStreetType = type;
    b.count = int(pts.size());
    std::copy(pts.begin(), pts.end(), b.points.begin());
    ASSERT_GT(AddUserStreet(), 0);
  }
};

TEST_F(StreetFileTest, AFileWithoutTheHeaderHoldsMapUnits) {
  LoadStreetText("STR \"Main St\" 50 2\n1000 2000\n1010 2010\n");
  ASSERT_EQ(UserStreetCount(), 1);
  EXPECT_EQ(street(1).name.str(), "Main St");
  EXPECT_EQ(street(1).roadType, 50);
  EXPECT_EQ(street(1).points, (Points{{1000, 2000}, {1010, 2010}}));
  EXPECT_EQ((std::array<MapUnit, 4>{street(1).minX, street(1).minY, street(1).maxX, street(1).maxY}),
            (std::array<MapUnit, 4>{1000, 2000, 1010, 2010}));
  // Loading into an unchanged state does not itself count as a change, and the edit buffer is left
  // empty for the next street.
  EXPECT_FALSE(st().UserStreetsModified);
  EXPECT_EQ(st().edit.count, 0);
}

TEST_F(StreetFileTest, ABlockOfSixtyPointsKeepsFiftyAndTheNextLineIsTheNextItem) {
  std::string text = "STREET FILE: somebody else\r\nSTR \"Long\" 41 60\r\n";
  // The header switches the file to degrees. One degree is 15625 map units, so point i has x = i *
  // 15625.
  for (int i = 0; i < 60; ++i) text += std::to_string(i) + ".0 1.0\r\n";
  text += "CTY \"Corner Store\" ignored tokens\r\n-1.5 2.25\r\n";
  LoadStreetText(text);
  ASSERT_EQ(UserStreetCount(), 2);
  ASSERT_EQ(street(1).points.size(), 50u);
  EXPECT_EQ(street(1).points[49], (MapPoint{49 * 15625, 15625}));
  // A CTY line of a street file is a one-point street of road type 15, not a city label.
  EXPECT_EQ(street(2).name.str(), "Corner Store");
  EXPECT_EQ(street(2).roadType, kLabelRoadType);
  // -1.5 degrees is -23437.5 units, a half that goes to the even -23438; 2.25 degrees is 35156.25
  // and becomes 35156.
  EXPECT_EQ(street(2).points, (Points{{-23438, 35156}}));
  EXPECT_TRUE(st().cities.empty());
  EXPECT_EQ(GetStreetType(), kLabelRoadType);  // the last entry's road type stays current
}

TEST_F(StreetFileTest, DamagedLinesKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::string text;
    size_t streets;
    // Points of the last street only: for the file ending inside a block these are the two points
    // that B got out of its declared nine.
    Points lastPoints;
  } cases[] = {
      {"numbers that do not parse count as 0", "STR \"X\" abc 2\nfoo 5\n7 1e400\n", 1, {{0, 5}, {7, 0}}},
      {"a file that ends inside a block", "STR \"A\" 50 1\n1 1\nSTR \"B\" 50 9\n3 4\n5 6", 2, {{3, 4}, {5, 6}}},
      {"an unterminated quote", "STR \"Open name 50 2\n1 2\n", 0, {}},
      {"no points", "STR \"None\" 50 0\nSTR \"Neg\" 50 -4\n", 0, {}},
      {"a huge count reads to the end", "STR \"Huge\" 50 2147483647\n1 2\n3 4\n", 1, {{1, 2}, {3, 4}}},
      {"a CTY line at the end", "STR \"A\" 50 1\n8 9\nCTY \"Last\"", 1, {{8, 9}}},
      {"blank and foreign lines", "\n\n# comment\nSTRX 1 2\n  STR \"In\" 45 1\n\t-3 -4\n", 1, {{-3, -4}}},
  };
  for (const Case& c : cases) {
    // Loading appends, so without this each case would also count the streets of the cases before
    // it.
    ClearUserStreets();
    LoadStreetText(c.text);
    ASSERT_EQ(st().streets.size(), c.streets) << c.what;
    // The guard matters because back() on an empty vector is undefined, and some cases expect no
    // street at all.
    if (c.streets) EXPECT_EQ(st().streets.back().points, c.lastPoints) << c.what;
  }
  // A name holds at most 40 characters.
  ClearUserStreets();
  LoadStreetText("STR \"" + std::string(60, 'N') + "\" 50 1\n0 0\n");
  EXPECT_EQ(street(1).name.size(), 40);
}

// In degrees, 0.000032 is 0.5 units and goes to 0, while 0.000096 is 1.5 units and goes to 2.
// Values too large for a map unit stop at 2147483647 or its negative.
TEST_F(StreetFileTest, PointNumbersRoundHalvesToTheEvenUnit) {
  struct Case {
    std::string x;
    bool degrees;
    MapUnit want;
  } cases[] = {
      {"0.000032", true, 0},      {"0.000096", true, 2},    {"-0.000096", true, -2},   {"1.5", false, 2},
      {"2.5", false, 2},          {"-2.5", false, -2},      {"0.00003200", true, 0},   {"0.00009600", true, 2},
      {"1e2", false, 100},        {"+3", false, 3},         {".5", false, 0},          {"5.", false, 5},
      {"12abc", false, 0},        {"-", false, 0},          {"137438.953408", true, 2147483647},
      {"99999999999999999999", false, 2147483647},       {"-99999999999999999999", true, -2147483647},
      {"-121.856000", true, -1904000},
  };
  for (const Case& c : cases) {
    ClearUserStreets();
    // Only the header line tells degrees from map units; the block is the same in both forms. The
    // 7 just fills the y place, since x alone is checked.
    LoadStreetText(std::string(c.degrees ? "STREET FILE: x\n" : "") + "STR \"P\" 50 1\n" + c.x + " 7\n");
    ASSERT_EQ(UserStreetCount(), 1) << c.x;
    EXPECT_EQ(street(1).points[0].x, c.want) << c.x;
  }
}

TEST_F(StreetFileTest, SavedFilesReadBackTheSameStreets) {
  addStreet("Main St", 50, {{-1904000, 588800}, {-1903894, 588887}});
  addStreet("Quote \"Alley\"", 41, {{15625, -15625}});
  // The extreme coordinates, an empty name and road type 255 check the ends of the ranges in the
  // round trip.
  addStreet("", 255, {{2147483647, -2147483647}, {0, 0}, {1, -1}});
  ASSERT_TRUE(SaveStreetFile((dir / "streets").string()));
  EXPECT_FALSE(st().UserStreetsModified);
  const std::string text = readText(dir / "streets.str");
  // The format, by hand: the header, STR blocks, points in degrees with six decimals.
  EXPECT_EQ(text.substr(0, 47),
            "STREET FILE: Kartuvel\r\nSTR \"Main St\" 50 2\r\n-121");
  // Double quotes in a name are written as single ones, because a double quote ends the name when
  // the file is read. 15625 units give exactly 1.000000.
  EXPECT_NE(text.find("STR \"Quote 'Alley'\" 41 1\r\n  1.000000  -1.000000\r\n"), std::string::npos);
  // This must be a copy: the next call empties the list it is compared with.
  const std::vector<TUserStreet> saved = st().streets;
  ClearUserStreets();
  LoadStreetFile((dir / "streets.str").string());
  ASSERT_EQ(st().streets.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(st().streets[i].roadType, saved[i].roadType);
    EXPECT_EQ(st().streets[i].points, saved[i].points) << i;
  }
  EXPECT_EQ(st().streets[0].name.str(), "Main St");
  EXPECT_EQ(st().streets[1].name.str(), "Quote 'Alley'");
  EXPECT_EQ(st().streets[2].name.str(), "");
}

TEST_F(StreetFileTest, LoadingKeepsEarlierUnsavedChangesMarked) {
  addStreet("Drawn", 50, {{1, 1}});
  ASSERT_TRUE(st().UserStreetsModified);
  writeText(dir / "more.str", "STR \"Loaded\" 50 1\n2 2\n");
  LoadStreetFile((dir / "more.str").string());
  // A file that does not exist adds nothing and leaves the modified flag as it was.
  LoadCityFile((dir / "none.cty").string());
  EXPECT_EQ(UserStreetCount(), 2);
  // The flag still stands for the drawn street, which no file holds yet. If loading cleared it,
  // that street could be lost without notice.
  EXPECT_TRUE(st().UserStreetsModified);
  LoadStreetFile((dir / "missing.str").string());
  EXPECT_EQ(UserStreetCount(), 2);
}

TEST_F(StreetFileTest, SavingAddsTheExtensionToTheFileNameAndReportsFailures) {
  addStreet("A", 50, {{1, 1}});
  // The dot in the folder name must not pass for an extension: "mine" has none and still gets
  // ".str", while "kept.txt" keeps its own.
  std::filesystem::create_directories(dir / "maps.v2");
  ASSERT_TRUE(SaveStreetFile((dir / "maps.v2" / "mine").string()));
  EXPECT_TRUE(std::filesystem::exists(dir / "maps.v2" / "mine.str"));
  ASSERT_TRUE(SaveStreetFile((dir / "kept.txt").string()));
  EXPECT_TRUE(std::filesystem::exists(dir / "kept.txt"));
  // The saves above cleared the modified flag; a new street sets it again, so the last check can
  // show that a failed save leaves it set.
  addStreet("B", 50, {{2, 2}});
  // Cleared first, so that the flag found afterwards can only come from the failed save.
  engine().EngineError = false;
  const platform::Status failed = SaveStreetFile((dir / "no-such-folder" / "x.str").string());
  EXPECT_FALSE(failed);
  EXPECT_TRUE(engine().EngineError);
  EXPECT_TRUE(st().UserStreetsModified);
}

TEST_F(StreetFileTest, CityFilesHoldLabelsWithStateAndPopulation) {
  std::string text = "CTY \"Oak Town\" CAL 400000 7\r\n-122.27 37.8\r\nSTR \"skip\" 1 1\r\nCTY Plain NV x 3\r\nnot numbers\r\n";
  // With the two labels above this offers 1007, more than the list takes; the surplus is dropped.
  for (int i = 0; i < 1005; ++i) text += "CTY \"C" + std::to_string(i) + "\" TX 1 2\n0.5 0.5\n";
  // A current road type other than the label type shows that labels do not take it over.
  SetStreetType(33);
  LoadCityText(text);
  ASSERT_EQ(st().cities.size(), size_t(UserStreetState::kMaxCities));
  const TUserCity& c = st().cities[0];
  EXPECT_EQ(c.name.str(), "Oak Town");
  // The state is cut to two letters, CAL to CA.
  EXPECT_EQ(c.state.str(), "CA");
  EXPECT_EQ(c.population, 400000);
  EXPECT_EQ(c.second, 7);
  // A city file is read in degrees without a header: -122.27 * 15625 = -1910468.75 rounds to
  // -1910469, and 37.8 * 15625 is 590625.
  EXPECT_EQ(c.x, -1910469);
  EXPECT_EQ(c.y, 590625);
  EXPECT_EQ(c.type, kLabelRoadType);
  // A point line that does not parse puts the label at 0, 0; a population that does not counts 0.
  EXPECT_EQ(st().cities[1].name.str(), "Plain");
  EXPECT_EQ(st().cities[1].population, 0);
  EXPECT_EQ((MapPoint{st().cities[1].x, st().cities[1].y}), (MapPoint{0, 0}));
  EXPECT_EQ(UserStreetCount(), 0);
}

TEST_F(StreetFileTest, StartUpReadsBothAutoloadFilesAndKeepsTheLastRoadType) {
  writeText(dir / "Autoload.cty", "CTY \"Village\" OR 900 0\n-120.5 44.25\n");
  writeText(dir / "Autoload.str",
            "STREET FILE: Kartuvel\nSTR \"First\" 50 1\n-120.5 44.25\nSTR \"Last\" 43 2\n-120.5 44.25\n-120.4 44.3\n");
  engine().DataDir = dir.string() + "/";
  InitViewDefaults();
  StartupLoad();  // no base map here: the autoload files are read all the same
  EXPECT_EQ(st().cities.size(), 1u);
  EXPECT_EQ(UserStreetCount(), 2);
  EXPECT_EQ(GetStreetType(), 43);
  // Only the name and the count are set here, so the 43 found on street 3 must be the road type
  // left over from the last loaded street.
  st().edit.name = "New";
  st().edit.count = 1;
  AddUserStreet();
  EXPECT_EQ(street(3).roadType, 43);
}

}  // namespace
