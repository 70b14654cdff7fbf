// Meridane: the companion program.
#include <QApplication>

#include "companion/ctrackingapp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Meridane");
  companion::AppServices services;
  return companion::CTrackingApp(std::move(services)).run();
}
