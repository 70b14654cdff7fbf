#include "platform/gui/dialog.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "guitestapp.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/ownmessagebox.h"
#include "platform/gui/propertysheet.h"

using namespace platform;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

// A dialog with one control of every kind.
DialogTemplate everyKind() {
  DialogTemplate t;
  t.resourceId = 163;
  t.caption = "Every Control";
  t.size = QSize(300, 220);
  t.controls = {
      {1081, ControlKind::Static, "Ready", kStyleNone, QRect(7, 7, 120, 8)},
      {1150, ControlKind::Icon, "", kStyleNone, QRect(270, 7, 20, 20)},
      {1142, ControlKind::Edit, "", kStyleNone, QRect(7, 20, 60, 12)},
      {1145, ControlKind::Edit, "", kStyleNumber, QRect(70, 20, 40, 12)},
      {1086, ControlKind::CheckBox, "Erase logged data after download", kStyleNone, QRect(7, 36, 150, 10)},
      {1201, ControlKind::RadioButton, "km", kStyleGroup, QRect(7, 50, 40, 10)},
      {1202, ControlKind::RadioButton, "miles", kStyleNone, QRect(50, 50, 40, 10)},
      {1203, ControlKind::RadioButton, "knots", kStyleNone, QRect(93, 50, 40, 10)},
      {1156, ControlKind::GroupBox, " Port ", kStyleNone, QRect(160, 30, 130, 60)},
      {1121, ControlKind::ComboBox, "", kStyleNone, QRect(167, 42, 80, 120)},
      {1072, ControlKind::ListBox, "", kStyleNone, QRect(7, 64, 100, 40)},
      {1084, ControlKind::Progress, "", kStyleNone, QRect(7, 108, 140, 10)},
      {1024, ControlKind::Spin, "", kStyleNone, QRect(150, 108, 40, 12)},
      {1300, ControlKind::Slider, "", kStyleNone, QRect(7, 122, 140, 14)},
      {1094, ControlKind::MonthCalendar, "", kStyleNone, QRect(160, 95, 130, 100)},
      {1127, ControlKind::PushButton, "Erase Unit", kStyleDisabled, QRect(7, 140, 50, 14)},
      {1128, ControlKind::PushButton, "Find Port", kStyleHidden, QRect(60, 140, 50, 14)},
      {kIdOk, ControlKind::PushButton, "OK", kStyleDefault, QRect(7, 200, 50, 14)},
      {kIdCancel, ControlKind::PushButton, "Exit", kStyleNone, QRect(60, 200, 50, 14)},
  };
  return t;
}

class SetupDialog : public Dialog {
 public:
  SetupDialog() : Dialog(everyKind()) {
    addCommand(1086, [this] { ++eraseClicks; });
  }
  QString speed = "60";
  int segment = 5;
  int erase = 1;
  int unit = 2;
  int port = 2;
  int position = 40;
  int eraseClicks = 0;
  bool initRan = false;
  bool okRan = false;

 protected:
  bool onInitDialog() override {
    initRan = true;
    for (int i = 1; i <= 4; ++i) item(1121).addString(QString("COM%1").arg(i));
    return Dialog::onInitDialog();
  }
  void doDataExchange(DataExchange& dx) override {
    dx.text(1142, speed);
    dx.integer(1145, segment, 1, 1000);
    dx.check(1086, erase);
    dx.radio({1201, 1202, 1203}, unit);
    dx.selection(1121, port);
    dx.position(1300, position);
  }
  void onOK() override {
    okRan = true;
    Dialog::onOK();
  }
};

}  // namespace

TEST(DialogTemplates, EveryControlKindIsBuiltAndFoundById) {
  guiApp();
  SetupDialog d;
  ASSERT_TRUE(d.create());
  EXPECT_TRUE(d.initRan);
  for (const auto& c : everyKind().controls) {
    DialogItem it = d.item(c.id);
    ASSERT_TRUE(it.exists()) << c.id;
    EXPECT_EQ(it.kind(), c.kind) << c.id;
  }
  EXPECT_FALSE(d.item(4242).exists());
  d.item(4242).setText("ignored");  // no crash on a missing id
  EXPECT_EQ(d.item(4242).text(), "");

  // Text and numbers.
  EXPECT_EQ(d.item(1081).text(), "Ready");
  d.item(1081).setText("Port failed to open!");
  EXPECT_EQ(d.item(1081).text(), "Port failed to open!");
  EXPECT_EQ(d.item(1142).text(), "60");  // filled from the member at start
  d.item(1145).setNumber(42);
  bool ok = false;
  EXPECT_EQ(d.item(1145).number(&ok), 42);
  EXPECT_TRUE(ok);
  d.item(1142).setText("abc");
  EXPECT_EQ(d.item(1142).number(&ok), 0);
  EXPECT_FALSE(ok);
  auto* numberOnly = qobject_cast<QLineEdit*>(d.item(1145).widget());
  ASSERT_NE(numberOnly, nullptr);
  EXPECT_NE(numberOnly->validator(), nullptr);

  // Check boxes and radio groups.
  EXPECT_EQ(d.item(1086).check(), 1);
  d.item(1086).setCheck(0);
  EXPECT_EQ(d.item(1086).check(), 0);
  EXPECT_EQ(d.item(1203).check(), 1);
  d.item(1201).setCheck(1);
  EXPECT_EQ(d.item(1203).check(), 0);  // one of a group

  // Enable, show, focus, default button.
  EXPECT_FALSE(d.item(1127).isEnabled());
  EXPECT_FALSE(d.item(1128).isShown());
  d.item(1127).enable(true);
  d.item(1128).show(true);
  EXPECT_TRUE(d.item(1127).isEnabled());
  EXPECT_TRUE(d.item(1128).isShown());
  EXPECT_EQ(d.defaultButton(), kIdOk);
  d.setDefaultButton(1127);
  EXPECT_TRUE(qobject_cast<QPushButton*>(d.item(1127).widget())->isDefault());
  EXPECT_FALSE(qobject_cast<QPushButton*>(d.item(kIdOk).widget())->isDefault());
  d.item(1142).setFocus();
  EXPECT_TRUE(d.item(1142).hasFocus());

  // Combo and list entries and selection.
  EXPECT_EQ(d.item(1121).count(), 4);
  EXPECT_EQ(d.item(1121).curSel(), 2);
  EXPECT_EQ(d.item(1121).text(), "COM3");
  EXPECT_EQ(d.item(1121).findStringExact("com4"), 3);
  EXPECT_EQ(d.item(1121).findStringExact("com4", true), -1);
  d.item(1121).setCurSel(17);
  EXPECT_EQ(d.item(1121).curSel(), -1);
  d.item(1121).setText("COM1");  // a drop-down list selects its matching entry
  EXPECT_EQ(d.item(1121).curSel(), 0);
  EXPECT_EQ(d.item(1072).addString("Home"), 0);
  EXPECT_EQ(d.item(1072).addString("Office"), 1);
  EXPECT_EQ(d.item(1072).curSel(), -1);
  d.item(1072).setCurSel(1);
  EXPECT_EQ(d.item(1072).curSel(), 1);
  EXPECT_EQ(d.item(1072).string(0), "Home");
  d.item(1072).resetContent();
  EXPECT_EQ(d.item(1072).count(), 0);

  // Progress, spin and slider.
  d.item(1084).setRange(0, 100);
  d.item(1084).setPos(37);
  EXPECT_EQ(d.item(1084).pos(), 37);
  d.item(1084).setPos(140);
  EXPECT_EQ(d.item(1084).pos(), 100);
  d.item(1024).setRange(1, 60);
  EXPECT_EQ(d.item(1024).rangeLow(), 1);
  EXPECT_EQ(d.item(1024).rangeHigh(), 60);
  d.item(1024).setPos(99);
  EXPECT_EQ(d.item(1024).pos(), 60);
  EXPECT_EQ(d.item(1300).pos(), 40);
  d.item(1300).setRange(0, 500);
  d.item(1300).setPos(250);
  EXPECT_EQ(d.item(1300).pos(), 250);

  // Month calendar with bold days.
  d.item(1094).setDateRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
  d.item(1094).setSelectedDate(QDate(2026, 3, 13));
  EXPECT_EQ(d.item(1094).selectedDate(), QDate(2026, 3, 13));
  EXPECT_EQ(d.item(1094).shownMonth(), QDate(2026, 3, 1));
  d.item(1094).setBoldDays({QDate(2026, 3, 2), QDate(2026, 3, 20)});
  EXPECT_EQ(d.item(1094).boldDays(), (std::set<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 20)}));
  auto* cal = qobject_cast<QCalendarWidget*>(d.item(1094).widget());
  EXPECT_EQ(cal->dateTextFormat(QDate(2026, 3, 20)).fontWeight(), QFont::Bold);
  d.item(1094).setBoldDays({QDate(2026, 3, 5)});
  EXPECT_NE(cal->dateTextFormat(QDate(2026, 3, 20)).fontWeight(), QFont::Bold);

  // Static icon.
  d.item(1150).setIcon(StockIcon::Warning);
  EXPECT_EQ(d.item(1150).icon(), StockIcon::Warning);
  EXPECT_FALSE(qobject_cast<QLabel*>(d.item(1150).widget())->pixmap().isNull());

  // Commands by id, and disabled buttons do nothing.
  qobject_cast<QAbstractButton*>(d.item(1086).widget())->click();
  EXPECT_EQ(d.eraseClicks, 1);
  d.destroyWindow();
}

TEST(DialogTemplates, ControlsSitAtTheirDialogUnitRectangles) {
  guiApp();
  SetupDialog d;
  const DialogUnits& du = d.units();
  EXPECT_GT(du.baseWidth(), 3);
  EXPECT_GT(du.baseHeight(), 8);
  EXPECT_EQ(d.size(), du.toPixels(QSize(300, 220)));
  EXPECT_EQ(d.item(1086).widget()->geometry(), du.toPixels(QRect(7, 36, 150, 10)));
  // A combo's template height includes its dropped list; the closed box is one line.
  EXPECT_LT(d.item(1121).widget()->height(), du.toPixelsY(120));
  // A bigger template font gives bigger units.
  const DialogUnits big(dialogFont("MS Sans Serif", 12));
  EXPECT_GT(big.baseWidth(), du.baseWidth());
  EXPECT_GT(big.baseHeight(), du.baseHeight());
  EXPECT_EQ(dialogFont("MS Shell Dlg", 8).family(), "Liberation Sans");
}

TEST(DialogModal, ATestAnsweredButtonEndsTheRunAndTheMembersAreReadBack) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  SetupDialog d;
  PromptService::instance().queue(PromptAnswer::dialogButton(kIdOk, [](Window& w) {
    auto& dlg = static_cast<Dialog&>(w);
    dlg.item(1142).setText("111.12");
    dlg.item(1145).setText("9");
    dlg.item(1086).setCheck(0);
    dlg.item(1201).setCheck(1);
    dlg.item(1121).setCurSel(0);
  }));
  EXPECT_EQ(d.runModal(), kIdOk);
  EXPECT_TRUE(d.okRan);
  EXPECT_EQ(d.speed, "111.12");
  EXPECT_EQ(d.segment, 9);
  EXPECT_EQ(d.erase, 0);
  EXPECT_EQ(d.unit, 0);
  EXPECT_EQ(d.port, 0);
  EXPECT_FALSE(d.exists());
  EXPECT_FALSE(d.isVisible());

  // Exit (cancel) leaves the members as they were.
  PromptService::instance().queue(PromptAnswer::dialogButton(kIdCancel, [](Window& w) {
    static_cast<Dialog&>(w).item(1142).setText("5");
  }));
  EXPECT_EQ(d.runModal(), kIdCancel);
  EXPECT_EQ(d.speed, "111.12");
}

TEST(DialogModal, AValueThatDoesNotReadKeepsTheDialogOpenWithAMessage) {
  guiApp();
  std::vector<std::string> failures;
  {
    ScopedTestPrompts prompts([&](const std::string& t) { failures.push_back(t); });
    SetupDialog d;
    PromptService::instance().queue(PromptAnswer::dialogButton(kIdOk, [](Window& w) {
      static_cast<Dialog&>(w).item(1145).setText("0");  // outside 1..1000
    }));
    PromptService::instance().queue(PromptAnswer::messageButton(kIdOk, "between 1 and 1000"));
    EXPECT_EQ(d.runModal(), kIdCancel);  // ended by the test harness, not by OK
    EXPECT_EQ(d.segment, 5);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("did not end"), std::string::npos);
  }
}

TEST(DialogModal, AnUnansweredDialogFailsInsteadOfWaiting) {
  guiApp();
  std::vector<std::string> failures;
  {
    ScopedTestPrompts prompts([&](const std::string& t) { failures.push_back(t); });
    SetupDialog d;
    EXPECT_EQ(d.runModal(), kIdCancel);
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Every Control"), std::string::npos);
}

TEST(DialogModal, CommandsArriveAsMessagesAndTheCloseBoxIsCancel) {
  guiApp();
  SetupDialog d;
  ASSERT_TRUE(d.create());
  int seen = 0;
  d.setHandler(kCommandMessage, [&](Window&, WParam w, LParam) -> LResult {
    seen = static_cast<int>(w & 0xFFFF);
    return 0;
  });
  d.command(1128);
  EXPECT_EQ(seen, 1128);
  d.setHandler(kCommandMessage, {});  // back to the dialog's own handling
  d.command(1127);                     // disabled: nothing happens
  EXPECT_TRUE(d.exists());
  d.close();  // the close box
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.endCode(), kIdCancel);
  EXPECT_FALSE(d.exists());
  EXPECT_FALSE(d.isVisible());
}

namespace {

DialogTemplate pageTemplate(const QString& caption, int editId) {
  DialogTemplate t;
  t.caption = caption;
  t.size = QSize(200, 100);
  t.controls = {{editId, ControlKind::Edit, "", kStyleNone, QRect(7, 7, 80, 12)},
                {editId + 1, ControlKind::CheckBox, "Enabled", kStyleNone, QRect(7, 25, 80, 10)}};
  return t;
}

class CountingPage : public PropertyPage {
 public:
  CountingPage(const QString& caption, int editId) : PropertyPage(pageTemplate(caption, editId)), id(editId) {}
  int id;
  QString value = "start";
  int inits = 0, applies = 0, resets = 0;
  bool refuseLeaving = false;

 protected:
  bool onInitDialog() override {
    ++inits;
    return PropertyPage::onInitDialog();
  }
  void doDataExchange(DataExchange& dx) override { dx.text(id, value); }
  bool onKillActive() override { return !refuseLeaving && PropertyPage::onKillActive(); }
  bool onApply() override {
    ++applies;
    return PropertyPage::onApply();
  }
  void onReset() override { ++resets; }
};

}  // namespace

TEST(PropertySheets, ThreePagesMadeOnFirstShowAppliedOnOkAndResetOnCancel) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  CountingPage play("Play", 1100), meters("Meters", 1200), setup("Setup", 1300);
  PropertySheet sheet("Meridane");
  sheet.addPage(&play);
  sheet.addPage(&meters);
  sheet.addPage(&setup);
  EXPECT_EQ(sheet.pageCount(), 3);
  EXPECT_EQ(sheet.tabText(0), "Play");
  EXPECT_EQ(sheet.tabText(2), "Setup");

  PromptService::instance().queue(PromptAnswer::dialogButton(kIdOk, [&](Window& w) {
    auto& s = static_cast<PropertySheet&>(w);
    EXPECT_EQ(s.activeIndex(), 0);
    EXPECT_EQ(play.inits, 1);
    EXPECT_EQ(setup.inits, 0);  // not shown yet
    play.item(1100).setText("played");
    EXPECT_TRUE(s.setActivePage(2));
    EXPECT_EQ(play.value, "played");  // read back when left
    EXPECT_EQ(setup.inits, 1);
    setup.item(1300).setText("set up");
    setup.setModified();
    EXPECT_TRUE(s.item(kIdApply).isEnabled());
    setup.refuseLeaving = true;
    EXPECT_FALSE(s.setActivePage(1));
    EXPECT_EQ(s.activeIndex(), 2);
    setup.refuseLeaving = false;
  }));
  EXPECT_EQ(sheet.runModal(), kIdOk);
  EXPECT_EQ(setup.value, "set up");
  EXPECT_EQ(play.applies, 1);
  EXPECT_EQ(setup.applies, 1);
  EXPECT_EQ(meters.applies, 0);  // never made
  EXPECT_EQ(meters.inits, 0);

  PromptService::instance().queue(PromptAnswer::dialogButton(kIdCancel));
  EXPECT_EQ(sheet.runModal(), kIdCancel);
  EXPECT_EQ(play.resets, 1);
  EXPECT_EQ(setup.resets, 0);  // only pages made in this run
  EXPECT_EQ(play.inits, 2);   // made again for the new run
}

TEST(PropertySheets, APageMadeAtStartIsAppliedUnshownAndARemovedPageLeavesTheSheet) {
  guiApp();
  ScopedTestPrompts prompts(failTest);
  CountingPage play("Play", 1100), meters("Meters", 1200), setup("Setup", 1300);
  setup.setMadeAtStart(true);
  PropertySheet sheet("Meridane");
  for (CountingPage* p : {&play, &meters, &setup}) sheet.addPage(p);
  PromptService::instance().queue(PromptAnswer::dialogButton(kIdOk, [&](Window& w) {
    auto& s = static_cast<PropertySheet&>(w);
    EXPECT_EQ(setup.inits, 1);  // made without being shown
    EXPECT_EQ(meters.inits, 0);
    setup.setModified();
    EXPECT_TRUE(s.item(kIdApply).isEnabled());
    EXPECT_TRUE(s.setActivePage(1));
    s.removePage(&meters);  // the shown page: the one now in its place is made and shown
    EXPECT_EQ(s.pageCount(), 2);
    EXPECT_EQ(s.tabText(1), "Setup");
    EXPECT_EQ(s.activeIndex(), 1);
    EXPECT_EQ(meters.sheet(), nullptr);
    EXPECT_EQ(meters.parent(), nullptr);
  }));
  EXPECT_EQ(sheet.runModal(), kIdOk);
  EXPECT_EQ(setup.applies, 1);
  EXPECT_EQ(play.applies, 1);
  EXPECT_EQ(meters.applies, 0);  // no longer in the sheet
}

TEST(DialogModal, TheProgramsOwnMessageBoxShowsTextAndTheIconOfItsKind) {
  guiApp();
  for (int kind : {0, 1, 2}) {
    OwnMessageBox box("No data to cut!\r\nPlease load a data file first.", "Warning", kind);
    ASSERT_TRUE(box.create());
    EXPECT_EQ(box.windowTitle(), "Warning");
    EXPECT_EQ(box.item(OwnMessageBox::kTextId).text(), "No data to cut!\nPlease load a data file first.");
    const StockIcon expected = kind == 0 ? StockIcon::Warning : kind == 1 ? StockIcon::Information : StockIcon::None;
    EXPECT_EQ(box.item(OwnMessageBox::kIconId).icon(), expected);
    EXPECT_EQ(box.defaultButton(), kIdOk);
    box.command(kIdOk);
    EXPECT_EQ(box.endCode(), kIdOk);
  }
}
