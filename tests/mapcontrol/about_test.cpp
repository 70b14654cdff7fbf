// The about box: its version line and a modal run in which it is dragged by its notice.
#include "mapcontrol/control/tdefaultabout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "widgettest.h"

using namespace mapcontrol;
using namespace widgettest;

namespace {

// A mouse event at a window point whose screen position is given outright, as a real pointer
// reports it while the window moves under it.
void sendAt(QWidget* w, QEvent::Type type, QPoint local, QPoint global) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(AboutVersion, TheLineShowsMajorMinorAndBuildInHexadecimal) {
  struct Case {
    FileVersion version;
    const char* line;
  } cases[] = {
      {{4, 0, 0, 3}, "Ver: 4.00.03"},
      {{4, 0, 0, 18}, "Ver: 4.00.12"},
      {{4, 0, 7, 3}, "Ver: 4.00.03"},  // the release part is not shown
      {{10, 255, 1, 0x1234}, "Ver: A.FF.1234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TDefaultAbout::formatVersionLine(c.version.mostSignificant(), c.version.leastSignificant()), c.line);
    EXPECT_EQ(TDefaultAbout(c.version).versionLine(), c.line);
  }
  EXPECT_EQ(TDefaultAbout().versionLine(), "Ver: 4.00.03") << "the control's own version";
}

TEST(AboutBox, ShowAboutBoxRunsModallyCentredAndTheNoticeDragsIt) {
  Prompts prompts;
  QPoint startPos, draggedPos, afterOtherPress;
  QSize size;
  bool centred = false;
  prompts.service().queue(platform::PromptAnswer::dialogButton(platform::kIdOk, [&](platform::Window& w) {
    size = w.size();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred up to the window frame's few pixels.
    centred = std::abs(w.geometry().center().x() - screen.center().x()) <= 4 &&
              std::abs(w.geometry().center().y() - screen.center().y()) <= 4;
    startPos = w.pos();
    const platform::Rect notice = TDefaultAbout::noticeRect();
    const QPoint grip(notice.left + 100, notice.top + 5);
    const QPoint screenGrip = w.mapToGlobal(grip);
    sendAt(&w, QEvent::MouseButtonPress, grip, screenGrip);
    sendAt(&w, QEvent::MouseMove, grip, screenGrip + QPoint(15, -5));
    sendAt(&w, QEvent::MouseMove, grip, screenGrip + QPoint(40, 25));
    sendAt(&w, QEvent::MouseButtonRelease, grip, screenGrip + QPoint(40, 25));
    draggedPos = w.pos();
    // A press elsewhere (on the picture) moves nothing.
    const QPoint inPicture(20, 20);
    sendAt(&w, QEvent::MouseButtonPress, inPicture, w.mapToGlobal(inPicture));
    sendAt(&w, QEvent::MouseMove, inPicture, w.mapToGlobal(inPicture) + QPoint(30, 30));
    sendAt(&w, QEvent::MouseButtonRelease, inPicture, w.mapToGlobal(inPicture) + QPoint(30, 30));
    afterOtherPress = w.pos();
  }));
  EXPECT_EQ(ShowAboutBox(), platform::kIdOk);
  EXPECT_EQ(size, QSize(TDefaultAbout::kWidth, TDefaultAbout::kHeight));
  EXPECT_TRUE(centred);
  EXPECT_EQ(draggedPos - startPos, QPoint(40, 25));
  EXPECT_EQ(afterOtherPress, draggedPos);
  const auto history = prompts.service().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text, "About");
}
