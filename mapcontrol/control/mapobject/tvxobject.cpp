// The map object's life: construction, the initial load, destruction, design mode, the window
// messages that size, erase and close it, the tool bar and the route side panel, and what the
// engine reaches through the map host interface.
#include "mapcontrol/control/mapobject/tvxobject.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "mapcontrol/control/mapobject/mapcursors.h"
#include "mapcontrol/control/mapobject/mapoptions.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/search/routedraw.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/speedbutton.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/core/files.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/windowdc.h"

namespace mapcontrol {
namespace {

using mapengine::engine;
using mapengine::ShortStr;
using mapengine::TraceLine;

// Unit-level state shared by every map object.
int g_instances = 0;
bool g_pendingToolbar = false;
Ttbmode g_pendingToolbarMode = Ttbmode::TbHide;
QPointer<QWidget> g_toolbarParent;  // a window the host names may go before the controls do
bool g_lastDesigning = false;
TVxObject* g_routeDialogOwner = nullptr;

std::string addressText(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

// The folder of the library this code is linked into (the program itself when linked statically).
std::string libraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname) {
    std::error_code ec;
    const auto path = std::filesystem::weakly_canonical(info.dli_fname, ec);
    if (!ec) return path.parent_path().string() + "/";
  }
  return {};
}

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

TVxObject* CurrentMapObject() { return dynamic_cast<TVxObject*>(engine().MapObject()); }

bool PumpMessage() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

int TVxObject::instanceCount() { return g_instances; }

QWidget* TVxObject::VxParent() { return g_toolbarParent; }
void TVxObject::setVxParent(QWidget* w) { g_toolbarParent = w; }

TVxObject::TVxObject(QWidget* parent) : Window(parent) {
  // 1. The panel: an opaque window that double clicks reach. The memory warning's switch is the
  // module's and every new control starts with it off (the configuration may set it again).
  mapengine::mapSettings().IgnoreMemory = false;
  dataLoaded_ = false;
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);

  // 3.-4. The newest live control is the engine's current map object. The first one to attach
  // starts the engine and sets it up (2., 10., 13.-16.); later ones share it as it is, so that a
  // second control (the viewer's hidden report control) wipes nothing of the first.
  ++g_instances;
  mapsearch::RegisterRoutingUnit();
  const bool first = engine().MapObject() == nullptr;
  engine().attach(this);
  TraceLine("RefCount:" + std::to_string(g_instances));
  TraceLine("Myself:" + addressText(this));
  toolbar_.reset();
  popupRoute_ = true;
  TraceLine("Create");
  // 5.
  routePickFlags_ = 0;

  // 6.-7. The font, and the button that closes the street-name callout.
  font_.face = "Arial";
  font_.height = 13;
  bubbleClose_ = new SpeedButton(this);
  bubbleClose_->setCursor(Qt::ArrowCursor);
  bubbleClose_->setGlyph(closeCrossGlyph());
  bubbleClose_->resize(16, 14);
  bubbleClose_->hide();
  bubbleClose_->OnClick = [this](QWidget*) { CloseStreetBubble(); };

  // 8. The side sizer that holds the docked route panel.
  TraceLine("FpnLeft:" + addressText(routeSizer_));
  routeSizer_ = new tsizer(this);
  routeSizer_->setCaption("");
  routeSizer_->setGeometry(0, 8, 0, routeSizer_->height());
  routeSizer_->setEdge(2);
  routeSizer_->setAedge(2);
  routeSizer_->setBw(4);
  routeSizer_->setBmp(anchorGlyph());
  routeSizer_->hide();
  // A new width of the docked panel moves the map's centre: the map is drawn again. Its height
  // follows the control's and changes nothing of the map.
  routeSizer_->Onresize = [this](QWidget*) {
    if (dockedWidth_ <= 0 || !routeSizer_->isVisible() || routeSizer_->width() == dockedWidth_) return;
    dockedWidth_ = routeSizer_->width();
    engine().view.DockLeft = dockedWidth_;
    RepaintNow();
  };
  routeSizer_->OnSpAnchor = [this](QWidget*) {
    routeSizer_->resize(0, routeSizer_->height());
    if (mapServices().route.toggleDock) mapServices().route.toggleDock(true);
  };
  routeSizer_->OnSpclose = [this](QWidget*) {
    routeSizer_->resize(0, routeSizer_->height());
    if (mapServices().route.toggleDock) mapServices().route.toggleDock(false);
  };

  // 9.
  setColor(platform::ColorRef(0xAFFFFF));
  resize(250, 165);

  if (first) setUpEngine();

  // 11.-12.
  mainlay_ = underlay_ = overlay_ = autoPaint_ = backDraw_ = true;
  noItems_ = painting_ = dirtyOnly_ = false;
  mapMode_ = TMapmode::MdUser;
  mapUnits_ = TMapunit::MuMi;
  toolbarMode_ = Ttbmode::TbHide;
  setMapmode(TMapmode::MdZoom);
  resetViewPending_ = true;
  bandActive_ = false;
  autoQuery_ = true;

  // 17. The numbered cursors.
  for (int n : {9, 1, 10, 11, 12, 13, 14, 15, 16, 17})
    if (!hasScreenCursor(n)) setScreenCursor(n, mapCursorPicture(n));
  applyCursor(9);

  // 18.
  TraceLine("Create Exit");
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    backBuffer_ = QImage(screen->size(), QImage::Format_RGB32);
    backBuffer_.fill(Qt::white);
  }
  bubbleBitmap_ = platform::Bitmap::create(1, 1, platform::Bitmap::Format::Rgb32);

  setHandler(kRecreateToolbarMessage,
             [](Window& w, platform::WParam wp, platform::LParam lp) { return static_cast<TVxObject&>(w).onRecreateToolbar(wp, lp); });
  setHandler(kCloseMessage,
             [](Window& w, platform::WParam wp, platform::LParam lp) { return static_cast<TVxObject&>(w).onClose(wp, lp); });
  for (unsigned msg : {platform::kLeftButtonDown, platform::kLeftButtonUp, platform::kLeftButtonDoubleClick,
                       platform::kRightButtonDown, platform::kRightButtonUp, platform::kRightButtonDoubleClick,
                       platform::kMiddleButtonDown, platform::kMiddleButtonUp, platform::kMiddleButtonDoubleClick,
                       platform::kMouseMove}) {
    setHandler(msg, [msg](Window& w, platform::WParam wp, platform::LParam lp) {
      return static_cast<TVxObject&>(w).onMouseMessage(msg, wp, lp);
    });
  }
}

// What the constructor sets in the shared engine; only the first live control does it.
void TVxObject::setUpEngine() {
  using namespace mapengine;
  Engine& e = engine();
  // 2. The world bounds of the data mode. The street archives keep the engine's extension (the
  // data and the route search name them so).
  SetRegionBounds();
  // 5. No route points yet.
  mapsearch::RouteState& route = mapsearch::routeState();
  route.RouteStartX = route.RouteStartY = route.RouteFinishX = route.RouteFinishY = 0;
  // 10. The screen's resolution and a view of the default size.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    if (ppi > 0) e.coord.ScreenPPI = ppi;
  }
  TViewRec& v = CurView();
  v.WindowWidth = 250;
  v.WindowHeight = 165;
  v.ScaleX = v.ScaleY = v.Aspect = 1.0;
  // 11. Miles.
  mapSettings().Unit = 1;
  // The option values no other unit keeps.
  resetMapOptions();
  // 13. No overlays, cached archive indexes or host items of an earlier engine.
  ClearOverlays();
  FreeArchiveIndexes();
  if (mapServices().itemDeleteAll) mapServices().itemDeleteAll();
  InitViewDefaults();
  // 14. The start-up data folder is the user's own data folder of the control.
  if (auto folder = platform::userFolder(platform::UserFolder::Data, "Geodrel40"))
    e.DataDir = withSlash(folder->string());
  // 15. Default data folders under it.
  MapSettings& s = mapSettings();
  const std::string word = "VEXEL40";
  s.Path_states = e.DataDir + word + "/States/";
  s.Path_data1 = e.DataDir + word + "/Data1/";
  s.Path_data2 = e.DataDir + word + "/Data2/";
  s.Path_data3 = e.DataDir + word + "/Data3/";
  // 16. The main map, overlay and underlay layers on, the grid off.
  s.Mainlay = s.Overlay = s.Underlay = true;
  renderState().options.ShowGrid = false;
  // 18. The program path.
  e.ProgramDir = libraryFolder();
  // The route over the map, drawn by the renderer's pass.
  renderer().hooks.drawRoute = [](platform::Dc& dc) { mapsearch::DrawRouteOverlay(dc); };
  // The user-street reader of the start-up load.
  startupState().loadStreetFile = [](const std::string& path) {
    if (mapServices().loadStreetFile) mapServices().loadStreetFile(path);
  };
}

TVxObject::~TVxObject() {
  TraceLine("Tvxobject.Destroy");
  // The children go with the window after this object's own part: they call back no more.
  routeSizer_->Onresize = nullptr;
  routeSizer_->OnSpAnchor = routeSizer_->OnSpclose = nullptr;
  bubbleClose_->OnClick = nullptr;
  if (mapServices().askSaveUserStreets) mapServices().askSaveUserStreets();
  freeOwned();
  if (!IsDesigning() && mapServices().writeColourSchemes) mapServices().writeColourSchemes();
  // The newest control still alive becomes current; the last one stops the engine.
  engine().detach(this);
  --g_instances;
  if (g_toolbarParent == this) g_toolbarParent = nullptr;
}

void TVxObject::freeOwned() {
  TraceLine("Finalobj");
  auto guarded = [](const char* word, const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      TraceLine(word);
    }
  };
  MapServices& s = mapServices();
  guarded("*locator", [&] {
    if (s.freeLocator) s.freeLocator();
  });
  TraceLine("*Fbasebm");
  guarded("*basebm", [&] { backBuffer_ = QImage(); });
  guarded("*track", [&] { bubbleBitmap_ = platform::Bitmap(); });
  guarded("*timer", [&] {
    stopTimer(kHoverTimerId);
    hoverTimerOn_ = false;
  });
  guarded("*popup", [&] { routePopup_.reset(); });
  guarded("*Linedlg", [&] {
    if (lineEditor_) {
      if (s.askSaveRouteMods) s.askSaveRouteMods(lineEditor_);
      if (s.freeLineEditor) s.freeLineEditor(lineEditor_);
      else delete lineEditor_.data();
    }
    lineEditor_ = nullptr;
  });
  guarded("ftb", [&] { FreeToolbar(); });
  // The routing dialog is freed by the control that made it.
  guarded("*RTE", [&] {
    if (g_routeDialogOwner == this && s.route.free) s.route.free();
  });
  if (g_routeDialogOwner == this) g_routeDialogOwner = nullptr;
}

void TVxObject::Loaded() {
  if (TVxObject* current = CurrentMapObject()) g_toolbarParent = current;
  InitialLoad();
}

void TVxObject::InitialLoad() {
  TraceLine("* I.load *");
  if (IsDesigning()) return;
  using namespace mapengine;
  StartupState& startup = startupState();
  // The engine's part runs once per engine start: a repeated load would read "Autoload.str"
  // again (every user street twice) and empty the map-file table the other controls draw from.
  const bool engineLoad = !startup.ControlLoaded;
  if (engineLoad) {
    startup.ControlLoaded = true;
    const platform::Status base = StartupLoad();
    if (!base) TraceLine(base.message());
  }
  if (!hoverTimerOn_) {
    Window::setTimer(kHoverTimerId, 250);
    hoverTimerOn_ = true;
  }
  if (engineLoad) {
    FullView();
    platform::PainterDc none;
    SetMapPalette(none, true);
  }
  dataLoaded_ = true;
  if (engineLoad) {
    const platform::Status config = AutoLoadConfig();
    if (!config) TraceLine(config.message());
  }
  if (!routePopup_) createRoutePopup();
  FreeToolbar();
  // Settings the configuration may have changed.
  if (!IsDesigning()) {
    if (engineLoad && mapServices().readColourSchemes) mapServices().readColourSchemes();
    const mapengine::LayerSwitches& l = mapFiles().layers;
    loadFlags_ = {l.airports, l.cities, l.counties, l.highways, l.hydrography, l.landmarks, l.states};
    setMapmode(mapMode_);
    applyCursor(mapMode_ == TMapmode::MdZoom ? 9 : mapMode_ == TMapmode::MdUser ? 0 : -3);
    RendererSettings& labels = renderer().settings;
    labels.FaceName1 = labels.FaceName2 = labels.FaceName3 = "Arial";
  }
}

bool TVxObject::IsDesigning() const {
  bool designing = false;
  if (site_) {
    comlite::Variant v;
    if (comlite::succeeded(site_->ambientProperty(comlite::kAmbientUserMode, &v))) {
      comlite::Variant b;
      if (comlite::succeeded(comlite::convert(v, comlite::VarType::Bool, b))) designing = !b.boolean();
    }
  }
  g_lastDesigning = designing;
  return designing;
}

void TVxObject::SetOleObject(comlite::ClientSite* site) { site_ = comlite::ComPtr<comlite::ClientSite>(site); }

platform::Rect TVxObject::GetClientRect() const { return {0, 0, width(), height()}; }

void TVxObject::setColor(platform::ColorRef c) {
  colour_ = c;
  setBackgroundColour(c.toQColor());
}

void TVxObject::setGrid(bool v) {
  if (mapengine::renderState().options.ShowGrid == v) return;
  mapengine::renderState().options.ShowGrid = v;
  invalidate(QRect(), false);
}

bool TVxObject::Grid() const { return mapengine::renderState().options.ShowGrid; }

void TVxObject::setBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  invalidate();
}
void TVxObject::setBevelInner(TBevelCut b) {
  bevelInner_ = b;
  invalidate();
}
void TVxObject::setBevelWidth(int w) {
  bevelWidth_ = std::max(1, w);
  invalidate();
}
void TVxObject::setBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  invalidate();
}

void TVxObject::applyCursor(int number) {
  cursorNumber_ = number;
  setCursor(screenCursor(number));
}

// ---- window messages

const platform::MessageMap* TVxObject::messageMap() const { return nullptr; }

void TVxObject::onTimer(int id) {
  if (id == kHoverTimerId) {
    HoverQuery();
    return;
  }
  auto it = engineTimers_.find(id - kEngineTimerBase);
  if (it != engineTimers_.end()) {
    auto tick = it->second;  // the tick may kill or replace its own timer
    tick();
  }
}

void TVxObject::onSize(const QSize& size) {
  if (OnResize) OnResize();
  if (IsDesigning()) {
    mapengine::ViewUSA();
    RepaintNow();
    return;
  }
  if (toolbar_) toolbar_->placeAgain();
  PlaceRoutePanel();
  if (resetViewPending_) return;
  // The top edge and the scales stay; more height shows more map at the bottom, more width more
  // at the right. The view takes the new size at once, and its bottom and right edges are the
  // ones the paint draws with (the render pass works them out from the top-left corner, the
  // scales and the drawing size, rounding as below): the paint puts its view record back when it
  // ends, so edges it worked out otherwise would be lost, and a host that draws over the map
  // would read edges other than those the map is drawn to.
  mapengine::TViewRec& v = mapengine::CurView();
  platform::Rect area = GetClientRect();
  drawBevels(nullptr, area);
  v.DrawWidth = v.WindowWidth = area.width() + 1;
  v.DrawHeight = v.WindowHeight = area.height() + 1;
  const auto units = [](int64_t u) { return static_cast<MapUnit>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX)); };
  int32_t span = 0;
  if (v.ScaleY > 0 && mapengine::roundToInt32(v.DrawHeight / v.ScaleY + 0.5, &span)) v.Bottom = units(int64_t{v.Top} - span);
  if (v.ScaleX > 0 && mapengine::roundToInt32(v.DrawWidth / v.ScaleX + 0.5, &span)) v.Right = units(int64_t{v.Left} + span);
  viewChanged_ = true;
  RepaintNow();
}

void TVxObject::onEraseBackground(platform::Dc& dc, const QRegion& region) {
  if (!isVisible()) return;  // a hidden window is not painted (and does not load)
  const platform::Brush grey = platform::stockBrush(platform::StockObject::LightGreyBrush);
  if (resetViewPending_) {
    dc.fillRegion(platform::Region::fromQRegion(region), grey);
    return;
  }
  // The frame ring only; the map itself is painted at once, without the host items.
  int64_t frameWidth = borderWidth_;
  if (bevelOuter_ != TBevelCut::None) frameWidth += bevelWidth_;
  if (bevelInner_ != TBevelCut::None) frameWidth += bevelWidth_;
  const int ring = static_cast<int>(std::min<int64_t>(frameWidth, std::max(width(), height())));
  if (ring > 0) {
    QRegion frame(rect());
    frame -= QRegion(rect().adjusted(ring, ring, -ring, -ring));
    dc.fillRegion(platform::Region::fromQRegion(frame), grey);
  }
  const bool oldNoItems = noItems_;
  noItems_ = true;
  paintFrame(dc, GetClientRect());
  noItems_ = oldNoItems;
}

void TVxObject::onPaint(platform::Dc& dc, const QRegion&) {
  if (!autoPaint_ || !isVisible()) return;
  // The initial load frees the tool bar so that a new one reads the loaded configuration: the
  // first paint asks for it after the load, or nothing would bring it back before the next paint.
  if (dataLoaded_) EnsureToolbar();
  paintFrame(dc, GetClientRect());
  EnsureToolbar();
}

platform::LResult TVxObject::onRecreateToolbar(platform::WParam, platform::LParam) { 
  recreateToolbarHere();
  return 0;
}

void TVxObject::recreateToolbarHere() {
  if (!toolbar_) return;
  QWidget* w = toolbar_->widget();
  const QRect screenRect = w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
  FreeToolbar();
  CreateToolbar();
  if (toolbar_ && toolbar_->widget() && screenRect.isValid()) {
    QWidget* nw = toolbar_->widget();
    // A floating bar (a window of its own, owned by the map) is placed in screen pixels.
    const QPoint at = !nw->isWindow() && nw->parentWidget() ? nw->parentWidget()->mapFromGlobal(screenRect.topLeft())
                                                            : screenRect.topLeft();
    nw->setGeometry(QRect(at, screenRect.size()));
    nw->show();
    nw->update();
  }
}

platform::LResult TVxObject::onClose(platform::WParam, platform::LParam) {
  if (lineEditor_ && mapServices().askSaveRouteMods) mapServices().askSaveRouteMods(lineEditor_);
  return 0;
}

// ---- tool bar and side panel

void TVxObject::CreateToolbar() {
  g_toolbarParent = CurrentMapObject();
  TraceLine("Tbar.Create " + addressText(CurrentMapObject()));
  toolbar_.reset();
  if (mapServices().createToolbar) {
    try {
      toolbar_ = mapServices().createToolbar(*this);
      TraceLine("Cc");
    } catch (...) {
      toolbar_.reset();
      TraceLine("Tbarfail");
    }
  }
  TraceLine("tBAR=" + addressText(toolbar_.get()));
}

void TVxObject::FreeToolbar() {
  try {
    toolbar_.reset();
  } catch (...) {
    TraceLine("ftb");
  }
}

void TVxObject::RecreateToolbar() {
  TraceLine("MHwnd:" + addressText(CurrentMapObject()) + " ToolParent:" + addressText(g_toolbarParent));
  FreeToolbar();
  CreateToolbar();
}

void TVxObject::EnsureToolbar() {
  if (toolbar_) return;
  RecreateToolbar();
  // A mode asked for before the tool bar existed is applied to every new tool bar.
  if (g_pendingToolbar && toolbar_) setToolbarmode(g_pendingToolbarMode);
}

void TVxObject::setToolbarmode(Ttbmode mode) {
  toolbarMode_ = mode;
  if (!toolbar_) {
    g_pendingToolbar = true;
    g_pendingToolbarMode = mode;
    return;
  }
  toolbar_->setMode(static_cast<int32_t>(mode));
  PlaceRoutePanel();
}

void TVxObject::PlaceRoutePanel() {
  if (IsDesigning()) return;
  const int t = toolbarMode_ == Ttbmode::TbFix ? 25 : 0;
  routeSizer_->setGeometry(0, t, routeSizer_->width(), height() - t + 2);
}

void TVxObject::dockRoutePanel(QWidget* panel) {
  if (!panel) {
    routeSizer_->hide();
    dockedWidth_ = 0;
    engine().view.DockLeft = 0;
    return;
  }
  panel->setParent(routeSizer_);
  routeSizer_->setEdge(7);
  routeSizer_->setCaption("Routing");
  platform::Font font;
  font.face = "Ms Sans Serif";
  font.height = 14;
  font.weight = 700;
  routeSizer_->setTextFont(font);
  const int w = std::min(panel->width() / 2, 275);
  const int t = toolbarMode_ == Ttbmode::TbFix ? 25 : 0;
  routeSizer_->setGeometry(0, t, w, height() - t + 2);
  dockedWidth_ = w;
  engine().view.DockLeft = w;
  const platform::Rect inner = routeSizer_->ClientRect();
  panel->setGeometry(inner.left, inner.top, inner.width(), inner.height());
  panel->show();
  routeSizer_->show();
  RepaintNow();
}

// ---- map host

ShortStr TVxObject::result() const { return IsDesigning() ? ShortStr("Run Time") : resultText_; }

void TVxObject::setResult(const ShortStr& text) {
  if (!(text.view() == resultText_.view())) resultText_ = text;
}

void TVxObject::doFind(const ShortStr& text) {
  if (!OnFind) return;
  streetText_ = text;
  OnFind();
}

void TVxObject::doFindPlace(const ShortStr& text) {
  resultText_ = text;
  if (OnFindPlace) OnFindPlace();
}

void TVxObject::doFindRte(const ShortStr& text) {
  if (!OnFindRte) return;
  resultText_ = text;
  OnFindRte();
}

void TVxObject::doFindDir(const ShortStr& text) {
  if (OnFindDir) OnFindDir(text);
}

void TVxObject::showMessage(const ShortStr& text) {
  platform::PromptService::instance().messageBox(QString::fromLatin1(text.data(), text.size()), "Confirm",
                                                 platform::MessageIcon::Question, platform::MessageButtons::Ok, this);
}

bool TVxObject::pumpMessage() { return PumpMessage(); }

bool TVxObject::askYesNo(std::string_view text, std::string_view caption) {
  return platform::PromptService::instance().messageBox(
             QString::fromLatin1(text.data(), qsizetype(text.size())),
             QString::fromLatin1(caption.data(), qsizetype(caption.size())), platform::MessageIcon::Warning,
             platform::MessageButtons::YesNo, this) == platform::kIdYes;
}

std::optional<std::string> TVxObject::askSaveFileName(std::string_view filter) {
  platform::FileDialogRequest request;
  request.filter = QString::fromLatin1(filter.data(), qsizetype(filter.size()));
  const std::optional<QString> path = platform::PromptService::instance().saveFile(request, this);
  if (!path) return std::nullopt;
  return path->toStdString();
}

std::unique_ptr<platform::Dc> TVxObject::windowDc() {
  if (!exists()) return nullptr;
  return std::make_unique<platform::WindowDc>(*this);
}

void TVxObject::setTimer(int32_t id, int32_t ms, std::function<void()> tick) {
  engineTimers_[id] = std::move(tick);
  Window::setTimer(kEngineTimerBase + id, ms);
}

void TVxObject::killTimer(int32_t id) {
  stopTimer(kEngineTimerBase + id);
  engineTimers_.erase(id);
}

TCoord TVxObject::Coords() const {
  return mapengine::engine().coord.LatFirst ? TCoord::CdLatLon : TCoord::CdLonLat;
}

void TVxObject::setCoords(TCoord c) { mapengine::engine().coord.LatFirst = c == TCoord::CdLatLon; }

}  // namespace mapcontrol
