#include "platform/gui/surface.h"

#include <QPainter>

namespace platform {

void Surface::resize(const QSize& size) {
  const QSize wanted(std::max(size.width(), 1), std::max(size.height(), 1));
  if (image_.size() == wanted) return;
  QImage next(wanted, QImage::Format_RGB32);
  next.fill(background_);
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
}

void Surface::invalidate(const QRegion& region, bool erase) {
  dirty_ += region;
  erase_ = erase_ || erase;
}

QRegion Surface::takeDirty(bool* erase) {
  QRegion out = dirty_ & QRegion(image_.rect());
  if (erase) *erase = erase_;
  dirty_ = QRegion();
  erase_ = false;
  return out;
}

}  // namespace platform
