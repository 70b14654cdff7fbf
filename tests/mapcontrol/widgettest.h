#pragma once
// What the widget tests share: one QApplication (offscreen), prompts answered in advance, mouse
// and key events sent straight to a widget, and golden-image comparison.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"

namespace widgettest {

// The application object, made on first use.
void ensureApp();

// Runs the event loop until `done` holds or `realMs` pass; returns done().
bool pumpUntil(const std::function<bool()>& done, int realMs = 10000);
// Runs pending events for about `realMs`.
void pumpFor(int realMs);

// Mouse events as the window system would deliver them to `w` (local pixels).
void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier);
void move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton);
void release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget* w, QPoint at);
void click(QWidget* w, QPoint at);
// A key press (and its release) on `w`; `text` for printable keys.
void key(QWidget* w, int qtKey, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Shows a top-level window and waits until it is active (for focus tests).
bool showActive(QWidget* window);

// Compares with tests/mapcontrol/golden/<name>.png (GOLDEN_UPDATE=1 writes it instead).
void expectGolden(const QImage& actual, const std::string& name);
// Images side by side on magenta with 4-pixel gaps, for one golden of several states.
QImage sheet(const std::vector<QImage>& images);

// Prompts answered from a queue for the life of a test; unexpected prompts fail it.
class Prompts {
 public:
  Prompts();
  ~Prompts();
  platform::PromptService& service() { return platform::PromptService::instance(); }

 private:
  platform::ScopedTestPrompts scope_;
};

}  // namespace widgettest
