// The side sizer (caption bar, buttons, border resizing), the tool bar's grip panel and its
// group panel.
#include <gtest/gtest.h>

#include <QWidget>

#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapcontrol/widgets/tdcpanel.h"
#include "mapcontrol/widgets/tdpanel.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/draw/gdicolor.h"
#include "platform/gui/beep.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// A sizer 200 by 150 on a window of its own.
struct SizerOnForm {
  // Declared before the sizer because members are initialised in that order and the sizer takes
  // the form as its parent. The form deletes the sizer, so nothing else may.
  QWidget form;
  tsizer* sizer;
  explicit SizerOnForm(int aedge) : sizer(new tsizer(&form)) {
    form.resize(600, 400);
    sizer->setGeometry(10, 10, 200, 150);
    sizer->setAedge(aedge);
    form.show();
    // A child becomes visible once its form is shown, so the events are pumped until the sizer can
    // take mouse input.
    pumpUntil([this] { return sizer->isVisible(); });
  }
};

platform::ColorRef pixel(const QImage& image, int x, int y) { return platform::ColorRef::fromArgb(image.pixel(x, y)); }

}  // namespace

// In these cases an Aedge of 2 enables the right border, 4 does not, and 6 enables both right and
// bottom. Mode 2 drags the right border, 3 the bottom one and 0 neither, with one beep for each
// border hit. At (196, 146) with Aedge 6 the right border gives mode 2 and a beep, then the bottom
// gives mode 3 and a second beep. On this 200 by 150 sizer y = 143, seven pixels from the end,
// still counts as border.
TEST(TsizerResize, ThePressedBorderAndAedgeChooseTheDrag) {
  struct Case {
    int aedge;
    QPoint at;
    int mode;
    int beeps;
  } cases[] = {
      {2, {196, 60}, 2, 1},   // right border, as the route panel holder
      {2, {100, 146}, 0, 0},  // its bottom border does nothing special
      {6, {196, 146}, 3, 2},  // both: the bottom test comes second and wins
      {6, {196, 60}, 2, 1},   {6, {100, 143}, 3, 1}, {4, {196, 60}, 0, 0},
      {6, {191, 60}, 0, 0},   // nine pixels in: not the border
  };
  for (const Case& c : cases) {
    SizerOnForm f(c.aedge);
    // The beep count is shared by the whole process, so it is cleared to count this press alone.
    platform::resetBeeps();
    press(f.sizer, c.at);
    // Holds for mode 0 as well: in these cases a press starts a drag even when there is no border
    // to resize.
    EXPECT_TRUE(f.sizer->dragging());
    EXPECT_EQ(f.sizer->dragMode(), c.mode) << "Aedge " << c.aedge << " at " << c.at.x() << "," << c.at.y();
    EXPECT_EQ(platform::beepCount(), c.beeps);
    release(f.sizer, c.at);
    EXPECT_FALSE(f.sizer->dragging());
    // The release is at the point of the press, so the travel is zero and the size must stay.
    EXPECT_EQ(f.sizer->size(), QSize(200, 150));
  }
  // The size cursors show only where a press would resize.
  SizerOnForm right(2);
  // Column 199 is the last of the 200, and the move has no button held, as when the pointer just
  // passes over.
  move(right.sizer, QPoint(199, 60), Qt::NoButton);
  EXPECT_EQ(right.sizer->cursor().shape(), Qt::SizeHorCursor);
  move(right.sizer, QPoint(100, 149), Qt::NoButton);
  EXPECT_EQ(right.sizer->cursor().shape(), Qt::ArrowCursor);

  // 15 contains the bits of both 2 and 4 and yet switches resizing off, so Aedge cannot be read as
  // a plain bit mask.
  SizerOnForm off(15);
  move(off.sizer, QPoint(199, 60), Qt::NoButton);
  EXPECT_EQ(off.sizer->cursor().shape(), Qt::ArrowCursor);
  int downs = 0;
  off.sizer->OnMouseDown = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  press(off.sizer, QPoint(196, 60));
  EXPECT_FALSE(off.sizer->dragging());
  EXPECT_EQ(downs, 0) << "without resizing only the caption bar raises OnMouseDown";
  release(off.sizer, QPoint(196, 60));
}

// The moves only place the band; the size changes at the release, by the distance from the press.
// Here that is 227 - 197 = 30, so the width goes from 200 to 230.
TEST(TsizerResize, ADragAddsExactlyThePointersTravelWhateverTheMovesBetween) {
  SizerOnForm f(6);
  press(f.sizer, QPoint(197, 60));
  // The band is created by the first move, not by the press.
  EXPECT_EQ(f.sizer->band(), nullptr);
  // The offsets go back and forth so that a sizer adding up single moves would end at a wrong
  // width. The y moves along too, but a right border drag ignores it. The band lies in form
  // coordinates: for dx = 50 it starts at 10 + 199 + 50 = 259.
  for (int dx : {50, -20, 10, 31, 30}) {
    move(f.sizer, QPoint(197 + dx, 60 + dx / 3));
    // Stops the test here, because the next check dereferences the band.
    ASSERT_NE(f.sizer->band(), nullptr);
    // The band is the one-pixel border strip, one pixel larger, at the pointer's offset.
    EXPECT_EQ(f.sizer->band()->geometry(), QRect(10 + 199 + dx, 10, 2, 151));
  }
  int ups = 0;
  f.sizer->Onmouseup = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };
  int resizes = 0;
  f.sizer->Onresize = [&](QWidget*) { ++resizes; };
  release(f.sizer, QPoint(227, 70));
  EXPECT_EQ(f.sizer->size(), QSize(230, 150));
  EXPECT_EQ(f.sizer->band(), nullptr);
  EXPECT_EQ(ups, 1);
  // Onresize may arrive later through the event loop, so it is waited for instead of being checked
  // at once.
  EXPECT_TRUE(pumpUntil([&] { return resizes > 0; }));

  // A bottom border drag: 120 - 147 = -27 takes the height from 150 to 123. The earlier move to y
  // = 100 leaves no trace, and neither does the change in x.
  press(f.sizer, QPoint(100, 147));
  move(f.sizer, QPoint(90, 100));
  release(f.sizer, QPoint(90, 120));
  EXPECT_EQ(f.sizer->size(), QSize(230, 123));
  // Never below nothing.
  press(f.sizer, QPoint(228, 40));
  // The travel of -628 would give 230 - 628 = -398, which is held at 0.
  release(f.sizer, QPoint(-400, 40));
  EXPECT_EQ(f.sizer->width(), 0);
}

TEST(TsizerCaption, TheCaptionBarHoldsCloseAndAnchorAndKeepsThemAtTheRight) {
  SizerOnForm f(2);
  tsizer& s = *f.sizer;
  // Without a caption the client area is the sizer less a one-pixel border on each side.
  EXPECT_EQ(s.ClientRect(), (platform::Rect{1, 1, 199, 149}));
  s.setCaption("Routing");
  repaintNow(s);
  EXPECT_TRUE(s.closeButton()->isVisible());
  EXPECT_FALSE(s.anchorButton()->isVisible()) << "no picture yet";
  const platform::Rect client = s.ClientRect();
  EXPECT_EQ(client.left, 2);
  EXPECT_EQ(client.right, 198);
  // The constants add up to -1, so the client area starts one pixel above the caption's height.
  EXPECT_EQ(client.top, s.captionRect().bottom - s.captionRect().top - 8 + 2 + 5);
  // Qt layouts respect these margins, so laid-out contents start below the caption bar.
  EXPECT_EQ(s.contentsMargins().top(), client.top);

  int closes = 0, anchors = 0;
  s.OnSpclose = [&](QWidget* sender) {
    EXPECT_EQ(sender, &s);
    ++closes;
  };
  s.OnSpAnchor = [&](QWidget*) { ++anchors; };
  // The picture is what brings the anchor button up; the caption alone showed just the close
  // button.
  s.setBmp(anchorGlyph());
  EXPECT_TRUE(s.anchorButton()->isVisible());
  click(s.closeButton(), QPoint(8, 7));
  click(s.anchorButton(), QPoint(8, 7));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(anchors, 1);
  EXPECT_TRUE(s.Anchor()) << "the anchor is a two-state button";
  click(s.anchorButton(), QPoint(8, 7));
  EXPECT_FALSE(s.Anchor());
  // Setting the state from code must move the button too, not only the other way round.
  s.setAnchor(true);
  EXPECT_TRUE(s.anchorButton()->down());

  // A press on the caption bar tells the owner (to move its window); the border still resizes.
  int downs = 0;
  s.OnMouseDown = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  press(&s, QPoint(40, 8));
  release(&s, QPoint(40, 8));
  EXPECT_EQ(downs, 1);

  s.resize(260, 150);
  // The buttons are placed again through the event loop after a resize, so this has to pump. Close
  // goes to x = 238 and the anchor to 222, sixteen pixels to its left.
  ASSERT_TRUE(pumpUntil([&] { return s.closeButton()->x() == 260 - 22; }));
  EXPECT_EQ(s.anchorButton()->x(), 260 - 38);

  int doubles = 0;
  s.OnHdClick = [&] { ++doubles; };
  doubleClick(&s, QPoint(100, 100));
  EXPECT_EQ(doubles, 1);
}

TEST(TsizerCaption, CaptionModeIsOneBarWithItsButtonsInARowFromTheRight) {
  SizerOnForm f(15);
  tsizer& s = *f.sizer;
  auto* extra = new SpeedButton(&s);
  // A starting position that the sizer must override: its row puts the button at y = 4, at a place
  // counted from the right.
  extra->move(0, 2);
  extra->show();
  s.setBmp(anchorGlyph());
  s.setCap(true);
  ASSERT_TRUE(pumpUntil([&] { return s.height() == tsizer::kCaptionHeight; }));
  // Top and bottom are both 0: a sizer that is just a bar leaves no height for contents.
  EXPECT_EQ(s.ClientRect(), (platform::Rect{1, 0, 199, 0}));
  EXPECT_TRUE(s.anchorButton()->isVisible());
  EXPECT_FALSE(s.closeButton()->isVisible());
  // Children in order: the anchor first, then the extra button to its left.
  EXPECT_EQ(s.anchorButton()->geometry(), QRect(200 - 4 - 16 - 1, 4, 16, 15));
  // The anchor stands at x = 179 and this button 16 pixels to its left, at 163. Both get the same
  // size of 16 by 15.
  EXPECT_EQ(extra->geometry(), QRect(200 - 4 - 16 - 16 - 1, 4, 16, 15));
  int downs = 0;
  s.OnMouseDown = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  press(&s, QPoint(60, 9));
  release(&s, QPoint(60, 9));
  EXPECT_EQ(downs, 1);
  // The press goes to the owner through OnMouseDown and starts no drag of the sizer's own.
  EXPECT_FALSE(s.dragging());
}

TEST(TDPanelLayout, TheGripLeavesItsStripOutOfTheClientArea) {
  TDPanel wide;
  wide.resize(24, 23);
  // Wider than high, so the strip of 8 pixels is taken from the left; the tall panel below gives
  // it up at the top.
  EXPECT_EQ(wide.ClientRect(), (platform::Rect{8, 0, 24, 23}));
  TDPanel tall;
  tall.resize(23, 60);
  EXPECT_EQ(tall.ClientRect(), (platform::Rect{0, 8, 23, 60}));
  // Vertical grip bars in the wide panel: white at x = 3 and 6, grey two pixels right of them.
  repaintNow(wide);
  // A reference to the panel's own surface, which must not outlive the panel.
  const QImage& image = wide.surfaceImage();
  for (int a : {3, 6}) {
    EXPECT_EQ(pixel(image, a, 10), syscolours::white) << a;
    EXPECT_EQ(pixel(image, a + 2, 10), syscolours::btnShadow) << a;
    EXPECT_EQ(pixel(image, a + 1, 10), syscolours::btnFace) << a;
  }
}

TEST(TDcPanelPaint, TheRightEdgeGetsASeparatorAndOnpaintAlwaysRuns) {
  for (Tedge edge : {Tedge::edright, Tedge::edTop}) {
    TDcPanel panel;
    panel.resize(40, 24);
    panel.setEdge(edge);
    int paints = 0;
    panel.Onpaint = [&](QWidget*, platform::Dc& dc) {
      ++paints;
      // A marker away from the separator, which shows that the handler's drawing reaches the
      // panel's surface.
      dc.setPixel(5, 5, platform::colors::black);
    };
    repaintNow(panel);
    const QImage& image = panel.surfaceImage();
    // At least one, since the number of repaints is not fixed.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(pixel(image, 5, 5), syscolours::black) << "Onpaint draws on the panel";
    const bool separator = edge == Tedge::edright;
    // Columns 38 and 39 are the last two of the 40. With edright they are shadow and then white;
    // with edTop both keep the face colour.
    EXPECT_EQ(pixel(image, 38, 12), separator ? syscolours::btnShadow : syscolours::btnFace);
    EXPECT_EQ(pixel(image, 39, 12), separator ? syscolours::white : syscolours::btnFace);
  }
}
