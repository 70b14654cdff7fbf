// The underlay under the synthetic city in each of its four styles, against golden pictures
// (labels left out). MAPENGINE_USERDATA_UPDATE_GOLDEN=1 writes the golden pictures instead.
#include <QImage>

#include <gtest/gtest.h>

#include "mapbenchcore.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/userdata/bmpfile.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"
#include "tests/support/goldenpicture.h"
#include "userdatafixture.h"

using namespace mapengine;
using namespace userdatatest;

namespace {

class UnderlayCity : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { session.close(); }
  mapbench::Session session;
};

TEST_P(UnderlayCity, GoldenPicture) {
  const int style = GetParam();
  const auto dir = scratchDir("underlay-city-" + std::to_string(style));
  ASSERT_EQ(run(std::string(PCCGEN_PATH) + " relief 640 480 --pcc " + shellQuote((dir / "relief.pcc").string())), 0);
  // The picture spans the city's grid and a little more: x -1905000..-1897700, y 588000..594000.
  writeText(dir / "relief.sat", platform::cformat("%.6f,%.6f,%.6f,%.6f\n", -1905000 * 6.4e-5, 594000 * 6.4e-5,
                                                  -1897700 * 6.4e-5, 588000 * 6.4e-5));
  ASSERT_TRUE(session.open(SYNTHETIC_DIR));
  mapbench::ViewSpec view;
  view.centred = true;
  view.lon = -1901350 * 6.4e-5;
  view.lat = 590975 * 6.4e-5;
  view.miles = 1;
  view.width = 640;
  view.height = 480;
  view.labels = false;
  session.setView(view);
  MapSettings& s = mapSettings();
  s.Underlay = true;
  s.UnderlayStyle = style;
  // The relief climbs gently: a strong contrast shows its terraces in the shading.
  s.UnderlayShadow = style == UndShadow ? 80 : 10;
  s.CdCont = (dir / "relief.pcc").string();
  SetupUnderlay();
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::PainterDc dc(image);
    DrawUnderlay(dc, platform::Rect{0, 0, 640, 480});
    DrawMap(dc, 0);
  }
  const std::string name = "underlay-city-style" + std::to_string(style);
  testsupport::expectGoldenPicture(image, name, {GOLDEN_DIR, "MAPENGINE_USERDATA_UPDATE_GOLDEN", {8, 0.0005}}, dir);
}

INSTANTIATE_TEST_SUITE_P(Styles, UnderlayCity, ::testing::Values(UndUser, UndMono, UndTopo, UndShadow));

}  // namespace
