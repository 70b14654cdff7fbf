// The line routines: clipping to the drawing area and to the view, the polyline runs, ticks, the
// hit test, the highlight and the curve. Expected calls are worked out by hand from the view of
// the fixture (200 by 150 pixels, one pixel per map unit).
#include <cstdlib>
#include <string>
#include <vector>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "platform/core/numbers.h"

namespace mapengine::test {
namespace {

using platform::Point;
using platform::RecordingDc;

using LineRoutinesTest = DrawTest;

// Keeps just the pen moves and lines, in order. Searching backwards from position 0 matches at the
// start of the entry alone, so pen changes and other calls drop out.
std::vector<std::string> linesOf(const RecordingDc& dc) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines())
    if (l.rfind("MoveTo", 0) == 0 || l.rfind("LineTo", 0) == 0) out.push_back(l);
  return out;
}

// The borders at 200 and 150 count as inside. The line from (-100, -50) to (300, 150) rises 1 for
// every 2 across, so it enters at (0, 0) and leaves at (200, 100).
TEST_F(LineRoutinesTest, ClippedLinesKeepTheVisiblePartOnly) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {10, 10, 50, 60, {"MoveTo 10,10", "LineTo 50,60 from 10,10"}},
      {-50, 75, 50, 75, {"MoveTo 0,75", "LineTo 50,75 from 0,75"}},
      {-100, -50, 300, 150, {"MoveTo 0,0", "LineTo 200,100 from 0,0"}},
      {50, 75, 50, 400, {"MoveTo 50,75", "LineTo 50,150 from 50,75"}},
      {-10, -10, -5, -20, {}},   // beyond two sides at once
      {-50, 140, 60, 250, {}},   // passes the corner outside
      {-30, 10, -30, 100, {}},   // left of the area
  };
  for (const Case& c : cases) {
    RecordingDc dc;
    DrawClippedLine(dc, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(linesOf(dc), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// The path leaves through the top at (100, 0) and comes back at (150, 0). The part at y = -50 must
// split the output, because one run would draw a false line along the top border between these
// points.
TEST_F(LineRoutinesTest, APolylineThatLeavesAndReentersIsDrawnAsSeparateRuns) {
  const Point pts[] = {{10, 10}, {100, 10}, {100, -50}, {150, -50}, {150, 50}, {190, 50}};
  RecordingDc dc;
  DrawPolyline(dc, pts, 6);
  EXPECT_EQ(calls(dc, {"Polyline", "MoveTo", "LineTo"}),
            (std::vector<std::string>{"Polyline 3: 10,10 100,10 100,0", "Polyline 3: 150,0 150,50 190,50"}));
}

TEST_F(LineRoutinesTest, LongPolylinesGoOutInRunsThatShareTheirEnds) {
  std::vector<Point> pts;
  // All points lie inside the area and y switches between 10 and 110 at each step, so neither
  // clipping nor the dropping of needless points can change the count.
  for (int i = 0; i < 2000; ++i) pts.push_back({10 + i % 180, 10 + (i % 2) * 100});
  RecordingDc dc;
  DrawPolyline(dc, pts.data(), int(pts.size()));
  std::vector<std::vector<Point>> runs;
  for (const std::string& l : calls(dc, {"Polyline"})) {
    std::vector<Point> run;
    // Reads the points back from the log text, where each is "x,y" and a space parts it from the
    // next. The last point has no space after it, which ends the loop.
    const size_t colon = l.find(':');
    size_t at = colon + 2;
    while (at < l.size()) {
      const size_t comma = l.find(',', at), space = l.find(' ', at);
      run.push_back({std::atoi(l.c_str() + at), std::atoi(l.c_str() + comma + 1)});
      if (space == std::string::npos) break;
      at = space + 1;
    }
    runs.push_back(run);
  }
  ASSERT_EQ(runs.size(), 3u);
  std::vector<Point> joined = runs[0];
  for (size_t r = 0; r < runs.size(); ++r) {
    // The last run holds whatever is left, about 600 points, so the size limits apply to the full
    // runs before it. Consecutive runs must meet in one point, or the line would show a gap there.
    if (r + 1 < runs.size()) {
      EXPECT_GE(runs[r].size(), 701u);
      EXPECT_LE(runs[r].size(), 702u);
      EXPECT_EQ(runs[r].back(), runs[r + 1].front()) << "run " << r << " and the next share an end";
    }
    // The first point of each later run repeats the end of the run before, so it is skipped when
    // the path is put together again.
    if (r > 0) joined.insert(joined.end(), runs[r].begin() + 1, runs[r].end());
  }
  EXPECT_EQ(joined, pts) << "no point is lost or added between runs";
}

// (0, 50) lies on the left border between its neighbours, and both copies of (50, 90) lie on the
// straight way from (0, 90) to (80, 90). Leaving them out keeps the shape, so seven points become
// four; the corners (0, 10) and (0, 90) must stay.
TEST_F(LineRoutinesTest, PointsAddingNothingOnABorderAreDropped) {
  const Point pts[] = {{50, 10}, {0, 10}, {0, 50}, {0, 90}, {50, 90}, {50, 90}, {80, 90}};
  RecordingDc dc;
  DrawPolyline(dc, pts, 7);
  EXPECT_EQ(calls(dc, {"Polyline"}), (std::vector<std::string>{"Polyline 4: 50,10 0,10 0,90 80,90"}));
}

// TickPhase carries the distance to the next tick from one segment to the next. The first segment
// is 25 long with ticks at 0, 10 and 20, so the next is due 5 into the second, at x = 50. A tick
// due exactly at the end, x = 80, is left to the following segment as phase 0.
TEST_F(LineRoutinesTest, TicksRunOnEvenlyAcrossSegments) {
  rs().TickSpacing = 10;
  rs().TickHalfLength = 2;
  rs().LineStyleCode = 15;
  SetLineMode(LmScreen);
  RecordingDc dc;
  CallLineRoutine(dc, 20, 50, 45, 50);
  CallLineRoutine(dc, 45, 50, 80, 50);
  std::vector<std::string> ticks;
  // A tick reaches 2 pixels to each side of the line at y = 50, so a move to y = 48 marks one tick
  // and the line's own moves are passed over.
  for (const std::string& l : calls(dc, {"MoveTo"}))
    if (l.find(",48") != std::string::npos) ticks.push_back(l);
  EXPECT_EQ(ticks, (std::vector<std::string>{"MoveTo 20,48", "MoveTo 30,48", "MoveTo 40,48", "MoveTo 50,48",
                                             "MoveTo 60,48", "MoveTo 70,48"}));
  EXPECT_DOUBLE_EQ(rs().TickPhase, 0.0);
  EXPECT_EQ(rs().LineStyleCode, 15) << "the style code is put back after the ticks";
}

// The segment is 4000000005 long, more than a signed 32-bit value holds, and has room for some 400
// million ticks. Those off the area are not drawn, yet the phase must end as if each had been
// stepped over.
TEST_F(LineRoutinesTest, AFarSegmentTicksOnlyWhereItCanBeSeenAndKeepsItsPhase) {
  rs().TickSpacing = 10;
  rs().TickHalfLength = 2;
  rs().TickPhase = 3;
  RecordingDc dc;
  TickLine(dc, -2000000000, 50, 2000000005, 50);
  int ticks = 0;
  for (const std::string& l : calls(dc, {"MoveTo"}))
    if (l.find(",48") != std::string::npos) ++ticks;
  // Ticks at x = -2e9 + 3 + 10k: 3, 13, ..., 193 in the area.
  EXPECT_EQ(ticks, 20);
  // Walked from 3 in steps of 10 over 4000000005: the last step ends 8 beyond the end.
  EXPECT_NEAR(rs().TickPhase, 8.0, 1e-6);
}

// The hit box around (50, 50) runs from 46 to 54 across and from 47 to 53 down, edges included. A
// segment without length does not hit even on the point itself, and the line must reach the box,
// not just its extension.
TEST_F(LineRoutinesTest, HitTestsFindSegmentsWithinFourPixelsAcrossAndThreeDown) {
  struct Case {
    int x1, y1, x2, y2;
    bool hit;
  };
  const Case cases[] = {
      {0, 50, 100, 50, true},     {0, 53, 100, 53, true},   {0, 54, 100, 54, false},
      {54, 0, 54, 100, true},     {55, 0, 55, 100, false},  {0, 0, 100, 100, true},
      {50, 50, 50, 50, false},    {60, 50, 100, 50, false}, {-10, 50, -1, 50, false},
      {-2000000000, 50, 2000000000, 52, true},  // products beyond 32 bits
  };
  rs().HitX = 50;
  rs().HitY = 50;
  RecordingDc dc;
  for (const Case& c : cases) {
    // The routine sets the flag but does not clear it, so it must be reset before each case. That
    // lets a caller run many segments and ask once at the end.
    rs().HitFound = false;
    HitTestSegment(dc, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(rs().HitFound, c.hit) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  EXPECT_TRUE(dc.lines().empty()) << "a hit test draws nothing";
  rs().HitFound = true;
  HitTestSegment(dc, 0, 140, 10, 140);
  EXPECT_TRUE(rs().HitFound) << "a found hit stays found";
}

// Numbers without a routine of their own, such as 9, fall back to DrawClippedLine, but LineMode
// still keeps the number as given.
TEST_F(LineRoutinesTest, LineModesSelectTheirRoutines) {
  const std::pair<int, LineRoutineProc> modes[] = {
      {1, &ScreenLine}, {2, &HitTestSegment}, {3, &HighlightLine}, {4, &DrawClippedLine}, {9, &DrawClippedLine}};
  for (const auto& [mode, routine] : modes) {
    SetLineMode(mode);
    EXPECT_EQ(rs().LineRoutine, routine) << mode;
    EXPECT_EQ(rs().LineMode, mode);
  }
}

TEST_F(LineRoutinesTest, HighlightSetsEveryOtherPixelWhiteAndStopsAtTheArea) {
  RecordingDc dc;
  // Starting in XOR mode shows that the highlight switches to copy mode for its pixels and then
  // restores the caller's mode, not a fixed default.
  dc.setRop2(platform::Rop2::XorPen);
  dc.clear();
  HighlightLine(dc, 10, 10, 19, 10);
  EXPECT_EQ(calls(dc, {"SetPixel", "SetROP2"}),
            (std::vector<std::string>{"SetROP2 COPYPEN", "SetPixel 10,10 0x00FFFFFF", "SetPixel 12,10 0x00FFFFFF",
                                      "SetPixel 14,10 0x00FFFFFF", "SetPixel 16,10 0x00FFFFFF",
                                      "SetPixel 18,10 0x00FFFFFF", "SetROP2 XORPEN"}));
  dc.clear();
  // Every second pixel of a 200-pixel row is about 100. The upper bound fails if the routine walks
  // the whole line of four billion pixels.
  HighlightLine(dc, -2000000000, 20, 2000000000, 20);
  const auto pixels = calls(dc, {"SetPixel"});
  EXPECT_GT(pixels.size(), 90u);
  EXPECT_LT(pixels.size(), 330u) << "only the pixels near the area are visited";
}

// The third case rises 5 for every 6 across, so it meets y = 0 at x = 10 and y = 150 at x = 190.
// The last case has ends beyond different sides, but at x = 0 it is already at y = 190, above the
// view.
TEST_F(LineRoutinesTest, ViewClippingWorksInMapUnits) {
  struct Case {
    MapUnit x1, y1, x2, y2;
    bool kept;
    MapUnit ex1, ey1, ex2, ey2;
  };
  const Case cases[] = {
      {10, 10, 50, 60, true, 10, 10, 50, 60},
      {-100, 75, 100, 75, true, 0, 75, 100, 75},
      {-50, -50, 250, 200, true, 10, 0, 190, 150},
      {250, 10, 300, 100, false, 250, 10, 300, 100},
      {-50, 140, 60, 250, false, -50, 140, 60, 250},
  };
  for (const Case& c : cases) {
    MapUnit x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineToView(x1, y1, x2, y2), c.kept) << c.x1 << "," << c.y1;
    // The ends are clipped in place, so they are compared for kept lines; for a rejected line the
    // return value alone is checked.
    if (c.kept) {
      EXPECT_EQ(x1, c.ex1);
      EXPECT_EQ(y1, c.ey1);
      EXPECT_EQ(x2, c.ex2);
      EXPECT_EQ(y2, c.ey2);
    }
  }
  RecordingDc dc;
  DrawWorldLine(dc, -100, 75, 100, 75);
  EXPECT_EQ(linesOf(dc), (std::vector<std::string>{"MoveTo 0,75", "LineTo 100,75 from 0,75"}));
}

TEST_F(LineRoutinesTest, CurvesAreTenChordsThroughTheLineRoutine) {
  SetLineMode(LmPlain);
  // The end and the control point are given as offsets from the start: (100, 0) leads to (120,
  // 100) and (50, -100) to (70, 0).
  RecordingDc dc;
  // From (20, 100) to (120, 100) with the control point (70, 0): x = 20 + 100 t,
  // y = 100 - 200 t + 200 t^2; on the screen y is 150 - y.
  DrawCurve(dc, 20, 100, 100, 0, 50, -100);
  std::vector<std::string> expected;
  // With t = i / 10 the height is 100 - 20 i + 2 i * i. At i = 5 that is 50, or 100 on the screen.
  // Each chord starts with its own move to the end of the one before, giving 20 entries in all.
  for (int i = 1; i <= 10; ++i) {
    const int px = 20 + 10 * (i - 1), x = 20 + 10 * i;
    const int py = 150 - (100 - 20 * (i - 1) + 2 * (i - 1) * (i - 1)), y = 150 - (100 - 20 * i + 2 * i * i);
    expected.push_back(platform::cformat("MoveTo %d,%d", px, py));
    expected.push_back(platform::cformat("LineTo %d,%d from %d,%d", x, y, px, py));
  }
  EXPECT_EQ(linesOf(dc), expected);
}

TEST_F(LineRoutinesTest, RectangleOutlinesGoRoundThroughTheLineRoutine) {
  SetLineMode(LmPlain);
  RecordingDc dc;
  // The corners are screen pixels, so y is not flipped. The four sides run on from one another and
  // the last returns to the first corner, which closes the outline.
  DrawRectOutline(dc, 10, 20, 30, 40);
  EXPECT_EQ(calls(dc, {"LineTo"}), (std::vector<std::string>{"LineTo 30,20 from 10,20", "LineTo 30,40 from 30,20",
                                                             "LineTo 10,40 from 30,40", "LineTo 10,20 from 10,40"}));
}

// A solid pen passes the points on as one polyline, while a dashed pen sets every second pixel in
// the pen's colour: from 10 to 13 that is 10 and 12.
TEST_F(LineRoutinesTest, PatternRunsFollowThePen) {
  const Point pts[] = {{10, 10}, {13, 10}};
  RecordingDc dc;
  dc.selectPen(platform::Pen::null());
  // Clearing after each pen change removes the selection itself from the log, so what remains
  // comes from PatternPolyline alone.
  dc.clear();
  PatternPolyline(dc, pts, 2);
  EXPECT_TRUE(dc.lines().empty()) << "a null pen draws nothing";
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.clear();
  PatternPolyline(dc, pts, 2);
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{"Polyline 2: 10,10 13,10"}));
  dc.selectPen(platform::Pen(platform::PenStyle::Dash, 1, platform::ColorRef(0x0000FF)));
  dc.clear();
  PatternPolyline(dc, pts, 2);
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{"SetPixel 10,10 0x000000FF", "SetPixel 12,10 0x000000FF"}));
}

}  // namespace
}  // namespace mapengine::test
