// The colour box: the nearest cell to a colour, the cell index, the size switch and the mouse.
#include "mapcontrol/widgets/tclrbox.h"

#include <gtest/gtest.h>

#include "widgettest.h"

using mapcontrol::Tclrbox;
using namespace widgettest;

namespace {

struct Box {
  Tclrbox box;
  int changes = 0;
  int clicks = 0;
  explicit Box(bool big) {
    box.setBig(big);
    box.resize(big ? 14 * 16 + 1 : 8 * 12 + 1, big ? 4 * 16 + 1 : 2 * 12 + 1);
    box.Onchange = [this](QWidget*) { ++changes; };
    box.onclick = [this](QWidget*) { ++clicks; };
  }
  QPoint centre(int cell) const {
    const platform::Rect r = box.cellRect(cell);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

}  // namespace

TEST(TclrboxValue, AColourSnapsToTheNearestCellAndTheSelectedCellRaisesNothing) {
  struct Case {
    bool big;
    uint32_t given;
    int cell;
    uint32_t value;
  } cases[] = {
      {false, 0x0000FE, 13, 0x0000FF},  // nearest: pure red
      {false, 0x400000, 1, 0x000000},   // equally far from $000000 and $800000: the first wins
      {false, 0xC0C0C1, 8, 0xC0C0C0},
      {true, 0x00FFFF, 23, 0x00FFFF},   // yellow, the road options' highlight colour
      {true, 0x9F9F9F, 16, 0xA1A1A1},
      {true, 0x010101, 44, 0x000000},
  };
  for (const Case& c : cases) {
    Box b(c.big);
    b.box.setValue(c.given);
    EXPECT_EQ(b.box.Cindex(), c.cell) << std::hex << c.given;
    EXPECT_EQ(b.box.value(), c.value) << std::hex << c.given;
    EXPECT_EQ(b.changes, 1);
    // The selected cell's colour, or a colour nearest to it, raises nothing and is kept as given.
    b.box.setValue(c.value);
    b.box.setValue(c.given);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.box.value(), c.given);
    EXPECT_EQ(b.box.Cindex(), c.cell);
  }
}

TEST(TclrboxValue, AnExactMatchEndsTheSearch) {
  Box b(true);
  for (int cell : {1, 15, 29, 44, 56}) {
    int compared = 0;
    EXPECT_EQ(b.box.nearestCell(Tclrbox::kBigColours[size_t(cell - 1)], &compared), cell);
    EXPECT_EQ(compared, cell);
  }
  int compared = 0;
  b.box.nearestCell(0x123456, &compared);
  EXPECT_EQ(compared, 56);
}

TEST(TclrboxIndex, CindexTakesNoneOrACellOfTheCurrentSize) {
  struct Case {
    bool big;
    int index;
    bool taken;
  } cases[] = {
      {true, -1, false}, {true, 57, false}, {true, 56, true}, {true, 1, true},
      {false, 17, false}, {false, 16, true}, {false, 0, true}, {true, -100, false},
  };
  for (const Case& c : cases) {
    Box b(c.big);
    b.box.setCindex(5);
    const uint32_t before = b.box.value();
    b.changes = 0;
    EXPECT_EQ(b.box.setCindex(c.index), c.taken) << c.index;
    EXPECT_EQ(b.box.Cindex(), c.taken ? c.index : 5) << c.index;
    if (c.taken && c.index > 0) {
      EXPECT_EQ(b.box.value(), b.box.cellColour(c.index));
      EXPECT_EQ(b.changes, c.index != 5 ? 1 : 0);
    } else {
      EXPECT_EQ(b.box.value(), before) << "no cell: the value stays";
      EXPECT_EQ(b.changes, 0);
    }
  }
}

TEST(TclrboxIndex, SwitchingToTheSmallBoxClearsASelectionBeyondItsCells) {
  Box b(true);
  b.box.setCindex(20);
  b.box.setBig(false);
  EXPECT_EQ(b.box.Cindex(), 0);
  b.box.setBig(true);
  b.box.setCindex(5);
  b.box.setBig(false);
  EXPECT_EQ(b.box.Cindex(), 5);
}

TEST(TclrboxMouse, PressDragAndReleasePickTheCellUnderThePointer) {
  Box b(true);
  press(&b.box, b.centre(3));
  move(&b.box, b.centre(4));
  move(&b.box, b.centre(4) + QPoint(2, 1));  // the same cell again: nothing new
  move(&b.box, b.centre(18));
  release(&b.box, b.centre(18));
  EXPECT_EQ(b.box.Cindex(), 18);
  EXPECT_EQ(b.box.value(), Tclrbox::kBigColours[17]);
  EXPECT_EQ(b.changes, 3);
  EXPECT_EQ(b.clicks, 1);
  // Points off the box are clamped into the grid.
  press(&b.box, QPoint(-40, 900));
  release(&b.box, QPoint(-40, 900));
  EXPECT_EQ(b.box.Cindex(), 43);
}

TEST(TclrboxMouse, OrientOneTurnsTheBoxOnItsSide) {
  Tclrbox box;
  box.setOrient(1);
  box.resize(4 * 16 + 1, 14 * 16 + 1);
  EXPECT_EQ(box.cellWidth(), 16);
  EXPECT_EQ(box.cellHeight(), 16);
  // Screen column 1, row 0 is logical row 1, column 0: cell 15.
  EXPECT_EQ(box.cellAt(20, 5), 15);
  EXPECT_EQ(box.cellRect(15).left, 16);
  EXPECT_EQ(box.cellRect(15).top, 0);
  EXPECT_EQ(box.cellAt(5, 20), 2);
  // A tiny box keeps cells of at least 4 pixels.
  box.resize(10, 10);
  EXPECT_EQ(box.cellWidth(), 4);
  EXPECT_EQ(box.cellHeight(), 4);
}
