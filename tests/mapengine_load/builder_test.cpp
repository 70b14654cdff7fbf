// The map-data builder: the synthetic folder and the OpenStreetMap importer, checked by unzip and
// by loading what they write.
#include <sstream>

#include "loadfixture.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkdump.h"
#include "mapcontrol/engine/vjkloader.h"

using namespace mapengine;

namespace {

class BuilderTest : public LoadFixture {};

void expectArchivesPassUnzip(const std::filesystem::path& folder) {
  int archives = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    const std::string ext = f.path().extension().string();
    if (ext != ".zpx" && ext != ".ZIP" && ext != ".AEF") continue;
    ++archives;
    std::string out;
    EXPECT_EQ(loadtest::run("unzip -tq " + loadtest::shellQuote(f.path().string()) + " 2>&1", &out), 0)
        << f.path() << "\n" << out;
  }
  EXPECT_GE(archives, 3);
}

TEST_F(BuilderTest, EveryArchiveOfTheSyntheticFolderPassesUnzip) {
  expectArchivesPassUnzip(SYNTHETIC_DIR);
  // Every layer archive and the street archive are there.
  for (const char* name : {"VEXEL.ZIP", "HMAP.ZIP", "06.AEF", "mrte.zpx", "mhydro.zpx", "mstate.zpx", "Mcity.zpx",
                           "Mair.zpx", "Mcnty.zpx", "MXtra.zpx", "Mland.zpx", "Geodrel40.cfg", "names", "lnames",
                           "Ldesc"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SYNTHETIC_DIR) / name)) << name;
}

TEST_F(BuilderTest, SyntheticFolderIsTheSameOnEveryBuild) {
  for (const char* sub : {"a", "b"})
    ASSERT_EQ(loadtest::run(loadtest::shellQuote(MAPBUILD_PATH) + " synthetic " + loadtest::shellQuote((dir / sub).string())), 0);
  int compared = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir / "a")) {
    const auto name = f.path().filename();
    if (name == "Geodrel40.cfg") continue;  // it names its own folder
    EXPECT_EQ(loadtest::readText(f.path()), loadtest::readText(dir / "b" / name)) << name;
    EXPECT_EQ(loadtest::readText(f.path()), loadtest::readText(std::filesystem::path(SYNTHETIC_DIR) / name)) << name;
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

TEST_F(BuilderTest, SyntheticCityHasThousandsOfNamedAddressedStreets) {
  const auto manifest = loadtest::readManifest(SYNTHETIC_DIR);
  engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
  InitViewDefaults();
  StartupLoad();
  int segments = 0, addressed = 0, members = 0;
  std::set<int> codes;
  std::set<std::string> names;
  for (const auto& [member, m] : manifest) {
    if (m.archive != "06.AEF") continue;
    ++members;
    engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
    vjkLoader().LoadMapFile(9, "06.AEF", member);
    const int i = mapFiles().FindMapFile(member);
    ASSERT_GT(i, 0) << member;
    mapFiles().SelectMapFile(i);
    auto& r = engine().records;
    EXPECT_EQ(r.RecordLastId, m.records) << member;
    EXPECT_EQ(mapFiles().entry(i).extent, m.extent) << member;
    for (const auto& line : vjkdump::recordLines(r, 1, r.RecordLastId)) {
      if (line.find(" polyline ") != std::string::npos) {
        ++segments;
        const auto c = line.find("code=");
        codes.insert(std::stoi(line.substr(c + 5)));
        if (line.find(" addr=0 ") == std::string::npos) ++addressed;
      }
      if (const auto t = line.find(" text \""); t != std::string::npos) names.insert(line.substr(t + 7));
    }
    mapFiles().UnloadMapFile(i);
  }
  EXPECT_GE(members, 8);
  EXPECT_GT(segments, 4000);
  EXPECT_GT(addressed, 4000);
  for (int code : {55, 60, 69, 78, 93, 99, 105, 170, 207, 214}) EXPECT_TRUE(codes.count(code)) << code;
  EXPECT_TRUE(names.count("MAPLE AVE\""));
  EXPECT_TRUE(names.count("24TH ST\""));
  EXPECT_TRUE(names.count("\\x0F5\""));  // the interstate I-5, its "I-" stored as word code 15
}

TEST_F(BuilderTest, HighwayNetworkCarriesRouteNumbers) {
  const auto manifest = loadtest::readManifest(SYNTHETIC_DIR);
  engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
  InitViewDefaults();
  StartupLoad();
  // The highway map of the route search registers whole.
  vjkLoader().LoadNamedMapFile(1, "HMAP.ZIP");
  const int h = mapFiles().FindMapFile("HMAP.ZIP");
  ASSERT_GT(h, 0);
  EXPECT_GE(mapFiles().entry(h).lastId, manifest.at("HMAP.VJK").records);
  // A tile of the highway network layer: its records, then a route label for each route number
  // at each label point.
  const std::string tile = "G0U1U";
  ASSERT_TRUE(manifest.count(tile));
  engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
  vjkLoader().LoadMapFile(9, "mrte.zpx", tile);
  const int i = mapFiles().FindMapFile(tile);
  ASSERT_GT(i, 0);
  mapFiles().SelectMapFile(i);
  auto& r = engine().records;
  const int own = manifest.at(tile).records;
  EXPECT_GT(r.RecordLastId, own);
  std::set<std::string> routes;
  for (const auto& line : vjkdump::recordLines(r, own + 1, r.RecordLastId)) {
    ASSERT_NE(line.find(" label code=33 "), std::string::npos) << line;
    routes.insert(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_TRUE(routes.count("\"\\x0F5\""));   // I-5
  EXPECT_TRUE(routes.count("\"\\x1050\""));  // US 50
  EXPECT_TRUE(routes.count("\"\\x1199\""));  // SR 99
}

TEST_F(BuilderTest, WestOaklandExtractBecomesALoadableFolder) {
  const std::string osm = std::string(PROJECT_TEST_DATA_DIR) + "/West-Oakland.osm.bz2";
  ASSERT_TRUE(std::filesystem::exists(osm)) << "the tree's own extract is missing: " << osm;
  std::string out;
  ASSERT_EQ(loadtest::run("bzip2 -dc " + loadtest::shellQuote(osm) + " | " + loadtest::shellQuote(MAPBUILD_PATH) + " osm - " +
                              loadtest::shellQuote(dir.string()),
                          &out),
            0)
      << out;
  expectArchivesPassUnzip(dir);
  // The engine starts on the folder and a view of the extract loads its street tiles.
  engine().DataDir = dir.string() + "/";
  InitViewDefaults();
  StartupLoad();
  ASSERT_EQ(mapFiles().count(), 1);
  ASSERT_TRUE(ReadConfigFile((dir / "Geodrel40.cfg").string()));
  EXPECT_NE(engine().view.SavedExtent.x1, 0);
  TViewRec& v = CurView();
  v.DrawWidth = v.WindowWidth = 800;
  v.DrawHeight = v.WindowHeight = 600;
  const auto& x = engine().view.SavedExtent;
  v.ScaleX = v.ScaleY = ScaleForMiles(0.5);
  v.Left = MapUnit((int64_t(x.x1) + x.x2) / 2 - MapUnit(400 / v.ScaleX));
  v.Bottom = MapUnit((int64_t(x.y1) + x.y2) / 2 - MapUnit(300 / v.ScaleY));
  LoadViewData(v.ScaleX);
  std::set<std::string> names, classes;
  bool anchored = false;  // the house number 1612 of a 7th Street address lies in a 7TH ST range
  for (int i = 2; i <= mapFiles().count(); ++i) {
    if (mapFiles().entry(i).name.at1(1) != 'Y') continue;
    mapFiles().SelectMapFile(i);
    auto& r = engine().records;
    std::map<int, std::string> texts;
    std::string street;
    for (const auto& line : vjkdump::recordLines(r, 1, r.RecordLastId)) {
      if (const auto t = line.find(" text \""); t != std::string::npos) {
        names.insert(line.substr(t + 7));
        texts[std::stoi(line.substr(1))] = line.substr(t + 7);
      }
      if (const auto n = line.find(" nameref text="); n != std::string::npos) street = texts[std::stoi(line.substr(n + 14))];
      if (const auto a = line.find(" addr="); a != std::string::npos && street == "7TH ST\"") {
        const int from = std::stoi(line.substr(a + 6));
        const int span = std::stoi(line.substr(line.find(" span=") + 6));
        anchored = anchored || (from <= 1612 && 1612 <= from + span);
      }
      if (const auto c = line.find("code="); c != std::string::npos && line.find(" polyline ") != std::string::npos)
        classes.insert(std::string(CfccOfCode(std::stoi(line.substr(c + 5)))));
    }
  }
  EXPECT_TRUE(names.count("7TH ST\"")) << out;
  EXPECT_TRUE(names.count("WOOD ST\""));
  EXPECT_TRUE(classes.count("A41"));
  EXPECT_TRUE(classes.count("A71"));  // footways
  EXPECT_TRUE(anchored);
  // The builder's dump shows the same.
  std::string dump;
  for (const auto& n : loadtest::registeredNames()) {
    if (n[0] != 'Y') continue;
    ASSERT_EQ(loadtest::run(loadtest::shellQuote(MAPBUILD_PATH) + " dump " + loadtest::shellQuote((dir / "06.AEF").string()) +
                                " " + n,
                            &dump),
              0);
  }
  EXPECT_NE(dump.find("\"7TH ST\""), std::string::npos);
  EXPECT_NE(dump.find("code=78 "), std::string::npos);
  EXPECT_NE(dump.find("values n="), std::string::npos);  // the ZIP table
}

TEST_F(BuilderTest, ImporterRejectsBadInput) {
  for (const char* xml : {"<osm><node id='1' lat='37' lon='-122'/>", "not xml at all", "<osm></osm>"}) {
    loadtest::writeText(dir / "in.osm", xml);
    std::string out;
    EXPECT_EQ(loadtest::run(loadtest::shellQuote(MAPBUILD_PATH) + " osm " + loadtest::shellQuote((dir / "in.osm").string()) + " " +
                                loadtest::shellQuote((dir / "out").string()) + " 2>&1",
                            &out),
              1)
        << xml;
    EXPECT_NE(out.find("mapbuild: "), std::string::npos) << out;
  }
}

}  // namespace
