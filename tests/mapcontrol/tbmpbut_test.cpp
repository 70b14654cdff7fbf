// The picture-button grid: selection by keys, accelerators, toggling, collapse and dragging.
#include "mapcontrol/widgets/tbmpbut.h"

#include <gtest/gtest.h>

#include "platform/gui/beep.h"
#include "widgettest.h"

using mapcontrol::TBmpBut;
using namespace widgettest;

namespace {

struct Grid {
  TBmpBut grid;
  std::vector<int> changes;
  Grid(int items, int cols, int rows = 1) {
    std::vector<std::string> texts;
    for (int i = 0; i < items; ++i) texts.push_back(std::to_string(i));
    grid.setItems(texts);
    grid.setCols(cols);
    grid.setRows(rows);
    grid.Onchange = [this](QWidget*) { changes.push_back(grid.Itemindex()); };
  }
  // The centre of item k's cell.
  QPoint centre(int k) const {
    const platform::Rect r = grid.cellRect(k);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

}  // namespace

TEST(TBmpButKeys, ArrowsWrapOverTheItemsInAnyNumberOfColumns) {
  struct Case {
    int cols;
    int rows;
    int start;
    int key;
    int expected;
  } cases[] = {
      // four items in one row of four
      {4, 1, 3, Qt::Key_Right, 0}, {4, 1, 0, Qt::Key_Left, 3}, {4, 1, 2, Qt::Key_Down, 2},
      {4, 1, 1, Qt::Key_Up, 1},    {4, 1, 2, Qt::Key_Home, 0}, {4, 1, 0, Qt::Key_End, 3},
      {4, 1, -1, Qt::Key_Right, 0},
      // four items in rows of three
      {3, 2, 1, Qt::Key_Down, 0},  {3, 2, 0, Qt::Key_Up, 1},   {3, 2, 1, Qt::Key_Up, 2},
      {3, 2, 2, Qt::Key_Space, 1}, {3, 2, 3, Qt::Key_Right, 0}, {3, 2, 0, Qt::Key_Left, 3},
      // more columns than items: Up stays within the items
      {6, 1, 0, Qt::Key_Up, 2},    {6, 1, 1, Qt::Key_Up, 3},   {9, 1, 0, Qt::Key_Up, 3},
  };
  for (const Case& c : cases) {
    Grid g(4, c.cols, c.rows);
    g.grid.setItemindex(c.start);
    g.changes.clear();
    key(&g.grid, c.key);
    EXPECT_EQ(g.grid.Itemindex(), c.expected) << "cols " << c.cols << " from " << c.start << " key " << c.key;
    EXPECT_EQ(g.changes.size(), c.expected != c.start ? 1u : 0u);
  }
  Grid empty(0, 4);
  key(&empty.grid, Qt::Key_Right);
  EXPECT_EQ(empty.grid.Itemindex(), -1);
}

TEST(TBmpButKeys, AcceleratorsComeFromTheAmpersandOfEveryItem) {
  TBmpBut grid;
  grid.setCols(4);
  grid.setItems({"10", "&25", "50", "100"});
  EXPECT_EQ(grid.accelerators(), "*2**");
  platform::resetBeeps();
  key(&grid, Qt::Key_2, "2");
  EXPECT_EQ(grid.Itemindex(), 1);
  EXPECT_EQ(platform::beepCount(), 1);
  key(&grid, Qt::Key_7, "7");  // no item: only the beep of a typed character
  EXPECT_EQ(grid.Itemindex(), 1);
  EXPECT_EQ(platform::beepCount(), 2);

  grid.setItems({"R&&D", "&north", "&South", "a&"});
  EXPECT_EQ(grid.accelerators(), "*NS*");
  key(&grid, Qt::Key_N, "n");
  EXPECT_EQ(grid.Itemindex(), 1);

  // An accelerator for every item, however many.
  std::vector<std::string> many;
  for (int i = 0; i < 50; ++i) many.push_back(i == 45 ? "&Z" : "item");
  grid.setItems(many);
  ASSERT_EQ(grid.accelerators().size(), 50u);
  key(&grid, Qt::Key_Z, "z");
  EXPECT_EQ(grid.Itemindex(), 45);
}

TEST(TBmpButKeys, TheDialogsAcceleratorSearchesOnFromTheSelection) {
  QWidget form;
  auto* grid = new TBmpBut(&form);
  grid->setCols(4);
  grid->setItems({"&Alpha", "&Beta", "&Again", "Gamma"});
  ASSERT_TRUE(showActive(&form));
  grid->setItemindex(0);
  EXPECT_TRUE(grid->dialogChar(U'a'));
  EXPECT_EQ(grid->Itemindex(), 2);  // the next "A" after the selection
  EXPECT_TRUE(grid->dialogChar(U'A'));
  EXPECT_EQ(grid->Itemindex(), 0);  // cyclically
  EXPECT_FALSE(grid->dialogChar(U'g'));
  grid->hide();
  EXPECT_FALSE(grid->dialogChar(U'b'));
}

TEST(TBmpButToggle, ItemindexFlipsTheItemsBitAndRaisesNothing) {
  Grid g(4, 4);
  g.grid.setToggle(true);
  g.grid.setItemindex(2);
  EXPECT_EQ(g.grid.Mask(), 4u);
  g.grid.setItemindex(2);
  EXPECT_EQ(g.grid.Mask(), 0u);
  EXPECT_TRUE(g.changes.empty());
  g.grid.setMask(0b1010);
  EXPECT_TRUE(g.grid.isDown(1));
  EXPECT_TRUE(g.grid.isDown(3));
  EXPECT_FALSE(g.grid.isDown(0));
  // Items beyond the 32 bits of Mask keep bits of their own.
  g.grid.setItemindex(40);
  EXPECT_TRUE(g.grid.isDown(40));
  EXPECT_EQ(g.grid.Mask(), 0b1010u);
  g.grid.setItemindex(-1);
  EXPECT_EQ(g.grid.Mask(), 0b1010u);
  // Enter flips the current item and tells the owner.
  int enters = 0;
  g.grid.OnEnterKey = [&](QWidget*) { ++enters; };
  g.grid.setItemindex(0);
  key(&g.grid, Qt::Key_Return);
  EXPECT_EQ(enters, 1);
  EXPECT_FALSE(g.grid.isDown(0));
  // A press on a cell without an item flips nothing.
  Grid three(3, 4);
  three.grid.setToggle(true);
  three.grid.setItemindex(1);
  press(&three.grid, three.centre(3));
  release(&three.grid, three.centre(3));
  EXPECT_EQ(three.grid.Mask(), 2u);
  // Without toggle mode Mask cannot be written.
  Grid plain(4, 4);
  plain.grid.setMask(3);
  EXPECT_EQ(plain.grid.Mask(), 0u);
}

TEST(TBmpButMouse, APressSelectsAndMakesTheGridStickyADragFollows) {
  Grid g(4, 4);
  EXPECT_EQ(g.grid.width(), 4 * 44 + 1);
  EXPECT_EQ(g.grid.height(), 44 + 1);
  EXPECT_FALSE(g.grid.Sticky());
  platform::resetBeeps();
  press(&g.grid, g.centre(1));
  EXPECT_TRUE(g.grid.Sticky());
  EXPECT_EQ(platform::beepCount(), 1);
  move(&g.grid, g.centre(3));
  move(&g.grid, QPoint(g.grid.width() + 20, 5));  // off the grid: the selection stays
  release(&g.grid, g.centre(3));
  EXPECT_EQ(g.changes, (std::vector<int>{1, 3}));
  EXPECT_FALSE(g.grid.Collapse());
}

TEST(TBmpButMouse, ACollapsedGridOpensWhileHeldAndClosesOnTheItemUnderThePointer) {
  Grid g(4, 4);
  g.grid.setItemindex(2);
  g.grid.setCollapse(true);
  g.changes.clear();
  EXPECT_EQ(g.grid.width(), 44 + 1);
  press(&g.grid, QPoint(10, 10));
  EXPECT_FALSE(g.grid.Collapse());
  EXPECT_EQ(g.grid.width(), 4 * 44 + 1);
  EXPECT_EQ(g.grid.Itemindex(), 0);  // the pointer is over the first cell of the open grid
  move(&g.grid, g.centre(3));
  EXPECT_EQ(g.grid.Itemindex(), 3);
  release(&g.grid, g.centre(3));
  EXPECT_TRUE(g.grid.Collapse());
  EXPECT_EQ(g.grid.width(), 44 + 1);
  EXPECT_EQ(g.changes, (std::vector<int>{0, 3}));
}

TEST(TBmpButMouse, TheGroupFrameTakesItsMarginsAndPressesOnItSelectNothing) {
  Grid g(4, 2, 2);
  g.grid.setGroupon(true);
  g.grid.setCaption("Pattern");
  const platform::Rect area = g.grid.gridArea();
  EXPECT_EQ(g.grid.width(), 2 * 44 + 12 + 1);
  EXPECT_GT(area.top, 8);
  EXPECT_EQ(area.left, 5);
  press(&g.grid, QPoint(2, 2));
  release(&g.grid, QPoint(2, 2));
  EXPECT_EQ(g.grid.Itemindex(), -1);
  EXPECT_FALSE(g.grid.Sticky());
  press(&g.grid, g.centre(3));
  release(&g.grid, g.centre(3));
  EXPECT_EQ(g.grid.Itemindex(), 3);
}
