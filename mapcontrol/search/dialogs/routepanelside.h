#pragma once
// The map's side area that takes the routing window's directions panel (DockRoutePanel): a side
// sizer captioned "Routing" along the left edge of the map window, below the tool bar, docked
// there through the platform's docking support. Its anchor button floats the panel back into the
// routing window and shows the window; its close button takes the panel back without showing it.
// Resizing the sizer's right edge changes its width, which the view's centring takes as the
// docked panel's width (DockLeft).
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {
class DockArea;
class DockPane;
}  // namespace platform
namespace mapcontrol {
class tsizer;
}

namespace mapsearch {

class RoutePanelSide {
 public:
  // `map` is the control's window; `toolBarHeight` the space the fixed tool bar takes at its top
  // (25 when it is fixed, else 0).
  RoutePanelSide(QWidget* map, int toolBarHeight);
  ~RoutePanelSide();
  RoutePanelSide(const RoutePanelSide&) = delete;
  RoutePanelSide& operator=(const RoutePanelSide&) = delete;

  // With a panel: the sizer takes it and shows; with nullptr: the sizer hides and forgets its width.
  void dock(QWidget* panel);
  bool holds() const { return panel_ != nullptr; }
  QWidget* panel() const { return panel_; }
  mapcontrol::tsizer* sizer() const { return sizer_; }
  int width() const;
  void setToolBarHeight(int h);
  // Lays the area out over the map's height (the map calls it when it is resized).
  void layOut();

 private:
  QPointer<QWidget> map_;
  int top_ = 0;
  platform::DockArea* area_ = nullptr;
  std::unique_ptr<platform::DockPane> pane_;
  mapcontrol::tsizer* sizer_ = nullptr;
  QPointer<QWidget> panel_;
  int width_ = 0;
};

}  // namespace mapsearch
