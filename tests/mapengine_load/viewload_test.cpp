// View-driven loading on the synthetic data folder: which map files a sequence of views loads and
// unloads, locking, rotation, remembered misses, the scale limits, and the state tables.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "loadfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"

using namespace mapengine;

namespace {

// The centre of the synthetic city.
constexpr MapUnit kCityX = -1901403, kCityY = 590931;

class ViewLoadTest : public LoadFixture {
 protected:
  void SetUp() override {
    LoadFixture::SetUp();
    engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
    InitViewDefaults();
    StartupLoad();
    ASSERT_TRUE(ReadConfigFile(std::string(SYNTHETIC_DIR) + "/Geodrel40.cfg"));
    TViewRec& v = CurView();
    v.DrawWidth = v.WindowWidth = 800;
    v.DrawHeight = v.WindowHeight = 600;
    v.Aspect = 1;
    SetRegionBounds();
  }
  // A view of the given miles per inch centred on a point.
  void view(MapUnit cx, MapUnit cy, double miles) {
    TViewRec& v = CurView();
    v.ScaleX = v.ScaleY = ScaleForMiles(miles);
    v.Left = cx - MapUnit(v.DrawWidth / v.ScaleX / 2);
    v.Bottom = cy - MapUnit(v.DrawHeight / v.ScaleY / 2);
  }
  std::string load() {
    LoadViewData(CurView().ScaleX);
    auto names = loadtest::registeredNames();
    std::sort(names.begin() + 1, names.end());
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
  }
  bool has(const std::string& name) { return mapFiles().FindMapFile(name) != 0; }
};

TEST_F(ViewLoadTest, ScriptedViewsLoadAndUnloadTheExpectedFiles) {
  std::ostringstream out;
  ViewUSA();
  out << "United States: " << load() << "\n";
  FullView();  // the view that the configuration file remembers: the city
  out << "full view: " << load() << "\n";
  view(kCityX, kCityY, 1);
  out << "city at 1 mile per inch: " << load() << "\n";
  view(kCityX + 3000, kCityY, 1);
  out << "pan east: " << load() << "\n";
  view(kCityX, kCityY, 10);
  out << "zoom out to 10 miles per inch: " << load() << "\n";
  view(kCityX, kCityY, 40);
  out << "zoom out to 40 miles per inch: " << load() << "\n";
  view(kCityX, kCityY, 1);
  mapFiles().rotated = true;
  out << "rotated at 1 mile per inch: " << load() << "\n";
  const auto goldenPath = std::filesystem::path(GOLDEN_DIR) / "viewsequence.txt";
  if (std::getenv("GOLDEN_UPDATE")) loadtest::writeText(goldenPath, out.str());
  const std::string golden = loadtest::readText(goldenPath);
  EXPECT_EQ(out.str(), golden);
}

TEST_F(ViewLoadTest, LockedAndBaseFilesStay) {
  view(kCityX, kCityY, 1);
  load();
  ASSERT_TRUE(has("Y513A206"));
  mapFiles().LockMapFile("Y513A206", true);
  view(kCityX + 200000, kCityY + 200000, 1);  // far away, same scale
  load();
  EXPECT_TRUE(has("Y513A206"));
  EXPECT_FALSE(has("Y523A106"));
  EXPECT_EQ(mapFiles().entry(1).name, "VEXEL.ZIP");
  view(kCityX, kCityY, 500);
  load();
  EXPECT_TRUE(has("Y513A206"));
  EXPECT_EQ(mapFiles().entry(1).name, "VEXEL.ZIP");
  mapFiles().LockMapFile("Y513A206", false);
  load();
  EXPECT_EQ(mapFiles().count(), 1);
}

TEST_F(ViewLoadTest, RotatedViewLoadsTheEnlargedSquare) {
  view(kCityX - 2000, kCityY, 0.5);
  const std::string plain = load();
  mapFiles().clear();
  StartupLoad();
  mapFiles().rotated = true;
  view(kCityX - 2000, kCityY, 0.5);
  const std::string rotated = load();
  EXPECT_NE(plain, rotated);
  std::istringstream p(plain);
  std::string name;
  while (p >> name) EXPECT_NE(rotated.find(name), std::string::npos) << name;
}

TEST_F(ViewLoadTest, MissingMembersAndArchivesAreRememberedUntilThePathsChange) {
  // East of the city: cells of the state's box that its archive does not hold, and the archive of
  // FIPS 02, which the folder lacks.
  view(kCityX + 60000, kCityY, 1);
  load();
  ViewLoadState& st = viewLoadState();
  ASSERT_GT(st.loadAttempts, 0);
  const std::string alaska = std::string(SYNTHETIC_DIR) + "/02.AEF";
  EXPECT_TRUE(st.missing.count(alaska));
  for (const auto& m : st.missing) EXPECT_NE(m.rfind(alaska + "|", 0), 0u) << "a missing archive's members are not tried: " << m;
  st.loadAttempts = st.missesSkipped = 0;
  load();
  EXPECT_EQ(st.loadAttempts, 0);  // every member is loaded or known missing: no file is opened
  EXPECT_GT(st.missesSkipped, 0);
  const int skipped = st.missesSkipped;
  mapSettings().Path_states = std::string(SYNTHETIC_DIR);  // the same folder, written differently
  st.loadAttempts = st.missesSkipped = 0;
  load();
  EXPECT_GT(st.loadAttempts, 0);
  EXPECT_LT(st.missesSkipped, skipped);
}

TEST_F(ViewLoadTest, StreetTilesNeedAScaleAboveTwoMilesPerInch) {
  view(kCityX, kCityY, 2);
  load();
  for (const auto& n : loadtest::registeredNames()) EXPECT_NE(n[0], 'Y') << n;
  view(kCityX, kCityY, 1.99);
  load();
  EXPECT_TRUE(has("Y513A206"));
}

TEST_F(ViewLoadTest, HighwayNetworkWindow) {
  auto gFiles = [] {
    int n = 0;
    for (const auto& name : loadtest::registeredNames()) n += name[0] == 'G';
    return n;
  };
  view(kCityX, kCityY, 25.5);
  load();
  EXPECT_EQ(gFiles(), 0);
  view(kCityX, kCityY, 25);
  load();
  EXPECT_GT(gFiles(), 0);
  view(kCityX, kCityY, 2);  // exactly TIGER miles per inch: unloaded
  load();
  EXPECT_EQ(gFiles(), 0);
  mapFiles().layers.highways = false;
  view(kCityX, kCityY, 10);
  load();
  EXPECT_EQ(gFiles(), 0);
}

TEST_F(ViewLoadTest, DataDirAndViewAfterALoad) {
  engine().DataDir = "/somewhere/else/";
  view(kCityX, kCityY, 1);
  CurView().Right = 0;
  load();
  EXPECT_EQ(engine().DataDir, "/somewhere/else/");
  const TViewRec& v = CurView();
  EXPECT_EQ(v.Right, v.Left + MapUnit(std::trunc(800 / v.ScaleX + 0.5)));
  // A call while one runs returns at once.
  viewLoadState().running = true;
  mapFiles().clear();
  LoadViewData(v.ScaleX);
  EXPECT_EQ(mapFiles().count(), 0);
  viewLoadState().running = false;
}

TEST_F(ViewLoadTest, ViewOutsideEveryStateLoadsNoStreetTiles) {
  view(-2800000, 100000, 1);  // the Pacific
  load();
  for (const auto& n : loadtest::registeredNames()) EXPECT_NE(n[0], 'Y') << n;
}

TEST(StateTables, BoxesCodesAndTiles) {
  MapUnit w, s, e, n;
  ASSERT_TRUE(StateBox(1, w, s, e, n));
  EXPECT_EQ(w, (7 * 36 + 34) * 5000 - 2812500);
  EXPECT_EQ(s, (2 * 36 + 22) * 5000);
  EXPECT_EQ(e, (8 * 36 + 9) * 5000 - 2812500 + 5000);
  EXPECT_EQ(n, (3 * 36 + 1) * 5000 + 5000);
  EXPECT_TRUE(StateBoxNear(1, e, n, 0, 0));
  EXPECT_FALSE(StateBoxNear(1, e + 1, n, 0, 0));
  EXPECT_TRUE(StateBoxNear(1, e + 10, n, 9.6, 0));
  EXPECT_FALSE(StateBoxNear(99, e, n, 0, 0));
  EXPECT_FALSE(StateBoxNear(2, 0, 0, 1e9, 1e9));
  EXPECT_TRUE(StateListHasPoint(6, kCityX, kCityY));
  EXPECT_FALSE(StateListHasPoint(32, kCityX, kCityY));
  DecodeTileBox(ShortStr(" 7Y2M"), w, n, e, s);
  EXPECT_EQ(w, -1382500);
  EXPECT_EQ(s, 470000);
  EXPECT_EQ(e, -1377500);
  EXPECT_EQ(n, 475000);
  EXPECT_EQ(StateAbbrOfFips(ShortStr("06")), "CA");
  EXPECT_EQ(StateAbbrOfFips(ShortStr("15")), "HI");
  EXPECT_EQ(StateAbbrOfFips(ShortStr("99")), "");
  EXPECT_EQ(StateAbbrOfFips(ShortStr("6")), "");
  EXPECT_EQ(FipsOfStateAbbr("CA"), 6);
  EXPECT_EQ(StateBoxes().size(), 53u);
  EXPECT_EQ(StateBoxes()[1], "");
  // Tile lists: the highway grid's rows start 1406250 units south of the equator; lists stop at 100.
  EXPECT_EQ(ListTiles('G', kCellG, true, -1000, -1000, 1000, 1000).size(), 1u);
  EXPECT_EQ(ListTiles('G', kCellG, true, -22600, 3700, -22400, 3800).size(), 4u);
  EXPECT_EQ(ListTiles('G', kCellG, true, 0, 0, 10, 10)[0], TileCodeOf('G', 93, 46));
  EXPECT_EQ(ListTiles('Y', kCellY, false, -2812500, 0, -2812500 + 5000 * 20, 5000 * 20).size(), 100u);
  EXPECT_TRUE(ListTiles('Y', kCellY, false, INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1).empty());
}

}  // namespace
