// A form built like the road options: four highlight buttons, a small colour box and three
// numeric edits, set and read back through Itemindex, value and Vali with Onchange.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "mapcontrol/widgets/tbmpbut.h"
#include "mapcontrol/widgets/tclrbox.h"
#include "mapcontrol/widgets/tpedit.h"
#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// The settings the form edits, written as the controls change like the dialog writes them.
struct Settings {
  int highlightType = 2;
  uint32_t highlightColor = 65535;
  int speed = 65;
  int priority = 5;
  int turnFactor = 5;
};

struct RoadForm {
  QWidget form;
  TBmpBut* pattern = new TBmpBut(&form);
  Tclrbox* colour = new Tclrbox(&form);
  TPEdit* priority = new TPEdit(&form);
  TPEdit* speed = new TPEdit(&form);
  TPEdit* turn = new TPEdit(&form);
  Settings settings;
  int patternChanges = 0, colourChanges = 0;

  RoadForm() {
    form.resize(420, 300);
    pattern->setItems({"10", "25", "50", "100"});
    pattern->setCols(4);
    pattern->setBw(30);
    pattern->setBh(24);
    pattern->move(10, 10);
    colour->setBig(false);
    colour->setGeometry(10, 50, 8 * 14 + 1, 2 * 14 + 1);
    const struct {
      TPEdit* edit;
      double inc, maxVal;
      int y;
    } edits[] = {{priority, 1, 5, 100}, {speed, 5, 100, 130}, {turn, 5, 10, 160}};
    for (const auto& e : edits) {
      e.edit->setGeometry(10, e.y, 160, 22);
      e.edit->setMargin(60);
      e.edit->setButton(true);
      e.edit->setUpdn(true);
      e.edit->setInt(true);
      e.edit->setInc(e.inc);
      e.edit->setMaxVal(e.maxVal);
    }
    // The dialog shows the settings, then writes the highlight at once on every change.
    pattern->setItemindex(settings.highlightType);
    colour->setValue(settings.highlightColor);
    priority->setVali(settings.priority);
    speed->setVali(settings.speed);
    turn->setVali(settings.turnFactor);
    pattern->Onchange = [this](QWidget*) {
      ++patternChanges;
      settings.highlightType = pattern->Itemindex();
    };
    colour->Onchange = [this](QWidget*) {
      ++colourChanges;
      settings.highlightColor = colour->value();
    };
  }
  // "Ok": the edits are copied back.
  void ok() {
    settings.priority = priority->Vali();
    settings.speed = speed->Vali();
    settings.turnFactor = turn->Vali();
  }
};

}  // namespace

TEST(RoadOptionsForm, TheSettingsRoundTripThroughTheWidgets) {
  RoadForm f;
  EXPECT_EQ(f.pattern->Itemindex(), 2);
  EXPECT_EQ(f.colour->value(), 65535u) << "yellow is a cell of the small box";
  EXPECT_EQ(f.colour->Cindex(), 15);
  f.ok();
  EXPECT_EQ(f.settings.priority, 5);
  EXPECT_EQ(f.settings.speed, 65);
  EXPECT_EQ(f.settings.turnFactor, 5);
  EXPECT_EQ(f.patternChanges, 0);
  EXPECT_EQ(f.colourChanges, 0);

  // Picking by mouse writes the settings through Onchange.
  const platform::Rect cell = f.pattern->cellRect(3);
  click(f.pattern, QPoint(cell.left + 5, cell.top + 5));
  EXPECT_EQ(f.settings.highlightType, 3);
  const platform::Rect red = f.colour->cellRect(13);
  click(f.colour, QPoint(red.left + 3, red.top + 3));
  EXPECT_EQ(f.settings.highlightColor, 0x0000FFu);
  EXPECT_EQ(f.patternChanges, 1);
  EXPECT_EQ(f.colourChanges, 1);

  // A host's colour that is no cell is shown by its nearest cell and kept as given.
  f.colour->setValue(0x0000F0);
  EXPECT_EQ(f.colour->value(), 0x0000F0u);
  EXPECT_EQ(f.colourChanges, 1);

  // The stepper and the typed text reach Vali; nonsense reads as the lower limit.
  key(f.speed->edit(), Qt::Key_PageUp);
  key(f.speed->edit(), Qt::Key_PageUp);
  f.priority->setText("x");
  f.turn->setVali(12);
  key(f.turn->edit(), Qt::Key_PageUp);  // clamped to its limit of 10
  f.ok();
  EXPECT_EQ(f.settings.speed, 75);
  EXPECT_EQ(f.settings.priority, 0);
  EXPECT_EQ(f.settings.turnFactor, 10);
}

TEST(RoadOptionsForm, ArrowKeysWalkTheNumericEditsInOrder) {
  RoadForm f;
  ASSERT_TRUE(showActive(&f.form));
  f.priority->edit()->setFocus();
  ASSERT_TRUE(pumpUntil([&] { return f.priority->edit()->hasFocus(); }));
  key(f.priority->edit(), Qt::Key_Down);
  EXPECT_TRUE(pumpUntil([&] { return f.speed->edit()->hasFocus(); }));
  key(f.speed->edit(), Qt::Key_Down);
  EXPECT_TRUE(pumpUntil([&] { return f.turn->edit()->hasFocus(); }));
  key(f.turn->edit(), Qt::Key_Up);
  EXPECT_TRUE(pumpUntil([&] { return f.speed->edit()->hasFocus(); }));
  // Down from the last edit: the first component is the button grid, so the focus stays.
  key(f.speed->edit(), Qt::Key_Down);
  key(f.turn->edit(), Qt::Key_Down);
  EXPECT_TRUE(f.turn->edit()->hasFocus());
}
