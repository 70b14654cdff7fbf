// Meridane: the companion program.
#include <QApplication>

#include "companion/ctrackingapp.h"

// Starts Qt, names the application and returns the companion's run result as exit code.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Meridane");
  return companion::CTrackingApp().run();
}
