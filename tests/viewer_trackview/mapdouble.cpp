// The track view's stand-in for the map control. Like the real one, its window is one of our
// windows with a retained surface: each paint draws a plain map picture of its extent on the
// surface and fires PaintBefore and PaintAfter with that context, the mouse fires the control's
// events in the control's order, drawing outside the paint (the
// viewer's panels) goes onto the same surface, and every control of the process shares one view
// as the real control's engine shares it.
#include "platform/gui/window.h"
#include "tests/support/mapstandinserver.h"

using namespace comlite;

namespace {

class MapDouble;

class MapWindow final : public platform::Window {
 public:
  MapWindow(MapDouble& owner, QWidget* parent);

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  MapDouble& owner_;
};

class MapDouble final : public mapstandin::MapStandIn<MapDouble> {
 public:
  QWidget* makeWidget(QWidget* parent) { return new MapWindow(*this, parent); }
  static View& view() {
    static View shared;
    return shared;
  }
  // The picture follows the view at once, as the real control's does.
  void repaintAfterZoom() { redraw(); }
  void redraw() {
    if (auto* w = static_cast<MapWindow*>(widget())) {
      w->invalidate(QRect(), false);
      w->updateWindow();
    }
  }
};

MapWindow::MapWindow(MapDouble& owner, QWidget* parent) : platform::Window(parent), owner_(owner) {
  setBackgroundColour(QColor(QRgb(mapstandin::kPaper)));
  // The mouse as the real control takes it: every message of ours, moves without a button too.
  setMouseTracking(true);
  for (unsigned msg : MapDouble::mouseMessages()) {
    setHandler(msg, [this, msg](platform::Window&, platform::WParam w, platform::LParam l) {
      owner_.mouseMessage(msg, w, l, rect().contains(platform::paramPoint(l)));
      return platform::LResult(0);
    });
  }
}

void MapWindow::onPaint(platform::Dc& dc, const QRegion&) {
  owner_.drawPicture(dc, 0, 0, width(), height(), false, false);
  owner_.paintEvents(dc);
}

ServerModule& module() {
  return mapstandin::standInModule<MapDouble>("Geodrel40 stand-in for the track view's tests");
}

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
