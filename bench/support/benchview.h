#pragma once
// What the viewer's drawing benchmarks share: the Qt application they draw under (offscreen
// unless told otherwise) and a map-like picture to stand for the map on a window's surface.
#include <QApplication>
#include <QImage>

#include <string>

namespace benchsupport {

inline void ensureApplication(const char* program) {
  if (QApplication::instance()) return;
  static std::string name = program;
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

// Blocks between white streets.
inline QImage mapPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, (x % 37 < 3 || y % 29 < 3) ? qRgb(255, 255, 255) : qRgb(236, 232, 220));
  return image;
}

}  // namespace benchsupport
