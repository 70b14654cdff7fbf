/*
 * Drives widgets with made-up input and checks what they draw. The mouse and key helpers build Qt
 * events and send them directly, so a widget's handlers have run by the time a helper returns.
 * Focus changes, window activation and timers need the event loop as well, which pumpUntil and
 * pumpFor keep turning. For pictures, sheet joins several images into one and expectGolden
 * compares an image with a stored PNG.
 */
#include "widgettest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/draw/imagecompare.h"
#include "tests/support/programapp.h"

namespace widgettest {

void ensureApp() { testsupport::programApp(); }

namespace {

// Every test program gets the application before its first test.
class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ensureApp(); }
};
// The initialiser runs before main, which registers the environment in time for the first test.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
  // The event reaches w even when the point lies outside it, which is how tests drag and release
  // off a widget.
  const QPointF local(at);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, mods);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, int realMs) { return testsupport::pumpUntil(done, realMs); }

void pumpFor(int realMs) {
  // The steady clock counts real time, so a test that scales program time still waits realMs here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
}

void press(QWidget* w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  // Qt counts the button being pressed among those held, so it is passed twice.
  sendMouse(w, QEvent::MouseButtonPress, at, button, button, mods);
}

void move(QWidget* w, QPoint at, Qt::MouseButtons held) {
  sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, held, Qt::NoModifier);
}

void release(QWidget* w, QPoint at, Qt::MouseButton button) {
  // No button is reported as held afterwards, so these helpers suit one button at a time.
  sendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
}

void doubleClick(QWidget* w, QPoint at) {
  press(w, at);
  release(w, at);
  // In Qt this event takes the place of the second press, so the widget sees one press, one double
  // click and two releases.
  sendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  release(w, at);
}

void click(QWidget* w, QPoint at) {
  press(w, at);
  release(w, at);
}

void key(QWidget* w, int qtKey, const QString& text, Qt::KeyboardModifiers mods) {
  QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
  QCoreApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
  QCoreApplication::sendEvent(w, &up);
}

bool showActive(QWidget* window) {
  window->show();
  window->activateWindow();
  // The window system grants activation later, if at all. After 5 seconds the result is false, so
  // callers should assert it.
  return pumpUntil([window] { return QApplication::activeWindow() == window; }, 5000);
}

QImage sheet(const std::vector<QImage>& images) {
  // A margin of 4 surrounds each image: widths of 10 and 20 give 4 + 14 + 24 = 42, with the images
  // at x = 4 and x = 18.
  int width = 4, height = 0;
  for (const QImage& i : images) {
    width += i.width() + 4;
    height = std::max(height, i.height());
  }
  QImage out(width, height + 8, QImage::Format_RGB32);
  out.fill(QColor(255, 0, 255));
  QPainter p(&out);
  int x = 4;
  for (const QImage& i : images) {
    p.drawImage(x, 4, i);
    x += i.width() + 4;
  }
  return out;
}

void expectGolden(const QImage& actual, const std::string& name) {
#ifdef GOLDEN_DIR
  const std::filesystem::path path = std::filesystem::path(GOLDEN_DIR) / (name + ".png");
  const QImage image = actual.convertToFormat(QImage::Format_RGB32);
  // The file is written before it is read below, so an update run compares the image with what it
  // has just saved.
  if (std::getenv("GOLDEN_UPDATE")) image.save(QString::fromStdString(path.string()));
  const QImage expected(QString::fromStdString(path.string()));
  // A failed ASSERT leaves only this function, and the calling test carries on.
  ASSERT_FALSE(expected.isNull()) << "no golden image " << path << " (GOLDEN_UPDATE=1 writes it)";
  const std::string out = PROJECT_BINARY_DIR "/testhome/golden-mismatch";
  std::filesystem::create_directories(out);
  // Text is the one thing a font update may move by a pixel here and there.
  const platform::ImageComparison c =
      platform::compareImages(image, expected.convertToFormat(QImage::Format_RGB32), {16, 0.003}, out, name);
  EXPECT_TRUE(c.matches) << name << ": " << c.message;
#else
  (void)actual;
  // Without a golden directory the check fails, so a misconfigured build cannot pass unnoticed.
  FAIL() << "golden images need GOLDEN_DIR (" << name << ")";
#endif
}

// A failure reported by the prompt scope is recorded against the running test without ending it.
Prompts::Prompts() : scope_([](const std::string& failure) { ADD_FAILURE() << "prompt: " << failure; }) {}

Prompts::~Prompts() = default;

}  // namespace widgettest
