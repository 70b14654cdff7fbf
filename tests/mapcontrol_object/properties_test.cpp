// The published properties' side effects: the configuration saved after a change (and a failed
// save heard), the module's memory-warning switch at construction, the footer title's default.
#include <filesystem>
#include <fstream>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapobjectfixture.h"
#include "platform/gui/beep.h"
#include "tests/support/testfiles.h"

using namespace mapobjecttest;
using mapcontrol::TVxObject;

namespace {

class PropertiesTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    dir = scratchDir("properties");
    mapengine::configState().AutoConfig = true;
  }
  void TearDown() override {
    mapengine::engine().DebugOn = false;
    MapObjectTest::TearDown();
  }
  // The configuration folder made unwritable: a folder inside a plain file.
  void configInsideAFile() {
    std::ofstream(dir + "plain") << "a file";
    mapengine::configState().ConfigDir = dir + "plain/";
  }
  std::string dir;
};

// A setting change that cannot be saved is heard (the platform's beep) and traced with its
// reason, in the run-time setter that saves and in the design-mode one alike.
TEST_F(PropertiesTest, AConfigurationThatCannotBeSavedBeepsAndIsTraced) {
  auto c = makeControl(200, 150);
  mapengine::engine().trace.setPath(dir + "trace.txt");
  mapengine::engine().DebugOn = true;
  mapengine::configState().ConfigDir = dir;
  platform::resetBeeps();
  c->setUnderlayFile(dir + "none.bmp");
  EXPECT_EQ(platform::beepCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "Geodrel40.cfg")) << "saved where it can be";

  configInsideAFile();
  c->setUnderlayFile(dir + "other.bmp");
  EXPECT_EQ(platform::beepLog(), std::vector<platform::BeepKind>{platform::BeepKind::Simple});
  const std::string trace = testsupport::readText(dir + "trace.txt");
  EXPECT_NE(trace.find("The configuration file \"" + dir + "plain/Geodrel40.cfg\" was not saved"), std::string::npos)
      << trace;

  comlite::ComPtr<FixedSite> designing(new FixedSite(false));
  c->SetOleObject(designing.get());
  ASSERT_TRUE(c->IsDesigning());
  c->setScreen_Aspect(1.5);
  EXPECT_EQ(platform::beepCount(), 2) << "the design-mode aspect saves as well";
  c->SetOleObject(nullptr);
  c->setScreen_Aspect(1.0);
}

TEST_F(PropertiesTest, EveryNewControlStartsWithTheMemoryWarningOn) {
  auto first = makeControl(120, 90);
  TVxObject::setIgnoreMem(true);
  ASSERT_TRUE(TVxObject::IgnoreMem());
  TVxObject second;
  EXPECT_FALSE(TVxObject::IgnoreMem());
  EXPECT_FALSE(mapengine::mapSettings().IgnoreMemory);
}

}  // namespace
