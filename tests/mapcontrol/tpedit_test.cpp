// The numeric edit: values as texts, steps within limits, the stepper's halves, the plain
// button, its keys and the focus chain of a form.
#include "mapcontrol/widgets/tpedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <stdexcept>

#include "platform/gui/beep.h"
#include "widgettest.h"

using mapcontrol::TPEdit;
using namespace widgettest;

namespace {

// A stepper edit as the road options use it, 120 pixels wide.
struct Stepper {
  TPEdit edit;
  // The defaults give steps of 5 between 0 and 100, so a test that starts at 50 has room for a
  // step either way.
  explicit Stepper(double inc = 5, double minVal = 0, double maxVal = 100) {
    edit.resize(120, 22);
    edit.setButton(true);
    edit.setUpdn(true);
    edit.setInt(true);
    edit.setInc(inc);
    edit.setMinVal(minVal);
    edit.setMaxVal(maxVal);
  }
  // A point of the stepper button, measured from its corner.
  QPoint at(int x, int y) const { return QPoint(edit.buttonRect().left + x, edit.buttonRect().top + y); }
};

}  // namespace

// The halves tell this rounding from round-half-to-even, which would turn 2.5 into 2 and -2.5 into
// -2. The sum 0.1 + 0.2 is slightly more than 0.3 as a double, so the text must drop the last
// digits of the binary value. The -0.4 case guards against a text of "-0".
TEST(TPEditValues, ValrWritesTheShortestTextAndIntRoundsHalfAwayFromZero) {
  struct Case {
    bool integer;
    double value;
    const char* text;
  } cases[] = {
      {false, 2.5, "2.5"},  {false, 3, "3"},       {false, 0.3, "0.3"},     {false, -1.25, "-1.25"},
      {false, 1e20, "1E+20"}, {false, 0.1 + 0.2, "0.3"}, {true, 2.4, "2"}, {true, 2.6, "3"},
      {true, 2.5, "3"},     {true, -2.5, "-3"},    {true, -0.4, "0"},
  };
  for (const Case& c : cases) {
    TPEdit e;
    e.setInt(c.integer);
    e.setValr(c.value);
    EXPECT_EQ(e.Text(), c.text) << c.value << (c.integer ? " as integer" : "");
  }
}

// Both readings are taken from the same text, as they fall back separately: "1e3" is a number for
// Valr but no integer text for Vali, and 99999999999 is beyond the range of a 32-bit int. A "nan"
// must fall back as well, although common floating-point parsers accept it.
TEST(TPEditValues, TextsThatAreNoNumberReadAsMinValWithoutAnError) {
  struct Case {
    const char* text;
    double valr;
    int vali;
  } cases[] = {
      {"2.5", 2.5, 3},      // Vali: not an integer text, so MinVal (3)
      {" 42 ", 42, 42},     {"-7", -7, -7},        {"abc", 3, 3},         {"", 3, 3},
      {"1e3", 1000, 3},     {"99999999999", 99999999999.0, 3},             {"nan", 3, 3},
      {"5,5", 3, 3},        // a comma is no decimal separator in the C locale
  };
  for (const Case& c : cases) {
    TPEdit e;
    // A MinVal other than 0 tells the fallback apart from a failed conversion that merely yields
    // zero.
    e.setMinVal(3);
    e.setText(c.text);
    EXPECT_DOUBLE_EQ(e.Valr(), c.valr) << '"' << c.text << '"';
    EXPECT_EQ(e.Vali(), c.vali) << '"' << c.text << '"';
  }
}

TEST(TPEditValues, ValrReadsTheLocalesDecimalSeparatorAndOnvalHasTheLastWord) {
  // A default-constructed QLocale holds the default in force at this moment. The default is shared
  // by the whole process, so it has to be put back before the next text is read, or later tests
  // would read numbers the German way.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TPEdit e;
  e.setText("2,5");
  EXPECT_DOUBLE_EQ(e.Valr(), 2.5);
  QLocale::setDefault(previous);

  double seen = 0;
  e.setText("4");
  // The handler gets the parsed number by reference: it sees 4, writes 40, and Valr must return
  // the 40.
  e.Onval = [&](QWidget*, double& v) {
    seen = v;
    v = v * 10;
  };
  // This call runs the handler, so it has to come before the check of what the handler saw.
  EXPECT_DOUBLE_EQ(e.Valr(), 40);
  EXPECT_DOUBLE_EQ(seen, 4);
}

TEST(TPEditValues, ValiRoundTripsAndCaptionShortensToTheMargin) {
  TPEdit e;
  // 2147483647 is the largest 32-bit int, so writing and reading it back must not pass through
  // anything narrower.
  for (int v : {0, 65, -1, 2147483647}) {
    e.setVali(v);
    EXPECT_EQ(e.Vali(), v);
  }
  e.resize(200, 22);
  e.setMargin(60);
  e.setCaption("Interstates: (Restricted Access)");
  EXPECT_EQ(e.shownCaption(), "Interstates: (Restricted Access)");
  e.setEllipse(true);
  const std::string shown = e.shownCaption();
  // This has to be an ASSERT: for a text shorter than three characters size() - 3 wraps to a huge
  // offset and substr throws. More than three characters also means that some of the caption is
  // left before the dots.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // shortened text is a true beginning of the caption.
  EXPECT_EQ(std::string("Interstates: (Restricted Access)").rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  e.setCaption("Kph");
  EXPECT_EQ(e.shownCaption(), "Kph");
}

// A step that would overshoot lands on the limit: 98 + 5 gives 100, not 103, and 3 - 5 gives 0,
// not -2. With MaxVal 0 the value 1000 goes on to 1005. A step that changes nothing, as from 100
// upwards, must still call OnExit once.
TEST(TPEditSteps, StepsStayWithinTheLimitsAndMaxValZeroHasNone) {
  struct Case {
    double maxVal;
    int start;
    int key;
    int expected;
  } cases[] = {
      {100, 98, Qt::Key_PageUp, 100}, {100, 100, Qt::Key_PageUp, 100}, {100, 3, Qt::Key_PageDown, 0},
      {100, 0, Qt::Key_PageDown, 0},  {0, 1000, Qt::Key_PageUp, 1005},  {100, 50, Qt::Key_PageUp, 55},
  };
  for (const Case& c : cases) {
    Stepper s(5, 0, c.maxVal);
    int exits = 0;
    s.edit.OnExit = [&](QWidget*) { ++exits; };
    s.edit.setVali(c.start);
    // The key goes to the inner line edit, which is the widget that has the focus when a user
    // types.
    key(s.edit.edit(), c.key);
    EXPECT_EQ(s.edit.Vali(), c.expected) << c.start << " max " << c.maxVal;
    EXPECT_EQ(exits, 1) << "a step ends with OnExit";
  }
  // Page keys do nothing of this kind without the stepper.
  TPEdit plain;
  // Built without setUpdn, so the value must stay at 7.
  plain.setVali(7);
  key(plain.edit(), Qt::Key_PageUp);
  EXPECT_EQ(plain.Vali(), 7);
}

// In these cases the dividing line is where x + y is 16: (5,3) and (2,2) add up to less and step
// up, (12,10) adds up to 22 and steps down, and (8,8) lies on it, so it beeps but does not step.
// The columns x = 1 and x = 16 are outside the active part and do not even beep, while x = 2 is
// inside.
TEST(TPEditSteps, TheStepperHalvesMeetOnTheDiagonal) {
  struct Case {
    QPoint at;
    int state;  // 1 up, 2 down, 0 none
    int value;
    int beeps;
  } cases[] = {
      {{5, 3}, 1, 55, 1}, {{12, 10}, 2, 45, 1}, {{8, 8}, 0, 50, 1},
      {{1, 3}, 0, 50, 0}, {{16, 0}, 0, 50, 0},  {{2, 2}, 1, 55, 1},
  };
  for (const Case& c : cases) {
    Stepper s;
    s.edit.setVali(50);
    // The beep count is shared by the whole program, so each case starts it again from zero.
    platform::resetBeeps();
    press(&s.edit, s.at(c.at.x(), c.at.y()));
    // State and repetition are checked while the button is still held, as the release resets both.
    EXPECT_EQ(s.edit.buttonState(), c.state) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(s.edit.repeat().running(), c.state != 0);
    release(&s.edit, s.at(c.at.x(), c.at.y()));
    // Read after the release, so this also shows that a short press makes one step and the release
    // adds none.
    EXPECT_EQ(s.edit.Vali(), c.value) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(platform::beepCount(), c.beeps) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(s.edit.buttonState(), 0);
    EXPECT_FALSE(s.edit.repeat().running());
    EXPECT_TRUE(s.edit.activeTimers().empty()) << "nothing ticks once released";
  }
}

TEST(TPEditSteps, AnErrorInAStepStopsTheRepeatAndIsShown) {
  Prompts prompts;
  // The answer must be queued before the press, because the error is raised and shown while the
  // press is being handled.
  prompts.service().queue(platform::PromptAnswer::messageButton(platform::kIdOk, "no value here"));
  Stepper s;
  s.edit.setVali(10);
  s.edit.Onval = [](QWidget*, double&) { throw std::runtime_error("no value here"); };
  press(&s.edit, s.at(5, 3));
  EXPECT_FALSE(s.edit.repeat().running());
  EXPECT_TRUE(s.edit.activeTimers().empty());
  release(&s.edit, s.at(5, 3));
  // The failed step must leave the old text as it was.
  EXPECT_EQ(s.edit.Text(), "10");
}

TEST(TPEditButton, ThePlainButtonFollowsThePointerAndFiresOnARelease) {
  TPEdit e;
  e.resize(120, 22);
  e.setButton(true);
  int fired = 0;
  e.OnDblClick = [&](QWidget*) { ++fired; };
  const platform::Rect b = e.buttonRect();
  EXPECT_EQ(b.width(), TPEdit::kButtonWidth);
  // Both points are measured from the button's left edge, so they stay right if the button's width
  // changes.
  const QPoint inside(b.left + 5, 5), outside(b.left - 30, 5);
  press(&e, inside);
  EXPECT_EQ(e.buttonState(), 1);
  move(&e, outside);
  EXPECT_EQ(e.buttonState(), 0);
  move(&e, QPoint(b.right, b.bottom));  // the edges count as inside
  EXPECT_EQ(e.buttonState(), 1);
  release(&e, inside);
  EXPECT_EQ(fired, 1);
  press(&e, inside);
  // No move comes before this release, so the position of the release itself has to cancel the
  // click.
  release(&e, outside);
  EXPECT_EQ(fired, 1);
  // A right press anywhere on the control clears the text.
  e.setText("12");
  press(&e, QPoint(2, 5), Qt::RightButton);
  EXPECT_EQ(e.Text(), "");
}

TEST(TPEditKeys, EscapeClearsThenGivesTheFocusBackAndF9Calculates) {
  QWidget form;
  form.resize(300, 100);
  auto* other = new QLineEdit(&form);
  auto* e = new TPEdit(&form);
  e->move(0, 40);
  // Keyboard focus needs an active window, so nothing below would mean anything if this failed.
  ASSERT_TRUE(showActive(&form));
  // The line edit has the focus first, so that the second Escape has a widget to give it back to.
  other->setFocus();
  ASSERT_TRUE(pumpUntil([&] { return other->hasFocus(); }));
  e->edit()->setFocus();
  ASSERT_TRUE(pumpUntil([&] { return e->edit()->hasFocus(); }));
  EXPECT_EQ(e->captionColour(), mapcontrol::syscolours::blue);

  e->setText("17");
  // With text present Escape only empties the edit and the focus stays. The next Escape finds it
  // empty and leaves.
  key(e->edit(), Qt::Key_Escape);
  EXPECT_EQ(e->Text(), "");
  EXPECT_TRUE(e->edit()->hasFocus());
  key(e->edit(), Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return other->hasFocus(); }));
  EXPECT_EQ(e->captionColour(), mapcontrol::syscolours::black);

  e->edit()->setFocus();
  ASSERT_TRUE(pumpUntil([&] { return e->edit()->hasFocus(); }));
  e->setText("6*7");
  // The handler replaces the text in place. The "?" would show that it was given something other
  // than the typed expression.
  e->oncalc = [](QWidget*, std::string& text) { text = text == "6*7" ? "42" : "?"; };
  platform::resetBeeps();
  key(e->edit(), Qt::Key_F9);
  EXPECT_EQ(e->Text(), "42");
  EXPECT_EQ(platform::beepCount(), 1);

  // OnKeyDown sees the key first and may swallow it.
  e->OnKeyDown = [](QWidget*, int& k, Qt::KeyboardModifiers) {
    if (k == Qt::Key_Escape) k = 0;
  };
  key(e->edit(), Qt::Key_Escape);
  EXPECT_EQ(e->Text(), "42");

  // Return drops the focus altogether instead of passing it on, hence the null focus widget. The
  // handler above leaves this key alone.
  key(e->edit(), Qt::Key_Return);
  EXPECT_TRUE(pumpUntil([] { return QApplication::focusWidget() == nullptr; }));
}

// The four widgets are created, and placed from top to bottom, in the same order: first, second,
// label, third. The label therefore separates the second edit from the third.
TEST(TPEditKeys, ArrowsMoveTheFocusOnlyToNeighbouringNumericEdits) {
  QWidget form;
  form.resize(300, 200);
  auto* first = new TPEdit(&form);
  auto* second = new TPEdit(&form);
  auto* label = new QLabel("Speed", &form);
  auto* third = new TPEdit(&form);
  second->move(0, 30);
  label->move(0, 60);
  third->move(0, 90);
  ASSERT_TRUE(showActive(&form));
  auto focusOn = [](TPEdit* e) { return pumpUntil([e] { return e->edit()->hasFocus(); }); };

  first->edit()->setFocus();
  ASSERT_TRUE(focusOn(first));
  key(first->edit(), Qt::Key_Down);
  EXPECT_TRUE(focusOn(second));
  key(second->edit(), Qt::Key_Down);  // the label is next: nothing moves
  // There is no event to wait for when nothing should happen, so a short wait gives a wrong focus
  // change time to show.
  pumpFor(20);
  EXPECT_TRUE(second->edit()->hasFocus());
  // Down cannot get past the label, so the test sets the focus on the third edit itself.
  third->edit()->setFocus();
  ASSERT_TRUE(focusOn(third));
  key(third->edit(), Qt::Key_Down);  // the last wraps to the first component, a numeric edit
  EXPECT_TRUE(focusOn(first));
  key(first->edit(), Qt::Key_Up);  // and back from the first to the last
  EXPECT_TRUE(focusOn(third));
}
