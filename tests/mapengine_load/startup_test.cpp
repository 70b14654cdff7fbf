// The view defaults of a new control and the start-up load on the synthetic data folder.
#include "loadfixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/core/files.h"

using namespace mapengine;

namespace {

class StartupTest : public LoadFixture {
 protected:
  void useSynthetic() { engine().DataDir = std::string(SYNTHETIC_DIR) + "/"; }
};

TEST_F(StartupTest, ViewDefaultsOfANewControl) {
  TViewRec& v = CurView();
  for (double aspect : {0.0, 2.0}) {
    v.Aspect = aspect;
    v.Left = 100;
    v.Right = 900;
    engine().EngineError = true;
    mapSettings().ListChoices[0] = {5, 5};
    InitViewDefaults();
    EXPECT_EQ(v.Aspect, aspect == 0 ? 1.0 : 2.0);
    EXPECT_EQ(v.ScaleX, ScaleForMiles(500));
    EXPECT_EQ(v.ScaleY, v.ScaleX / v.Aspect);
    EXPECT_EQ(v.Left, 0);
    EXPECT_EQ(v.Right, 900);
    EXPECT_FALSE(engine().EngineError);
    EXPECT_EQ(engine().view.slot(VsPrevious), v);
    EXPECT_EQ(mapSettings().ListChoices[0], (std::array<int32_t, 2>{0, 2}));
    EXPECT_EQ(engine().pool.CurrentTag, 0);
    EXPECT_EQ(engine().pool.livePages(), 0);
  }
}

TEST_F(StartupTest, BaseMapIsRegisteredWithItsExtentAndRecords) {
  useSynthetic();
  const auto manifest = loadtest::readManifest(SYNTHETIC_DIR);
  const auto& base = manifest.at("VEXEL.VJK");
  InitViewDefaults();
  EXPECT_TRUE(StartupLoad().ok());
  ASSERT_EQ(mapFiles().count(), 1);
  EXPECT_TRUE(mapFiles().BaseMapProtected());
  const TMapFileRec& e = mapFiles().entry(1);
  EXPECT_EQ(e.name, "VEXEL.ZIP");
  EXPECT_EQ(e.extent, base.extent);
  EXPECT_EQ(e.lastId, base.records);
  EXPECT_GT(base.records, 5);
  // The configuration file is the user's own; the data folder's seeds it.
  const auto own = platform::userFolder(platform::UserFolder::Config, "Geodrel40");
  ASSERT_TRUE(own);
  EXPECT_EQ(configState().ConfigDir, own->string() + "/");
  EXPECT_EQ(configState().DataConfigDir, std::string(SYNTHETIC_DIR) + "/");
  // A second control (a new view) keeps the loaded map usable: the shared pages stay.
  InitViewDefaults();
  ASSERT_EQ(mapFiles().count(), 1);
  mapFiles().SelectMapFile(1);
  EXPECT_EQ(engine().records.RecordLastId, base.records);
  EXPECT_NE(engine().records.RecordById(base.records), nullptr);
}

TEST_F(StartupTest, UserConfigurationIsSeededFromTheDataFolder) {
  useSynthetic();
  const auto own = platform::userFolder(platform::UserFolder::Config, "Geodrel40");
  ASSERT_TRUE(own);
  std::filesystem::remove(*own / "Geodrel40.cfg");
  InitViewDefaults();
  StartupLoad();
  ASSERT_TRUE(AutoLoadConfig());
  EXPECT_EQ(mapSettings().Path_states, std::string(SYNTHETIC_DIR) + "/");
  mapSettings().LastPlace = "Mine";
  ASSERT_TRUE(AutoSaveConfig());
  EXPECT_TRUE(std::filesystem::exists(*own / "Geodrel40.cfg"));
  EXPECT_EQ(loadtest::readText(std::filesystem::path(SYNTHETIC_DIR) / "Geodrel40.cfg").find("PLC=Mine"),
            std::string::npos);
  // The configuration folder stays when the data directory changes later.
  engine().DataDir = dir.string() + "/";
  ResetConfigSettings();
  ASSERT_TRUE(AutoLoadConfig());
  EXPECT_EQ(mapSettings().LastPlace, "Mine");
  std::filesystem::remove(*own / "Geodrel40.cfg");
}

TEST_F(StartupTest, MissingBaseMapRegistersNothing) {
  int city = 0, streets = 0;
  startupState().loadCityFile = [&](const std::string&) { ++city; };
  startupState().loadStreetFile = [&](const std::string&) { ++streets; };
  InitViewDefaults();
  const platform::Status st = StartupLoad();
  EXPECT_EQ(mapFiles().count(), 0);
  EXPECT_EQ(city + streets, 0);
  // The reason reaches the control, which shows or traces it.
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message().find("VEXEL.ZIP"), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("resource is missing"), std::string::npos) << st.message();
  loadtest::writeText(dir / "Autoload.cty", "x");
  loadtest::writeText(dir / "Autoload.str", "x");
  StartupLoad();
  EXPECT_EQ(mapFiles().count(), 0);
  EXPECT_EQ(city, 1);
  EXPECT_EQ(streets, 1);
}

TEST_F(StartupTest, RepeatedStartupLoadFreesThePagesItDrops) {
  useSynthetic();
  InitViewDefaults();
  StartupLoad();
  const int pages = engine().pool.livePages();
  ASSERT_GT(pages, 0);
  for (int i = 0; i < 3; ++i) {
    StartupLoad();
    ASSERT_EQ(mapFiles().count(), 1);
    EXPECT_EQ(engine().pool.livePages(), pages) << "load " << i + 2;
  }
  // A page of another owner (a route graph) is kept: only the dropped files' tags go.
  auto& pool = engine().pool;
  const int32_t other = pool.EmsNewTag();
  pool.EmsSeekFreePage();
  ASSERT_NE(pool.EmsAlloc(16), nullptr);
  const int withOther = pool.livePages();
  StartupLoad();
  EXPECT_EQ(pool.EmsCountTagPages(other), 1);
  EXPECT_EQ(pool.livePages(), withOther);
}

}  // namespace
