// The speed button: its parts in the spin modes, clicks, hover from enter and leave, and a
// repetition that ends with the release.
#include "mapcontrol/widgets/tspdbtn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>

#include <stdexcept>

#include "mapcontrol/widgets/controlpictures.h"
#include "platform/draw/gdicolor.h"
#include "platform/gui/beep.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// A button of a given mode and size that counts its callbacks. The handlers capture this, so the
// object must stay where it was built.
struct Button {
  Tspdbtn button;
  int ups = 0, downs = 0, clicks = 0, rights = 0;
  Button(Tspmode mode, int w, int h) {
    button.resize(w, h);
    button.setMode(mode);
    button.OnUpclick = [this](QWidget*) { ++ups; };
    button.OnDnclick = [this](QWidget*) { ++downs; };
    button.OnClick = [this](QWidget*) { ++clicks; };
    button.OnRclick = [this](QWidget*) { ++rights; };
  }
};

// The event is sent straight to the widget, so hovering does not depend on where the real pointer
// is.
void enter(QWidget* w) {
  QEnterEvent e(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
  QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// The split follows from the size: y = 9 is the middle of a height of 18, and x = 12 the middle of
// a width of 24. At width 25 the middle is 12.5, so the same x = 12 falls in the left part. In
// Diag mode the line is where x + y is 24: (5,3) is part 1, (20,20) is part 2 and (12,12) is
// neither.
TEST(TspdbtnParts, EachSpinModeSplitsTheButtonAndTheSplitItselfSelectsNothing) {
  struct Case {
    Tspmode mode;
    int w, h;
    QPoint at;
    int part;
    int beeps;
  } cases[] = {
      {Tspmode::Vert, 16, 18, {8, 9}, 0, 0},   // exactly the middle
      {Tspmode::Vert, 16, 18, {8, 4}, 1, 0},   {Tspmode::Vert, 16, 18, {8, 12}, 2, 0},
      {Tspmode::Horiz, 24, 24, {12, 3}, 0, 0}, {Tspmode::Horiz, 24, 24, {5, 3}, 1, 0},
      {Tspmode::Horiz, 25, 24, {12, 3}, 1, 0}, {Tspmode::Horiz, 24, 24, {20, 3}, 2, 0},
      {Tspmode::Diag, 24, 24, {1, 10}, 0, 0},  // x = 1: no beep, no part
      {Tspmode::Diag, 24, 24, {5, 3}, 1, 1},   {Tspmode::Diag, 24, 24, {20, 20}, 2, 1},
      {Tspmode::Diag, 24, 24, {12, 12}, 0, 1}, // on the diagonal: a beep, nothing else
  };
  for (const Case& c : cases) {
    Button b(c.mode, c.w, c.h);
    // Painting once beforehand keeps a pending first paint out of the count that is compared after
    // the press.
    repaintNow(b.button);
    const int cyclesBefore = b.button.paintCycles();
    platform::resetBeeps();
    press(&b.button, c.at);
    // The part is read while the button is held, since the release sets it back to 0.
    EXPECT_EQ(b.button.pressedPart(), c.part) << int(c.mode) << " at " << c.at.x() << "," << c.at.y();
    EXPECT_EQ(b.ups, c.part == 1 ? 1 : 0);
    EXPECT_EQ(b.downs, c.part == 2 ? 1 : 0);
    EXPECT_EQ(platform::beepCount(), c.beeps);
    if (c.part == 0) EXPECT_EQ(b.button.paintCycles(), cyclesBefore) << "nothing repaints";
    release(&b.button, c.at);
    EXPECT_EQ(b.clicks, 0) << "spin modes have no click";
    EXPECT_EQ(b.button.pressedPart(), 0);
  }
}

TEST(TspdbtnClicks, ModeNoneClicksOnEveryReleaseAndRightPressesTellApart) {
  Button b(Tspmode::None, 24, 24);
  press(&b.button, QPoint(10, 10));
  EXPECT_EQ(b.button.pressedPart(), 1);
  EXPECT_EQ(b.clicks, 0);
  move(&b.button, QPoint(80, 80));
  release(&b.button, QPoint(80, 80));  // far outside: still a click
  EXPECT_EQ(b.clicks, 1);
  EXPECT_EQ(b.ups + b.downs, 0);
  // Quick second clicks are clicks, not double clicks.
  doubleClick(&b.button, QPoint(10, 10));
  // The double click brings two releases, and each one counts: 1 + 2 = 3.
  EXPECT_EQ(b.clicks, 3);
  press(&b.button, QPoint(10, 10), Qt::RightButton);
  // The right button acts on the press, with no release sent, and must not make the button look
  // pushed.
  EXPECT_EQ(b.rights, 1);
  EXPECT_FALSE(b.button.pressed());
}

TEST(TspdbtnHover, AFlatButtonIsRaisedWhileThePointerIsOverItAndNothingPolls) {
  Button b(Tspmode::None, 24, 24);
  b.button.setColor(syscolours::btnFace);
  b.button.setGlyph(checkMarkGlyph());
  repaintNow(b.button);
  // The lambda reads the surface anew on each call. Its pixel is in the leftmost column, where the
  // frame is drawn, so it shows white with a raised frame and the face colour without one.
  auto corner = [&] { return platform::ColorRef::fromArgb(b.button.surfaceImage().pixel(0, 10)); };
  EXPECT_EQ(corner(), syscolours::btnFace) << "flat";
  enter(&b.button);
  EXPECT_TRUE(b.button.hovered());
  EXPECT_EQ(corner(), syscolours::white) << "raised while hovered";
  // Hovering must come from the enter and leave events alone, so no timer may run even while the
  // button is raised.
  EXPECT_TRUE(b.button.activeTimers().empty());
  leave(&b.button);
  EXPECT_FALSE(b.button.hovered());
  EXPECT_EQ(corner(), syscolours::btnFace);
  // A button that is not flat always shows its frame.
  b.button.setFlat(false);
  EXPECT_EQ(corner(), syscolours::white);
}

TEST(TspdbtnRepeat, TheReleaseEndsTheRepetitionAndAThrowingHandlerStopsIt) {
  Button b(Tspmode::Vert, 16, 18);
  b.button.setRep(true);
  press(&b.button, QPoint(8, 3));
  EXPECT_TRUE(b.button.repeat().running());
  EXPECT_FALSE(b.button.activeTimers().empty());
  release(&b.button, QPoint(8, 3));
  EXPECT_FALSE(b.button.repeat().running());
  EXPECT_TRUE(b.button.activeTimers().empty()) << "an idle button runs no timer";
  // The press fires at once, and the release follows long before the 400 ms at which the first
  // repeat is due.
  EXPECT_EQ(b.ups, 1);

  // Without Rep a held part fires once.
  b.button.setRep(false);
  // y = 15 is below the middle of 18, so this press counts as a down.
  press(&b.button, QPoint(8, 15));
  EXPECT_TRUE(b.button.activeTimers().empty());
  release(&b.button, QPoint(8, 15));
  EXPECT_EQ(b.downs, 1);

  Prompts prompts;
  prompts.service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "spin failed"));
  b.button.setRep(true);
  // This replaces the counting handler, so ups no longer changes from here on.
  b.button.OnUpclick = [](QWidget*) { throw std::runtime_error("spin failed"); };
  press(&b.button, QPoint(8, 3));
  EXPECT_FALSE(b.button.repeat().running());
  EXPECT_TRUE(b.button.activeTimers().empty());
  // The release still arrives after the repetition has stopped, and must pass without another
  // error.
  release(&b.button, QPoint(8, 3));
}
