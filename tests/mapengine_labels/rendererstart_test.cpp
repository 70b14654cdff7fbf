// The renderer's unit start and stop with the label part, the loader's label entry points, one
// file drawn at once, and a whole pass writing its labels through the call points.
#include <gtest/gtest.h>

#include "labelsfixture.h"
#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/labels/labelwriter.h"
#include "mapcontrol/engine/labels/landmarks.h"
#include "mapcontrol/engine/labels/placelabels.h"
#include "mapcontrol/engine/labels/rendererstart.h"
#include "mapcontrol/engine/labels/shields.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkwriter.h"

using namespace mapengine;
using labelstest::FixedDc;
using labelstest::linesWith;
using labelstest::texts;

// The fixture hands over an engine that is already started, so the first checks read what that
// start left behind. The test then stops and starts the engine itself and looks at part of the
// same state again.
TEST_F(LabelsTest, TheRenderersStartLoadsTheIconsAndPlugsInTheLabelPasses) {
  const RenderHooks& h = renderer().hooks;
  EXPECT_FALSE(labelState().iconStrip.isNull());
  EXPECT_EQ(labelState().iconMask.format(), platform::Bitmap::Format::Mono);
  for (const bool set : {bool(h.offerStreetName), bool(h.offerPlaceName), bool(h.queuePlaceLabel),
                         bool(h.addLandmarkLabel), bool(h.scanRouteShields), bool(h.classifyRouteNumber),
                         bool(h.drawNumberBox), bool(h.writeLabel), bool(h.setLabelGap), bool(h.clearPlacedLabels),
                         bool(h.clearLabelLists), bool(h.drawStreetNames), bool(h.drawPlaceLabels),
                         bool(h.drawLandmarks), bool(h.drawShields), bool(h.frameLabelRects), bool(h.drawMarkCallout)})
    EXPECT_TRUE(set);
  EXPECT_TRUE(viewLoadState().clearLabelQueues);
  EXPECT_TRUE(viewLoadState().flushLabelQueues);
  EXPECT_EQ(labelState().LabelGap, 20);

  engine().stop();
  EXPECT_TRUE(labelState().iconStrip.isNull());
  EXPECT_FALSE(renderer().hooks.drawStreetNames);
  EXPECT_FALSE(viewLoadState().flushLabelQueues);
  engine().start();
  EXPECT_FALSE(labelState().iconStrip.isNull()) << "a new start has its icons again";
}

TEST_F(LabelsTest, TheLoaderResetsTheCountsBeforeALoadAndDropsWhatIsQueuedAfterIt) {
  FixedDc dc;
  LabelState& L = labelState();
  // Each round needs exactly one shield and one place label. The lists are cleared first because
  // the reset below leaves a place label behind.
  auto fill = [&] {
    L.clearLists();
    AddShield("5", 0, 50, 50);
    QueuePlaceLabel(dc, "&OAK", 120, 100);
  };
  fill();
  ASSERT_EQ(L.shields.size(), 1u);
  ASSERT_EQ(L.places.size(), 1u);
  ASSERT_FALSE(L.drawnNames.empty());
  ResetLabelCounts();
  EXPECT_TRUE(L.shields.empty());
  EXPECT_TRUE(L.drawnNames.empty());
  EXPECT_EQ(L.places.size(), 1u) << "queued place labels stay";
  fill();
  // Without a device context the queued labels are dropped undrawn; with one, as below, they are
  // drawn and then dropped. Both ways end with empty lists.
  DrawLoadLabels(nullptr);
  EXPECT_TRUE(L.shields.empty());
  EXPECT_TRUE(L.places.empty());
  fill();
  DrawLoadLabels(&dc);
  EXPECT_TRUE(L.shields.empty());
  EXPECT_TRUE(L.places.empty());
  // Only these two kinds of call are kept, in drawing order. The shield writes a text of its own,
  // so the place name is looked for in the last call and not in the first TextOut.
  const auto out = rendertest::calls(dc, {"Polygon 22", "TextOut"});
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.front().rfind("Polygon 22", 0), 0u) << "the shields first, then the places";
  EXPECT_NE(out.back().find("\"Oak\""), std::string::npos);
  // The view loader runs the two around its load.
  fill();
  // The reset alone leaves L.places filled, as checked above, so an empty place list shows that
  // the flush ran as well.
  LoadViewData(CurView().ScaleX);
  EXPECT_TRUE(L.shields.empty());
  EXPECT_TRUE(L.places.empty());
}

TEST_F(LabelsTest, AJustLoadedFileIsDrawnAtOnce) {
  VjkWriter w;
  w.text("MAPLE AVE");
  w.nameRef(1);
  w.featureCode(78);
  // At one pixel per unit with y upwards, the street runs from world (-900, 1000) to (-900, 1060):
  // x is -900 + 1000 = 100, and y goes from 150 to 150 - 60 = 90.
  w.polyline(13, {}, true, -900, 1000, {{0, 60}});
  w.separator();
  w.featureCode(214);  // a lake (class 23), drawn even where the pass's class rules would not
  // The four steps add up to (0, 0), so the outline closes on its first point and has five points.
  w.polyline(13, {}, true, -950, 1020, {{40, 0}, {0, 40}, {-40, 0}, {0, -40}});
  const int file = load("YLOAD.VJK", w);
  ASSERT_GT(file, 0);
  RendererState& r = renderer();
  // The class is off, deferral is on and an old landmark is listed. Each differs from what the
  // draw should use or leave, so the checks after it can see the change.
  r.ClassOn[23] = 0;
  r.DeferralMode = true;
  AddLandmarkLabel("OLD", 10, 10);
  FixedDc dc;
  DrawLoadedFile(dc, file);
  EXPECT_TRUE(labelState().landmarks.empty()) << "the file's lists start empty";
  EXPECT_EQ(linesWith(dc, "Polyline 2: 100,150 100,90").size(), 1u);
  // The lake may come out filled or as a line of five points; the sum accepts either, but not
  // both.
  EXPECT_EQ(linesWith(dc, "Polygon").size() + linesWith(dc, "Polyline 5").size(), 1u) << "the lake";
  EXPECT_EQ(r.ClassOn[23], 1);
  EXPECT_TRUE(r.DeferralMode) << "the deferral flag comes back";
  dc.clear();
  // Pen and brush selections would show up in lines() too, so an unknown file number has to leave
  // the device context untouched.
  DrawLoadedFile(dc, 99);
  EXPECT_TRUE(dc.lines().empty()) << "no such file";
}

// A landmark point whose name carries no icon number keeps its whole name, even when it starts with
// a letter or digit whose code is an icon number ('A' is 65).
TEST_F(LabelsTest, ALandmarkNameWithoutAnIconKeepsItsFirstLetter) {
  mapFiles().AddMapFile("LABELS");
  RecordStore& store = engine().records;
  // The record goes straight into the store, with two bytes ahead of the name that must not show
  // up in the written text.
  store.NewLabelRecord(ShortStr(std::string_view(std::string{char(128), char(84)} + "ADAMS SCHOOL")), 0, -990, 1010)
      ->feature = 150;  // a park point (class 19)
  mapFiles().StoreMapFileResult("LABELS", {0, 0, 0, 0});
  rendertest::setView(-1000, 1000, 4.0, 200, 150);
  mapSettings().Shadows = false;
  FixedDc dc({200, 150});
  drawFile(dc, 1);
  // Drawing the file only queues the landmark; DrawLandmarks writes it. The queue is therefore
  // checked between the two.
  ASSERT_EQ(labelState().landmarks.size(), 1u);
  DrawLandmarks(dc);
  EXPECT_EQ(texts(dc), (std::vector<std::string>{"ADAMS SCHOOL"}));
  EXPECT_TRUE(linesWith(dc, "BitBlt").empty()) << "no icon";
}

TEST_F(LabelsTest, APassWritesTheStreetNamesOfItsRecordsAndEmptiesItsLists) {
  // The first file is the base map, drawn without name groups; the streets come second.
  VjkWriter base;
  base.text("BASE");
  ASSERT_EQ(load("BASE.VJK", base), 1);
  VjkWriter w;
  w.text("MAPLE AVE");
  w.text(std::string(1, char(16)) + "50");
  w.nameRef(1);
  w.featureCode(78);
  // The street runs from x -990 to -840, which puts its midpoint at (-915, 1075), the point the
  // view is set on below.
  w.polyline(13, {}, true, -990, 1075, {{150, 0}});
  w.separator();
  w.nameRef(2);
  w.featureCode(60);  // a US highway (class 10), its first point in view
  w.polyline(13, {}, true, -900, 1085, {{0, -30}});
  w.separator();
  ASSERT_EQ(load("YPASS.VJK", w), 2);
  rendertest::setViewMiles(-915, 1075, 0.1, 200, 150);
  mapSettings().Shadows = false;
  FixedDc dc({200, 150});
  DrawMap(dc, 0);
  const auto written = texts(dc);
  EXPECT_NE(std::find(written.begin(), written.end(), "MAPLE AVE"), written.end());
  EXPECT_NE(std::find(written.begin(), written.end(), "50"), written.end()) << "the highway's shield";
  EXPECT_FALSE(linesWith(dc, "Polygon 52").empty()) << "a US shield";
  const LabelState& L = labelState();
  EXPECT_TRUE(L.streets.empty() && L.places.empty() && L.landmarks.empty() && L.shields.empty());
  EXPECT_FALSE(L.placed.empty()) << "what was placed stays until the next pass";

  // Labels off: the same pass writes nothing.
  renderer().settings.LabelsOn = false;
  FixedDc plain({200, 150});
  DrawMap(plain, 0);
  EXPECT_TRUE(texts(plain).empty());
}
