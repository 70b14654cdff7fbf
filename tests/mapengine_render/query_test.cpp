// The object query with the renderer's own hit test plugged in: the street under a point of the
// synthetic city is found and marked on the window's picture; a point inside a block finds nothing.
#include <gtest/gtest.h>

#include <QImage>

#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/search/mapsearch.h"
#include "platform/draw/dcpainter.h"

using namespace mapengine;
using namespace mapsearch;

namespace {

MapUnit avenueX(double i) { return -1904000 + MapUnit(i * 106); }
MapUnit streetY(double j) { return 588800 + MapUnit(j * 87); }

}  // namespace

TEST(RendererQuery, FindsAndMarksTheStreetUnderThePoint) {
  mapbench::Session session;
  ASSERT_TRUE(session.open(SYNTHETIC_DIR));
  const MapUnit x = avenueX(15) + 50, y = streetY(44);
  mapbench::ViewSpec spec;
  spec.centred = true;
  spec.lon = x * kDegPerUnit;
  spec.lat = y * kDegPerUnit;
  spec.miles = 0.25;
  spec.labels = false;
  session.setView(spec);
  QImage image = mapbench::Render();
  platform::PainterDc window(image);
  queryState().renderer = RendererQueryRenderer([&] { return &window; });
  std::vector<TQueryTexts> shown;
  queryState().show = [&](const TQueryTexts& t) { shown.push_back(t); };
  const int64_t pens = renderer().PensCreated;

  QueryObjectAt(x * kDegPerUnit, y * kDegPerUnit);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lb1, "45TH ST");
  EXPECT_EQ(shown[0].lb2, "1600 - 1698");
  EXPECT_EQ(shown[0].lb7, "CA");
  EXPECT_EQ(renderer().PensCreated, pens);
  EXPECT_FALSE(renderState().HitTestMode);
  // The street's row now has white dots (the highlight) where the map had its maroon line.
  int32_t sx, sy;
  WorldToScreen(x, y, sx, sy);
  int white = 0;
  for (int dx = -20; dx <= 20; ++dx) white += platform::ColorRef::fromArgb(image.pixel(sx + dx, sy)) == platform::colors::white;
  EXPECT_GE(white, 15);

  // Half a block away from every street: nothing, and no dialog.
  shown.clear();
  QueryObjectAt((avenueX(15.5) + 1) * kDegPerUnit, (streetY(43.5) + 1) * kDegPerUnit);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(queryState().QueryHitObject, nullptr);
  queryState() = QueryState{};
}
