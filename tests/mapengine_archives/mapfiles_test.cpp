#include <gtest/gtest.h>

#include "../mapengine_core/unittrace.h"
#include "enginefixture.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/vjkwriter.h"

using mapengine::MfAlwaysInView;
using mapengine::MfLocked;

class MapFilesTest : public EngineFixture {};

TEST_F(MapFilesTest, RegisterFindAndNames) {
  files().AddMapFile("mcity9312");
  files().AddMapFile("mcity9312");
  ASSERT_EQ(files().count(), 1);
  EXPECT_EQ(files().entry(1).name.str(), "MCITY9312");
  EXPECT_EQ(files().FindMapFile("McItY9312"), 1);
  files().AddMapFile("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(files().entry(2).name.str(), "ABCDEFGHIJKL");
  EXPECT_EQ(files().FindMapFile("ABCDEFGHIJKLMNOP"), 0);  // longer than 12: never matches
  EXPECT_EQ(files().FindMapFile("ABCDEFGHIJKL"), 2);
  EXPECT_FALSE(files().SelectMapFile(0));
  EXPECT_FALSE(files().SelectMapFile(3));
  for (int k = 0; k < 120; ++k) files().AddMapFile("F" + std::to_string(k));
  EXPECT_EQ(files().count(), 100);
}

TEST_F(MapFilesTest, LockAndAlwaysInViewFlags) {
  files().AddMapFile("BASE");
  files().AddMapFile("N1");
  files().LockMapFile("N1", true);
  files().SetMapFileAlwaysInView("N1", true);
  EXPECT_EQ(files().entry(2).flags, MfLocked | MfAlwaysInView);
  files().LockMapFile("N1", false);
  EXPECT_EQ(files().entry(2).flags, 0);
  files().SetMapFileAlwaysInView("N1", true);
  files().SetMapFileAlwaysInView("N1", false);
  EXPECT_EQ(files().entry(2).flags, 0);
}

TEST_F(MapFilesTest, SelectingSwitchesRecordsAndUnloadingFreesPages) {
  auto stream = [](const char* text) {
    mapengine::VjkWriter w;
    w.text(text);
    w.text(text);
    return w.bytes();
  };
  loadPlain("BASE.VJK", stream("base"));
  loadPlain("A.VJK", stream("first"));
  loadPlain("B.VJK", stream("second"));
  ASSERT_EQ(files().count(), 3);
  auto& rec = mapengine::engine().records;
  files().SelectMapFile(2);
  EXPECT_EQ(rec.RecordText(1).str(), "first");
  files().SelectMapFile(3);
  EXPECT_EQ(rec.RecordText(2).str(), "second");
  files().SelectMapFile(1);
  EXPECT_EQ(rec.RecordText(1).str(), "base");

  auto& pool = mapengine::engine().pool;
  const int tagA = files().entry(2).tag;
  EXPECT_GT(pool.EmsCountTagPages(tagA), 0);
  // Locked: stays registered with its records (freeing them would leave a dangling entry).
  files().LockMapFile("A.VJK", true);
  files().UnloadMapFile(2);
  EXPECT_EQ(files().FindMapFile("A.VJK"), 2);
  EXPECT_GT(pool.EmsCountTagPages(tagA), 0);
  files().SelectMapFile(2);
  EXPECT_EQ(rec.RecordText(1).str(), "first");
  // Unlocked: pages freed, entry removed, the next entry moves down.
  files().LockMapFile("A.VJK", false);
  files().UnloadMapFile(2);
  EXPECT_EQ(files().FindMapFile("A.VJK"), 0);
  EXPECT_EQ(pool.EmsCountTagPages(tagA), 0);
  EXPECT_EQ(files().FindMapFile("B.VJK"), 2);
  files().SelectMapFile(2);
  EXPECT_EQ(rec.RecordText(2).str(), "second");
  // Entry 1 was registered by no start-up load: it is a file like the others, and no file but the
  // start-up base map holds tag 1, which only the whole pool's release frees.
  EXPECT_FALSE(files().BaseMapProtected());
  const int tagBase = files().entry(1).tag;
  EXPECT_GT(tagBase, 1);
  files().UnloadMapFile(1);
  EXPECT_EQ(files().FindMapFile("BASE.VJK"), 0);
  EXPECT_EQ(pool.EmsCountTagPages(tagBase), 0);
  EXPECT_EQ(files().FindMapFile("B.VJK"), 1);
}

TEST_F(MapFilesTest, TheStartUpBaseMapStaysAndKeepsTagOne) {
  mapengine::VjkWriter w;
  w.text("base");
  testdata::writeFile(dir / "BASE.VJK", w.bytes());
  files().BeginBaseMap();
  loader().LoadMapFile(1, "BASE.VJK", "");
  files().EndBaseMap();
  ASSERT_EQ(files().count(), 1);
  EXPECT_TRUE(files().BaseMapProtected());
  EXPECT_EQ(files().entry(1).tag, 1);
  loadPlain("A.VJK", w.bytes());
  files().UnloadMapFile(1);
  files().MarkMapFileUnload(1);
  files().CompactMapFiles();
  ASSERT_EQ(files().FindMapFile("BASE.VJK"), 1);
  files().SelectMapFile(1);
  EXPECT_EQ(mapengine::engine().records.RecordText(1).str(), "base");
  EXPECT_GT(mapengine::engine().pool.EmsCountTagPages(1), 0);
  // A load that is no start-up load registers no protected base map, even into an empty table.
  files().clear();
  EXPECT_FALSE(files().BaseMapProtected());
  loadPlain("C.VJK", w.bytes());
  EXPECT_FALSE(files().BaseMapProtected());
  EXPECT_GT(files().entry(1).tag, 1);
}

TEST_F(MapFilesTest, SelectingAFileMakesItsTagCurrent) {
  mapengine::VjkWriter w;
  w.text("text");
  loadPlain("A.VJK", w.bytes());
  loadPlain("B.VJK", w.bytes());
  auto& pool = mapengine::engine().pool;
  const int tagA = files().entry(1).tag, tagB = files().entry(2).tag;
  ASSERT_EQ(pool.CurrentTag, tagB);
  files().SelectMapFile(1);
  EXPECT_EQ(pool.CurrentTag, tagA);
  // A record made while A is selected goes with A's pages, so unloading B leaves it intact.
  auto* rec = mapengine::engine().records.NewTextRecord("added to A");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(pool.slot(pool.EmsPageOf(rec)).tag, tagA);
  files().UnloadMapFile(2);
  files().SelectMapFile(1);
  EXPECT_EQ(mapengine::engine().records.RecordText(2).str(), "added to A");
}

// A file that finds no room in a full page pool for its id table is not registered, and the file
// selected before keeps every record: the load used to write a nil into that file's first block.
TEST_F(MapFilesTest, AFileRefusedByAFullPoolLeavesTheOtherFilesAsTheyWere) {
  mapengine::VjkWriter a;
  a.text("A-ONE");
  a.text("A-TWO");
  ASSERT_EQ(loadPlain("A.VJK", a.bytes()), 1);
  auto& pool = mapengine::engine().pool;
  pool.requestedLimit = uint16_t(pool.highest() + 1);
  pool.EmsSetLimit();
  const int tagBefore = pool.CurrentTag;
  const int livePages = pool.livePages();

  mapengine::VjkWriter b;
  b.text("B-ONE");
  EXPECT_EQ(loadPlain("B.VJK", b.bytes()), 0) << "B is not registered";
  EXPECT_EQ(loader().MapLoadError, mapengine::MlePoolFull);
  EXPECT_NE(loader().LoadFailure.find("B.VJK"), std::string::npos) << loader().LoadFailure;
  EXPECT_EQ(files().count(), 1);
  EXPECT_EQ(pool.CurrentTag, tagBefore);
  EXPECT_EQ(pool.livePages(), livePages);
  ASSERT_TRUE(files().SelectMapFile(1));
  auto& rec = mapengine::engine().records;
  EXPECT_EQ(rec.RecordText(1).str(), "A-ONE");
  EXPECT_EQ(rec.RecordText(2).str(), "A-TWO");

  // With room again the same file loads.
  pool.requestedLimit = mapengine::EmsPool::kMaxPages;
  pool.EmsSetLimit();
  const int i = loadPlain("B.VJK", b.bytes());
  ASSERT_EQ(i, 2);
  EXPECT_EQ(loader().MapLoadError, 0);
  files().SelectMapFile(i);
  EXPECT_EQ(rec.RecordText(1).str(), "B-ONE");
}

// Unloading the selected file empties the record store: no pointer into its freed pages is left
// to read (AddressSanitizer reports any read of them).
TEST_F(MapFilesTest, UnloadingTheSelectedFileLeavesNoRecordOfIt) {
  mapengine::VjkWriter w;
  w.text("kept");
  loadPlain("A.VJK", w.bytes());
  loadPlain("B.VJK", w.bytes());
  loadPlain("C.VJK", w.bytes());
  auto& rec = mapengine::engine().records;
  ASSERT_TRUE(files().SelectMapFile(2));
  files().UnloadMapFile(2);
  EXPECT_EQ(rec.RecordText(1).str(), "");
  EXPECT_EQ(rec.RecordById(1), nullptr);
  // Unloading a file that is not selected leaves the selected one's records.
  files().SelectMapFile(1);
  files().UnloadMapFile(2);
  EXPECT_EQ(rec.RecordText(1).str(), "kept");
  // The view loader's own unloading frees pages the same way.
  loadPlain("D.VJK", w.bytes());
  files().SelectMapFile(2);
  files().FreeMapFilePages(2);
  EXPECT_EQ(rec.RecordById(1), nullptr);
}

TEST_F(MapFilesTest, ExtentsAndTheViewTestRectangle) {
  auto& v = mapengine::engine().view.cur();
  v.Left = 0;
  v.Right = 1000;
  v.Bottom = 0;
  v.Top = 500;
  struct Case {
    std::array<int32_t, 4> extent;
    bool rotated;
    bool in;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false, true},           // no extent
      {{5000, 5000, 0, 0}, false, true},     // x2 = y2 = 0: no extent
      {{1000, 500, 2000, 900}, false, true}, // touching corner
      {{1001, 0, 2000, 500}, false, false},
      {{-500, 600, -1, 700}, false, false},
      {{1001, 0, 1200, 100}, true, true},    // inside the larger square of a rotated map
      {{1301, 0, 1400, 100}, true, false},
  };
  for (const auto& c : cases) {
    files().rotated = c.rotated;
    EXPECT_EQ(files().ExtentInView(c.extent), c.in) << c.extent[0] << "," << c.extent[1];
  }
  files().rotated = true;
  int32_t x1, y1, x2, y2;
  files().ViewTestRect(x1, y1, x2, y2);
  const std::array<int32_t, 4> rect = {x1, y1, x2, y2};
  EXPECT_EQ(rect, (std::array<int32_t, 4>{-300, -550, 1300, 1050}));
  files().rotated = false;
  files().AddMapFile("FAR");
  files().entry(1).extent = {5000, 5000, 6000, 6000};
  EXPECT_FALSE(files().MapFileInView(1));
  files().SetMapFileAlwaysInView("FAR", true);
  EXPECT_TRUE(files().MapFileInView(1));
}

TEST_F(MapFilesTest, ShownByScaleAndLayerSwitch) {
  using mapengine::ScaleForMiles;
  files().zoomWindow = [](const mapengine::ShortStr& name, double& start, double&) {
    if (name.at1(1) == 'G' || name.at1(1) == 'M') start = ScaleForMiles(25);
    if (name.at1(1) == 'Z') start = ScaleForMiles(5);
  };
  for (const char* n : {"BASE", "G0101", "M1293", "M1295", "Q0001", "Y000001", "Z0001"}) files().AddMapFile(n);
  files().StreetDetailScale = ScaleForMiles(1);
  struct Case {
    const char* name;
    double miles;  // per inch
    bool shown;
  };
  const Case cases[] = {
      {"G0101", 30, false}, {"G0101", 24, true}, {"G0101", 2.5, true}, {"G0101", 1.5, false},
      {"M1293", 10, true},  {"M1293", 1, false}, {"M1295", 1, true},   {"M1295", 40, false},
      {"Q0001", 3, false},  {"Q0001", 1, true},  {"Y000001", 2, false}, {"Y000001", 0.5, true},
      {"Z0001", 6, false},  {"Z0001", 4, true},  {"BASE", 1000, true},
  };
  auto& v = mapengine::engine().view.cur();
  for (const auto& c : cases) {
    v.ScaleX = ScaleForMiles(c.miles);
    EXPECT_EQ(files().SelectMapFileByName(c.name), c.shown) << c.name << " at " << c.miles;
  }
  v.ScaleX = ScaleForMiles(10);
  files().layers.highways = false;
  EXPECT_FALSE(files().SelectMapFileByName("G0101"));
  files().layers.counties = false;
  EXPECT_FALSE(files().SelectMapFileByName("M1293"));
  files().layers = {};
}

// The same units in the same order in this program as in every other that links the engine.
TEST(EngineUnits, ThisProgramHasTheUnitsOfTheTableInOrder) {
  auto& e = mapengine::engine();
  e.stop();
  const auto path = testdata::scratchDir("units") / "trace.txt";
  EXPECT_EQ(unittrace::traceOfOneStartAndStop(e, path), unittrace::kExpectedTrace);
  EXPECT_EQ(e.unitNames(), unittrace::kExpectedUnits);
}
