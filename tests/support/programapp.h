#pragma once
// One QApplication for the whole test program, made by whichever test needs it first and kept until
// the program ends, and the event loop run until a condition holds.
#include <QApplication>

#include <errno.h>

#include <chrono>
#include <functional>

namespace testsupport {

inline QApplication& programApp() {
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};  // the program's own name, as main would pass it
  if (!qApp) new QApplication(argc, argv);
  return *qApp;
}

// Runs the event loop until `done` holds or `realMs` real milliseconds pass; false when late.
inline bool pumpUntil(const std::function<bool()>& done, int realMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

}  // namespace testsupport
