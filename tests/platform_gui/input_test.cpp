// A window's input as messages: mouse buttons with their modifier bits, double clicks, moves,
// the wheel, capture, keys and characters, the cursor shape and tool tips.
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "guitestapp.h"
#include "platform/gui/window.h"

using namespace platform;

namespace {

struct Seen {
  unsigned msg;
  unsigned bits;
  QPoint at;
  bool operator==(const Seen&) const = default;
};

class InputProbe : public Window {
 public:
  explicit InputProbe(QWidget* parent = nullptr) : Window(parent) {
    for (unsigned m : {kLeftButtonDown, kLeftButtonUp, kLeftButtonDoubleClick, kRightButtonDown, kRightButtonUp,
                       kMiddleButtonDown, kMouseMove}) {
      setHandler(m, [this, m](Window&, WParam w, LParam l) {
        mouse.push_back({m, modifierBits(w), paramPoint(l)});
        return LResult(0);
      });
    }
    setHandler(kMouseWheel, [this](Window&, WParam w, LParam l) {
      wheel.push_back({wheelDelta(w), paramPoint(l)});
      return LResult(0);
    });
    setHandler(kKeyDown, [this](Window&, WParam w, LParam) {
      keys.push_back(int(w));
      return LResult(0);
    });
    setHandler(kChar, [this](Window&, WParam w, LParam) {
      text += QChar(char16_t(w));
      return LResult(0);
    });
    setHandler(kCaptureChanged, [this](Window&, WParam, LParam) {
      ++captureLost;
      return LResult(0);
    });
    setHandler(kToolTipNeeded, [](Window&, WParam, LParam l) {
      auto* r = reinterpret_cast<ToolTipRequest*>(l);
      if (r->position.x() < 50) r->text = QStringLiteral("Zoom In");
      return LResult(0);
    });
    resize(200, 150);
  }
  std::vector<Seen> mouse;
  std::vector<std::pair<int, QPoint>> wheel;
  std::vector<int> keys;
  QString text;
  int captureLost = 0;
};

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
  QApplication::sendEvent(w, &e);
}

TEST(WindowInput, MouseButtonsArriveWithTheirModifierBitsAndPosition) {
  guiApp();
  InputProbe w;
  w.show();
  using E = QEvent;
  sendMouse(&w, E::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, {10, 20});
  sendMouse(&w, E::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier, {11, 21});
  sendMouse(&w, E::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier, {30, 40});
  sendMouse(&w, E::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, {5, 6});
  sendMouse(&w, E::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {5, 6});
  sendMouse(&w, E::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton | Qt::LeftButton, Qt::NoModifier, {7, 8});
  const std::vector<Seen> expected = {
      {kLeftButtonDown, kMkLeftButton | kMkShift, {10, 20}},
      {kLeftButtonUp, kMkShift, {11, 21}},
      {kLeftButtonDoubleClick, kMkLeftButton | kMkControl, {30, 40}},
      {kRightButtonDown, kMkRightButton | kMkControl | kMkAlt, {5, 6}},
      {kRightButtonUp, 0, {5, 6}},
      {kMiddleButtonDown, kMkMiddleButton | kMkLeftButton, {7, 8}},
  };
  EXPECT_EQ(w.mouse, expected);
}

TEST(WindowInput, MovesCarryHeldButtonsAndNegativePositionsSurviveThePacking) {
  guiApp();
  InputProbe w;
  w.show();
  QMouseEvent move(QEvent::MouseMove, QPointF(-12, 300), QPointF(-12, 300), Qt::NoButton, Qt::LeftButton,
                   Qt::ShiftModifier);
  QApplication::sendEvent(&w, &move);
  ASSERT_EQ(w.mouse.size(), 1u);
  EXPECT_EQ(w.mouse[0], (Seen{kMouseMove, kMkLeftButton | kMkShift, {-12, 300}}));
  for (const QPoint p : {QPoint(0, 0), QPoint(-1, -1), QPoint(32767, -32768), QPoint(1234, -5678)})
    EXPECT_EQ(paramPoint(pointParam(p.x(), p.y())), p);
}

TEST(WindowInput, TheWheelGivesItsSignedDeltaAndTheScreenPosition) {
  guiApp();
  InputProbe w;
  w.show();
  for (int delta : {120, -240}) {
    QWheelEvent e(QPointF(20, 30), QPointF(520, 430), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
  }
  ASSERT_EQ(w.wheel.size(), 2u);
  EXPECT_EQ(w.wheel[0], std::make_pair(120, QPoint(520, 430)));
  EXPECT_EQ(w.wheel[1], std::make_pair(-240, QPoint(520, 430)));
}

TEST(WindowInput, KeysArriveAsVirtualKeysAndCharacters) {
  guiApp();
  InputProbe w;
  w.show();
  QTest::keyClick(&w, Qt::Key_Left);
  QTest::keyClick(&w, Qt::Key_A, Qt::NoModifier);
  QTest::keyClick(&w, Qt::Key_F5);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.keys, (std::vector<int>{vk::Left, 'A', vk::F1 + 4, vk::Escape}));
  EXPECT_EQ(w.text, QString("a") + QChar(0x1B));
}

TEST(WindowInput, CaptureGoesToOneWindowAndTheLoserIsTold) {
  guiApp();
  InputProbe a, b;
  a.show();
  b.show();
  a.setCapture();
  EXPECT_EQ(Window::capture(), &a);
  b.setCapture();
  EXPECT_EQ(Window::capture(), &b);
  EXPECT_EQ(a.captureLost, 1);
  Window::releaseCapture();
  EXPECT_EQ(Window::capture(), nullptr);
  EXPECT_EQ(b.captureLost, 1);
  {
    InputProbe gone;
    gone.setCapture();
  }
  EXPECT_EQ(Window::capture(), nullptr) << "a window that goes away lets go of the capture";
}

TEST(WindowInput, WithoutAHandlerTheMouseGoesOnToTheParent) {
  guiApp();
  InputProbe parent;
  Window child(&parent);
  child.setGeometry(50, 50, 40, 40);
  parent.show();
  QTest::mousePress(&child, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_EQ(parent.mouse.size(), 1u);
  EXPECT_EQ(parent.mouse[0].msg, kLeftButtonDown);
  EXPECT_EQ(parent.mouse[0].at, QPoint(55, 55));
}

TEST(WindowInput, CursorShapesAndToolTipsAreTheWindowsToChoose) {
  guiApp();
  InputProbe w;
  w.show();
  const std::pair<CursorShape, Qt::CursorShape> shapes[] = {
      {CursorShape::SizeWE, Qt::SizeHorCursor},   {CursorShape::SizeNS, Qt::SizeVerCursor},
      {CursorShape::SizeNWSE, Qt::SizeFDiagCursor}, {CursorShape::SizeAll, Qt::SizeAllCursor},
      {CursorShape::Wait, Qt::WaitCursor},         {CursorShape::Cross, Qt::CrossCursor}};
  for (const auto& [ours, qt] : shapes) {
    w.setCursorShape(ours);
    EXPECT_EQ(w.cursorShape(), ours);
    EXPECT_EQ(w.cursor().shape(), qt);
  }
  int asked = 0;
  w.setHandler(kSetCursorMessage, [&asked](Window& win, WParam, LParam l) {
    ++asked;
    win.setCursorShape(paramPoint(l).x() < 100 ? CursorShape::Hand : CursorShape::Arrow);
    return LResult(1);
  });
  QTest::mouseMove(&w, QPoint(20, 20));
  EXPECT_GE(asked, 1);
  EXPECT_EQ(w.cursorShape(), CursorShape::Hand);

  QHelpEvent tip(QEvent::ToolTip, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&w, &tip);
  EXPECT_TRUE(tip.isAccepted());
  EXPECT_EQ(QToolTip::text(), "Zoom In");
  QHelpEvent none(QEvent::ToolTip, QPoint(120, 10), w.mapToGlobal(QPoint(120, 10)));
  QApplication::sendEvent(&w, &none);
  EXPECT_FALSE(none.isAccepted());
}

}  // namespace
