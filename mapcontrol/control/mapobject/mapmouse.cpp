// The map object's mouse tools: the zoom band, click zoom and edge panning, the route popup, the
// object query and the road segment editor of the zoom mode, user-street drawing and editing,
// and the hover bubble that names the feature under a resting cursor. Drawing outside a paint
// (band, marks, bubble, rubber band, XOR street) goes through a device context on the window.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>

#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/gdilayer.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routedraw.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/windowdc.h"

namespace mapcontrol {
namespace {

using mapengine::CurView;
using mapengine::ShortStr;
using platform::Dc;

// Tags are positions in this table plus one, separators included: 1 and 2 set the ends, 4 clears,
// 6 to 9 calculate, while 3 and 5 are separators. Moving an entry means changing the switch in
// RouteClick and the tag test in openRoutePopup as well.
constexpr int kRouteItems = 9;
const char* const kRouteCaptions[kRouteItems] = {"&Start Point", "&Finish Point", "-", "&Clear Route", "-",
                                                 "&1) Shortest Route (Biased)", "&2) Fastest Route",
                                                 "&3) Least Turns", "&4) User Defined"};
const ShortStr kUserLocation = "User Location";

// The screen's cursor number 2, the host's own cursor.
intptr_t g_customHandle = 0;

// Turns a window pixel, in place, into the matching pixel of the unrotated view. The tools below
// do this before converting a pixel to map units, so that a click on a turned map finds the right
// place.
void unrotate(int& x, int& y) {
  int32_t ux = x, uy = y;
  mapengine::UnrotateScreenPoint(x, y, ux, uy);
  x = ux;
  y = uy;
}

// The shift bits of a mouse message: Shift 1, Alt 2, Ctrl 4.
int shiftOf(platform::WParam w) {
  const unsigned m = platform::modifierBits(w);
  return ((m & platform::kMkShift) ? kShiftBit : 0) | ((m & platform::kMkAlt) ? kAltBit : 0) |
         ((m & platform::kMkControl) ? kCtrlBit : 0);
}

}  // namespace

// ---- messages

platform::LResult TVxObject::onMouseMessage(unsigned msg, platform::WParam w, platform::LParam l) {
  // Host events fire before the control's own handler for the same message, so the host's code has
  // already run when a tool changes the view.
  const QPoint p = platform::paramPoint(l);
  const int shift = shiftOf(w);
  heldButtons_ = platform::modifierBits(w) & (platform::kMkLeftButton | platform::kMkRightButton | platform::kMkMiddleButton);
  MouseButton button = MouseButton::Left;
  switch (msg) {
    case platform::kRightButtonDown:
    case platform::kRightButtonUp:
    case platform::kRightButtonDoubleClick: button = MouseButton::Right; break;
    case platform::kMiddleButtonDown:
    case platform::kMiddleButtonUp:
    case platform::kMiddleButtonDoubleClick: button = MouseButton::Middle; break;
    default: break;
  }
  switch (msg) {
    case platform::kMouseMove:
      if (OnMouseMove) OnMouseMove(shift, p.x(), p.y());
      MouseMove(shift, p.x(), p.y());
      break;
    case platform::kLeftButtonDown:
    case platform::kRightButtonDown:
    case platform::kMiddleButtonDown:
      // Remembers a left press for the click test on release. A press of another button clears it,
      // so left down, right down, left up raises no OnClick.
      pressed_ = button == MouseButton::Left;
      if (OnMouseDown) OnMouseDown(button, shift, p.x(), p.y());
      MouseDown(button, shift, p.x(), p.y());
      break;
    case platform::kLeftButtonDoubleClick:
    case platform::kRightButtonDoubleClick:
    case platform::kMiddleButtonDoubleClick:
      // A double click also counts as a press, so the tools see the second press too. It leaves
      // pressed_ alone: down, up, double click, up gives one OnClick and one OnDblClick.
      if (button == MouseButton::Left && OnDblClick) OnDblClick();
      if (OnMouseDown) OnMouseDown(button, shift, p.x(), p.y());
      MouseDown(button, shift, p.x(), p.y());
      break;
    // Whatever is neither a move, a press nor a double click is handled as a release.
    default: {
      // Dragging out of the control before letting go cancels the click, but OnMouseUp and MouseUp
      // still run, so a band or a held vertex is ended.
      const bool click = button == MouseButton::Left && pressed_ && rect().contains(p);
      if (button == MouseButton::Left) pressed_ = false;
      if (click && OnClick) OnClick();
      if (OnMouseUp) OnMouseUp(button, shift, p.x(), p.y());
      MouseUp(button, shift, p.x(), p.y());
      break;
    }
  }
  return 0;
}

// ---- the three handlers

void TVxObject::MouseDown(MouseButton button, int shift, int x, int y) {
  // The bubble goes first because hiding it copies saved pixels back, which would wipe out
  // anything a tool had drawn there in the meantime.
  if (bubbleShown_) HideBubble();
  switch (mapMode_) {
    case TMapmode::MdStreet: streetMouseDown(shift, button, x, y); break;
    case TMapmode::MdZoom:
      // Ctrl with Alt edits a road segment and Ctrl alone queries an object; neither starts a
      // band, so the release that follows does nothing in MouseUp. The editor takes whole map
      // units, the query takes degrees.
      if (shift & kCtrlBit) {
        int ux = x, uy = y;
        unrotate(ux, uy);
        MapServices& s = mapServices();
        if (shift & kAltBit) {
          // The editor is opened on first use and kept in lineEditor_, so later presses just move
          // its line ends.
          if (!lineEditor_ && s.openLineEditor) lineEditor_ = s.openLineEditor(*this);
          const auto mx = static_cast<MapUnit>(std::lround(mapengine::ScreenToWorldXR(ux)));
          const auto my = static_cast<MapUnit>(std::lround(mapengine::ScreenToWorldYR(uy)));
          if (lineEditor_ && s.snapAndSetLineEnds) s.snapAndSetLineEnds(lineEditor_, mx, my);
        } else if (s.queryObjectAt) {
          s.queryObjectAt(mapengine::ScreenToWorldXR(ux) * mapengine::kDegPerUnit,
                          mapengine::ScreenToWorldYR(uy) * mapengine::kDegPerUnit);
        }
      } else if (!(shift & kShiftBit)) {
        // Any button starts the band, since MouseUp needs bandActive_ for the right-button zoom
        // out as well. Both corners begin at the press point, which also serves as the click
        // position if the mouse hardly moves.
        bandActive_ = true;
        band_[0] = band_[2] = x;
        band_[1] = band_[3] = y;
      } else if (popupRoute_) {
        openRoutePopup(x, y);
      }
      break;
    case TMapmode::MdUser: break;
  }
}

void TVxObject::MouseMove(int shift, int x, int y) {
  // Shift is passed on ahead of the design-mode test, so street drawing follows the key as it is
  // during the latest move.
  if (mapServices().setOrthoDrawing) mapServices().setOrthoDrawing((shift & kShiftBit) != 0);
  if (IsDesigning()) {
    applyCursor(0);
    return;
  }
  if (toolbar_) toolbar_->showPosition(x, y, static_cast<int32_t>(Coords()));
  // HoverQuery works from this stored position rather than from a message of its own.
  mouseX_ = x;
  mouseY_ = y;
  moveTick_ = platform::Clock::nowMs();
  switch (mapMode_) {
    case TMapmode::MdStreet:
      if (zoomedInForStreets()) streetMouseMove(x, y);
      break;
    case TMapmode::MdZoom:
      // Called here for the cursor it sets; the returned zone matters on release.
      EdgePanZone(x, y);
      if (bandActive_) {
        // The first call erases the band at its old corner, the second draws it at the new one.
        // Changing band_ before the first call would leave the old outline on the map.
        drawBand();
        band_[2] = x;
        band_[3] = y;
        drawBand();
      }
      break;
    case TMapmode::MdUser: break;
  }
}

void TVxObject::MouseUp(MouseButton button, int shift, int x, int y) {
  (void)shift;
  if (IsDesigning()) return;
  if (mapMode_ == TMapmode::MdStreet) {
    streetMouseUp(button);
    return;
  }
  // Without an active band the press belonged to another tool, such as a query or the route popup,
  // and its release must not zoom or centre.
  if (mapMode_ != TMapmode::MdZoom || !bandActive_) return;
  bandActive_ = false;
  // Erases the band while band_ still holds the corner last drawn; the release point is stored
  // after that.
  drawBand();
  band_[2] = x;
  band_[3] = y;
  // 1. A release in an edge zone pans.
  if (const int z = EdgePanZone(x, y); z != 0) {
    ZoomPan(z);
    return;
  }
  int x1 = band_[0], y1 = band_[1], x2 = band_[2], y2 = band_[3];
  // Both sides must reach 16 pixels. A drag of 200 by 10 is still a click, and it acts on the
  // press point, not on the release point.
  if (std::abs(x1 - x2) >= 16 && std::abs(y1 - y2) >= 16) {
    // 2. A band: zoom to it, widened to the left for a docked side panel.
    unrotate(x1, y1);
    unrotate(x2, y2);
    // Puts x1 on the left, as the widening below needs. The y values travel with their corners, so
    // y1 may still lie above or below y2.
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int32_t windowWidth = CurView().WindowWidth;
    const int32_t dock = mapengine::engine().view.DockLeft;
    // Only a panel narrower than the window widens the band; a wider one would shrink or flip it.
    if (dock > 0 && dock < windowWidth) {
      // Keeps the right side and moves the left one so that the panel covers just the added part.
      // With a window of 1000, a panel of 200 and a band 400 wide, w is 1000 * 400 / 800 = 500:
      // the extra 100 is a fifth of the new width, as the panel is of the window.
      const int32_t w = mapengine::SafeRoundDbl(double(windowWidth) * (x2 - x1) / (windowWidth - dock));
      x1 = x2 - w;
    }
    ZoomIWindow(x1, y1, x2, y2);
    return;
  }
  // 3. A click.
  if (button == MouseButton::Right) {
    ZoomOut();
  } else {
    unrotate(x1, y1);
    CenterView(x1, y1);
  }
}

// The band: the same call draws and erases it (XOR, white dots).
void TVxObject::drawBand() {
  // The null brush and transparent background keep the inside of the band and the gaps between
  // dots untouched, so a second identical call restores the picture. This holds as long as nothing
  // repaints the area between the two calls.
  platform::WindowDc dc(*this);
  dc.setRop2(platform::Rop2::XorPen);
  dc.selectPen(platform::Pen(platform::PenStyle::Dot, 0, platform::colors::white));
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.selectBrush(platform::Brush::null());
  // The band can be dragged in any direction, so its corners are put in order for drawing alone;
  // band_ keeps the press point first.
  const platform::Rect r = platform::Rect{band_[0], band_[1], band_[2], band_[3]}.normalized();
  dc.rectangle(r.left, r.top, r.right, r.bottom);
}

// Returns the direction bits that ZoomPan takes (1 left, 2 right, 4 up, 8 down, added for corners)
// and sets the matching arrow cursor. With panning off or no map files it returns 0 and leaves the
// cursor alone.
int TVxObject::EdgePanZone(int x, int y) {
  if (!edgePan_ || mapengine::mapFiles().count() == 0) return 0;
  const mapengine::TViewRec& v = CurView();
  const int w = v.WindowWidth, h = v.WindowHeight;
  int bits = 0;
  // The outer fifths decide between side and corner. In a window of 1000 by 500, the point (5,
  // 250) gives 1 and pans left, while (5, 50) gives 1 + 4 = 5 and pans up and left.
  if (x < w / 5) bits = 1;
  else if (x > 4 * w / 5) bits = 2;
  if (y < h / 5) bits += 4;
  else if (y > 4 * h / 5) bits += 8;
  // Just a strip about 8 pixels wide along the border counts. Further in, the bits are dropped and
  // the cursor returns to number 9.
  if (x > 8 && x <= w - 8 && y > 8 && y < h - 8) bits = 0;
  int cursor = 9;
  switch (bits) {
    case 1: cursor = 17; break;
    case 2: cursor = 13; break;
    case 4: cursor = 11; break;
    case 5: cursor = 10; break;
    case 6: cursor = 12; break;
    case 8: cursor = 15; break;
    case 9: cursor = 16; break;
    case 10: cursor = 14; break;
    default: break;
  }
  applyCursor(cursor);
  return bits;
}

// ---- the route popup

void TVxObject::createRoutePopup() {
  routePopup_ = std::make_unique<QMenu>();
  for (int tag = 1; tag <= kRouteItems; ++tag) {
    const std::string caption = kRouteCaptions[tag - 1];
    if (caption == "-") {
      QAction* separator = routePopup_->addSeparator();
      // Separators carry a tag too, because openRoutePopup reads the tag of every action.
      separator->setData(tag);
      continue;
    }
    QAction* item = routePopup_->addAction(QString::fromStdString(caption));
    item->setData(tag);
  }
}

void TVxObject::invalidateAroundMap(MapUnit x, MapUnit y) {
  // An x of 0 marks a route end that is not set, so there is no marker to repaint. Callers must
  // therefore invalidate before they zero or overwrite an end.
  if (x == 0) return;
  int32_t sx = 0, sy = 0;
  mapengine::WorldToScreen(x, y, sx, sy);
  invalidate(QRect(sx - 10, sy - 10, 20, 20), false);
}

void TVxObject::openRoutePopup(int x, int y) {
  int ux = x, uy = y;
  unrotate(ux, uy);
  // Repaints the spot of the previous popup's marker, which was drawn straight onto the window and
  // would otherwise stay.
  if (hasPopupScreenPoint_) invalidate(QRect(popupScreenPoint_.x - 10, popupScreenPoint_.y - 10, 20, 20), false);
  popupScreenPoint_ = {ux, uy};
  hasPopupScreenPoint_ = true;
  // RouteClick takes this as the new start or finish, so it must be set before the menu opens.
  popupPoint_ = {mapengine::ScreenToWorldX(ux), mapengine::ScreenToWorldY(uy)};
  {
    platform::WindowDc dc(*this);
    mapsearch::DrawCircleMarker(dc, popupPoint_.x, popupPoint_.y, platform::colors::white);
  }
  if (!routePopup_) createRoutePopup();
  const mapsearch::RouteState& route = mapsearch::routeState();
  const bool both = route.RouteStartX != 0 && route.RouteFinishX != 0;
  for (QAction* a : routePopup_->actions()) {
    const int tag = a->data().toInt();
    // The four route kinds need both ends. RouteClick does not test for them itself and relies on
    // these items being disabled.
    if (tag >= 6) a->setEnabled(both);
  }
  // No hover bubble while the menu is open.
  const bool query = autoQuery_;
  autoQuery_ = false;
  const int chosen =
      platform::PromptService::instance().popupMenu(*routePopup_, mapToGlobal(QPoint(ux + 10, uy)));
  autoQuery_ = query;
  if (chosen > 0) RouteClick(chosen);
}

void TVxObject::RouteClick(int tag) {
  MapServices& s = mapServices();
  RouteDialogServices& dlg = s.route;
  mapsearch::RouteState& route = mapsearch::routeState();
  if (dlg.exists && dlg.create && !dlg.exists()) dlg.create(*this);
  switch (tag) {
    case 1:
      // The old marker's surroundings are invalidated before the new point replaces the
      // coordinates needed to find them.
      invalidateAroundMap(route.RouteStartX, route.RouteStartY);
      if (dlg.setStart) dlg.setStart(kUserLocation, popupPoint_.x, popupPoint_.y);
      route.RouteStartX = popupPoint_.x;
      route.RouteStartY = popupPoint_.y;
      // Bit 1 records a start picked on the map and bit 2 a finish; clearing the route resets
      // both.
      routePickFlags_ |= 1;
      break;
    case 2:
      invalidateAroundMap(route.RouteFinishX, route.RouteFinishY);
      if (dlg.setFinish) dlg.setFinish(kUserLocation, popupPoint_.x, popupPoint_.y);
      route.RouteFinishX = popupPoint_.x;
      route.RouteFinishY = popupPoint_.y;
      routePickFlags_ |= 2;
      break;
    case 4:
      routePickFlags_ = 0;
      // Must precede the zeroing below, since invalidateAroundMap ignores an end whose x is 0.
      invalidateAroundMap(route.RouteStartX, route.RouteStartY);
      invalidateAroundMap(route.RouteFinishX, route.RouteFinishY);
      route.RouteStartX = route.RouteStartY = route.RouteFinishX = route.RouteFinishY = 0;
      if (dlg.setStart) dlg.setStart("", 0, 0);
      if (dlg.setFinish) dlg.setFinish("", 0, 0);
      if (dlg.resetRoute) dlg.resetRoute();
      if (dlg.docked && dlg.docked() && dlg.toggleDock) dlg.toggleDock(false);
      invalidate(QRect(), false);
      break;
    case 6:
    case 7:
    case 8:
    case 9: {
      if (dlg.selectRouteType) routeSizer_->setCaption(dlg.selectRouteType(tag - 6));
      // Indexed by tag - 6 and added to 7, so tags 6, 7, 8 and 9 pass 23, 39, 55 and 7 to
      // FindRoute.
      static constexpr int32_t kTypeFlags[] = {16, 32, 48, 0};
      // The ends go out as degrees and FindRoute rounds them back to map units, which gives the
      // same units again.
      FindRoute(route.RouteStartX * mapengine::kDegPerUnit, route.RouteStartY * mapengine::kDegPerUnit,
                route.RouteFinishX * mapengine::kDegPerUnit, route.RouteFinishY * mapengine::kDegPerUnit,
                7 + kTypeFlags[tag - 6]);
      break;
    }
    default: break;
  }
  UpdateNow();
}

// Takes degrees, sets both ends in the dialog and the route state, drops the previous result and
// then calculates. Flags of 0 place the ends without calculating.
void TVxObject::FindRoute(double x1, double y1, double x2, double y2, int32_t flags) {
  MapServices& s = mapServices();
  RouteDialogServices& dlg = s.route;
  mapsearch::RouteState& route = mapsearch::routeState();
  if (dlg.exists && dlg.create && !dlg.exists()) dlg.create(*this);
  const MapUnit sx = mapengine::DegToUnits(x1), sy = mapengine::DegToUnits(y1);
  const MapUnit fx = mapengine::DegToUnits(x2), fy = mapengine::DegToUnits(y2);
  // Each end is invalidated twice, at its old place to remove the marker and at its new one to
  // draw it.
  invalidateAroundMap(route.RouteStartX, route.RouteStartY);
  if (dlg.setStart) dlg.setStart(kUserLocation, sx, sy);
  route.RouteStartX = sx;
  route.RouteStartY = sy;
  invalidateAroundMap(sx, sy);
  invalidateAroundMap(route.RouteFinishX, route.RouteFinishY);
  if (dlg.setFinish) dlg.setFinish(kUserLocation, fx, fy);
  route.RouteFinishX = fx;
  route.RouteFinishY = fy;
  invalidateAroundMap(fx, fy);
  if (dlg.resetRoute) dlg.resetRoute();
  if (flags != 0) {
    const bool inMap = dlg.docked && dlg.docked();
    // Bit 13 of the flags keeps the panel from being docked. An already docked panel is left as it
    // is.
    if (!(flags & (1 << 13)) && !inMap && dlg.toggleDock) dlg.toggleDock(true);
    if (dlg.calculate) dlg.calculate(flags);
  }
  RepaintNow();
}

// ---- hover query

void TVxObject::HoverQuery() {
  // Shows no bubble while a route is being calculated, a band is dragged, the map is painting or
  // another mode is active; the bubble would get in the way of their drawing.
  const MapServices& s = mapServices();
  if ((s.route.busy && s.route.busy()) || mapMode_ != TMapmode::MdZoom || bandActive_ || !autoQuery_ || painting_)
    return;
  const int64_t now = platform::Clock::nowMs();
  const int dx = std::abs(mouseX_ - lastQueryX_), dy = std::abs(mouseY_ - lastQueryY_);
  // A cursor that has hardly moved since the last query ends here if the previous call was under
  // 50 ms ago.
  if (now - hoverTick_ < 50 && dx + dy <= 2) {
    hoverTick_ = now;
    return;
  }
  if (mouseX_ < 0 || mouseX_ > width() || mouseY_ < 0 || mouseY_ > height()) return;
  // A new query needs more than 2 pixels on one axis from the last query point. After a query at
  // (100, 100), the cursor at (102, 101) keeps the present bubble and (103, 100) asks again.
  // hoverBusy_ stops a nested call from starting a second query.
  if (!hoverBusy_ && (dx > 2 || dy > 2)) {
    hoverBusy_ = true;
    std::string text;
    if (exists() && s.hintTextAt) {
      platform::WindowDc dc(*this);
      text = s.hintTextAt(dc, static_cast<int16_t>(mouseX_), static_cast<int16_t>(mouseY_)).str().substr(0, 50);
    }
    // The old bubble must be gone before ShowBubble saves the pixels below the new one, or hiding
    // the new one would bring the old one back.
    HideBubble();
    if (!text.empty()) ShowBubble(mouseX_, mouseY_, text);
    // Stored even when no text was found, so a resting cursor over an empty spot does not repeat
    // the query.
    lastQueryX_ = mouseX_;
    lastQueryY_ = mouseY_;
    hoverBusy_ = false;
  }
  hoverTick_ = now;
}

void TVxObject::ShowBubble(int x, int y, const std::string& text) {
  platform::WindowDc dc(*this);
  platform::Font font;
  font.face = "Arial";
  font.height = -12;
  const platform::Font oldFont = dc.selectFont(font);
  const platform::Size extent = dc.textExtent(text);
  const int w = extent.width, h = extent.height + 2;
  // Below the cursor, centred; flipped to the other side at the control's edges.
  int x0 = x - w / 2, y0 = y + 30;
  // In a control 800 wide, a text 100 wide at x = 780 starts at 730, would end at 830 and moves to
  // 630. At x = 20 it would start at -30 and moves to 70.
  if (x0 < 0) x0 += w;
  if (x0 + w > width()) x0 -= w;
  if (y0 + h > height()) y0 = y - h - 30;
  platform::Rect r{x0, y0, x0 + w + 8, y0 + h};
  // Slightly larger than the box, so that putting the saved pixels back removes the whole frame.
  bubbleRect_ = {r.left - 2, r.top - 3, r.right + 2, r.bottom + 3};
  bubbleBitmap_ = platform::Bitmap::create(bubbleRect_.width(), bubbleRect_.height(), platform::Bitmap::Format::Rgb32);
  bubbleSrcRect_ = {0, 0, bubbleRect_.width(), bubbleRect_.height()};
  {
    platform::PainterDc save;
    // Copies the map below the bubble before anything is drawn; HideBubble restores from this
    // bitmap without a repaint.
    save.selectBitmap(bubbleBitmap_);
    save.bitBlt(0, 0, bubbleRect_.width(), bubbleRect_.height(), dc, bubbleRect_.left, bubbleRect_.top,
                platform::BlitOp::SrcCopy);
  }
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::solid(platform::colors::lightGrey));
  const platform::Pen oldPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.rectangle(r.left, r.top, r.right, r.bottom);
  r = {r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::grey));
  dc.moveTo(r.left, r.bottom);
  dc.lineTo(r.left, r.top);
  dc.lineTo(r.right, r.top);
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
  // Carries on from the end of the grey line at the upper right corner, which is why no moveTo
  // comes before it. Grey left and top with white right and bottom make the box look sunken.
  dc.lineTo(r.right, r.bottom);
  dc.lineTo(r.left, r.bottom);
  r = {r.left + 1, r.top - 1, r.right - 1, r.bottom - 1};
  dc.selectBrush(platform::Brush::null());
  const platform::BackgroundMode oldMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  const int oldAlign = dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  // Keeps long text inside the frame. The clip is removed right after, ahead of the restored
  // settings.
  dc.intersectClipRect(r);
  dc.textOut((r.left + r.right) / 2, r.top, text);
  dc.removeClip();
  dc.setTextAlign(oldAlign);
  dc.setBackgroundMode(oldMode);
  dc.selectBrush(oldBrush);
  dc.selectPen(oldPen);
  dc.selectFont(oldFont);
  bubbleShown_ = true;
}

void TVxObject::HideBubble() {
  if (!bubbleShown_) return;
  // Cleared before drawing, so a further call does not copy the same pixels back over newer map
  // content.
  bubbleShown_ = false;
  if (bubbleBitmap_.isNull()) return;
  platform::WindowDc dc(*this);
  platform::PainterDc saved;
  saved.selectBitmap(bubbleBitmap_);
  dc.bitBlt(bubbleRect_.left, bubbleRect_.top, bubbleSrcRect_.width(), bubbleSrcRect_.height(), saved, 0, 0,
            platform::BlitOp::SrcCopy);
}

// ---- user streets

bool TVxObject::zoomedInForStreets() const { return CurView().ScaleX >= mapengine::ScaleForMiles(2.0); }

void TVxObject::streetMouseDown(int shift, MouseButton button, int x, int y) {
  MapServices& s = mapServices();
  if (shift & kCtrlBit) {
    // Set even if no street is hit, so that the moves and the release belong to the selection and
    // not to street drawing.
    streetSelection_ = true;
    const int i = s.findUserStreetAt ? s.findUserStreetAt(x, y) : 0;
    if (i > 0) {
      currentStreet_ = i;
      if (s.selectUserStreet) s.selectUserStreet(i);
      // A vertex number of 0 means none is held, and streetMouseMove then leaves the street as it
      // is.
      heldVertex_ = s.findStreetVertex ? s.findStreetVertex(i, x, y) : 0;
    }
  } else if (shift & kShiftBit) {
    const int i = s.findUserStreetAt ? s.findUserStreetAt(x, y) : 0;
    if (i <= 0) return;
    currentStreet_ = i;
    if (s.selectUserStreet) s.selectUserStreet(i);
    if (s.startBlink) s.startBlink();
    if (s.editUserStreet) s.editUserStreet(i);
    const StreetEditorAnswer answer =
        s.showStreetEditor ? s.showStreetEditor(*this, StreetEditorMode::Modify) : StreetEditorAnswer{};
    // The blink draws the street it was started on: it stops before that street can go.
    if (s.stopBlink) s.stopBlink();
    // Result 1 stores the name and road type, 3 deletes the street; other results leave it
    // unchanged.
    if (answer.result == 1 && s.setUserStreetAttr) s.setUserStreetAttr(i, answer.name, answer.roadType);
    if (answer.result == 3 && s.deleteUserStreet) s.deleteUserStreet(i);
    Redraw();
    if (s.clearStreetPoints) s.clearStreetPoints();
  } else if (button == MouseButton::Left) {
    int32_t px = x, py = y;
    // Snapping to a street comes first and the ortho snap adjusts its result. streetMouseMove uses
    // the same order, so the point lands where the rubber band showed it.
    if (s.snapToStreet) s.snapToStreet(nullptr, px, py);
    if (s.orthoSnap) s.orthoSnap(px, py);
    if (s.addStreetPoint) s.addStreetPoint(px, py);
  }
}

void TVxObject::streetMouseMove(int x, int y) {
  MapServices& s = mapServices();
  int32_t px = x, py = y;
  platform::WindowDc dc(*this);
  if (!streetSelection_) {
    if (s.snapToStreet) s.snapToStreet(&dc, px, py);
    if (s.orthoSnap) s.orthoSnap(px, py);
    if (s.rubberBandTo) s.rubberBandTo(px, py);
    return;
  }
  if (heldVertex_ <= 0 || currentStreet_ <= 0) return;
  // XOR erases by drawing the same shape again, so this call must come before the vertex moves;
  // the last call draws the new shape.
  if (s.xorDrawUserStreet) s.xorDrawUserStreet(dc, currentStreet_);
  if (s.snapToStreet) s.snapToStreet(&dc, px, py);
  if (s.orthoSnap) s.orthoSnap(px, py);
  if (s.moveStreetVertex) s.moveStreetVertex(currentStreet_, heldVertex_, px, py);
  if (s.xorDrawUserStreet) s.xorDrawUserStreet(dc, currentStreet_);
}

void TVxObject::streetMouseUp(MouseButton button) {
  MapServices& s = mapServices();
  // Ends a selection whichever button is released. The full redraw replaces the XOR drawing left
  // by the drag.
  if (streetSelection_) {
    streetSelection_ = false;
    heldVertex_ = 0;
    Redraw();
    return;
  }
  if (button != MouseButton::Right) return;
  if (s.rubberBandTo) s.rubberBandTo(0, 0);
  // A right release finishes the street from the points collected by left presses. A positive
  // result is the new street's number; otherwise the editor opens in its list mode.
  const int added = s.addUserStreet ? s.addUserStreet() : 0;
  if (added > 0) {
    const StreetEditorAnswer answer =
        s.showStreetEditor ? s.showStreetEditor(*this, StreetEditorMode::Add) : StreetEditorAnswer{};
    if (answer.result == 1 && s.setUserStreetAttr) s.setUserStreetAttr(added, answer.name, answer.roadType);
    // Result 4 takes back the street just added, which is the last one in the list.
    if (answer.result == 4 && s.deleteLastUserStreet) s.deleteLastUserStreet();
    Redraw();
  } else if (s.showStreetEditor) {
    s.showStreetEditor(*this, StreetEditorMode::List);
  }
  // Runs whether or not a street was added, so the next one starts without old points.
  if (s.clearStreetPoints) s.clearStreetPoints();
}

// ---- mouse properties

void TVxObject::setMapmode(TMapmode m) {
  if (m != mapMode_) {
    // Must be worked out before mapMode_ changes, since leaving street mode needs a redraw just as
    // entering it does.
    const bool street = m == TMapmode::MdStreet || mapMode_ == TMapmode::MdStreet;
    mapMode_ = m;
    // Comes before the redraw, because hiding the bubble afterwards would copy old pixels over the
    // new picture.
    if (m == TMapmode::MdStreet) HideBubble();
    if (street) Redraw();
  }
  // Applied even when the mode stays the same, so setting it again restores the mode's cursor.
  applyCursor(m == TMapmode::MdZoom ? 9 : m == TMapmode::MdUser ? 0 : -3);
}

void TVxObject::setEdgePan(bool v) {
  if (v == edgePan_) return;
  // Takes away an edge arrow that may still be showing, since EdgePanZone no longer touches the
  // cursor once panning is off.
  applyCursor(9);
  edgePan_ = v;
}

void TVxObject::setAutoQuery(bool v) {
  if (v == autoQuery_) return;
  autoQuery_ = v;
  HideBubble();
}

intptr_t TVxObject::Custom() const { return g_customHandle; }

void TVxObject::setCustom(intptr_t handle) {
  // Zero applies cursor 0 and leaves the stored handle and screen cursor 2 as they were.
  if (handle == 0) {
    applyCursor(0);
    return;
  }
  g_customHandle = handle;
  // Cursor 2 is replaced only if the handle yields a cursor. It shows at once in user mode; the
  // other modes keep their own cursor.
  if (auto cursor = cursorOfHandle(handle)) setScreenCursor(2, *cursor);
  if (mapMode_ == TMapmode::MdUser) applyCursor(2);
}

}  // namespace mapcontrol
