// Golden pictures of every widget's states, drawn through the device contexts and compared with
// tests/mapcontrol/golden/*.png (our own drawings; GOLDEN_UPDATE=1 writes them anew).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QWidget>

#include "mapcontrol/control/tdefaultabout.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tbmpavi.h"
#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tdcpanel.h"
#include "mapcontrol/widgets/tdpanel.h"
#include "mapcontrol/widgets/tpedit.h"
#include "mapcontrol/widgets/tsizer.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// Repaints first, so the picture shows the setters and events applied just before. The deep copy
// stays valid when the widget is repainted for its next state or destroyed, as the animation
// controls are at the end of each loop pass.
QImage surface(platform::Window& w) {
  repaintNow(w);
  return w.surfaceImage().copy();
}

// FastTransformation takes the nearest pixel and blends nothing, so each source pixel becomes a
// crisp block of factor by factor pixels.
QImage magnified(const platform::Bitmap& b, int factor = 4) {
  return b.image().scaled(b.width() * factor, b.height() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

TEST(Golden, Pictures) {
  QImage cursor = editCursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  QImage cursorOnGrey(cursor.size(), QImage::Format_RGB32);
  // The opaque backdrop is a dark teal; it shows through wherever the cursor is transparent, so
  // the cursor's mask is compared along with its colours.
  cursorOnGrey.fill(QColor(0, 128, 128));
  {
    // The inner block ends the painter's life, and with it the painting on the image, before the
    // image is scaled below.
    QPainter p(&cursorOnGrey);
    p.drawImage(0, 0, cursor);
  }
  expectGolden(sheet({magnified(stepperStrip()), magnified(plainButtonFace()), magnified(closeCrossGlyph()),
                      magnified(anchorGlyph()), magnified(checkMarkGlyph()),
                      magnified(spinGlyphStrip(SpinGlyph::Horizontal)), magnified(spinGlyphStrip(SpinGlyph::Vertical)),
                      magnified(spinGlyphStrip(SpinGlyph::Diagonal)),
                      cursorOnGrey.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation)}),
               "pictures");
}

TEST(Golden, NumericEditButtons) {
  TPEdit e;
  e.resize(140, 22);
  e.setMargin(50);
  e.setCaption("Speed:");
  e.setButton(true);
  e.setUpdn(true);
  e.setVali(50);
  // Asks for the button's rectangle on each call, so the cut-out follows a change made by setUpdn.
  // The result is enlarged three times.
  auto button = [&] {
    const platform::Rect r = e.buttonRect();
    return surface(e).copy(r.left, r.top, r.width(), r.height()).scaled(r.width() * 3, r.height() * 3);
  };
  // The sheet begins with the whole edit and then the button alone, both with nothing pressed.
  std::vector<QImage> states{surface(e), button()};
  const platform::Rect r = e.buttonRect();
  // Offsets from the button's corner, one near its top and one lower and further right. Each press
  // is drawn while held and released before the next, so no picture mixes two presses.
  for (QPoint at : {QPoint(5, 3), QPoint(12, 10)}) {
    press(&e, QPoint(r.left + at.x(), r.top + at.y()));
    states.push_back(button());
    release(&e, QPoint(r.left + at.x(), r.top + at.y()));
  }
  // The same button without its up and down parts, first at rest and then held. The y of 5 in this
  // press counts from the edit's top, not from the button's.
  e.setUpdn(false);
  states.push_back(button());
  press(&e, QPoint(r.left + 5, 5));
  states.push_back(button());
  release(&e, QPoint(r.left + 5, 5));
  expectGolden(sheet(states), "tpedit_buttons");
}

TEST(Golden, ButtonGridStates) {
  // Setup shared by the five grids: four items in one row. Each grid then changes just what its
  // picture is about.
  auto make = [](TBmpBut& g) {
    g.setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
    g.setBcols(3);
    g.setItems({"10", "25", "50", "&100"});
    g.setCols(4);
    g.setBw(30);
    g.setBh(34);
  };
  TBmpBut plain, sticky, toggled, collapsed, grouped;
  for (TBmpBut* g : {&plain, &sticky, &toggled, &collapsed, &grouped}) make(*g);
  plain.setItemindex(1);
  // A mouse click instead of setItemindex(2), because a press on a cell also makes the grid
  // sticky.
  click(&sticky, QPoint(sticky.cellRect(2).left + 4, 6));
  // Toggle mode has to be on before setMask, which has no effect without it. The mask 0b1001 puts
  // items 0 and 3 down.
  toggled.setToggle(true);
  toggled.setSticky(true);
  toggled.setMask(0b1001);
  collapsed.setItemindex(3);
  collapsed.setCollapse(true);
  grouped.setGroupon(true);
  grouped.setCaption("Pattern");
  grouped.setAlignment(talign::ta_left);
  // Replaces the four columns from make, so the four items stand in two rows of two inside the
  // group frame.
  grouped.setCols(2);
  grouped.setRows(2);
  grouped.setItemindex(0);
  grouped.setSticky(true);
  expectGolden(sheet({surface(plain), surface(sticky), surface(toggled), surface(collapsed), surface(grouped)}),
               "tbmpbut_states");
}

TEST(Golden, ColourBoxes) {
  Tclrbox big, small, turned;
  // Colours carry red in the lowest byte: 0x00FFFF is yellow and 0x0000FF, used for the small box,
  // is red.
  big.setValue(0x00FFFF);
  small.setBig(false);
  // Room for 8 by 2 cells of 12 pixels and one pixel more each way, which gives 97 by 25.
  small.resize(8 * 12 + 1, 2 * 12 + 1);
  small.setValue(0x0000FF);
  turned.setOrient(1);
  // The upright box is sized for 4 cells across and 14 down at 10 pixels each, plus one: 41 by
  // 141.
  turned.resize(4 * 10 + 1, 14 * 10 + 1);
  turned.setCindex(1);
  expectGolden(sheet({surface(big), surface(small), surface(turned)}), "tclrbox_states");
}

TEST(Golden, PanelStates) {
  // The form is the parent of the panels below and deletes them when the test ends.
  QWidget form;
  form.resize(700, 200);
  auto* captioned = new tsizer(&form);
  captioned->setGeometry(0, 0, 150, 90);
  captioned->setCaption("Routing");
  captioned->setBmp(anchorGlyph());
  auto* bare = new tsizer(&form);
  bare->setGeometry(160, 0, 80, 60);
  auto* bevelled = new tsizer(&form);
  bevelled->setGeometry(250, 0, 80, 60);
  bevelled->setEdge(7);
  auto* bar = new tsizer(&form);
  bar->setGeometry(340, 0, 120, 30);
  // In this mode the sizer sets its height to kCaptionHeight itself, so the 30 given above need
  // not last.
  bar->setCap(true);
  bar->setBmp(anchorGlyph());
  auto* grip = new TDPanel(&form);
  grip->setGeometry(470, 0, 24, 23);
  auto* gripTall = new TDPanel(&form);
  // Taller than wide, unlike the 24 by 23 panel before it, so the grip strip lies along the top
  // instead of the left side.
  gripTall->setGeometry(500, 0, 23, 40);
  auto* group = new TDcPanel(&form);
  group->setGeometry(530, 0, 40, 24);
  // The rectangle holds left, top, right and bottom, so this is a square of 8 by 8 pixels.
  group->Onpaint = [](QWidget*, platform::Dc& dc) { dc.fillRect({4, 4, 12, 12}, platform::Brush::solid(syscolours::navy)); };
  form.show();
  ASSERT_TRUE(pumpUntil([&] { return group->isVisible(); }));
  std::vector<QImage> images;
  for (platform::Window* w : std::initializer_list<platform::Window*>{captioned, bare, bevelled, bar, grip, gripTall, group}) {
    repaintNow(*w);
    // grab() also renders child widgets, so the caption buttons of the sizers are part of the
    // picture.
    images.push_back(w->grab().toImage());
  }
  expectGolden(sheet(images), "panel_states");
}

TEST(Golden, SpeedButtonStates) {
  std::vector<QImage> images;
  // Takes the picture at the moment of the call, so one button can be added twice in different
  // states, as spinUp is.
  auto add = [&](Tspdbtn& b) { images.push_back(surface(b)); };
  Tspdbtn flat, hovered, pressedNone, raised, spinUp, spinDown, diag;
  for (Tspdbtn* b : {&flat, &hovered, &pressedNone, &raised}) {
    b->setColor(syscolours::btnFace);
    b->setGlyph(checkMarkGlyph());
  }
  add(flat);
  // The hover look comes from a synthetic enter event, so the result does not depend on where the
  // real pointer is.
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QCoreApplication::sendEvent(&hovered, &enter);
  add(hovered);
  // No release follows: the button must still be held when its picture is taken. The spin buttons
  // below are handled the same way.
  press(&pressedNone, QPoint(10, 10));
  add(pressedNone);
  raised.setFlat(false);
  add(raised);
  for (Tspdbtn* b : {&spinUp, &spinDown, &diag}) {
    b->setColor(syscolours::btnFace);
    b->setFlat(false);
  }
  spinUp.setMode(Tspmode::Vert);
  spinUp.setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
  add(spinUp);
  press(&spinUp, QPoint(12, 4));
  add(spinUp);
  spinDown.setMode(Tspmode::Vert);
  spinDown.setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
  // Differs from the press on spinUp in y alone, 20 against 4, to hit the lower part of the button
  // instead of the upper.
  press(&spinDown, QPoint(12, 20));
  add(spinDown);
  diag.setMode(Tspmode::Diag);
  diag.setGlyph(spinGlyphStrip(SpinGlyph::Diagonal));
  press(&diag, QPoint(20, 20));
  add(diag);
  expectGolden(sheet(images), "tspdbtn_states");
}

TEST(Golden, AnimationFrames) {
  std::vector<QImage> images;
  const TBstyle borders[] = {TBstyle::BsNone, TBstyle::BsRaised, TBstyle::BsLowered, TBstyle::BsFrame};
  const int frames[] = {1, 13, 25, 50};
  // Borders and frames are paired by index: BsNone shows frame 1 and BsFrame shows frame 50. Frame
  // numbers start at 1.
  for (int i = 0; i < 4; ++i) {
    TBmpAVI avi;
    avi.resize(75, 94);
    avi.setAVI(globeAnimationStrip());
    // Set before the current frame is chosen, because the frame count decides how the strip is
    // cut; with a count of 1 the whole strip is a single frame.
    avi.setFrames(kGlobeFrames);
    avi.setBorder(borders[i]);
    avi.setCurframe(frames[i]);
    images.push_back(surface(avi));
  }
  expectGolden(sheet(images), "tbmpavi_frames");
}

TEST(Golden, AboutBox) {
  // Painted without a modal run. The default constructor uses the control's own version, so a new
  // version number changes this picture and needs a new golden.
  TDefaultAbout box;
  expectGolden(surface(box), "about_box");
}
