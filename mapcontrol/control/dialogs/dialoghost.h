#pragma once
// What the control's dialogs need of the map object that owns them: the window they are parented
// to, drawing the current view into a foreign device context, and the two repaints. The map
// object implements it; tests give a small fake.
class QWidget;

namespace platform {
class Dc;
}

namespace mapcontrol {

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // The map window: every dialog of the control is owned by it and centred over it.
  virtual QWidget* dialogParent() = 0;
  // Renders the current view into (x, y, w, h) of `dc`: `clear` fills the rectangle white first,
  // `keepAspect` fits the view into it with an isotropic mapping, `mono` draws in black and white.
  // The current view is left as it was.
  virtual void DirectDraw(platform::Dc& dc, int x, int y, int w, int h, bool clear, bool keepAspect, bool mono) = 0;
  // A full repaint at once (the view counts as changed).
  virtual void RepaintNow() = 0;
  // Copies the last picture again.
  virtual void Refresh() = 0;
};

}  // namespace mapcontrol
