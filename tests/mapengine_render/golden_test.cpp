// Pictures of whole maps (1024x768, labels left out) against golden images: the synthetic city at
// six scales, turned by 30 and 180 degrees and printed in black and white, and West Oakland at
// three scales; probes of known colours; the half turn against the picture turned round; the
// black-and-white pass on a PDF page rendered by poppler.
//
// MAPENGINE_RENDER_UPDATE_GOLDEN=1 writes the golden images instead of comparing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>

#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"
#include "renderfixture.h"
#include "tests/support/goldenpicture.h"

using namespace mapengine;

namespace {

// The synthetic city's grid (tools/mapbuild/synthetic.h): avenue i at x = -1904000 + 106 i,
// street j at y = 588800 + 87 j.
MapUnit avenueX(double i) { return -1904000 + MapUnit(i * 106); }
MapUnit streetY(double j) { return 588800 + MapUnit(j * 87); }

platform::ColorRef pixel(const QImage& image, MapUnit x, MapUnit y) {
  int32_t sx, sy;
  WorldToScreen(x, y, sx, sy);
  return platform::ColorRef::fromArgb(image.pixel(sx, sy));
}

platform::ColorRef pixelAt(const QImage& image, int x, int y) { return platform::ColorRef::fromArgb(image.pixel(x, y)); }

// Compares with the golden image of that name, or writes it when asked to.
void expectGolden(const QImage& actual, const std::string& name) {
  testsupport::expectGoldenPicture(actual, name, {GOLDEN_DIR, "MAPENGINE_RENDER_UPDATE_GOLDEN", {8, 0.0005}},
                                   rendertest::scratchDir("golden-" + name));
}

class Pictures : public ::testing::Test {
 protected:
  void TearDown() override { session.close(); }
  QImage render(const std::string& folder, mapbench::ViewSpec spec) {
    spec.labels = false;
    EXPECT_TRUE(session.open(folder)) << folder;
    session.setView(spec);
    return mapbench::Render();
  }
  static mapbench::ViewSpec at(double miles, double rotation = 0) {
    mapbench::ViewSpec s;
    s.miles = miles;
    s.rotation = rotation;
    return s;
  }
  mapbench::Session session;
};

}  // namespace

TEST_F(Pictures, SyntheticCityAtEveryScale) {
  const struct {
    const char* name;
    double miles;
  } scales[] = {{"synthetic-state", 40}, {"synthetic-county", 10}, {"synthetic-1", 1},
                {"synthetic-0.25", 0.25}, {"synthetic-0.15", 0.15}, {"synthetic-0.08", 0.08}};
  for (const auto& s : scales) {
    SCOPED_TRACE(s.name);
    const QImage image = render(SYNTHETIC_DIR, at(s.miles));
    expectGolden(image, s.name);
    const auto& palette = mapSettings().Palette;
    if (s.miles == 10) {
      // The lake of the hydrography layer: fill colour 1.
      EXPECT_EQ(pixel(image, avenueX(12), streetY(32)).value(), palette[1]);
    }
    if (s.miles == 1) {
      // The park over it (the extra layer draws after the streets): fill colour 0.
      EXPECT_EQ(pixel(image, avenueX(12), streetY(32)).value(), palette[0]);
    }
    if (s.miles == 0.15) {
      // A street across a column half a block from the avenues: a white centre inside black casing.
      int32_t sx, sy;
      WorldToScreen(avenueX(22.5), streetY(24), sx, sy);
      std::string column;
      for (int y = sy - 3; y <= sy + 3; ++y) {
        const platform::ColorRef c = pixelAt(image, sx, y);
        column += c == platform::colors::white ? 'W' : c == platform::colors::black ? 'B' : '.';
      }
      EXPECT_NE(column.find("BWWB"), std::string::npos) << column;
    }
    session.close();
  }
}

TEST_F(Pictures, TurnedAndPrintedInBlackAndWhite) {
  expectGolden(render(SYNTHETIC_DIR, at(1, 30)), "synthetic-rot30");
  session.close();
  const QImage unturned = render(SYNTHETIC_DIR, at(1));
  session.close();
  const QImage half = render(SYNTHETIC_DIR, at(1, 180));
  session.close();
  expectGolden(half, "synthetic-rot180");
  // The half turn is the plain picture turned round about the middle of the drawing area (the
  // pixel (512, 384) stays), within a pixel: every pixel of the one has its colour within one pixel
  // of its place in the other (even pen widths round to one side of a line).
  auto turned = [&](int x, int y) {
    const int tx = half.width() - x, ty = half.height() - y;
    return tx >= 0 && ty >= 0 && tx < half.width() && ty < half.height() ? unturned.pixel(tx, ty) : 0u;
  };
  int unmatched = 0;
  for (int y = 2; y + 2 < half.height(); ++y)
    for (int x = 2; x + 2 < half.width(); ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = half.pixel(x, y) == turned(x + dx, y + dy);
      unmatched += !found;
    }
  // Tick marks and dash runs are placed by rounding: a handful of their pixels may move by two.
  EXPECT_LE(unmatched, half.width() * half.height() / 10000);

  // Black-and-white printing: the east of the city with the airfield, whose green fill turns grey
  // like every other colour.
  mapbench::ViewSpec mono = at(1.5);
  mono.mono = true;
  mono.centred = true;
  mono.lon = -1899000 * kDegPerUnit;
  mono.lat = 590931 * kDegPerUnit;
  const QImage printed = render(SYNTHETIC_DIR, mono);
  expectGolden(printed, "synthetic-mono");
  int coloured = 0;
  for (int y = 0; y < printed.height(); ++y)
    for (int x = 0; x < printed.width(); ++x) {
      const platform::ColorRef c = pixelAt(printed, x, y);
      coloured += !(c.red() == c.green() && c.green() == c.blue());
    }
  EXPECT_EQ(coloured, 0);
  const platform::ColorRef airfield = pixel(printed, avenueX(64), streetY(13));
  EXPECT_EQ(airfield.value(), platform::ColorRef::rgb(92, 92, 92).value());

  // The same pass on a PDF page of 1024 x 768 points at 72 per inch, rendered by pdftoppm without
  // smoothing; poppler places wide strokes and line ends a pixel apart here and there (0.4 % of
  // the pixels here).
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("map.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(1024, 768), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    platform::PainterDc dc(writer, true);
    ASSERT_EQ(dc.pixelSize().width, 1024);
    ASSERT_EQ(dc.pixelSize().height, 768);
    dc.fillRect({0, 0, 1024, 768}, platform::Brush::solid(platform::colors::white));
    DrawMap(dc, 1);
  }
  QProcess render;
  render.start("pdftoppm", {"-r", "72", "-png", "-aa", "no", "-aaVector", "no", "-singlefile", pdf,
                            dir.filePath("page")});
  ASSERT_TRUE(render.waitForFinished(60000));
  ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
  QImage page(dir.filePath("page.png"));
  ASSERT_EQ(page.size(), printed.size());
  page = page.convertToFormat(printed.format());
  const platform::ImageComparison c =
      platform::compareImages(page, printed, {8, 0.01}, rendertest::scratchDir("pdf").string(), "pdf");
  EXPECT_TRUE(c.matches) << c.message;
}

TEST_F(Pictures, WestOaklandAtThreeScales) {
  const std::string folder = OAKLAND_DIR;
  ASSERT_TRUE(std::filesystem::exists(folder + "/Geodrel40.cfg")) << "the import fixture did not run: " << folder;
  for (const auto& [name, miles] : {std::pair{"oakland-0.3", 0.3}, {"oakland-0.15", 0.15}, {"oakland-0.06", 0.06}}) {
    SCOPED_TRACE(name);
    expectGolden(render(folder, at(miles)), name);
    session.close();
  }
}

// The state's shade and a dashed county line, from records made with the stream writer.
TEST_F(RenderTest, ProbesOfAStateAreaAndACountyLine) {
  VjkWriter w;
  VjkAddress california;
  california.encoding = VjkAddress::Long32;
  california.start = california.end = 6;  // area code 6
  w.featureCode(2);
  w.polyline(13, california, true, -990, 1010, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}});
  w.featureCode(5);
  w.polyline(13, {}, true, -995, 1130, {{150, 0}});
  ASSERT_NE(load("STATE.VJK", w), 0);  // a street-level file (a first letter "P" would make a point file)
  QImage image(200, 150, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::PainterDc dc(image);
    DrawMap(dc, 0);
  }
  // Area code 6 refers to palette number 3: fill colour 4.
  EXPECT_EQ(pixelAt(image, 60, 90).value(), mapSettings().Palette[4]);
  // The county line from (5, 20): black and white pixels in turn.
  for (int x = 5; x < 25; ++x)
    EXPECT_EQ(pixelAt(image, x, 20), (x - 5) % 2 == 0 ? platform::colors::black : platform::colors::white) << x;
}
