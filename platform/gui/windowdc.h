#pragma once
// A device context on a window's retained surface for drawing outside a paint cycle: XOR and
// rubber bands, hover marks, gauges, a host's drawing over a control. What it may have changed
// is copied to the screen when it is flushed and when it goes away.
//
// It lives for one piece of drawing on the user-interface thread. While it exists the surface
// keeps its size and paint cycles wait; a paint pass draws through the context it is handed.
#include <QRect>
#include <QRegion>

#include "platform/draw/dcpainter.h"

namespace platform {

class Window;

class WindowDc : public PainterDc {
 public:
  // Draws on the whole client area, or only on `area` (window pixels) when it is given.
  explicit WindowDc(Window& window, const QRect& area = QRect());
  ~WindowDc() override;
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;

  // Copies the area this context can reach from the surface to the screen now.
  void flush();
  // That area, in window pixels.
  const QRegion& reach() const { return reach_; }

 private:
  Window& window_;
  QRegion reach_;
};

}  // namespace platform
