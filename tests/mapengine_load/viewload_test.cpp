// View-driven loading on the synthetic data folder: which map files a sequence of views loads and
// unloads, locking, rotation, remembered misses, the scale limits, and the state tables.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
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
    auto units = [](double d) { return MapUnit(std::isfinite(d) ? std::clamp(d, -1e9, 1e9) : 0); };
    v.Left = MapUnit(std::clamp<int64_t>(int64_t(cx) - units(v.DrawWidth / v.ScaleX / 2), INT32_MIN, INT32_MAX));
    v.Bottom = MapUnit(std::clamp<int64_t>(int64_t(cy) - units(v.DrawHeight / v.ScaleY / 2), INT32_MIN, INT32_MAX));
  }
  std::string load() {
    LoadViewData(CurView().ScaleX);
    auto names = loadtest::registeredNames();
    if (!names.empty()) std::sort(names.begin() + 1, names.end());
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

TEST_F(ViewLoadTest, AnAspectThatIsNoFinitePositiveNumberIsRefusedWhereverItEnters) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double aspect;
    const char* cfg;  // the same value in the configuration file
    bool taken;
  };
  const Case cases[] = {
      {0, "0", false},      {-1, "-1", false},       {nan, "nan", false}, {inf, "inf", false},
      {-inf, "-inf", false}, {1e300, "1e300", true}, {0.5, "0.5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cfg);
    TViewRec& v = CurView();
    v.Aspect = 1.25;
    v.ScaleX = 0.5;
    v.ScaleY = 0.4;
    EXPECT_EQ(SetViewAspect(c.aspect), c.taken);
    EXPECT_EQ(v.Aspect, c.taken ? c.aspect : 1.25);
    EXPECT_EQ(v.ScaleY, c.taken ? 0.5 / c.aspect : 0.4);
    ReadConfigText(std::string("ASP=") + c.cfg + "\r\n");
    EXPECT_EQ(v.Aspect, c.taken ? c.aspect : 1.0);
    // A new control repairs what a host wrote past the setter.
    v.Aspect = c.aspect;
    InitViewDefaults();
    EXPECT_EQ(v.Aspect, c.taken ? c.aspect : 1.0);
  }
}

// The walks of one view load, whatever the view holds: tiles of the grid only, at most 100 a list
// or a state, nothing once the table is full, one look at an archive that is missing.
constexpr int32_t kWalkBound = 100 + 100 * 5 + 100 + 100 + 100 * 5 + 100 + 60;

TEST_F(ViewLoadTest, AContinentAtStreetScaleWithABadAspectLoadsBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double aspect : {0.0, nan, -1.0, 1e300, 1e-300}) {
    SCOPED_TRACE(aspect);
    TViewRec& v = CurView();
    v.ScaleX = v.ScaleY = ScaleForMiles(1);
    v.Left = -2800000;
    v.Right = -800000;
    v.Bottom = 100000;
    v.Top = 1300000;
    v.Aspect = aspect;  // a host that writes the field past the setter
    ViewLoadState& st = viewLoadState();
    st.loadAttempts = st.missesSkipped = 0;
    load();
    EXPECT_LE(st.loadAttempts + st.missesSkipped, kWalkBound);
    EXPECT_LE(mapFiles().count(), MapFiles::kMaxFiles);
  }
}

TEST_F(ViewLoadTest, ARandomWalkOfViewsStaysCleanAndBounded) {
  std::mt19937 rng(16);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double odd[] = {0, -1, nan, inf, -inf, 1e300, 1e-300, 2147483648.0, -2147483649.0};
  auto pick = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto value = [&](double lo, double hi) { return rng() % 8 == 0 ? odd[rng() % std::size(odd)] : pick(lo, hi); };
  auto unit = [&] { return MapUnit(rng() % 16 == 0 ? int32_t(rng()) : int32_t(pick(-3000000, 1500000))); };
  int32_t worst = 0;
  for (int op = 0; op < 15000; ++op) {
    TViewRec& v = CurView();
    switch (rng() % 16) {
      case 0: ViewZoomIn(); break;
      case 1: ViewZoomOut(); break;
      case 2: ViewSetScale(value(1e-5, 5)); break;
      case 3: ViewSetOrigin(unit(), unit()); break;
      case 4: ViewGotoPoint(kCityX + MapUnit(pick(-50000, 50000)), kCityY + MapUnit(pick(-50000, 50000))); break;
      case 5: ViewCenterOnPixel(int32_t(pick(-2000, 2000)), int32_t(pick(-2000, 2000))); break;
      case 6: SetViewExtent(unit(), unit(), unit(), unit(), value(0.5, 3)); break;
      case 7: ViewSetMilesPerInch(value(0.01, 600)); break;
      case 8: SetViewAspect(value(0.2, 5)); break;
      case 9: v.Aspect = value(0.2, 5); break;  // past the setter
      case 10:
        v.DrawWidth = v.WindowWidth = rng() % 10 == 0 ? int32_t(rng()) : int32_t(pick(0, 3000));
        v.DrawHeight = v.WindowHeight = rng() % 10 == 0 ? int32_t(rng()) : int32_t(pick(0, 3000));
        break;
      case 11: SwapPrevView(); break;
      case 12: rng() % 2 ? FullView() : ViewUSA(); break;
      case 13: mapFiles().rotated = !mapFiles().rotated; break;
      case 14: view(kCityX + MapUnit(pick(-40000, 40000)), kCityY + MapUnit(pick(-40000, 40000)), value(0.05, 40)); break;
      case 15: {
        const int i = 1 + int(rng() % uint32_t(mapFiles().count() + 1));
        if (mapFiles().SelectMapFile(i) || i <= mapFiles().count()) {
          auto& r = engine().records;
          for (int32_t id = 1; id <= r.RecordLastId; id += 1 + r.RecordLastId / 8) (void)r.RecordById(id);
        }
        break;
      }
    }
    ViewLoadState& st = viewLoadState();
    st.loadAttempts = st.missesSkipped = 0;
    LoadViewData(CurView().ScaleX);
    worst = std::max(worst, st.loadAttempts + st.missesSkipped);
    ASSERT_LE(st.loadAttempts + st.missesSkipped, kWalkBound) << "operation " << op;
    ASSERT_LE(mapFiles().count(), MapFiles::kMaxFiles);
  }
  // Every registered file still reads.
  for (int i = 1; i <= mapFiles().count(); ++i) {
    mapFiles().SelectMapFile(i);
    if (engine().records.RecordLastId > 0) EXPECT_NE(engine().records.RecordById(1), nullptr) << i;
  }
  RecordProperty("worst walk", worst);
}

TEST_F(ViewLoadTest, WithoutABaseMapTheFirstTileRegisteredIsUnloadedLikeAnyOther) {
  mapFiles().clear();
  engine().pool.EmsFreeAll();
  engine().DataDir = dir.string() + "/";  // a data directory without the base map
  mapSettings().Path_states = dir.string();  // and a state folder without one either
  InitViewDefaults();
  EXPECT_FALSE(StartupLoad());
  ASSERT_EQ(mapFiles().count(), 0);
  ASSERT_TRUE(ReadConfigFile(std::string(SYNTHETIC_DIR) + "/Geodrel40.cfg"));
  view(kCityX, kCityY, 1);
  load();
  ASSERT_GT(mapFiles().count(), 1);
  EXPECT_FALSE(mapFiles().BaseMapProtected());
  const std::string first = mapFiles().entry(1).name.str();
  view(kCityX, kCityY, 500);  // no tile of the city is wanted at this scale
  load();
  EXPECT_EQ(mapFiles().FindMapFile(first), 0) << first;
  for (const auto& n : loadtest::registeredNames()) EXPECT_NE(n[0], 'Y') << n;
  view(kCityX + 1400000, kCityY, 1);  // the Atlantic: nothing at all
  load();
  EXPECT_EQ(mapFiles().count(), 0);
  EXPECT_EQ(engine().pool.livePages(), 0);
}

TEST_F(ViewLoadTest, AFullTableStopsTheWalks) {
  // One place left: the first tile that loads fills it, and nothing more is tried.
  for (int k = mapFiles().count(); k < MapFiles::kMaxFiles - 1; ++k) mapFiles().AddMapFile("F" + std::to_string(k));
  view(kCityX, kCityY, 1);
  ViewLoadState& st = viewLoadState();
  st.loadAttempts = st.missesSkipped = 0;
  load();
  EXPECT_EQ(mapFiles().count(), MapFiles::kMaxFiles);
  EXPECT_EQ(mapFiles().FindMapFile("F98"), MapFiles::kMaxFiles - 1);
  const int32_t firstPass = st.loadAttempts;
  // A full table: no walk starts at all.
  mapFiles().UnloadMapFile(MapFiles::kMaxFiles);
  mapFiles().AddMapFile("F99");
  st.loadAttempts = st.missesSkipped = 0;
  load();
  EXPECT_EQ(st.loadAttempts, 0);
  EXPECT_EQ(st.missesSkipped, 0);
  EXPECT_EQ(mapFiles().FindMapFile("F99"), MapFiles::kMaxFiles);
  EXPECT_LE(firstPass, 5);  // the members of one cell at most before the first that loads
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
