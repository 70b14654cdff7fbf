#pragma once
// One application object for the whole test program, made by whichever test needs it first.
#include <QApplication>

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "comlite_tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}
