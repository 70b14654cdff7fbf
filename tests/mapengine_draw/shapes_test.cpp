// The small shape helpers: polygons by size, ellipses, clip rectangles, bevels, text extents and
// the list-row text helpers.
#include <string>
#include <vector>

#include "drawfixture.h"
#include "mapcontrol/engine/draw/shapes.h"

namespace mapengine::test {
namespace {

using platform::RecordingDc;

using ShapesTest = DrawTest;

TEST_F(ShapesTest, FitTextCutsWithAnEllipsisOnlyWhenNeeded) {
  RecordingDc dc;
  dc.setLogQueries(false);
  const std::string name = "Martin Luther King Jr Way";
  // The widths come from the same context that FitText measures with, so the test does not depend
  // on particular font metrics.
  const int full = dc.textExtent(name).width;
  EXPECT_EQ(FitText(dc, name, full), name) << "a text that fits is kept without dots";
  const std::string cut = FitText(dc, name, full / 2);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(dc.textExtent(cut).width, full / 2);
  // Takes back one more character than the cut kept, which shows that the cut is the longest that
  // fits. The name is plain ASCII, so one byte is one character here.
  const std::string longer = name.substr(0, cut.size() - 3 + 1) + "...";
  EXPECT_GT(dc.textExtent(longer).width, full / 2) << "no longer cut would fit";
  // The dots are the shortest result, so the returned text can be wider than the width asked for.
  EXPECT_EQ(FitText(dc, name, 1), "...") << "too narrow even for the dots";
  EXPECT_EQ(FitText(dc, "Caf\xC3\xA9 de Flore", 1), "...");
  // Each accented letter is two bytes in UTF-8. A cut by bytes could leave half a letter in front
  // of the dots.
  const std::string accents = FitText(dc, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", dc.textExtent("\xC3\xA9\xC3\xA9...").width);
  EXPECT_EQ(accents, "\xC3\xA9\xC3\xA9...") << "characters are dropped whole";
}

TEST_F(ShapesTest, TabbedRowsDrawEachCellInItsColumn) {
  RecordingDc dc;
  dc.setLogQueries(false);
  // Columns are laid out from the row's left edge: 10 to 70, then 70 to 110, with text starting 4
  // pixels inside each. The third cell has no width, although the row reaches to 200.
  const int32_t widths[] = {60, 40};
  DrawTabbedRow(dc, {10, 20, 200, 36}, "Oakland\tCA\t94607", widths);
  EXPECT_EQ(calls(dc, {"IntersectClipRect", "TextOut"}),
            (std::vector<std::string>{"IntersectClipRect 10,20,70,36", "TextOut 14,20 \"Oakland\"",
                                      "IntersectClipRect 70,20,110,36", "TextOut 74,20 \"CA\""}))
      << "a cell without a width is not drawn";
  EXPECT_FALSE(dc.hasClip()) << "the clip is put back";
}

TEST_F(ShapesTest, PolygonsEllipsesClipsAndBevels) {
  RecordingDc dc;
  const platform::Point tri[] = {{0, 0}, {10, 0}, {5, 5}};
  DrawPolygon(dc, tri, 3);
  FillEllipse(dc, 1, 2, 11, 12, platform::ColorRef(0xFF));
  // The old clip is removed first, because intersecting can only shrink a clip and never widen it.
  SetClipRect(dc, {5, 6, 50, 60});
  EXPECT_EQ(dc.lines(), (std::vector<std::string>{"Polygon 3: 0,0 10,0 5,5", "SelectBrush brush(solid 0x000000FF)",
                                                  "Ellipse 1,2,11,12", "SelectBrush brush(solid 0x00FFFFFF)",
                                                  "SelectClipRgn none", "IntersectClipRect 5,6,50,60"}));
  dc.clear();
  // Right and bottom are exclusive, so the outer ring runs from 0,0 to 9,7 and the second, one
  // pixel further in, from 1,1 to 8,6. The left and top sides are white, the right and bottom
  // grey.
  DrawBevel(dc, {0, 0, 10, 8}, true, 2);
  EXPECT_EQ(calls(dc, {"SelectPen", "MoveTo", "LineTo"}),
            (std::vector<std::string>{
                "SelectPen pen(solid 0 0x00FFFFFF)", "MoveTo 0,7", "LineTo 0,0 from 0,7", "LineTo 9,0 from 0,0",
                "SelectPen pen(solid 0 0x00808080)", "LineTo 9,7 from 9,0", "LineTo 0,7 from 9,7",
                "SelectPen pen(solid 0 0x00FFFFFF)", "MoveTo 1,6", "LineTo 1,1 from 1,6", "LineTo 8,1 from 1,1",
                "SelectPen pen(solid 0 0x00808080)", "LineTo 8,6 from 8,1", "LineTo 1,6 from 8,6",
                "SelectPen pen(solid 0 0x00000000)"}));
  dc.setLogQueries(false);
  const platform::Size e = dc.textExtent("Ab");
  // Both sizes are packed in one integer, with the height above the low 16 bits and the width in
  // them.
  EXPECT_EQ(TextExtentOf(dc, "Ab"), e.height * 65536 + e.width);
}

}  // namespace
}  // namespace mapengine::test
