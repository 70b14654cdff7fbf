// The map object's commands: the command words, the numbered engine and road options, the
// launchers of the modal forms with the view kept around them, the Point Locator, the searches
// a host calls directly, the route operations and the tool bar's call-backs. Results reach the
// host through Result and Street and the find events (the searches call the firers).
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>

#include "mapcontrol/control/mapobject/mapoptions.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/control/tdefaultabout.h"
#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/mapsearch.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routecalc.h"
#include "mapcontrol/widgets/tsizer.h"
#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

using mapengine::ShortStr;

bool g_locatorOpen = false;

MapLaunchers& launchers() { return mapServices().launchers; }

// The index in the settings' shade table of area colour k (1..24).
size_t areaColourIndex(int k) {
  constexpr size_t n = std::tuple_size_v<decltype(mapengine::MapSettings{}.Palette)>;
  // A table of 26 keeps two leading entries before the 24 shades; one of 24 holds the shades alone.
  return n >= 26 ? size_t(k + 1) : size_t(k - 1);
}

// The state colour (1..72) that option slot n (32..103) addresses: slots 94..102 are the nine
// state colours that the colour schemes keep in their own order.
int stateColourOfSlot(int32_t n) {
  static constexpr int kMoved[9] = {66, 67, 68, 63, 64, 65, 71, 69, 70};
  if (n >= 94 && n <= 102) return kMoved[n - 94];
  return n - 31;
}

int32_t labelThreshold(double v) { return static_cast<int32_t>(std::lround(v * 10)); }

// Runs a modal form with the view kept: OK makes the stored view the previous one (ZoomLast goes
// back to the view before the form) and repaints; any other result puts the stored view back.
template <typename Form>
void runWithView(TVxObject& map, const Form& form) {
  mapengine::StoreView();
  const int result = form ? form(map) : kModalCancel;
  if (result == kModalOk) {
    mapengine::StoredToPrevView();
    map.RepaintNow();
  } else {
    mapengine::RestoreView();
  }
}

}  // namespace

bool TVxObject::LocatorOpen() { return g_locatorOpen; }

// ---- the command words

void TVxObject::ExecMethod(std::string_view text) {
  if (text == "INIT") {
    InitialLoad();
    return;
  }
  if (text == "YUFT") mapengine::mapSettings().RouteDumpFile = true;
  if (text == "FREERES") return;
  MapServices& s = mapServices();
  if (text == "DESIGN" && s.showStreetEditor) s.showStreetEditor(*this, StreetEditorMode::List);
  if (text == "CONFIG") ExecConfig();
  if (text == "DISPLAY") ExecDisplay();
  if (text == "LAYER") ExecLayer();
  if (text == "LEDIT" && s.openLineEditor) {
    if (!lineEditor_) lineEditor_ = s.openLineEditor(*this);
    else lineEditor_->show();
  }
  if (text == "WOLMY" && launchers().mapBlocks) launchers().mapBlocks(*this);
}

// ---- numbered options

int32_t TVxObject::SetOption(int32_t n, int32_t v) {
  using namespace mapengine;
  MapSettings& s = mapSettings();
  RendererOptions& o = renderState().options;
  MapOptionSettings& m = mapOptions();
  if (n <= 0) {
    // A read of slot v, or one of the two commands.
    switch (v) {
      case 0: {
        renderState().MapPalette.clear();
        platform::PainterDc none;
        SetMapPalette(none, true);
        return 0;
      }
      case -1: ResetColorTables(); return 0;
      case 1: return static_cast<int32_t>(colour_.value());
      case 2: return static_cast<int32_t>(m.Colour2);
      case 3: return static_cast<int32_t>(m.Colour3);
      case 128: return labelThreshold(s.LabelDistance1);
      case 129: return labelThreshold(s.LabelDistance2);
      case 130: return o.ShowStreetNames ? 1 : 0;
      case 131: return s.Xdt ? 1 : 0;
      case 132: return o.HideSuffixes ? 1 : 0;
      case 133: return o.TextSizeStep;
      case 134: return mapengine::itemLayer().LabelsShown ? 1 : 0;
      case 135: return (toolbar_ ? toolbar_->flatButtons() : m.ToolbarFlat) ? 1 : 0;
      case 143: return o.LabelFrameDebug ? 1 : 0;
      case 0xFFF3: {
        const ShortStr& ext = viewLoadState().DataFileExt;
        auto letter = [&](int i) { return int32_t(uint8_t(ext.at1(i + 2))); };
        return letter(0) + letter(1) * 256 + letter(2) * 65536;
      }
      default: break;
    }
    if (v >= 16 && v <= 31) return static_cast<int32_t>(s.Palette[areaColourIndex(v - 15)]);
    if (v >= 32 && v <= 103) return static_cast<int32_t>(s.StateColors[size_t(stateColourOfSlot(v) - 1)]);
    return 0;  // every other slot, the write-only ones among them, reads 0
  }
  const bool byte = (v & 0xFF) != 0;
  switch (n) {
    case 1: setColor(platform::ColorRef(uint32_t(v))); return 0;
    case 2:
      m.Colour2 = uint32_t(v);
      s.Palette[areaColourIndex(17)] = uint32_t(v);
      return 0;
    case 3:
      m.Colour3 = uint32_t(v);
      s.Palette[areaColourIndex(18)] = uint32_t(v);
      return 0;
    case 128: s.LabelDistance1 = v * 0.1; return 0;
    case 129: s.LabelDistance2 = v * 0.1; return 0;
    case 130: o.ShowStreetNames = byte; return 0;
    case 131: s.Xdt = byte; return 0;
    case 132: o.HideSuffixes = byte; return 0;
    case 133: o.TextSizeStep = std::clamp(v, 1, 10); return 0;
    case 134: mapengine::itemLayer().LabelsShown = byte; return 0;
    case 135:
      m.ToolbarFlat = byte;
      if (toolbar_) toolbar_->setFlatButtons(byte);
      return 0;
    case 143: o.LabelFrameDebug = byte; return 0;
    case 0xFFF2: vjkLoader().RequiredYVersion = v; return 0;
    case 0xFFF3: {
      std::string ext = ".";
      for (int shift : {0, 8, 16}) {
        const char c = static_cast<char>((uint32_t(v) >> shift) & 0xFF);
        if (c == '\0') break;  // a zero byte would end the extension inside the file name
        ext += c;
      }
      viewLoadState().DataFileExt = ShortStr(ext);
      return 0;
    }
    case 0xFFFF: engine().DebugOn = byte; return 0;
    default: break;
  }
  if (n >= 16 && n <= 31) s.Palette[areaColourIndex(n - 15)] = uint32_t(v);
  else if (n >= 32 && n <= 103) s.StateColors[size_t(stateColourOfSlot(n) - 1)] = uint32_t(v);
  // Any other slot (104 to 107 among them, past the 72 state colours) is ignored.
  return 0;
}

void TVxObject::RoadOption(int32_t n, int32_t v) { mapsearch::RoadOption(n, v); }

// ---- launchers

void TVxObject::ExecLonLat() { runWithView(*this, launchers().lonLat); }
void TVxObject::ExecStreet() { runWithView(*this, launchers().street); }
void TVxObject::ExecPlace() { runWithView(*this, launchers().place); }
void TVxObject::ExecPhone() { runWithView(*this, launchers().phone); }

void TVxObject::ExecClosest() {
  runWithView(*this, launchers().closest);
  FlushMessages();
}

void TVxObject::ExecZipcode() {
  if (launchers().zipcode) launchers().zipcode(*this);
}

int32_t TVxObject::ExecRoadOption() { return launchers().roadOptions ? launchers().roadOptions(*this) : kModalCancel; }

void TVxObject::ExecAbout() { ShowAboutBox(); }

void TVxObject::ExecLayer() {
  if (launchers().layer) launchers().layer(*this);
}

void TVxObject::ExecDisplay() {
  if (launchers().display) launchers().display(*this);
}

void TVxObject::ExecConfig() {
  if (launchers().configuration) launchers().configuration(*this);
}

int32_t TVxObject::ExecMem(int32_t dmem) {
  return launchers().memory ? launchers().memory(*this, dmem) : 0;
}

platform::Status TVxObject::ExecPrint() {
  if (!launchers().print) return {};
  return launchers().print(*this);
}

void TVxObject::ExecSearch(const ShortStr& title, int32_t t) {
  // Host items are not hit-tested while the locator is open.
  g_locatorOpen = true;
  struct Closed {
    ~Closed() { g_locatorOpen = false; }
  } closed;
  // The locator repaints the map when it closes, whatever its result.
  if (launchers().search) launchers().search(*this, title.str(), t);
  else RepaintNow();
  FlushMessages();
}

// ---- searches

// A control that has not painted yet (a host's hidden look-up control) has loaded nothing: its
// searches run the start-up load first, as its first paint would, instead of finding nothing.
void TVxObject::loadForSearch() {
  if (!dataLoaded_) InitialLoad();
}

void TVxObject::FindZip(int32_t zip) {
  loadForSearch();
  mapsearch::FindZipCode(zip);
}

void TVxObject::FindStr(const ShortStr& name, const ShortStr& city, int32_t add, double xctr, double yctr,
                        double mradius, const ShortStr& ststr) {
  loadForSearch();
  mapsearch::FindStreets(name, city, add, xctr, yctr, mradius, ststr);
}

void TVxObject::FindCity(const ShortStr& text) {
  loadForSearch();
  if (text.view().find_first_of("*?") != std::string_view::npos) mapsearch::ListCities(text);
  else mapsearch::FindCityEntry(text);
}

void TVxObject::FindACEX(const ShortStr& text) {
  loadForSearch();
  mapsearch::FindAreaCodeExchange(text);
}

void TVxObject::FindClosest(double xctr, double yctr, double mradius) {
  loadForSearch();
  mapsearch::FindClosestStreet(xctr, yctr, mradius);
}

ShortStr TVxObject::FindClosestPlace(double x, double y, double r, int32_t pop, int32_t t) {
  loadForSearch();
  return mapsearch::SearchClosestPlace(pop, t, x, y, r);
}

void TVxObject::QueryObj(double x, double y) {
  if (mapServices().queryObjectAt) mapServices().queryObjectAt(x, y);
}

void TVxObject::Foundcity(const ShortStr& text) { doFindPlace(text); }

// ---- routes

void TVxObject::Attach(int32_t n) {
  mapengine::TraceLine("Attach:" + std::to_string(n));
  if (n != 0) mapengine::engine().view.DockTop = 26;
}

void TVxObject::CreateRouteDialog() {
  RouteDialogServices& dlg = mapServices().route;
  if (dlg.exists && dlg.create && !dlg.exists()) dlg.create(*this);
}

void TVxObject::ExecRoute(double x1, double y1, double x2, double y2) {
  using namespace mapengine;
  RouteDialogServices& dlg = mapServices().route;
  mapsearch::RouteState& route = mapsearch::routeState();
  // 1.
  CreateRouteDialog();
  if (routeSizer_->isVisible() && routeSizer_->width() > 1 && dlg.toggleDock) dlg.toggleDock(false);
  // 2.
  if (x1 == 0 && y1 == 0) {
    x1 = route.RouteStartX * kDegPerUnit;
    y1 = route.RouteStartY * kDegPerUnit;
  }
  if (x2 == 0 && y2 == 0) {
    x2 = route.RouteFinishX * kDegPerUnit;
    y2 = route.RouteFinishY * kDegPerUnit;
  }
  // 3.
  StoreView();
  CoordState& coord = engine().coord;
  const int16_t decimals = coord.CoordDecimals;
  coord.CoordDecimals = 5;
  // 4.
  auto endPoint = [&](double x, double y, MapUnit curX, MapUnit curY, const auto& setText, const auto& setPoint,
                      MapUnit& keepX, MapUnit& keepY) {
    if (x == 0 || y == 0) return;
    const MapUnit ux = DegToUnits(x), uy = DegToUnits(y);
    if (ux == curX && uy == curY) return;
    if (setText) setText(RealToDecStr(x) + "," + RealToDecStr(y));
    if (setPoint) setPoint(ShortStr("User Location"), ux, uy);
    keepX = ux;
    keepY = uy;
  };
  endPoint(x1, y1, route.RouteStartX, route.RouteStartY, launchers().routeStartText, dlg.setStart, route.RouteStartX,
           route.RouteStartY);
  endPoint(x2, y2, route.RouteFinishX, route.RouteFinishY, launchers().routeFinishText, dlg.setFinish,
           route.RouteFinishX, route.RouteFinishY);
  coord.CoordDecimals = decimals;
  // 5.
  if (launchers().showRoute) launchers().showRoute(*this);
}

void TVxObject::ToolbarMiles(double miles) {
  viewChanged_ = true;
  setMiles(miles);
  RepaintNow();
}

void TVxObject::LoadStreetFile(const std::string& path) {
  if (mapServices().loadStreetFile) mapServices().loadStreetFile(path);
}

// ---- call-backs of the unit

void FireFindRte(const ShortStr& text) {
  if (TVxObject* m = CurrentMapObject()) m->doFindRte(text);
}

void FireFindDir(const ShortStr& text) {
  if (TVxObject* m = CurrentMapObject()) m->doFindDir(text);
}

void DockRoutePanel(QWidget* panel) {
  if (TVxObject* m = CurrentMapObject()) m->ShowRoutePanel(panel);
}

void SetRoutePickFlags(uint32_t v) {
  if (TVxObject* m = CurrentMapObject()) m->setRoutePickFlags(int32_t(v));
}

uint32_t GetRoutePickFlags() {
  TVxObject* m = CurrentMapObject();
  return m ? uint32_t(m->routePickFlags()) : 0;
}

void ToolbarLocate(int32_t t) {
  if (TVxObject* m = CurrentMapObject()) m->ExecSearch(ShortStr("Locate"), t);
}

void ToolbarRoute(double x1, double y1, double x2, double y2) {
  if (TVxObject* m = CurrentMapObject()) m->ExecRoute(x1, y1, x2, y2);
}

void ToolbarMiles(double miles) {
  if (TVxObject* m = CurrentMapObject()) m->ToolbarMiles(miles);
}

}  // namespace mapcontrol
