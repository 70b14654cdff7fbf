// The main frame's bars and placement: pane widths of n blanks, the tool bar's order and glyphs,
// and maximise, minimise and restore as asked and as reported.
#include <QFontMetrics>
#include <QLabel>
#include <QToolBar>

#include "frametest.h"
#include "platform/draw/imagecompare.h"

using namespace platform;
using namespace showcase;

namespace {

class Bars : public FrameTest {};

TEST_F(Bars, StatusPanesAreAsWideAsTheirBlanksAndTheMessagePaneTakesTheRest) {
  StatusBar& bar = frame->statusBar();
  // The viewer's panes: 13, 21, 24 and 48 blanks, and 34 more with data cutting.
  bar.setPanes({StatusPane::blanks(1, 13), StatusPane::blanks(2, 21), StatusPane::blanks(3, 24),
                StatusPane::blanks(4, 48), StatusPane::blanks(5, 34)});
  ASSERT_EQ(bar.paneCount(), 6);
  const QFontMetrics m(bar.font());
  const int blanks[] = {13, 21, 24, 48, 34};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(bar.paneWidth(i), m.horizontalAdvance(QString(blanks[i - 1], ' '))) << "pane " << i;
    EXPECT_GE(bar.paneLabel(i)->width(), bar.paneWidth(i));
    EXPECT_EQ(bar.paneId(i), i);
  }
  EXPECT_GT(bar.paneWidth(4), bar.paneWidth(3));
  EXPECT_EQ(bar.indexOf(3), 3);
  EXPECT_EQ(bar.indexOf(99), -1);
  bar.setPaneText(2, "37.5 mph");
  EXPECT_EQ(bar.paneText(2), "37.5 mph");
  bar.setPaneText(0, "Loading");
  EXPECT_EQ(bar.message(), "Loading");
  frame->resize(1200, 700);
  pumpEvents();
  const int fixed = bar.paneLabel(1)->width();
  frame->resize(900, 700);
  pumpEvents();
  EXPECT_EQ(bar.paneLabel(1)->width(), fixed) << "only the message pane gives way";
}

TEST_F(Bars, TheToolBarKeepsItsOrderSeparatorsAndGlyphs) {
  // The viewer's tool bar: 24 buttons with separators after the 2nd, 4th, 6th, 7th, 8th, 13th,
  // 20th and 23rd.
  const std::vector<int> buttons = {57601, 32856, 32867, 32875, 32840, 32857, 57604, 57607,
                                    32798, 32797, 32791, 32792, 32796, 32829, 32794, 32795,
                                    32807, 32806, 32808, 32809, 32814, 32834, 32848, 32852};
  const std::set<int> separatorAfter = {2, 4, 6, 7, 8, 13, 20, 23};
  ToolBarTemplate t;
  t.resourceId = 128;
  for (size_t i = 0; i < buttons.size(); ++i) {
    t.buttons.push_back(buttons[i]);
    if (separatorAfter.count(int(i) + 1)) t.buttons.push_back(0);
  }
  // Glyph n is a 16 by 16 square of grey level n * 10, so each button's glyph can be told.
  t.glyphs = QImage(16 * int(buttons.size()), 16, QImage::Format_RGB32);
  for (int n = 0; n < int(buttons.size()); ++n) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) t.glyphs.setPixel(16 * n + x, y, qRgb(n * 10, n * 10, n * 10));
  }
  ToolBar& bar = frame->addToolBar(t, "Viewer");
  EXPECT_EQ(bar.layout(), t.buttons);
  int separators = 0;
  for (int id : bar.layout()) separators += id == 0;
  EXPECT_EQ(separators, 8);
  for (int n = 0; n < int(buttons.size()); ++n) {
    const QImage g = bar.glyph(buttons[size_t(n)]);
    ASSERT_EQ(g.size(), QSize(16, 16));
    EXPECT_EQ(qRed(g.pixel(7, 7)), n * 10) << "glyph of " << buttons[size_t(n)];
  }
  EXPECT_EQ(bar.widget()->iconSize(), QSize(16, 16));
  // A button nobody serves is grey; Open is the application's.
  frame->updateCommandUi();
  EXPECT_TRUE(bar.action(57601)->isEnabled());
  EXPECT_FALSE(bar.action(32856)->isEnabled());
  EXPECT_EQ(frame->toolBarCount(), 2);
}

TEST_F(Bars, TheShowcaseGlyphsAreDrawnThroughTheDeviceContext) {
  const ToolBarTemplate t = toolBarTemplate();
  ToolBar* bar = frame->toolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->layout(), t.buttons);
  // The New glyph: a white page framed in black on the grey ground.
  const QImage page = bar->glyph(cmd::kFileNew);
  EXPECT_EQ(page.pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(page.pixel(3, 8) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(page.pixel(0, 8) & 0xFFFFFF, 0xC0C0C0u);
}

class Placement : public FrameTest {
 protected:
  struct Recorder : ShowcaseFrame {
    std::vector<ShowState> seen;
    void onShowStateChanged(ShowState s) override { seen.push_back(s); }
  };
};

TEST_F(Placement, MaximiseMinimiseAndRestoreRoundTripWithTheRestoredRectangle) {
  Recorder w;
  const QRect restored(60, 50, 640, 480);
  w.setPlacement({ShowState::Normal, restored});
  w.show();
  pumpEvents();
  EXPECT_EQ(w.placement(), (WindowPlacement{ShowState::Normal, restored}));
  EXPECT_EQ(w.geometry(), restored);

  w.setShowState(ShowState::Maximized);
  pumpEvents();
  EXPECT_EQ(w.showState(), ShowState::Maximized);
  EXPECT_EQ(w.restoredGeometry(), restored) << "maximising keeps the rectangle to restore to";

  w.setShowState(ShowState::Minimized);
  pumpEvents();
  EXPECT_EQ(w.showState(), ShowState::Minimized);
  EXPECT_EQ(w.restoredGeometry(), restored);

  w.setShowState(ShowState::Normal);
  pumpEvents();
  EXPECT_EQ(w.showState(), ShowState::Normal);
  EXPECT_EQ(w.geometry(), restored);
  EXPECT_EQ(w.seen, (std::vector<ShowState>{ShowState::Maximized, ShowState::Minimized, ShowState::Normal}));

  // A new rectangle while restored is remembered; asking for a maximised start keeps it.
  const QRect moved(100, 90, 500, 400);
  w.setGeometry(moved);
  pumpEvents();
  EXPECT_EQ(w.restoredGeometry(), moved);
  w.setPlacement({ShowState::Maximized, moved});
  pumpEvents();
  EXPECT_EQ(w.placement(), (WindowPlacement{ShowState::Maximized, moved}));
}

TEST_F(Placement, SystemCommandsPostedToTheFrameChangeItsState) {
  Recorder w;
  w.setPlacement({ShowState::Normal, QRect(10, 10, 400, 300)});
  w.show();
  pumpEvents();
  struct Case {
    uintptr_t command;
    ShowState expected;
  };
  for (const Case& c : {Case{kScMaximize, ShowState::Maximized}, Case{kScRestore, ShowState::Normal},
                        Case{kScMinimize, ShowState::Minimized}, Case{kScRestore, ShowState::Normal}}) {
    ASSERT_TRUE(w.post(kSysCommandMessage, c.command, 0));
    Window::dispatchPending();
    pumpEvents();
    EXPECT_EQ(w.showState(), c.expected) << std::hex << c.command;
  }
  EXPECT_EQ(w.geometry(), QRect(10, 10, 400, 300));
}

}  // namespace
