// Pictures against golden images, text in Liberation Sans at 96 pixels per inch with a small
// tolerance: a sheet of every shield type, marker kind and landmark box, the icon strip, and the
// labelled synthetic city at three scales and turned by 30 degrees with its labels. ImageMagick's
// compare must agree with the test's own comparison.
//
// MAPENGINE_LABELS_UPDATE_GOLDEN=1 writes the golden images instead of comparing.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <cstdlib>
#include <numbers>

#include "labelsfixture.h"
#include "mapbenchcore.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/labels/landmarkicons.h"
#include "mapcontrol/engine/labels/shields.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "platform/draw/dcpainter.h"
#include "platform/draw/imagecompare.h"
#include "tests/support/goldenpicture.h"

using namespace mapengine;

namespace {

constexpr platform::ImageTolerance kTolerance{8, 0.001};

std::string goldenPath(const std::string& name) { return std::string(GOLDEN_DIR) + "/" + name + ".png"; }

// ImageMagick's count of pixels that differ by more than the channel tolerance.
long magickDifferingPixels(const std::string& a, const std::string& b) {
  QProcess magick;
  magick.start("compare", {"-metric", "AE", "-fuzz", QString::number(100.0 * kTolerance.channel / 255, 'f', 2) + "%",
                           QString::fromStdString(a), QString::fromStdString(b), "null:"});
  if (!magick.waitForFinished(60000)) return -1;
  bool ok = false;
  const long n = QString::fromUtf8(magick.readAllStandardError()).trimmed().split(' ').front().toLong(&ok);
  return ok ? n : -1;
}

void expectGolden(const QImage& actual, const std::string& name) {
  testsupport::expectGoldenPicture(actual, name, {GOLDEN_DIR, "MAPENGINE_LABELS_UPDATE_GOLDEN", kTolerance},
                                   rendertest::scratchDir("golden-" + name));
}

QImage sheet() {
  QImage image(560, 200, QImage::Format_RGB32);
  image.fill(QColor(215, 215, 215));
  platform::PainterDc dc(image);
  SetupLabelFonts(1.0);
  const RendererState& r = renderer();
  dc.selectFont(r.LabelFonts[LabelFontE]);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const struct {
    int type;
    const char* text;
  } shields[] = {{0, "5"}, {0, "880"}, {1, "50"}, {1, "101"},   {2, "99"},   {3, "12"},
                 {6, "A"}, {7, "7"},   {8, "8"},  {10, "HW12"}, {11, "CA12"}};
  int x = 30;
  for (const auto& s : shields) {
    DrawShield(dc, s.type, s.text, x, 35);
    x += 48;
  }
  for (int kind = 0; kind <= 13; ++kind) PlaceMarker(dc, kind, 30 + kind * 36, 95);
  const int boxes[] = {16, 35, 47, 58, 1, 12, 23, 69};
  for (int i = 0; i < 8; ++i) {
    DrawNumberBox(dc, 30 + i * 36, 140, boxes[i]);
    DrawNumberBox(dc, 30 + i * 36, 175, -boxes[i]);
  }
  return image;
}

class Labelled : public ::testing::Test {
 protected:
  void TearDown() override {
    session.close();
    renderState().options.RotateLabels = false;
  }
  // The labelled city; `turnLabels`: street labels turn with a turned map.
  QImage render(double miles, double rotation = 0, bool turnLabels = false) {
    EXPECT_TRUE(session.open(SYNTHETIC_DIR));
    mapbench::ViewSpec spec;
    spec.miles = miles;
    spec.rotation = rotation;
    spec.labels = true;
    session.setView(spec);
    renderState().options.RotateLabels = turnLabels;
    return mapbench::Render();
  }
  mapbench::Session session;
};

}  // namespace

TEST_F(LabelsTest, TheSheetOfShieldsMarkersAndBoxes) { expectGolden(sheet(), "labels-sheet"); }

TEST_F(LabelsTest, TheIconStrip) {
  const platform::Bitmap strip = LandmarkIconStrip();
  ASSERT_FALSE(strip.isNull());
  expectGolden(strip.image().convertToFormat(QImage::Format_RGB32), "icon-strip");
}

TEST_F(Labelled, TheSyntheticCityWithItsLabels) {
  for (const auto& [name, miles] :
       {std::pair{"labels-synthetic-1", 1.0}, {"labels-synthetic-0.25", 0.25}, {"labels-synthetic-0.08", 0.08}}) {
    SCOPED_TRACE(name);
    expectGolden(render(miles), name);
    session.close();
  }
  expectGolden(render(0.25, 30, true), "labels-synthetic-rot30");
}

// The furniture over the city turned by 30 degrees: the grid with its labels along the map's
// turn, the scale bar, the north arrow pointing to the map's north, and a callout.
TEST_F(Labelled, TheFurnitureOnATurnedMap) {
  QImage image = render(1, 30);
  {
    platform::PainterDc dc(image);
    RenderState& rs = renderState();
    rs.options.ShowGrid = true;
    engine().coord.CoordMode = CmDecimal;
    DrawLatLonGrid(dc, image.width(), image.height());
    DrawScaleBar(dc, 20, 20);
    DrawNorthArrow(dc, 960, 80);
    DrawCallout(dc, "NORTHGATE", 512, 384);
  }
  expectGolden(image, "labels-furniture-rot30");
}

TEST_F(Labelled, ImageMagickAgreesWithTheComparison) {
  const auto dir = rendertest::scratchDir("magick");
  const std::string golden = goldenPath("labels-synthetic-0.25");
  const QImage labelled = render(0.25);
  session.close();
  QImage plain;
  {
    mapbench::ViewSpec spec;
    spec.miles = 0.25;
    spec.labels = false;
    ASSERT_TRUE(session.open(SYNTHETIC_DIR));
    session.setView(spec);
    plain = mapbench::Render();
  }
  for (const auto& [image, file] : {std::pair{labelled, "labelled.png"}, {plain, "plain.png"}}) {
    const std::string path = (dir / file).string();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    QImage g(QString::fromStdString(golden));
    ASSERT_FALSE(g.isNull());
    const platform::ImageComparison ours =
        platform::compareImages(image, g.convertToFormat(image.format()), kTolerance);
    const long theirs = magickDifferingPixels(path, golden);
    ASSERT_GE(theirs, 0) << "ImageMagick's compare did not run";
    const long allowed = long(kTolerance.differingShare * image.width() * image.height());
    SCOPED_TRACE(file);
    EXPECT_EQ(ours.matches, theirs <= allowed) << "ours " << ours.differingPixels << ", ImageMagick " << theirs;
    EXPECT_EQ(ours.matches, std::string(file) == "labelled.png") << "the picture without labels differs";
  }
}
