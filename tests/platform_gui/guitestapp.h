#pragma once
// One QApplication for the whole test program, made on first use (the platform is offscreen).
#include <QApplication>

#include <functional>

#include "tests/support/programapp.h"

inline QApplication& guiApp() { return testsupport::programApp(); }

// Runs the event loop until `done` holds or `realMs` real milliseconds pass; returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int realMs = 10000) {
  return testsupport::pumpUntil(done, realMs);
}
