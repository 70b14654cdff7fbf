// Quorix, the track viewer: shows GPS recordings over the street map of the map control.
//   Quorix [file]    a file name of three or more characters opens (with the open-action choice)
#include <QApplication>

#include "viewer/cnimbrelapp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Quorix");
  viewer::CNimbrelApp app;
  if (!app.InitInstance(QApplication::arguments())) {
    app.ExitInstance();
    return 1;
  }
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
