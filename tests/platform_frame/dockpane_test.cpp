// Docking panes: a pane moves with its state between dock areas and a floating window of its
// own, dragged by its own strips with a rubber band, docking when dropped near a dock target.
#include <QLineEdit>
#include <QRubberBand>
#include <QTest>
#include <QToolBar>

#include "frametest.h"

using namespace platform;
using namespace showcase;

namespace {

class Docking : public FrameTest {
 protected:
  DockPane& pane() { return frame->toolBar()->pane(); }
  QPoint areaTopLeft(DockSide side) { return frame->dockArea(side).mapToGlobal(QPoint(0, 0)); }
};

TEST_F(Docking, TheToolBarDocksOnEverySideAndRunsAlongIt) {
  struct Case {
    DockSide side;
    Qt::Orientation orientation;
  };
  for (const Case& c : {Case{DockSide::Left, Qt::Vertical}, Case{DockSide::Bottom, Qt::Horizontal},
                        Case{DockSide::Right, Qt::Vertical}, Case{DockSide::Top, Qt::Horizontal}}) {
    pane().dock(frame->dockArea(c.side));
    pumpEvents();
    EXPECT_EQ(pane().state(), DockPane::State::Docked);
    EXPECT_EQ(pane().area(), &frame->dockArea(c.side));
    EXPECT_EQ(frame->dockArea(c.side).panes(), std::vector<DockPane*>{&pane()});
    EXPECT_EQ(frame->toolBar()->widget()->orientation(), c.orientation);
    EXPECT_TRUE(frame->toolBar()->widget()->isVisible());
  }
  EXPECT_TRUE(frame->dockArea(DockSide::Left).panes().empty());
}

TEST_F(Docking, FloatingAndDockingAgainKeepTheContentAndItsState) {
  // A pane of the frame's own with an edit field in it.
  auto* edit = new QLineEdit();
  DockPane p("Route", edit, frame);
  p.addDockTarget(&frame->dockArea(DockSide::Right));
  p.dock(frame->dockArea(DockSide::Right));
  edit->setText("Main Street");
  const QPoint where = frame->mapToGlobal(QPoint(200, 150));
  p.floatAt(where);
  pumpEvents();
  ASSERT_EQ(p.state(), DockPane::State::Floating);
  ASSERT_NE(p.floatingWindow(), nullptr);
  EXPECT_EQ(p.floatingWindow()->geometry().topLeft(), where);
  EXPECT_EQ(p.floatingWindow()->windowFlags() & Qt::Tool, Qt::Tool);
  EXPECT_EQ(p.floatingWindow()->parentWidget(), frame) << "owned by the frame";
  EXPECT_EQ(edit->window(), p.floatingWindow());
  EXPECT_EQ(edit->text(), "Main Street");
  p.dock(frame->dockArea(DockSide::Right));
  pumpEvents();
  EXPECT_EQ(p.floatingWindow(), nullptr);
  EXPECT_EQ(edit->window(), frame);
  EXPECT_EQ(edit->text(), "Main Street");
  // Hidden and shown again, it comes back where it was.
  p.setVisible(false);
  EXPECT_FALSE(edit->isVisible());
  p.setVisible(true);
  EXPECT_EQ(p.state(), DockPane::State::Docked);
  EXPECT_TRUE(edit->isVisible());
}

TEST_F(Docking, ADragShowsARubberBandAndTheDropDecides) {
  pumpEvents();
  const QRect start = pane().globalGeometry();
  ASSERT_FALSE(start.isEmpty());
  const QPoint grab = start.topLeft() + QPoint(3, 5);

  // Shorter than 4 pixels both ways: nothing changes.
  pane().beginDrag(grab);
  pane().endDrag(grab + QPoint(3, 3));
  EXPECT_EQ(pane().state(), DockPane::State::Docked);

  // Far from every dock target: it floats where the band was.
  pane().beginDrag(grab);
  pane().dragTo(grab + QPoint(150, 200));
  EXPECT_TRUE(pane().dragging());
  EXPECT_EQ(pane().band(), start.translated(150, 200));
  auto bands = QApplication::topLevelWidgets();
  bool bandShown = false;
  for (QWidget* w : bands) bandShown |= qobject_cast<QRubberBand*>(w) && w->isVisible() && w->geometry() == pane().band();
  EXPECT_TRUE(bandShown) << "the rubber band follows the mouse";
  pane().endDrag(grab + QPoint(150, 200));
  pumpEvents();
  ASSERT_EQ(pane().state(), DockPane::State::Floating);
  EXPECT_EQ(pane().floatingWindow()->geometry().topLeft(), start.topLeft() + QPoint(150, 200));

  // Dropped with its corner within 20 pixels of the top area: it docks there.
  const QRect floating = pane().globalGeometry();
  const QPoint g2 = floating.topLeft() + QPoint(5, 5);
  const QPoint target = areaTopLeft(DockSide::Top) + QPoint(30, 12);
  pane().beginDrag(g2);
  pane().endDrag(g2 + (target - floating.topLeft()));
  pumpEvents();
  EXPECT_EQ(pane().state(), DockPane::State::Docked);
  EXPECT_EQ(pane().area(), &frame->dockArea(DockSide::Top));
}

TEST_F(Docking, AHostsOwnDropRuleDecidesInstead) {
  // The map control's rule: a band whose top is less than 20 pixels from the top docks, 20 does not.
  const int top = areaTopLeft(DockSide::Top).y();
  pane().setDropPolicy([this, top](const DockPane&, const QRect& band, const QRect&) {
    DockPane::Drop d;
    if (std::abs(band.top() - top) < 20) {
      d.kind = DockPane::Drop::Kind::Dock;
      d.area = &frame->dockArea(DockSide::Top);
    } else {
      d.kind = DockPane::Drop::Kind::Float;
      d.rect = band;
    }
    return d;
  });
  pane().floatAt(frame->mapToGlobal(QPoint(300, 300)));
  for (const auto& [offset, docks] : {std::pair{19, true}, std::pair{20, false}}) {
    if (pane().state() == DockPane::State::Docked) pane().floatAt(frame->mapToGlobal(QPoint(300, 300)));
    const QRect r = pane().globalGeometry();
    const QPoint g = r.topLeft() + QPoint(4, 4);
    pane().beginDrag(g);
    pane().endDrag(g + QPoint(0, top + offset - r.top()));
    EXPECT_EQ(pane().state() == DockPane::State::Docked, docks) << "offset " << offset;
  }
}

TEST_F(Docking, TheMouseDragsThePaneByItsGripper) {
  pumpEvents();
  QWidget* content = frame->toolBar()->widget();
  QWidget* frameOfPane = content->parentWidget();
  ASSERT_NE(frameOfPane, nullptr);
  // The gripper is the first child widget of the docked frame, left of the buttons.
  QWidget* grip = frameOfPane->childAt(3, frameOfPane->height() / 2);
  ASSERT_NE(grip, nullptr);
  ASSERT_NE(grip, content);
  QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
  QTest::mouseMove(grip, QPoint(200, 250));
  QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, QPoint(200, 250));
  pumpEvents();
  EXPECT_EQ(pane().state(), DockPane::State::Floating);
  // And the floating window's title strip drags it back to the top.
  QWidget* window = pane().floatingWindow();
  ASSERT_NE(window, nullptr);
  QWidget* title = window->childAt(20, 8);
  ASSERT_NE(title, nullptr);
  if (!title->inherits("QFrame") || title == window) title = title->parentWidget();
  const QPoint titleGlobal = title->mapToGlobal(QPoint(20, 8));
  const QPoint to = areaTopLeft(DockSide::Top) + QPoint(40, 10) + (titleGlobal - window->geometry().topLeft());
  QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
  QTest::mouseMove(title, title->mapFromGlobal(to));
  QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, title->mapFromGlobal(to));
  pumpEvents();
  EXPECT_EQ(pane().state(), DockPane::State::Docked);
}

}  // namespace
