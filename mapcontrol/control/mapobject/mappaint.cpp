// The map object's painting: the frame and the map paint with the back buffer, the repaint
// requests, the design-mode placeholder, the bitmap export, drawing into a host's device context
// and the small drawing services a host calls with its own context.
#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/screentransform.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routedraw.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/core/files.h"
#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

using mapengine::renderState;
using mapengine::ShortStr;
using mapengine::TraceLine;
using mapengine::TViewRec;
using platform::Dc;
using platform::Rect;

// Unit-level: 1 while no RepaintNow runs.
int g_repaintGuard = 1;

constexpr platform::ColorRef kRouteStartColour = platform::ColorRef(0x008000);
constexpr platform::ColorRef kRouteFinishColour = platform::ColorRef(0x0000FF);

void drawMapPass(Dc& dc, int16_t mode) {
  if (mapServices().drawMap) mapServices().drawMap(dc, mode);
}

void drawUnderlay(Dc& dc, const Rect& rect) {
  if (mapServices().drawUnderlay) mapServices().drawUnderlay(dc, rect);
}

void drawItems(Dc& dc) {
  if (mapServices().drawItems) mapServices().drawItems(dc, false);
}

}  // namespace

// ---- the paint

void TVxObject::paintFrame(Dc& dc, Rect rect) {
  if (IsDesigning()) {
    drawPlaceholder(dc);
    drawBevels(&dc, rect);
    return;
  }
  const int level = dc.save();
  if (mapServices().drawSnapCursor) mapServices().drawSnapCursor(&dc, -1, -1);
  drawBevels(&dc, rect);
  // The map area's top-left corner becomes the origin.
  dc.setWindowOrg(-rect.left, -rect.top);
  rect = {0, 0, rect.width(), rect.height()};
  dc.intersectClipRect(rect);
  paintMap(dc, rect);
  dc.restore(level);
}

void TVxObject::drawBevels(Dc* dc, Rect& rect) {
  // A frame wider than half the control covers it all: wider values (a host may set any) draw and
  // take no more, so that a huge width neither loops for ages nor overflows the rectangle.
  auto shrink = [&](int by) {
    by = std::clamp(by, 0, std::max(0, std::min(rect.width(), rect.height()) / 2));
    rect = {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
    return by;
  };
  auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::None) return;
    const int w = std::clamp(bevelWidth_, 0, std::max(0, std::min(rect.width(), rect.height()) / 2));
    if (w > 0 && dc) mapengine::DrawBevel(*dc, rect, cut == TBevelCut::Raised, w);
    shrink(w);
  };
  bevel(bevelOuter_);
  shrink(borderWidth_);
  bevel(bevelInner_);
}

void TVxObject::paintMap(Dc& dc, const Rect& rect) {
  if (painting_) {  // a nested paint draws nothing and leaves the flags alone
    placeBubbleClose();
    return;
  }
  painting_ = true;
  ++mapPaints_;
  // Whatever ends the paint (a host handler may throw), the flags and the view come back.
  std::optional<TViewRec> saved;
  struct Restore {
    TVxObject* self;
    std::optional<TViewRec>* saved;
    ~Restore() {
      self->painting_ = false;
      self->viewChanged_ = false;
      if (*saved) mapengine::CurView() = **saved;
    }
  } restore{this, &saved};

  if (!dataLoaded_) InitialLoad();
  if (routeSizer_->isVisible()) repaintNow(*routeSizer_);
  mapengine::RendererOptions& options = renderState().options;
  // The engine's label font is the control's: its face, and its height for the item labels.
  mapengine::renderer().settings.FaceName1 = font_.face.substr(0, 30);
  mapengine::itemLayer().LabelFontHeight = font_.height;
  TViewRec& v = mapengine::CurView();
  v.DrawWidth = v.WindowWidth = rect.width() + 1;
  v.DrawHeight = v.WindowHeight = rect.height() + 1;
  options.BackColour = colour_;
  if (resetViewPending_) {
    mapengine::FullView();
    viewChanged_ = true;
    resetViewPending_ = false;
  }
  if (bufferStale_) {
    viewChanged_ = true;
    bufferStale_ = false;
  }
  saved = v;
  if (IsDesigning()) mapengine::ViewUSA();
  const platform::MapMode oldMode = dc.setMapMode(platform::MapMode::Text);

  // The back buffer covers the screen and never less than the map area.
  std::optional<platform::PainterDc> back;
  if (backDraw_) {
    QSize want = rect.width() > 0 && rect.height() > 0 ? QSize(rect.width(), rect.height()) : QSize(1, 1);
    if (QScreen* screen = QGuiApplication::primaryScreen()) want = want.expandedTo(screen->size());
    if (backBuffer_.width() < want.width() || backBuffer_.height() < want.height()) {
      backBuffer_ = QImage(want.expandedTo(backBuffer_.size()), QImage::Format_RGB32);
      backBuffer_.fill(Qt::white);
      viewChanged_ = true;  // a new buffer holds no picture yet
    }
    back.emplace(backBuffer_);
  }
  Dc& draw = back ? static_cast<Dc&>(*back) : dc;

  if (viewChanged_ || !backDraw_) {
    if (viewChanged_) {
      DoStatus(1, 100);
      mapengine::LoadViewData(v.ScaleX);
    }
    drawUnderlay(draw, rect);
    DoPaintBefore(draw);
    drawMapPass(draw, 0);
    mapengine::DrawOverlays(draw);
    DoPaintAfter(draw);
  }
  draw.removeClip();

  if (back) {
    if (dirtyOnly_ && mapServices().applyDirtyClip) mapServices().applyDirtyClip(dc);
    back.reset();
    // A plain copy of the buffer's rows (the drawing area starts at the buffer's top-left pixel).
    if (rect.width() > 0 && rect.height() > 0)
      dc.drawPixelRows(rect.left, rect.top, rect.width(), rect.height(),
                       reinterpret_cast<const uint32_t*>(backBuffer_.constScanLine(0)),
                       static_cast<int>(backBuffer_.bytesPerLine() / 4));
  }
  if (!noItems_) drawItems(dc);
  const mapsearch::RouteState& route = mapsearch::routeState();
  mapsearch::DrawCircleMarker(dc, route.RouteStartX, route.RouteStartY, kRouteStartColour);
  mapsearch::DrawCircleMarker(dc, route.RouteFinishX, route.RouteFinishY, kRouteFinishColour);
  if (options.ShowGrid && mapServices().drawLatLonGrid) {
    const int panel = routeSizer_->isVisible() ? routeSizer_->width() : 0;
    mapServices().drawLatLonGrid(dc, v.WindowWidth, v.WindowHeight, panel, rect.left);
  }
  dc.removeClip();
  dc.setMapMode(oldMode);
  bubbleShown_ = false;
  if (!viewChanged_) DoPaintAfter(dc);
  // `restore` clears ViewChanged and Painting and puts the saved view back.
  placeBubbleClose();
  TraceLine("Paint-a");
  TraceLine("Paint-b");
}

void TVxObject::placeBubbleClose() {
  const mapengine::RenderState& rs = renderState();
  bubbleClose_->move(rs.CalloutCloseX + 1, rs.CalloutCloseY + 2);
  bubbleClose_->setVisible(rs.MarkX != 0);
}

void TVxObject::drawPlaceholder(Dc& dc) {
  const int level = dc.save();
  dc.selectFont(platform::stockFont());
  dc.setBackgroundColour(platform::ColorRef(0xC0C0C0));
  dc.setBackgroundMode(platform::BackgroundMode::Opaque);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  const std::string text =
      "*" + designWord_ + " [ " + std::to_string(width()) + " x " + std::to_string(height()) + " ]";
  const int th = dc.textExtent(text).height;
  dc.fillRect({0, 0, width(), th}, platform::Brush::solid(platform::ColorRef(0xC0C0C0)));
  dc.intersectClipRect({0, 0, width(), th});
  dc.textOut(0, 0, text);
  dc.removeClip();
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.selectBrush(platform::Brush::hatch(platform::HatchStyle::BackwardDiagonal, platform::colors::black));
  dc.rectangle(0, th, width(), height());
  platform::PainterDc picture;
  picture.selectBitmap(cornerPicture());
  const int b = th + 1;
  for (auto [x, y] : {std::pair{1, b}, {width() - 17, b}, {width() - 17, height() - 17}, {1, height() - 17},
                      {(width() - 16) / 2, (height() - 16) / 2}})
    dc.bitBlt(x, y, 16, 16, picture, 0, 0, platform::BlitOp::SrcCopy);
  dc.restore(level);
}

// ---- repaint requests

void TVxObject::RepaintNow() {
  if (g_repaintGuard == 0) return;
  g_repaintGuard = 0;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  struct End {
    TVxObject* self;
    ~End() {
      QGuiApplication::restoreOverrideCursor();
      self->viewChanged_ = false;
      g_repaintGuard = 1;
    }
  } end{this};
  viewChanged_ = true;
  const int before = mapPaints_;
  invalidate(QRect(), false);
  UpdateNow();
  // A repaint that could not run now (a hidden window, the surface held by a drawing context)
  // still owes the new view to the back buffer: the next paint rebuilds it.
  if (mapPaints_ == before) bufferStale_ = true;
}

void TVxObject::Refresh() {
  viewChanged_ = false;
  invalidate(QRect(), false);
  UpdateNow();
}

void TVxObject::Redirty() {
  viewChanged_ = false;
  dirtyOnly_ = true;
  struct End {
    bool& flag;
    ~End() { flag = false; }
  } end{dirtyOnly_};
  invalidate(QRect(), false);
  UpdateNow();
}

void TVxObject::UpdateNow() { updateWindow(); }

void TVxObject::DoPaintBefore(Dc& dc) {
  if (OnPaintBefore) OnPaintBefore(dc);
}

void TVxObject::DoPaintAfter(Dc& dc) {
  if (OnpaintAfter) OnpaintAfter(dc);
}

void TVxObject::DoStatus(int32_t a, int32_t b) {
  if (OnStatus && b != 0) OnStatus(static_cast<int32_t>(int64_t{a} * 100 / b));
}

// ---- pictures for files and foreign contexts

platform::Status TVxObject::SavetoBitmap(const std::string& filename) {
  std::filesystem::path path(filename);
  if (!path.has_extension()) path += ".bmp";
  const int w = std::max(1, width()), h = std::max(1, height());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::PainterDc dc(image);
    dc.setMapMode(platform::MapMode::Text);
    const Rect rect{0, 0, w, h};
    drawUnderlay(dc, rect);
    DoPaintBefore(dc);
    drawMapPass(dc, 0);
    mapengine::DrawOverlays(dc);
    DoPaintAfter(dc);
    drawItems(dc);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "BMP");
  if (!writer.write(image))
    return platform::Status::failure("the picture could not be encoded: " + writer.errorString().toStdString());
  const platform::Status st = platform::writeFileAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
  if (!st) return platform::Status::failure("Cannot write " + path.string() + ": " + st.message());
  return {};
}

void TVxObject::DirectDraw(Dc& dc, int32_t x, int32_t y, int32_t w, int32_t h, bool flag, bool scaleflag, bool mono) {
  if (w <= 0 || h <= 0) return;
  // 1. A pass for a foreign context, in black and white when asked. The printing flag is the
  // print command's to set (a host's context is no printer); the pass only clears it at the end.
  mapengine::MapSettings& settings = mapengine::mapSettings();
  const bool blackWhite = settings.BlackWhite;
  settings.BlackWhite = mono;
  TViewRec& v = mapengine::CurView();
  const TViewRec saved = v;
  struct Restore {
    const TViewRec& saved;
    bool blackWhite;
    ~Restore() {
      mapengine::CurView() = saved;
      renderState().options.Printing = false;
      mapengine::mapSettings().BlackWhite = blackWhite;
    }
  } restore{saved, blackWhite};
  // The host's rectangle is taken in 64 bits and cut to the coordinate space of a device context
  // (27 bits, as GDI's): what lies beyond is on no device, and a rectangle wholly beyond draws
  // nothing. So no sum of its values overflows.
  static constexpr int64_t kDeviceLimit = int64_t{1} << 27;
  auto device = [](int64_t u) { return static_cast<int32_t>(std::clamp(u, -kDeviceLimit, kDeviceLimit)); };
  const int32_t right = device(int64_t{x} + w), bottom = device(int64_t{y} + h);
  x = device(x);
  y = device(y);
  if (right <= x || bottom <= y) return;
  w = right - x;
  h = bottom - y;
  auto clamped = [](int64_t u) { return static_cast<int32_t>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX)); };
  const int64_t cx = (int64_t{v.Left} + v.Right) / 2, cy = (int64_t{v.Bottom} + v.Top) / 2;
  // 2. The window: the target's own size, or the view's shape made the target's.
  if (!scaleflag) {
    v.WindowWidth = w;
    v.WindowHeight = h;
  } else if (v.WindowWidth > 0 && v.WindowHeight > 0) {
    const double r = double(w) / h;
    if (double(v.WindowWidth) / v.WindowHeight > r)
      v.WindowHeight = mapengine::SafeRoundDbl(v.WindowWidth / r);
    else
      v.WindowWidth = mapengine::SafeRoundDbl(r * v.WindowHeight);
  }
  v.DrawWidth = v.WindowWidth;
  v.DrawHeight = v.WindowHeight;
  // 3. The same centre at the same scales.
  if (v.ScaleX > 0 && v.ScaleY > 0) {
    v.Left = clamped(cx - mapengine::SafeRoundDbl(v.WindowWidth / v.ScaleX * 0.5));
    v.Bottom = clamped(cy - mapengine::SafeRoundDbl(v.WindowHeight / v.ScaleY * 0.5));
    v.Right = clamped(int64_t{v.Left} + mapengine::SafeRoundDbl(v.WindowWidth / v.ScaleX));
    v.Top = clamped(int64_t{v.Bottom} + mapengine::SafeRoundDbl(v.WindowHeight / v.ScaleY));
  }
  // 4.
  if (flag) dc.fillRect({x, y, right, bottom}, platform::stockBrush(platform::StockObject::WhiteBrush));
  // 6. The mapping.
  const int level = dc.save();
  if (scaleflag) {
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(v.WindowWidth, v.WindowHeight);
    dc.setViewportExt(w, h);
    dc.setViewportOrg(x, y);
    dc.setWindowOrg(0, 0);
    mapengine::SetClipRect(dc, {0, 0, v.WindowWidth, v.WindowHeight});
  } else {
    const platform::Point a = dc.toLogical({x, y}), b = dc.toLogical({right, bottom});
    mapengine::SetClipRect(dc, Rect{a.x, a.y, b.x, b.y}.normalized());
  }
  // 7.
  if (OndirectBefore) OndirectBefore(dc);
  mapengine::LoadViewData(v.ScaleX);
  drawMapPass(dc, 1);
  mapengine::DrawOverlays(dc);
  if (OnDirect) OnDirect(dc);
  drawItems(dc);
  dc.removeClip();
  // 8.-9.
  dc.restore(level);
}

void TVxObject::DrawScalebar(Dc& dc, int32_t x, int32_t y) {
  if (mapServices().drawScaleBar) mapServices().drawScaleBar(dc, int16_t(x), int16_t(y));
}

void TVxObject::DrawNorth(Dc& dc, int32_t x, int32_t y) {
  if (mapServices().drawNorthArrow) mapServices().drawNorthArrow(dc, x, y);
}

void TVxObject::DrawBubble(Dc& dc, double lon, double lat, const ShortStr& text) {
  int32_t sx = 0, sy = 0;
  mapengine::WorldToScreen(mapengine::DegToUnits(lon), mapengine::DegToUnits(lat), sx, sy);
  if (mapServices().drawCallout) mapServices().drawCallout(dc, text, sx, sy);
}

void TVxObject::DrawObject(Dc& dc, double lon, double lat, int32_t type, int32_t colour) {
  if (type < 1 || type > 8) return;
  mapsearch::DrawObjectMarker(dc, mapengine::DegToUnits(lon), mapengine::DegToUnits(lat), type,
                              platform::ColorRef(uint32_t(colour)));
}

void TVxObject::DrawLine(Dc& dc, double lon1, double lat1, double lon2, double lat2, int32_t width, int32_t colour,
                         int32_t mode) {
  const std::optional<platform::Rop2> rop = platform::rop2FromCode(mode);
  const platform::Rop2 oldRop = dc.setRop2(rop.value_or(platform::Rop2::CopyPen));
  const platform::Pen oldPen =
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, width, platform::ColorRef(uint32_t(colour))));
  mapengine::DrawWorldLine(dc, mapengine::DegToUnits(lon1), mapengine::DegToUnits(lat1), mapengine::DegToUnits(lon2),
                           mapengine::DegToUnits(lat2));
  dc.selectPen(oldPen);
  dc.setRop2(oldRop);
}

void TVxObject::ClrStrBubble() {
  renderState().MarkX = 0;
  renderState().MarkY = 0;
}

void TVxObject::CloseStreetBubble() {
  mapengine::RenderState& rs = renderState();
  int32_t px = 0, py = 0;
  mapengine::WorldToScreen(rs.MarkX, rs.MarkY, px, py);
  const QRect area = QRect(QPoint(px - 2, rs.CalloutCloseY), QPoint(rs.CalloutCloseX + 19, py - 1)).normalized();
  invalidate(area.adjusted(-4, -4, 4, 4), false);
  rs.MarkX = rs.MarkY = 0;
  viewChanged_ = true;
  bubbleClose_->hide();
}

}  // namespace mapcontrol
