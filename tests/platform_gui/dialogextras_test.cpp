// What the map control's forms add to the dialogs: a header of resizable sections, the masked
// edit, hover over list rows, tab pages, a borderless window dragged by its caption strip and a
// tool window that stays on top.
#include <QListWidget>

#include <gtest/gtest.h>

#include "guitestapp.h"
#include "platform/gui/dialog.h"
#include "platform/gui/headerbar.h"
#include "platform/gui/listhover.h"
#include "platform/gui/maskededit.h"
#include "platform/gui/tabpages.h"
#include "platform/gui/toolwindow.h"

using namespace platform;

namespace {

constexpr int kHeader = 10, kPhone = 11, kA = 12, kB = 13, kC = 14;

class ExtrasDialog : public Dialog {
 public:
  ExtrasDialog() : Dialog(make()) {}
  std::vector<std::pair<int, Notify>> told;

 protected:
  bool onCommand(int id, Notify code) override {
    told.push_back({id, code});
    return true;
  }

 private:
  static DialogTemplate make() {
    HeaderBar::registerClass();
    MaskedEdit::registerClass();
    DialogTemplate t;
    t.caption = "Extras";
    t.size = QSize(200, 120);
    t.controls = {{kHeader, ControlKind::Custom, HeaderBar::kClassName, kStyleNone, QRect(5, 5, 190, 12)},
                  {kPhone, ControlKind::Custom, MaskedEdit::kClassName, kStyleNone, QRect(5, 20, 120, 12)},
                  {kA, ControlKind::Static, "a", kStyleNone, QRect(5, 40, 40, 10)},
                  {kB, ControlKind::Static, "b", kStyleNone, QRect(5, 55, 40, 10)},
                  {kC, ControlKind::Static, "c", kStyleNone, QRect(5, 70, 40, 10)}};
    return t;
  }
};

class DialogExtras : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { guiApp(); }
};

TEST_F(DialogExtras, HeaderSectionsTheirEdgesAndResizing) {
  ExtrasDialog d;
  HeaderBar* h = HeaderBar::of(d.item(kHeader));
  ASSERT_TRUE(h);
  h->setSections({"#", "Street", "Block"}, {24, 112});
  EXPECT_EQ(h->sectionCount(), 3);
  EXPECT_EQ(h->sectionText(1), "Street");
  EXPECT_EQ(h->sectionWidth(1), 112);
  EXPECT_EQ(h->sectionWidth(2), 0) << "a missing width is 0";
  EXPECT_EQ(h->sectionLeft(2), 136);
  EXPECT_EQ(h->sectionLeft(9), 136) << "past the last: the total";
  std::vector<std::pair<int, int>> sized;
  h->onSizing = [&](int s, int w) { sized.emplace_back(s, w); };
  h->resizeSection(0, 30);  // what a drag of its right edge does
  h->setSectionWidth(2, 56);
  EXPECT_EQ(sized, (std::vector<std::pair<int, int>>{{0, 30}, {2, 56}}));
  EXPECT_EQ(h->sectionLeft(2), 142);
  EXPECT_EQ(d.told, (std::vector<std::pair<int, Notify>>{{kHeader, Notify::Changed}, {kHeader, Notify::Changed}}));
  h->setSectionText(2, "Province");
  EXPECT_EQ(h->sectionText(2), "Province");
  h->setSectionWidth(7, 10);  // no such section: nothing
  EXPECT_EQ(sized.size(), 2u);
}

TEST_F(DialogExtras, MaskedEditKeepsItsCharactersInPlace) {
  ExtrasDialog d;
  MaskedEdit* e = MaskedEdit::of(d.item(kPhone));
  ASSERT_TRUE(e);
  e->setEditMask("!( 000 )  999 - 9999;1;_");
  EXPECT_EQ(MaskedEdit::toQtMask("!( 000 )  999 - 9999;1;_"), "( 999 )  000 - 0000");
  EXPECT_EQ(e->maskedText(), "( ___ )  ___ - ____");
  EXPECT_FALSE(e->complete());
  e->setText("510");
  EXPECT_EQ(e->maskedText(), "( 510 )  ___ - ____");
  EXPECT_TRUE(e->complete()) << "the exchange and number may stay blank";
  e->setText("5104441234");
  EXPECT_EQ(e->maskedText(), "( 510 )  444 - 1234");
  EXPECT_EQ(e->maskedText().mid(2, 3), "510");
  EXPECT_EQ(e->maskedText().mid(9, 3), "444");
  EXPECT_EQ(e->savedText(), "( 510 )  444 - 1234");
  e->setText("51a0");
  EXPECT_EQ(e->maskedText().mid(2, 3), "510") << "letters are refused";
  // Without literals in the saved text, and letters in their own positions.
  e->setEditMask("LL-00;0;*");
  e->setText("CA12");
  EXPECT_EQ(e->maskedText(), "CA-12");
  EXPECT_EQ(e->savedText(), "CA12");
  EXPECT_EQ(e->blankChar(), '*');
  EXPECT_FALSE(e->keepsLiterals());
  EXPECT_EQ(MaskedEdit::toQtMask("\\0a9;1;_"), "\\0n0") << "a backslash makes a literal";
}

TEST_F(DialogExtras, MaskedEditDropsEscapedLiteralsByPositionNotByMaskCharacter) {
  // An escaped literal takes two characters of the mask and a Qt command character as a literal
  // takes two of Qt's, yet each fills one shown position.
  struct Case {
    const char* mask;
    const char* typed;
    const char* shown;
    const char* saved;
  };
  const Case cases[] = {
      {"\\L#00;0;_", "12", "L#12", "12"},
      {"\\L#00;1;_", "12", "L#12", "L#12"},
      {"\\L#00;0;_", "1", "L#1_", "1 "},
      {"!0\\0x0;0;*", "57", "50x7", "57"},
      {"!0\\0x0;0;*", "5", "50x*", "5 "},
  };
  for (const Case& c : cases) {
    MaskedEdit e(QString::fromUtf8(c.mask));
    e.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(e.maskedText(), QString::fromUtf8(c.shown)) << c.mask << " " << c.typed;
    EXPECT_EQ(e.savedText(), QString::fromUtf8(c.saved)) << c.mask << " " << c.typed;
  }
}

TEST_F(DialogExtras, HoverTellsTheRowUnderThePointerOnce) {
  QListWidget list;
  list.resize(100, 100);
  for (int i = 0; i < 5; ++i) list.addItem(QString::number(i));
  list.show();
  std::vector<std::pair<int, Qt::KeyboardModifiers>> told;
  ListHover* hover = ListHover::attach(&list, [&](int row, Qt::KeyboardModifiers m) { told.emplace_back(row, m); });
  ASSERT_TRUE(hover);
  const int h = list.visualItemRect(list.item(0)).height();
  hover->pointerAt(QPoint(5, h / 2), Qt::NoModifier);
  hover->pointerAt(QPoint(8, h / 2 + 1), Qt::NoModifier);  // the same row: nothing new
  hover->pointerAt(QPoint(5, h * 2 + h / 2), Qt::ShiftModifier);
  hover->pointerAt(QPoint(5, 99), Qt::NoModifier);  // below the rows
  hover->pointerLeft();
  const std::vector<std::pair<int, Qt::KeyboardModifiers>> want = {
      {0, Qt::NoModifier}, {2, Qt::ShiftModifier}, {-1, Qt::NoModifier}};
  EXPECT_EQ(told, want);
  EXPECT_EQ(hover->hoveredRow(), -1);
}

TEST_F(DialogExtras, TabPagesShowTheirControlsOnly) {
  ExtrasDialog d;
  TabPages pages;
  EXPECT_EQ(pages.addPage({kA}), 0);
  EXPECT_EQ(pages.addPage({kB, kC}), 1);
  pages.show(d, 1);
  EXPECT_FALSE(d.item(kA).isShown());
  EXPECT_TRUE(d.item(kB).isShown());
  EXPECT_TRUE(d.item(kC).isShown());
  pages.keepHidden(d, kC, true);
  EXPECT_FALSE(d.item(kC).isShown());
  pages.show(d, 0);
  pages.show(d, 1);
  EXPECT_FALSE(d.item(kC).isShown()) << "kept hidden across page changes";
  pages.keepHidden(d, kC, false);
  EXPECT_TRUE(d.item(kC).isShown());
  EXPECT_TRUE(d.item(kHeader).isShown()) << "controls on no page are left alone";
  pages.show(d, 5);
  EXPECT_EQ(pages.current(), 1);
}

TEST_F(DialogExtras, CaptionStripsMoveTheirWindowAndToolWindowsStayOnTop) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setGeometry(100, 100, 200, 150);
  QWidget strip(&window);
  strip.setGeometry(0, 0, 200, 20);
  CaptionDrag* drag = CaptionDrag::attach(&strip, [](const QPoint& p) { return p.x() < 150; });
  ASSERT_TRUE(drag);
  EXPECT_FALSE(drag->begin(QPoint(180, 5), QPoint(280, 105))) << "outside the caption part";
  EXPECT_FALSE(drag->dragging());
  ASSERT_TRUE(drag->begin(QPoint(20, 5), QPoint(120, 105)));
  drag->moveTo(QPoint(150, 140));
  EXPECT_EQ(window.pos(), QPoint(130, 135));
  drag->end();
  drag->moveTo(QPoint(0, 0));
  EXPECT_EQ(window.pos(), QPoint(130, 135)) << "no move after the release";

  QWidget tool;
  tool.setGeometry(10, 20, 120, 80);
  makeToolWindow(&tool, true);
  EXPECT_TRUE(isOnTop(&tool));
  EXPECT_TRUE(tool.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(tool.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(tool.geometry(), QRect(10, 20, 120, 80));
  makeToolWindow(&tool, false);
  EXPECT_FALSE(isOnTop(&tool));
}

}  // namespace
