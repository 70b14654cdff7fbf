#pragma once
// One QApplication for the whole test program, made on first use (the platform is offscreen).
#include <QApplication>

#include <chrono>
#include <functional>

inline QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "platform_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or `realMs` real milliseconds pass; returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int realMs = 10000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}
