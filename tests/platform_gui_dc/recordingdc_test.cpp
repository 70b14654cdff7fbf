// The recording context writes each call with its resolved arguments.
#include "platform/draw/recordingdc.h"

#include "platform/draw/dcpainter.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A callout box as drawing code would make it, run on any context.
void drawNote(Dc& dc, int x, int y) {
  // Each select call returns what was selected before, and putting it back is itself logged, so
  // the expected text also shows the defaults of a fresh context.
  const Pen oldPen = dc.selectStockPen(StockObject::BlackPen);
  const Brush oldBrush = dc.selectStockBrush(StockObject::WhiteBrush);
  const int oldAlign = dc.setTextAlign(textalign::Left | textalign::Top);
  const Point box[] = {{x, y}, {x + 10, y - 20}, {x + 10, y - 35}, {x + 80, y - 35}, {x + 80, y - 20}, {x + 20, y - 20}, {x, y}};
  dc.polygon(box, 7);
  Font f;
  f.height = -11;
  f.face = "ARIAL";
  // Angles are in tenths of a degree, so 450 is 45 degrees.
  f.escapement = f.orientation = 450;
  const Font oldFont = dc.selectFont(f);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  // The quotation marks check escaping in the log; with x = 40 and y = 100 the position becomes
  // 54,67.
  dc.textOut(x + 14, y - 33, "Note \"one\"");
  dc.selectFont(oldFont);
  dc.setTextAlign(oldAlign);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  dc.setRop2(Rop2::XorPen);
  dc.moveTo(0, 0);
  dc.lineTo(5, 5);
  // The log prints the colour as 0x00030201 because red sits in the lowest byte.
  dc.fillRect({1, 2, 3, 4}, Brush::hatch(HatchStyle::DiagonalCross, ColorRef::rgb(1, 2, 3)));
  // The gap from 10 to 20 keeps the union as two rectangles, so the log has to list both.
  dc.selectClipRegion(Region::rect({0, 0, 10, 10}).united(Region::rect({20, 0, 30, 10})));
  const int level = dc.save();
  dc.restore(level);
}

TEST(RecordingDc, LogOfASmallDrawing) {
  RecordingDc dc({320, 200});
  // With queries left out, the expected text holds only calls that select, set state or draw.
  dc.setLogQueries(false);
  drawNote(dc, 40, 100);
  const std::string expected =
      "SelectPen pen(solid 0 0x00000000)\n"
      "SelectBrush brush(solid 0x00FFFFFF)\n"
      "SetTextAlign left|top\n"
      "Polygon 7: 40,100 50,80 50,65 120,65 120,80 60,80 40,100\n"
      "SelectFont font(-11 0 esc 450 orient 450 weight 400 \"ARIAL\" as \"Liberation Sans\")\n"
      "SetBkMode transparent\n"
      "TextOut 54,67 \"Note \\\"one\\\"\"\n"
      "SelectFont font(-12 0 esc 0 orient 0 weight 400 \"MS Sans Serif\" as \"Liberation Sans\")\n"
      "SetTextAlign left|top\n"
      "SelectBrush brush(solid 0x00FFFFFF)\n"
      "SelectPen pen(solid 0 0x00000000)\n"
      "SetROP2 XORPEN\n"
      "MoveTo 0,0\n"
      "LineTo 5,5 from 0,0\n"
      "FillRect 1,2,3,4 brush(hatch diagcross 0x00030201)\n"
      "SelectClipRgn region([0,0,10,10] [20,0,30,10])\n"
      "SaveDC -> 1\n"
      "RestoreDC 1\n";
  // The whole text is compared, so the order of calls and the final line break count too.
  EXPECT_EQ(dc.text(), expected);
}

TEST(RecordingDc, MeasuresTextLikeThePaintingContext) {
  QImage image(10, 10, QImage::Format_RGB32);
  PainterDc painter(image);
  RecordingDc recorder;
  Font f;
  f.height = -17;
  f.face = "Arial";
  painter.selectFont(f);
  recorder.selectFont(f);
  // Code that lays out text by measuring gets the same result on either context, provided both
  // hold the same font.
  EXPECT_EQ(recorder.textExtent("Main Street"), painter.textExtent("Main Street"));
  EXPECT_EQ(recorder.textMetrics().ascent, painter.textMetrics().ascent);
  // Searching backwards from position 0 is a test for a prefix. Queries are logged by default, and
  // the metrics call above was the recorder's last.
  EXPECT_EQ(recorder.lines().back().rfind("GetTextMetrics", 0), 0u);
}

}  // namespace
