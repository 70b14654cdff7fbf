// The hover hint over the synthetic city with the search library's house numbers (the routing
// unit plugs its address reader into the hint): streets, a street over the park's edge, a walkway
// without numbers, and a user street over the map.
#include <gtest/gtest.h>

#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/hint.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/search/routecalc.h"
#include "platform/draw/recordingdc.h"

using namespace mapengine;

namespace {

// The synthetic city's grid: avenue i at x = -1904000 + 106 i, street j at y = 588800 + 87 j.
MapUnit avenueX(double i) { return -1904000 + MapUnit(i * 106); }
MapUnit streetY(double j) { return 588800 + MapUnit(j * 87); }

class Hover : public ::testing::Test {
 protected:
  void SetUp() override {
    mapsearch::RegisterRoutingUnit();
    ASSERT_TRUE(session.open(SYNTHETIC_DIR));
    renderState().options.HintKind = true;
  }
  void TearDown() override { session.close(); }

  std::string at(MapUnit x, MapUnit y) {
    mapbench::ViewSpec spec;
    spec.centred = true;
    spec.lon = x * kDegPerUnit;
    spec.lat = y * kDegPerUnit;
    spec.miles = 0.15;
    spec.width = 400;
    spec.height = 300;
    session.setView(spec);
    int32_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    platform::RecordingDc dc({400, 300});
    return HintTextAt(dc, sx, sy).str();
  }

  mapbench::Session session;
};

}  // namespace

TEST_F(Hover, TheSyntheticCitysStreetsShowTheirNamesKindsAndNumbers) {
  ASSERT_TRUE(renderer().hooks.segmentAddressRange) << "the routing unit plugs in the address reader";
  const struct {
    MapUnit x, y;
    const char* text;
    const char* what;
  } cases[] = {
      {avenueX(12), streetY(24.5), " Maple Ave (A41) \r\n 2501 - 2599", "an avenue mid-block"},
      {avenueX(30.5), streetY(10), " 11th St (A41) \r\n 3100 - 3198", "a numbered street"},
      {avenueX(15), streetY(4.5), " Pine Blvd (A31) \r\n 501 - 599", "a boulevard (a state road)"},
      {avenueX(11), streetY(30.2), " Larch Ave (A41) \r\n 3101 - 3199", "the avenue over the park's edge"},
      {avenueX(11.5), streetY(31.5), "Park Trl (A71)", "a walkway without house numbers"},
      {avenueX(13.5), streetY(33.8), "Central Park (D85)", "the park's edge alone"},
      {avenueX(5.5), streetY(40.5), "", "the middle of a block"},
  };
  for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.text) << c.what;
}

TEST_F(Hover, AUserStreetComesBeforeTheMap) {
  renderer().hooks.userStreetAt = [](int32_t, int32_t, ShortStr& name, int32_t& roadType) {
    name = "My Lane";
    roadType = 78;
    return true;
  };
  EXPECT_EQ(at(avenueX(12), streetY(24.5)), "My Lane (A41)");
}
