#include "mapcontrol/search/dialogs/routepanelside.h"

#include <algorithm>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/gui/frame/dockpane.h"

namespace mapsearch {

namespace {
// The docked frame's gripper, margins and spacing above the sizer.
constexpr int kFrameAbove = 12;
}  // namespace

RoutePanelSide::RoutePanelSide(QWidget* map, int toolBarHeight) : map_(map), top_(toolBarHeight) {
  area_ = new platform::DockArea(platform::DockSide::Left, map);
  area_->hide();
  sizer_ = new mapcontrol::tsizer();
  sizer_->setCaption("Routing");
  platform::Font f;
  f.face = "Ms Sans Serif";
  f.height = 14;
  f.weight = 700;
  sizer_->setTextFont(f);
  sizer_->setEdge(7);
  sizer_->setAedge(2);
  sizer_->setBmp(mapcontrol::anchorGlyph());
  // The anchor floats the panel and shows the routing window; the close button only floats it.
  sizer_->OnSpAnchor = [this](QWidget*) {
    sizer_->resize(0, sizer_->height());
    if (TRtedlg* d = routeDialog()) d->ToggleDock(true);
  };
  sizer_->OnSpclose = [this](QWidget*) {
    sizer_->resize(0, sizer_->height());
    if (TRtedlg* d = routeDialog()) d->ToggleDock(false);
  };
  // A drag of the right edge sets the width; the layout's own resizes follow the width kept here.
  sizer_->Onresize = [this](QWidget*) {
    if (!panel_ || !sizer_->dragging() || sizer_->width() == width_) return;
    width_ = std::max(0, sizer_->width());
    mapengine::engine().view.DockLeft = width_;
    layOut();
  };
  pane_ = std::make_unique<platform::DockPane>("Routing", sizer_, map);
  // The side area is the panel's only place: a drag of its gripper leaves it there.
  pane_->setDropPolicy([](const platform::DockPane&, const QRect&, const QRect&) { return platform::DockPane::Drop{}; });
}

RoutePanelSide::~RoutePanelSide() {
  if (panel_) panel_->setParent(nullptr);
  pane_.reset();
}

int RoutePanelSide::width() const { return panel_ ? width_ : 0; }

void RoutePanelSide::setToolBarHeight(int h) {
  top_ = h;
  layOut();
}

void RoutePanelSide::dock(QWidget* panel) {
  if (!panel) {
    if (panel_ && panel_->parent() == sizer_) panel_->setParent(nullptr);
    panel_ = nullptr;
    width_ = 0;
    mapengine::engine().view.DockLeft = 0;
    pane_->setVisible(false);
    area_->hide();
    return;
  }
  panel_ = panel;
  width_ = std::min(275, panel->width() / 2);
  panel->setParent(sizer_);
  const platform::Rect client = sizer_->ClientRect();
  panel->move(client.left, client.top);
  panel->show();
  pane_->dock(*area_);
  mapengine::engine().view.DockLeft = width_;
  layOut();
  area_->show();
  area_->raise();
  sizer_->update();
}

void RoutePanelSide::layOut() {
  if (!map_) return;
  // The docked frame keeps a pixel on either side of the sizer and its gripper above it; the
  // sizer takes the rest of the map's height.
  const int height = std::max(0, map_->height() - top_);
  sizer_->setMinimumHeight(std::max(0, height - kFrameAbove));
  area_->setGeometry(0, top_, width_ + 2, height);
  if (panel_) {
    const platform::Rect client = sizer_->ClientRect();
    panel_->setGeometry(client.left, client.top, std::max(0, client.width()), std::max(0, client.height()));
  }
}

}  // namespace mapsearch
