// The configuration file: the writer's text, the reader's odd cases, the backup and failed writes.
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

#include "loadfixture.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewport.h"

using namespace mapengine;

namespace {

class ConfigTest : public LoadFixture {
 protected:
  void SetUp() override {
    LoadFixture::SetUp();
    TViewRec& v = CurView();
    v.Left = -1904000;
    v.Bottom = 588800;
    v.Right = -1898700;
    v.Top = 593063;
    v.Aspect = 1;
  }
  std::string path() const { return (dir / "Geodrel40.cfg").string(); }
};

TEST_F(ConfigTest, DefaultFileEqualsTheGoldenText) {
  ASSERT_TRUE(WriteConfigFile(path()));
  if (std::getenv("GOLDEN_UPDATE")) loadtest::writeText(std::filesystem::path(GOLDEN_DIR) / "default.cfg", loadtest::readText(path()));
  const std::string golden = loadtest::readText(std::filesystem::path(GOLDEN_DIR) / "default.cfg");
  ASSERT_FALSE(golden.empty());
  EXPECT_FALSE(engine().EngineError);
  EXPECT_EQ(loadtest::readText(path()), golden);
}

TEST_F(ConfigTest, KeysAreFoundByExactName) {
  EXPECT_EQ(FindConfigKey("CDSTATE="), 1);
  EXPECT_GT(FindConfigKey("TPT="), FindConfigKey("PALSHD="));
  EXPECT_EQ(FindConfigKey("hint="), 0);
  EXPECT_EQ(FindConfigKey("HINT"), 0);
  for (auto k : ConfigKeys()) EXPECT_LE(k.size(), 8u) << k;
}

TEST_F(ConfigTest, ReaderOddCases) {
  MapSettings& s = mapSettings();
  Engine& e = engine();
  struct Case {
    const char* text;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"HINT=FALSE ; comment\r\n", [&] { return !s.Hint; }},
      {"hint=FALSE\r\n", [&] { return s.Hint; }},
      {"HINT =FALSE\r\n", [&] { return s.Hint; }},
      {"TOOL=not TRUE at all\n", [&] { return s.Tool; }},
      {"TOOL=true\n", [&] { return !s.Tool; }},
      {"LAYER=30,1\nLAYER=0,0\n", [&] { return e.LayerOn[30] && e.LayerOn[0]; }},
      {"LAYER=3,0\n", [&] { return !e.LayerOn[3] && e.LayerOn[4]; }},
      {"LAYER=4,7\n", [&] { return e.LayerOn[4]; }},
      {"ZIP=12345678901\n", [&] { return s.LastZip == "1234567890"; }},
      {"TITLE=TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\n",
       [&] { return s.PrintTitle.size() == 40; }},
      {"LWIND=-122.5,37.5,-122,38\n", [&] { return e.view.SavedExtent.x1 == 0; }},
      {"LVIEW=TRUE\nLWIND=-122.5,37.5,-122,38\n",
       [&] {
         const auto& x = e.view.SavedExtent;
         return x.x1 == -1914062 && x.y1 == 585938 && x.x2 == -1906250 && x.y2 == 593750;
       }},
      {"LVIEW=FALSE\nLWIND=-122.5,37.5,-122,38\n", [&] { return e.view.SavedExtent.x1 == 0; }},
      {"ASP=-3\n", [&] { return CurView().Aspect == 1.0; }},
      {"ASP=junk\n", [&] { return CurView().Aspect == 1.0; }},
      {"ASP=1.25\n", [&] { return CurView().Aspect == 1.25; }},
      {"BRATIO=9\n", [&] { return s.BRatio == 4; }},
      {"TIGER=5 ; wider streets\n", [&] { return mapFiles().TigerMiles == 5; }},
      {"TIGER=five\n", [&] { return mapFiles().TigerMiles == 0; }},
      {"PMODE=7\nSIZE=3\n", [&] { return s.PMode == 1 && s.PrintSize == 1; }},
      {"PMODE=3\nSIZE=2\n", [&] { return s.PMode == 3 && s.PrintSize == 2; }},
      {"CDDATA2=/maps/land\n", [&] { return s.Path_data3 == "/maps/land"; }},
      {"CDDATA2=/maps/land\nCDDATA3=/maps/search\n", [&] { return s.Path_data3 == "/maps/search"; }},
      {"FILLS=one\nFILLS=\nFILLS=three\nFILLS=four\n",
       [&] { return s.Fills[0] == "one" && s.Fills[1] == "" && s.Fills[2] == "three"; }},
      {"STSHD=3,$00112233\nSTSHD=60,$00ABCDEF\nSTSHD=73,$1\n",
       [&] { return s.StateColors[2] == 0x00112233u && s.Palette[3] == 0x00ABCDEFu; }},
      {"PALSHD=24,$00FFFFFF\nPALSHD=25,$0\n", [&] { return s.Palette[23] == 0x00FFFFFFu; }},
      {"SMJ=1.5\n", [&] { return s.LabelDistance1 == 1.5 && s.LabelDistance2 == 0.75; }},
      {"ZMARD=2,4,5\nZMARD=7,1,1\n",
       [&] { return s.ListChoices[1][0] == 4 && s.ListChoices[1][1] == 5 && s.ListChoices[5][1] == 2; }},
      {"LAND=69,0\nLAND=70,0\n", [&] { return s.LandmarkOn[68] == 0 && s.LandmarkOn[0] == 1; }},
      {"MLT=0.5\nMBT=x\n",
       [&] { return e.PrintMargins[0].toDouble() == 0.5 && e.PrintMargins[3].toDouble() == 0; }},
      {"XYMODE=1\nLHNET=FALSE\n", [&] { return e.coord.CoordMode == 1 && !mapFiles().layers.highways; }},
      {"BWON=TRUE\nFONTSTR=Arial\nNOSUCH=1\nno equals sign\n", [&] { return !s.BlackWhite; }},
      {"CDSTATE=/data/streets\n", [&] { return s.Path_states == "/data/streets"; }},
  };
  for (const Case& c : cases) {
    ResetConfigSettings();
    CurView().Aspect = 1;
    e.view.SavedExtent = {};
    e.view.SavedExtent.x1 = 77;
    ReadConfigText(c.text);
    EXPECT_TRUE(c.holds()) << c.text;
  }
}

TEST_F(ConfigTest, WrittenSettingsReadBackUnchanged) {
  MapSettings& s = mapSettings();
  Engine& e = engine();
  s.Path_states = "/data/streets with spaces/";
  s.Hint = false;
  s.LabelSpacing = 9;
  s.LastPlace = "Northgate";
  s.Fills = {"a", "b", "c"};
  s.StateColors[55] = 0x00123456;
  s.Palette[0] = 0x00FEDCBA;
  s.LandmarkOn[10] = 0;
  s.ListChoices[2] = {3, 4};
  s.SaveView = true;
  e.LayerOn[7] = false;
  mapFiles().TigerMiles = 3;
  mapFiles().layers.counties = false;
  ASSERT_TRUE(WriteConfigFile(path()));
  const MapSettings written = s;
  ResetConfigSettings();
  ASSERT_TRUE(ReadConfigFile(path()));
  EXPECT_EQ(s.Path_states, written.Path_states);
  EXPECT_FALSE(s.Hint);
  EXPECT_EQ(s.LabelSpacing, 9);
  EXPECT_EQ(s.LastPlace, "Northgate");
  EXPECT_EQ(s.Fills[2], "c");
  EXPECT_EQ(s.StateColors, written.StateColors);
  EXPECT_EQ(s.Palette, written.Palette);
  EXPECT_EQ(s.LandmarkOn, written.LandmarkOn);
  EXPECT_EQ(s.ListChoices, written.ListChoices);
  EXPECT_FALSE(e.LayerOn[7]);
  EXPECT_EQ(mapFiles().TigerMiles, 3);
  EXPECT_FALSE(mapFiles().layers.counties);
  // The view comes back as the saved extent, to a unit of 1/15625 degree.
  const auto& x = e.view.SavedExtent;
  EXPECT_NEAR(x.x1, -1904000, 1);
  EXPECT_NEAR(x.y2, 593063, 1);
  // Reading sets BRATIO to 4; from then on a file read and written again stays the same.
  ASSERT_TRUE(WriteConfigFile(path()));
  const std::string second = loadtest::readText(path());
  ASSERT_TRUE(ReadConfigFile(path()));
  ASSERT_TRUE(WriteConfigFile(path()));
  EXPECT_EQ(loadtest::readText(path()), second);
}

TEST_F(ConfigTest, MissingFileChangesNothingButTheSavedView) {
  MapSettings& s = mapSettings();
  s.Hint = false;
  s.SaveView = true;
  engine().view.SavedExtent.x1 = 5;
  const auto st = ReadConfigFile((dir / "none.cfg").string());
  EXPECT_FALSE(st);
  EXPECT_TRUE(engine().EngineError);
  EXPECT_FALSE(s.Hint);
  EXPECT_TRUE(s.SaveView);
  EXPECT_EQ(engine().view.SavedExtent.x1, 0);
}

TEST_F(ConfigTest, WritingTwiceKeepsThePreviousFileAsBackup) {
  mapSettings().LastPlace = "First";
  ASSERT_TRUE(WriteConfigFile(path()));
  const std::string first = loadtest::readText(path());
  mapSettings().LastPlace = "Second";
  ASSERT_TRUE(WriteConfigFile(path()));
  EXPECT_EQ(loadtest::readText(dir / "Geodrel40.cfb"), first);
  EXPECT_NE(loadtest::readText(path()).find("PLC=Second\r\n"), std::string::npos);
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFileAndIsReported) {
  mapSettings().LastPlace = "Kept";
  ASSERT_TRUE(WriteConfigFile(path()));
  const std::string old = loadtest::readText(path());
  mapSettings().LastPlace = "Lost";
  // A file-size limit makes every write past 1000 bytes fail, also for root.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto st = WriteConfigFile(path());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(st);
  EXPECT_NE(st.message().find("Geodrel40.cfg"), std::string::npos) << st.message();
  EXPECT_TRUE(engine().EngineError);
  EXPECT_EQ(loadtest::readText(path()), old);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) files += f.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  // A folder that does not exist fails the same way.
  EXPECT_FALSE(WriteConfigFile((dir / "no" / "Geodrel40.cfg").string()));
}

TEST_F(ConfigTest, AutomaticConfigurationFollowsItsSwitch) {
  configState().ConfigDir = dir.string() + "/";
  configState().AutoConfig = false;
  ASSERT_TRUE(AutoSaveConfig());
  EXPECT_FALSE(std::filesystem::exists(path()));
  configState().AutoConfig = true;
  mapSettings().LastZip = "95811";
  ASSERT_TRUE(AutoSaveConfig());
  mapSettings().LastZip = "00000";
  ASSERT_TRUE(AutoLoadConfig());
  EXPECT_EQ(mapSettings().LastZip, "95811");
}

TEST_F(ConfigTest, ExtensionKeysAreWrittenLastAndReadBack) {
  int speed = 65;
  configState().extensions.push_back(ConfigExtension{
      {"PRIOR="},
      [&](std::vector<std::string>& lines) {
        lines.push_back("[Route]");
        lines.push_back("PRIOR=1," + std::to_string(speed) + ",5");
      },
      [&](std::string_view, std::string_view value) { speed = std::stoi(std::string(value.substr(2, 2))); }});
  const std::string text = ConfigFileText();
  EXPECT_EQ(text.substr(text.size() - 27), "\r\n\r\n[Route]\r\nPRIOR=1,65,5\r\n");
  speed = 0;
  ReadConfigText(text);
  EXPECT_EQ(speed, 65);
}

TEST_F(ConfigTest, ExtentKeyParsing) {
  MapUnit a = 9, b = 9, c = 9, d = 9;
  ParseExtentKey("1,x,-2", a, b, c, d, true);
  EXPECT_EQ(a, 15625);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, -31250);
  EXPECT_EQ(d, 9);
  ParseExtentKey("10.5,3", a, b, c, d, false);
  EXPECT_EQ(a, 10);  // halves to even
  EXPECT_EQ(b, 3);
  EXPECT_EQ(UnitsToDegText(0), " 0.000000");
  EXPECT_EQ(UnitsToDegText(-1904000), "-121.856000");
}

}  // namespace
