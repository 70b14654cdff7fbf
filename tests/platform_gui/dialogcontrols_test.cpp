// The dialog template's tab row, list view with owner-drawn rows of one or of varying height,
// custom controls made by a registered control class, and the date and time pickers.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "guitestapp.h"
#include "platform/draw/dc.h"
#include "platform/gui/dialog.h"

using namespace platform;

namespace {

constexpr int kTabs = 1300, kDirections = 1301, kFixedList = 1302, kGauge = 1303, kUnknown = 1304, kDay = 1305,
              kClock = 1306;

DialogTemplate controlsTemplate() {
  DialogTemplate t;
  t.resourceId = 900;
  t.caption = "Routing";
  t.size = QSize(320, 220);
  t.controls = {
      {kTabs, ControlKind::Tab, "", kStyleNone, QRect(5, 5, 300, 14)},
      {kDirections, ControlKind::ListView, "", kStyleOwnerDrawVariable, QRect(5, 22, 300, 100)},
      {kFixedList, ControlKind::ListBox, "", kStyleOwnerDrawFixed, QRect(5, 125, 140, 60)},
      {kGauge, ControlKind::Custom, "SpeedGauge", kStyleNone, QRect(150, 125, 60, 60)},
      {kUnknown, ControlKind::Custom, "NoSuchClass", kStyleNone, QRect(215, 125, 60, 60)},
      {kDay, ControlKind::DatePicker, "", kStyleNone, QRect(5, 195, 70, 14)},
      {kClock, ControlKind::TimePicker, "", kStyleDisabled, QRect(80, 195, 60, 14)},
      {kIdOk, ControlKind::PushButton, "OK", kStyleDefault, QRect(250, 195, 50, 14)},
  };
  return t;
}

class ControlsDialog : public Dialog {
 public:
  ControlsDialog() : Dialog(controlsTemplate()) {}
  std::vector<std::pair<int, Notify>> told;

 protected:
  bool onCommand(int id, Notify code) override {
    told.push_back({id, code});
    return true;
  }
};

class DialogControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    guiApp();
    // A control class of the program: an edit field that tells a change when it gets text.
    registerControlClass("SpeedGauge", [](QWidget* parent, std::function<void(Notify)> notify) {
      auto* e = new QLineEdit(parent);
      QObject::connect(e, &QLineEdit::textChanged, e, [notify] { notify(Notify::Changed); });
      return static_cast<QWidget*>(e);
    });
  }
};

TEST_F(DialogControls, TheTabRowListsItsTabsAndTellsAChange) {
  ControlsDialog d;
  ASSERT_TRUE(d.create());
  DialogItem tabs = d.item(kTabs);
  ASSERT_EQ(tabs.kind(), ControlKind::Tab);
  for (const char* t : {" Route ", " Programmer ", " Bitmap "}) tabs.addString(t);
  EXPECT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.string(1), " Programmer ");
  EXPECT_EQ(tabs.curSel(), 0);
  tabs.setCurSel(2);
  EXPECT_EQ(tabs.curSel(), 2);
  EXPECT_EQ(tabs.text(), " Bitmap ");
  EXPECT_TRUE(d.told.empty()) << "a program's own selection tells nothing";
  static_cast<QTabBar*>(tabs.widget())->setCurrentIndex(1);  // as a click would
  ASSERT_FALSE(d.told.empty());
  EXPECT_EQ(d.told.back(), std::make_pair(kTabs, Notify::SelectionChanged));
  EXPECT_TRUE(tabs.deleteString(0));
  EXPECT_EQ(tabs.count(), 2);
  d.endDialog(kIdOk);
}

TEST_F(DialogControls, TheListViewKeepsColumnsRowsAndTheirNumbers) {
  ControlsDialog d;
  ASSERT_TRUE(d.create());
  DialogItem list = d.item(kDirections);
  EXPECT_EQ(list.insertColumn(0, "#", 30), 0);
  EXPECT_EQ(list.insertColumn(1, "Direction", 200), 1);
  EXPECT_EQ(list.insertColumn(1, "Time", 50), 1) << "inserted between";
  EXPECT_EQ(list.columnCount(), 3);
  EXPECT_EQ(list.columnWidth(2), 200);
  EXPECT_EQ(list.insertItem(0, "1"), 0);
  list.setItemText(0, 1, "0:05");
  list.setItemText(0, 2, "Turn left onto Main St");
  EXPECT_EQ(list.insertItem(99, "2"), 1) << "past the end appends";
  list.setItemData(1, 4711);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemText(0, 2), "Turn left onto Main St");
  EXPECT_EQ(list.itemData(1), 4711);
  EXPECT_EQ(list.curSel(), -1);
  list.setCurSel(1);
  EXPECT_EQ(list.curSel(), 1);
  EXPECT_EQ(list.text(), "2");
  EXPECT_EQ(list.string(0), "1");
  list.resetContent();
  EXPECT_EQ(list.count(), 0);
  d.endDialog(kIdOk);
}

TEST_F(DialogControls, OwnerDrawnRowsAreMeasuredAndDrawnByTheOwner) {
  ControlsDialog d;
  ASSERT_TRUE(d.create());
  d.show();
  DialogItem list = d.item(kDirections);
  list.insertColumn(0, "Direction", 250);
  list.insertColumn(1, "Km", 40);
  // Two-line instructions are twice as high, as the route dialog's directions are.
  const QStringList rows = {"Start", "Turn left\r\nonto Main St", "Finish"};
  for (const QString& r : rows) list.addString(r);
  std::vector<int> measured;
  list.setMeasureItemHandler([&](int index) {
    measured.push_back(index);
    return rows[index].contains('\n') ? 36 : 18;
  });
  std::map<int, QRect> drawn;
  list.setDrawItemHandler([&](Dc& dc, const DrawItemInfo& item) {
    drawn[item.index] = item.rect;
    // The rectangle is in the list's own pixels, and so are the context's units.
    dc.fillRect({item.rect.left(), item.rect.top(), item.rect.right() + 1, item.rect.bottom() + 1},
                Brush::solid(item.index == 1 ? ColorRef::rgb(255, 0, 0) : colors::white));
  });
  auto* view = static_cast<QTreeWidget*>(list.widget());
  view->viewport()->repaint();
  pumpUntil([&] { return drawn.size() == 3; }, 5000);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].height(), 36);
  EXPECT_EQ(drawn[0].height(), 18);
  EXPECT_EQ(drawn[1].top(), drawn[0].bottom() + 1);
  EXPECT_EQ(drawn[1], list.itemRect(1));
  EXPECT_GE(drawn[1].width(), 290) << "the whole row, across both columns";
  EXPECT_NE(std::find(measured.begin(), measured.end(), 2), measured.end());
  // What the owner drew is what the list shows.
  const QImage shown = view->viewport()->grab().toImage();
  const QPoint mid = drawn[1].center();
  EXPECT_EQ(QColor(shown.pixel(mid)).red(), 255);
  EXPECT_EQ(QColor(shown.pixel(mid)).green(), 0);
  d.endDialog(kIdOk);
}

TEST_F(DialogControls, FixedRowsAskTheHeightOnceForAll) {
  ControlsDialog d;
  ASSERT_TRUE(d.create());
  d.show();
  DialogItem list = d.item(kFixedList);
  for (const char* s : {"1000:mi", "500:mi", "300:mi"}) list.addString(s);
  std::set<int> asked;
  list.setMeasureItemHandler([&](int index) {
    asked.insert(index);
    return 15;
  });
  int draws = 0;
  list.setDrawItemHandler([&](Dc& dc, const DrawItemInfo& item) {
    ++draws;
    dc.textOut(item.rect.left() + 2, item.rect.top(), "x");
  });
  list.widget()->repaint();
  pumpUntil([&] { return draws >= 3; }, 5000);
  EXPECT_EQ(asked, std::set<int>{0});
  EXPECT_EQ(list.itemRect(2).height(), 15);
  EXPECT_EQ(list.itemRect(2).top(), 30);
  d.endDialog(kIdOk);
}

TEST_F(DialogControls, ACustomControlIsMadeByItsClassAndTellsItsDialog) {
  ControlsDialog d;
  ASSERT_TRUE(d.create());
  DialogItem gauge = d.item(kGauge);
  ASSERT_EQ(gauge.kind(), ControlKind::Custom);
  auto* edit = qobject_cast<QLineEdit*>(gauge.widget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry(), d.units().toPixels(QRect(150, 125, 60, 60)));
  edit->setText("42");
  ASSERT_FALSE(d.told.empty());
  EXPECT_EQ(d.told.back(), std::make_pair(kGauge, Notify::Changed));
  EXPECT_EQ(gauge.text(), "42");
  // A class nobody registered still holds its place and id.
  EXPECT_TRUE(d.item(kUnknown).exists());
  EXPECT_TRUE(isControlClassRegistered("speedgauge"));
  EXPECT_FALSE(isControlClassRegistered("NoSuchClass"));
  d.endDialog(kIdOk);
}

// The pickers keep a date and a time to the second, tell a change made by the person (not one made
// by the program), refuse a date they cannot show, and take part in the member exchange.
TEST_F(DialogControls, DateAndTimePickersKeepTheirValuesAndTellChanges) {
  struct PickerDialog : ControlsDialog {
    QDate day{2007, 12, 31};
    QTime clock{23, 59, 59};
    void doDataExchange(DataExchange& dx) override {
      dx.date(kDay, day);
      dx.time(kClock, clock);
    }
  } d;
  ASSERT_TRUE(d.create());
  EXPECT_EQ(d.item(kDay).kind(), ControlKind::DatePicker);
  ASSERT_TRUE(d.updateData(false));
  EXPECT_EQ(d.item(kDay).date(), QDate(2007, 12, 31));
  EXPECT_EQ(d.item(kClock).time(), QTime(23, 59, 59));
  EXPECT_FALSE(d.item(kClock).isEnabled());
  EXPECT_TRUE(d.told.empty()) << "a value set by the program is no change of the person's";

  d.item(kDay).setDate(QDate(1600, 1, 1));  // before the calendar the picker shows
  d.item(kDay).setDate(QDate());
  EXPECT_EQ(d.item(kDay).date(), QDate(2007, 12, 31));

  qobject_cast<QDateEdit*>(d.item(kDay).widget())->setDate(QDate(2008, 1, 1));
  qobject_cast<QTimeEdit*>(d.item(kClock).widget())->setTime(QTime(0, 0, 1));
  ASSERT_EQ(d.told.size(), 2u);
  EXPECT_EQ(d.told[0], std::make_pair(kDay, Notify::Changed));
  EXPECT_EQ(d.told[1], std::make_pair(kClock, Notify::Changed));
  ASSERT_TRUE(d.updateData(true));
  EXPECT_EQ(d.day, QDate(2008, 1, 1));
  EXPECT_EQ(d.clock, QTime(0, 0, 1));
  EXPECT_EQ(d.item(kDay).text(), "1/1/2008");
  d.endDialog(kIdOk);
}

}  // namespace

namespace {

// A drop-down list whose list never opened tells no close-up, also when its window goes while
// shown (Qt hides the list of every box of a closing window; the dialog is half gone by then).
TEST_F(DialogControls, ADropDownThatNeverOpenedTellsNoCloseUp) {
  DialogTemplate t;
  t.resourceId = 901;
  t.caption = "Areas";
  t.size = QSize(120, 60);
  t.controls = {{1072, ControlKind::ComboBox, "", kStyleNone, QRect(5, 5, 100, 60)}};
  std::vector<std::pair<int, Notify>> told;
  {
    struct Told : Dialog {
      std::vector<std::pair<int, Notify>>& log;
      Told(DialogTemplate t, std::vector<std::pair<int, Notify>>& l) : Dialog(std::move(t)), log(l) {}
      bool onCommand(int id, Notify code) override {
        log.push_back({id, code});
        return true;
      }
    } d(t, told);
    ASSERT_TRUE(d.create());
    d.item(1072).addString("home");
  }  // destroyed while shown
  EXPECT_TRUE(told.empty());
}

}  // namespace

namespace {

// The close-up of a drop-down list comes once the choice is made: the dialog reads the entry the
// person picked (with the mouse or the keyboard) as the selection, not the one before.
TEST_F(DialogControls, ACloseUpSeesTheEntryJustChosen) {
  DialogTemplate t;
  t.resourceId = 902;
  t.caption = "Ports";
  t.size = QSize(120, 60);
  t.controls = {{1121, ControlKind::ComboBox, "", kStyleNone, QRect(5, 5, 100, 120)}};
  struct Seen : Dialog {
    std::vector<QString> atCloseUp;
    explicit Seen(DialogTemplate t) : Dialog(std::move(t)) {}
    bool onCommand(int id, Notify code) override {
      if (id == 1121 && code == Notify::CloseUp) {
        auto list = item(1121);
        atCloseUp.push_back(list.curSel() >= 0 ? list.string(list.curSel()) : QStringLiteral("(none)"));
      }
      return true;
    }
  } d(t);
  ASSERT_TRUE(d.create());
  d.show();
  auto list = d.item(1121);
  for (int n = 1; n <= 5; ++n) list.addString(QString("COM%1").arg(n));
  auto* box = qobject_cast<QComboBox*>(list.widget());
  ASSERT_NE(box, nullptr);

  // The mouse: open the list and click the third entry.
  box->showPopup();
  QAbstractItemView* view = box->view();
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
  const QRect third = view->visualRect(view->model()->index(2, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
  ASSERT_TRUE(QTest::qWaitFor([&d] { return !d.atCloseUp.empty(); }, 5000));
  EXPECT_EQ(d.atCloseUp.back(), "COM3");

  // The keyboard: open, one down, Enter.
  box->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&d] { return d.atCloseUp.size() == 2; }, 5000));
  EXPECT_EQ(d.atCloseUp.back(), "COM4");
  d.endDialog(kIdOk);
}

}  // namespace
