// The engine's life across controls: one control closes, the engine stops and frees its pages, the
// next control starts it again from the initial state, with every unit of the table in its place.
#include <sstream>

#include "../mapengine_core/fakemaphost.h"
#include "../mapengine_core/unittrace.h"
#include "loadfixture.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"

using namespace mapengine;

namespace {

constexpr MapUnit kCityX = -1901403, kCityY = 590931;

class LifecycleTest : public LoadFixture {
 protected:
  void TearDown() override {
    for (auto* h : {&a, &b}) engine().detach(h);
    LoadFixture::TearDown();
  }
  // What a control does when it is created and makes its initial load, then one draw of the city.
  void openControlAndDraw(test::FakeMapHost& host) {
    engine().attach(&host);
    SetRegionBounds();
    engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
    InitViewDefaults();
    ASSERT_TRUE(StartupLoad());
    ASSERT_TRUE(ReadConfigFile(std::string(SYNTHETIC_DIR) + "/Geodrel40.cfg"));
    TViewRec& v = CurView();
    v.DrawWidth = v.WindowWidth = 800;
    v.DrawHeight = v.WindowHeight = 600;
    v.ScaleX = v.ScaleY = ScaleForMiles(1);
    v.Left = kCityX - MapUnit(400 / v.ScaleX);
    v.Bottom = kCityY - MapUnit(300 / v.ScaleY);
    LoadViewData(v.ScaleX);
  }
  test::FakeMapHost a, b;
};

template <typename T, size_t N>
std::string join(const std::array<T, N>& a) {
  std::ostringstream s;
  for (const auto& x : a) s << +x << ",";
  return s.str();
}

// Every table of the engine as text: the view, the flags, the pool, the record store, the loaded
// files, the loader and its index cache, the view loader, the start-up state, the settings (as the
// configuration file writes them), the feature classes and the name tables.
std::string snapshot() {
  Engine& e = engine();
  std::ostringstream s;
  s << "flags " << e.EngineError << e.IoError << " " << e.ErrorCount << " " << e.LastIoResult << " " << e.DataDir
    << "|" << e.WorkStr.view() << "\n";
  s << "layers " << join(e.LayerOn) << " margins";
  for (const Real6& m : e.PrintMargins) s << " " << m.toDouble();
  s << "\ncoord " << e.coord.CoordMode << " " << e.coord.CoordDecimals << " " << e.coord.ScreenPPI << "\n";
  for (int i = 1; i <= 3; ++i) {
    const TViewRec& v = e.view.slot(i);
    s << "view" << i << " " << v.Left << " " << v.Bottom << " " << v.Right << " " << v.Top << " " << v.ScaleX << " "
      << v.ScaleY << " " << v.Aspect << " " << v.DrawWidth << " " << v.DrawHeight << "\n";
  }
  s << "region " << e.view.RegionBounds.MinX << " " << e.view.RegionBounds.MaxY << " saved " << e.view.SavedExtent.x1
    << " dock " << e.view.DockLeft << "\n";
  s << "pool " << e.pool.pageLimit() << " " << e.pool.highest() << " " << e.pool.tagCounter() << " "
    << e.pool.CurrentTag << " " << e.pool.livePages() << " " << e.pool.freeBytes() << "\n";
  s << "records " << e.records.RecordLastId << " " << e.records.RecordBlockCount << " " << (e.records.RecordById(1) != nullptr)
    << " " << int(e.records.CurFeatureCode) << " " << e.records.RouteNameCount << " " << bool(e.records.onSeparator) << "\n";
  MapFiles& f = mapFiles();
  s << "files " << f.count() << " " << f.BaseMapProtected() << " " << f.TigerMiles << " " << f.StreetDetailScale << " "
    << f.rotated << " " << f.layers.highways << f.layers.landmarks << " " << bool(f.zoomWindow) << "\n";
  VjkLoader& l = vjkLoader();
  s << "loader " << l.MapLoadError << " " << l.LoadFailure << " " << l.RouteLabelsOn << " " << l.lastVersion() << " "
    << l.indexCache().size() << " " << bool(l.resources) << bool(l.featureClass) << " "
    << l.archiveReader().allocated() << "\n";
  ViewLoadState& vl = viewLoadState();
  s << "viewload " << vl.running << " " << vl.LayerDivisor << " " << vl.DataFileExt.view() << " " << vl.missing.size()
    << " " << vl.missingPaths << " " << vl.loadAttempts << " " << bool(vl.clearLabelQueues) << "\n";
  StartupState& st = startupState();
  s << "startup " << st.ResourceDir << " " << st.resources.size() << " " << bool(st.loadCityFile) << "\n";
  ConfigState& c = configState();
  s << "config " << c.ConfigDir << "|" << c.DataConfigDir << "|" << c.ConfigFileName << " " << c.AutoConfig << " "
    << c.extensions.size() << "\n"
    << ConfigFileText() << "\n";
  FeatureClasses& fc = featureClasses();
  s << "classes " << join(fc.FeatureClass) << " " << fc.ClassCount << " " << bool(fc.onInitFeatureClasses) << "\n";
  for (const auto& n : fc.ClassNames) s << n.view() << ";";
  for (const auto& st2 : fc.ClassStyles) s << st2.Style << "," << st2.FillColor << "," << st2.Kind << ";";
  const NameTableSet& t = nameTableSet();
  s << "\nnames " << t.FeatureNames.size() << " " << t.PlaceTypeNames.size() << " " << t.LandmarkTypeNames.size();
  for (const auto& n : t.LandmarkTypeNames) s << " " << n.view();
  return s.str();
}

TEST_F(LifecycleTest, ASecondControlSelectsAMapFileBeforeItsFirstLoadWithoutReadingFreedPages) {
  engine().stop();
  openControlAndDraw(a);
  ASSERT_GT(mapFiles().count(), 3);
  ASSERT_GT(engine().pool.livePages(), 0);
  engine().detach(&a);  // the last control closes: the engine stops and frees every page
  EXPECT_FALSE(engine().started());

  engine().attach(&b);
  InitViewDefaults();
  // A print or a search of the host, before the new control's first load.
  EXPECT_EQ(mapFiles().count(), 0);
  EXPECT_FALSE(mapFiles().SelectMapFile(1));
  EXPECT_FALSE(mapFiles().SelectMapFileByName("VEXEL.ZIP"));
  EXPECT_EQ(engine().records.RecordById(1), nullptr);
  CurView().DrawWidth = CurView().DrawHeight = 400;
  LoadViewData(CurView().ScaleX);
  // The new control's own load works as the first one did.
  engine().DataDir = std::string(SYNTHETIC_DIR) + "/";
  ASSERT_TRUE(StartupLoad());
  ASSERT_TRUE(mapFiles().SelectMapFile(1));
  EXPECT_NE(engine().records.RecordById(1), nullptr);
  engine().detach(&b);
}

TEST_F(LifecycleTest, ARestartLeavesEveryTableAsAtFirstStart) {
  engine().stop();
  engine().start();
  const std::string first = snapshot();
  engine().stop();

  openControlAndDraw(a);
  // Hooks of other units and settings the host changed, all of which a new engine forgets.
  vjkLoader().resources = [](std::string_view) { return std::span<const uint8_t>(); };
  viewLoadState().clearLabelQueues = [] {};
  startupState().loadCityFile = [](const std::string&) {};
  featureClasses().onInitFeatureClasses = [] {};
  configState().extensions.push_back({});
  ASSERT_TRUE(SetViewAspect(2));
  mapSettings().LastPlace = "Elsewhere";
  mapFiles().rotated = true;
  engine().coord.CoordMode = CmDecimal;
  engine().LayerOn[3] = false;
  NoteError();
  ASSERT_NE(snapshot(), first);
  engine().detach(&a);

  engine().attach(&b);
  EXPECT_EQ(snapshot(), first);
  engine().detach(&b);
}

// The same units in the same order in this program as in every other that links the engine.
TEST_F(LifecycleTest, EveryProgramHasTheUnitsOfTheTableInOrder) {
  engine().stop();
  EXPECT_EQ(unittrace::traceOfOneStartAndStop(engine(), dir / "trace.txt"), unittrace::kExpectedTrace);
  std::string out;
  ASSERT_EQ(loadtest::run(loadtest::shellQuote(MAPBUILD_PATH) + " units " + loadtest::shellQuote((dir / "tool.txt").string()),
                          &out),
            0);
  std::string names;
  for (const auto& n : unittrace::kExpectedUnits) names += n + "\n";
  EXPECT_EQ(out, names);
  EXPECT_EQ(loadtest::readText(dir / "tool.txt"), unittrace::kExpectedTrace);
}

}  // namespace
