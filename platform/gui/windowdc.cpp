#include "platform/gui/windowdc.h"

#include "platform/gui/window.h"

namespace platform {

WindowDc::WindowDc(Window& window, const QRect& area) : PainterDc(window.holdSurface()), window_(window) {
  const QRect whole = window_.surfaceImage().rect();
  reach_ = QRegion(area.isNull() ? whole : area.intersected(whole));
  if (!area.isNull()) setVisibleRegion(Region::fromQRegion(reach_));
}

WindowDc::~WindowDc() {
  flush();
  window_.releaseSurface();
}

void WindowDc::flush() {
  if (!reach_.isEmpty()) window_.update(reach_);
}

}  // namespace platform
