#pragma once
// The retained image of one window. Everything shown in the window is drawn here first, inside or
// outside a paint cycle; the window's paint event only copies it to the screen.
#include <QColor>
#include <QImage>
#include <QRegion>

namespace platform {

class Surface {
 public:
  Surface() = default;

  QImage& image() { return image_; }
  const QImage& image() const { return image_; }

  // Keeps what is drawn where the old and new sizes overlap; new parts get the background.
  void resize(const QSize& size);

  void setBackground(const QColor& c) { background_ = c; }
  QColor background() const { return background_; }

  // The region waiting for the next paint cycle and whether that cycle erases first.
  void invalidate(const QRegion& region, bool erase);
  bool hasDirty() const { return !dirty_.isEmpty(); }
  // Takes the pending region and erase flag, leaving nothing pending.
  QRegion takeDirty(bool* erase);

 private:
  QImage image_;
  QColor background_ = QColor(240, 240, 240);
  QRegion dirty_;
  bool erase_ = false;
};

}  // namespace platform
