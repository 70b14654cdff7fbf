// The map-data builder: the synthetic folder and the OpenStreetMap importer, checked by unzip and
// by loading what they write.
#include <algorithm>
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

// The base map made from boundary data (the text scripts/basemap exports) beside the synthetic
// city: its shapes in the order given, sea and lakes as "Ocean Blocks" (25), land as "Major
// Islands" (29), each state's area as "State Interior" (2) carrying its state code (Puerto Rico's
// FIPS 72 as 43), borders as "State Bdry" lines (1), the state's name in its short and long form;
// a territory without a code and the synthetic state's own outline are left out.
TEST_F(BuilderTest, ABaseMapFromBoundaryDataBesideTheSyntheticCity) {
  loadtest::writeText(dir / "base.txt",
                      "# a small base map\n"
                      "water 0 5 -125 30 -110 30 -110 45 -125 45 -125 30\n"
                      "land 0 4 -124 31 -111 31 -111 44 -124 31\n"
                      "state 6 4 -123 35 -115 35 -115 40 -123 35\n"
                      "state 72 4 -67 18 -66 18 -66 18.4 -67 18\n"
                      "state 66 4 144 13 145 13 145 13.5 144 13\n"
                      "border 0 2 -120 35 -120 40\n"
                      "label 6 -119 37 CALIFORNIA\n"
                      "label 66 144.5 13.2 GUAM\n");
  const std::string osm = std::string(PROJECT_TEST_DATA_DIR) + "/West-Oakland.osm.bz2";
  ASSERT_EQ(loadtest::run("bzip2 -dc " + loadtest::shellQuote(osm) + " | " + loadtest::shellQuote(MAPBUILD_PATH) +
                          " osm --beside-synthetic --base " + loadtest::shellQuote((dir / "base.txt").string()) + " - " +
                          loadtest::shellQuote((dir / "map").string()) + " >/dev/null"),
            0);
  expectArchivesPassUnzip(dir / "map");
  std::filesystem::create_directories(dir / "vjk");
  ASSERT_EQ(loadtest::run("unzip -p " + loadtest::shellQuote((dir / "map" / "VEXEL.ZIP").string()) + " VEXEL.VJK > " +
                          loadtest::shellQuote((dir / "vjk" / "vexel.vjk").string())),
            0);
  std::string dump;
  ASSERT_EQ(loadtest::run(loadtest::shellQuote(MAPBUILD_PATH) + " dump " +
                              loadtest::shellQuote((dir / "vjk" / "vexel.vjk").string()),
                          &dump),
            0);
  std::vector<std::string> shapes;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("#") != 0) continue;
    std::istringstream words(line);
    std::string id, kind, type, code, n, addr;
    words >> id >> kind;
    if (kind == "polyline") {
      words >> type >> code >> n >> addr;
      shapes.push_back(code + " " + addr);
    } else if (kind == "place") {
      words >> code;
      shapes.push_back(code + " " + line.substr(line.find('"')));
    }
  }
  const std::vector<std::string> expected = {"code=25 addr=0", "code=29 addr=0", "code=2 addr=6", "code=2 addr=43",
                                             "code=1 addr=0"};
  ASSERT_GE(shapes.size(), expected.size()) << dump;
  EXPECT_EQ(std::vector<std::string>(shapes.begin(), shapes.begin() + 5), expected) << dump;
  EXPECT_NE(std::find(shapes.begin(), shapes.end(), "code=2 \"CA\\x5CCALIFORNIA\""), shapes.end()) << dump;
  EXPECT_EQ(dump.find("GUAM"), std::string::npos);
  // The synthetic county box and the extract's are left out beside a real base map (code 5).
  EXPECT_EQ(dump.find("code=5 "), std::string::npos) << dump;
  // The streets of both: the city's and West Oakland's, in the one state archive.
  const std::string manifest = loadtest::readText(dir / "map" / "manifest.txt");
  EXPECT_NE(manifest.find("# synthetic state"), std::string::npos);
  EXPECT_NE(manifest.find("# OpenStreetMap extract, Alameda"), std::string::npos);
}

// A base map text that cannot be read is refused, naming the line.
TEST_F(BuilderTest, ABaseMapThatCannotBeReadIsRefused) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"water 0 4 -1 1 2 2 3 3 -1 1\nland 0 3 -1 1 2 2\n", "base map line 2: point 3"},
                        Case{"state 6 4 -1 1 2 2 3 3 4 4\n", "base map line 1: an area is a closed ring"},
                        Case{"river 0 2 -1 1 2 2\n", "base map line 1: unknown shape \"river\""},
                        Case{"# only\nlabel 6 -119 37\n", "base map line 2: a label needs"},
                        Case{"border 0 2 -1 1 2 2 3 3\n", "more points than its count"},
                        Case{"water 0 4 -1 1 2 200 3 3 -1 1\n", "point 2 is missing or not a longitude"},
                        Case{"border 0 2 -1 1 2 2\n", "the base map holds no areas"}}) {
    SCOPED_TRACE(c.text);
    loadtest::writeText(dir / "bad.txt", c.text);
    std::string out;
    EXPECT_EQ(loadtest::run("bzip2 -dc " + loadtest::shellQuote(std::string(PROJECT_TEST_DATA_DIR) + "/West-Oakland.osm.bz2") +
                                " | " + loadtest::shellQuote(MAPBUILD_PATH) + " osm --base " +
                                loadtest::shellQuote((dir / "bad.txt").string()) + " - " +
                                loadtest::shellQuote((dir / "out").string()) + " 2>&1",
                            &out),
              1);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "VEXEL.ZIP")) << "nothing written";
  }
}

}  // namespace
