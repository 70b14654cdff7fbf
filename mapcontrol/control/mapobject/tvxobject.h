#pragma once
// TVxObject: the window of the street-map control. The engine draws the map on it; it holds the
// per-control state of the view surface (mouse mode, switches, events, tool bar, route side panel,
// hover timer, back buffer) and is the object behind every property and method of the control.
//
// Life: a new map object loads nothing. Its first paint (or `Loaded`, or the command "INIT")
// runs the initial load, shows the full view and asks for the tool bar; a control in design mode
// (its site's ambient UserMode false) never loads and shows a placeholder. The engine is one per
// process: the first live control sets it up, every control shares it, the newest live control is
// the engine's current map object and the last one to go stops the engine.
//
// Painting: the map is drawn into a back buffer when the view changed and copied to the window
// otherwise; host items, route markers and the grid follow on the window, then `OnpaintAfter`.
// `RepaintNow` (and `Redraw`) rebuilds the back buffer at once; an invalidate only copies it.
//
// Events are the public members below; they are called synchronously on the user-interface thread.
#include <QImage>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "mapcontrol/engine/viewport.h"
#include "platform/comlite/control.h"
#include "platform/core/result.h"
#include "platform/draw/gdibitmap.h"
#include "platform/gui/window.h"

class QMenu;

namespace mapcontrol {

class SpeedButton;
class tsizer;

enum class TMapmode : int32_t { MdZoom = 0, MdUser = 1, MdStreet = 2 };
enum class TMapunit : int32_t { MuMi = 0, Mukm = 1 };
enum class Ttbmode : int32_t { TbHide = 0, TbFix = 1, TbFloat = 2 };
enum class TCoord : int32_t { CdLonLat = 0, CdLatLon = 1 };
enum class Tundmode : int32_t { UndUser = 0, UndMono = 1, UndTopo = 2, UndShadow = 3 };
enum class TBevelCut : int32_t { None = 0, Lowered = 1, Raised = 2 };

// The map object's private message: re-create the tool bar where it is (posted by the tool bar
// when it switches between docked and floating).
inline constexpr unsigned kRecreateToolbarMessage = platform::kUserMessage + 3;
inline constexpr unsigned kCloseMessage = 0x0010;
// Timer ids of the map object; the engine's timers (the blinking street) are offset by
// kEngineTimerBase.
inline constexpr int kHoverTimerId = 1;
inline constexpr int kEngineTimerBase = 1000;

// The 17 miles-per-inch values of the magnitude box; `Magnitude` uses entries 0 to 15.
inline constexpr double kMagnitudeMiles[17] = {1000, 500, 300, 200, 100, 50, 30, 20, 10, 5, 3, 2, 1, 0.5, 0.3, 0.2, 0.1};

// Shift state bits of the mouse handlers and the mouse buttons.
inline constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;
enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };

class TVxObject : public platform::Window, public mapengine::MapHost {
 public:
  using PaintEvent = std::function<void(platform::Dc& dc)>;
  using NotifyEvent = std::function<void()>;
  using StatusEvent = std::function<void(int32_t percent)>;
  using TextEvent = std::function<void(const mapengine::ShortStr& text)>;
  using MouseEvent = std::function<void(MouseButton button, int shift, int x, int y)>;
  using MoveEvent = std::function<void(int shift, int x, int y)>;

  explicit TVxObject(QWidget* parent = nullptr);
  ~TVxObject() override;

  // ---- life (map object)
  // The component's Loaded step: the tool bar parent, then the initial load.
  void Loaded();
  // The start-up load; the engine's part of it (base map, autoload files, full view, palette,
  // configuration) runs once per engine start, the control's own part once per control.
  void InitialLoad();
  bool IsDesigning() const;
  // The control's site, whose ambient UserMode says whether the host is designing.
  void SetOleObject(comlite::ClientSite* site);
  platform::Rect GetClientRect() const;
  bool DataLoaded() const { return dataLoaded_; }
  bool ResetViewPending() const { return resetViewPending_; }
  // Live map objects of the process (the trace's reference count).
  static int instanceCount();

  // ---- tool bar and side panel
  void EnsureToolbar();
  void RecreateToolbar();
  void CreateToolbar();
  void FreeToolbar();
  void PlaceRoutePanel();
  MapToolbar* Toolbar() const { return toolbar_.get(); }
  Ttbmode Toolbarmode() const { return toolbarMode_; }
  void setToolbarmode(Ttbmode mode);
  tsizer* RouteSizer() const { return routeSizer_; }
  SpeedButton* BubbleClose() const { return bubbleClose_; }
  QMenu* RoutePopup() const { return routePopup_.get(); }
  QWidget* LineEditor() const { return lineEditor_; }

  // ---- painting
  void RepaintNow();
  void Redraw() { RepaintNow(); }
  void Refresh();
  void Redirty();
  void UpdateNow();
  void DoPaintBefore(platform::Dc& dc);
  void DoPaintAfter(platform::Dc& dc);
  void DoStatus(int32_t a, int32_t b);
  bool IsDrawing() const { return painting_; }
  // Writes the current view at the control's size to a BMP file (".bmp" added when the name has
  // no extension); a file that cannot be written is reported, never half written.
  platform::Status SavetoBitmap(const std::string& filename);
  void DirectDraw(platform::Dc& dc, int32_t x, int32_t y, int32_t w, int32_t h, bool flag, bool scaleflag, bool mono);
  void DrawScalebar(platform::Dc& dc, int32_t x, int32_t y);
  void DrawNorth(platform::Dc& dc, int32_t x, int32_t y);
  void DrawBubble(platform::Dc& dc, double lon, double lat, const mapengine::ShortStr& text);
  void DrawObject(platform::Dc& dc, double lon, double lat, int32_t type, int32_t colour);
  void DrawLine(platform::Dc& dc, double lon1, double lat1, double lon2, double lat2, int32_t width, int32_t colour,
                int32_t mode);
  void ClrStrBubble();
  void CloseStreetBubble();
  // The back buffer (its top-left part of the map area's size holds the last picture).
  const QImage& BackBuffer() const { return backBuffer_; }

  // ---- navigation
  void ZoomIn();
  void ZoomOut();
  void ZoomLast();
  void ZoomAll();
  void ZoomNorthAmerica();
  void ZoomWindow(double x1, double y1, double x2, double y2);
  void ZoomIWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ZoomOverlay();
  void ZoomUnderlay();
  void ZoomPan(int32_t i);
  void CenterView(int32_t x, int32_t y);
  void GotoPoint(double lon, double lat);
  void Rotate(double degrees);
  void ResizeCtl(int32_t w, int32_t h);
  double LonLeft() const;
  double LonRight() const;
  double LatBottom() const;
  double LatTop() const;
  double Scale() const;
  void setScale(double s);
  double Miles() const;
  void setMiles(double m);
  double Kms() const;
  void setKms(double k);
  int32_t Magnitude();
  void setMagnitude(int32_t v);
  double Screen_Aspect() const;
  void setScreen_Aspect(double a);
  int32_t LL2int(double lon, double lat) const;
  int32_t Lat2Int(double lat) const;
  int32_t Lon2Int(double lon) const;
  double Int2Lat(int32_t row) const;
  double Int2Lon(int32_t column) const;
  mapengine::ShortStr LonLatStr(double lon, double lat) const;
  mapengine::ShortStr DMS(double value) const;
  int32_t HeadsUp(double x1, double y1, double x2, double y2) const;
  int32_t Distance(double x1, double y1, double x2, double y2) const;

  // ---- mouse
  void MouseDown(MouseButton button, int shift, int x, int y);
  void MouseMove(int shift, int x, int y);
  void MouseUp(MouseButton button, int shift, int x, int y);
  int EdgePanZone(int x, int y);
  void HoverQuery();
  void ShowBubble(int x, int y, const std::string& text);
  void HideBubble();
  void RouteClick(int tag);
  // The route calculation between two points in degrees (the popup's route items).
  void FindRoute(double x1, double y1, double x2, double y2, int32_t flags);
  TMapmode Mapmode() const { return mapMode_; }
  void setMapmode(TMapmode m);
  bool EdgePan() const { return edgePan_; }
  void setEdgePan(bool v);
  bool AutoQuery() const { return autoQuery_; }
  void setAutoQuery(bool v);
  intptr_t Custom() const;
  void setCustom(intptr_t handle);
  bool PopupRoute() const { return popupRoute_; }
  void setPopupRoute(bool v) { popupRoute_ = v; }
  double Xcord() const;
  double Ycord() const;
  // The number of the cursor shown now (screen cursor list, mapcursors.h).
  int cursorNumber() const { return cursorNumber_; }
  bool BandActive() const { return bandActive_; }
  platform::Rect Band() const { return {band_[0], band_[1], band_[2], band_[3]}; }
  bool BubbleShown() const { return bubbleShown_; }
  platform::Rect BubbleRect() const { return bubbleRect_; }
  platform::Point PopupPoint() const { return popupPoint_; }

  // ---- published switches kept here
  bool BackDraw() const { return backDraw_; }
  void setBackDraw(bool v) { backDraw_ = v; }
  bool AutoPaint() const { return autoPaint_; }
  void setAutoPaint(bool v) { autoPaint_ = v; }
  bool Grid() const;
  void setGrid(bool v);
  // The order of coordinate texts is the engine's, one for every control (the display dialog's
  // "Lat/Lon" too).
  TCoord Coords() const;
  void setCoords(TCoord c);
  TMapunit Mapunits() const { return mapUnits_; }
  platform::ColorRef Color() const { return colour_; }
  void setColor(platform::ColorRef c);
  // The control's font ("Arial", 13 pixels): the renderer's label font takes its face and height.
  const platform::Font& ControlFont() const { return font_; }
  void setControlFont(const platform::Font& font) { font_ = font; }
  // The panel's bevels and border (a raised one-pixel outer bevel by default).
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void setBevelOuter(TBevelCut b);
  TBevelCut BevelInner() const { return bevelInner_; }
  void setBevelInner(TBevelCut b);
  int BevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int w);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  const std::string& DesignWord() const { return designWord_; }
  void setDesignWord(const std::string& w) { designWord_ = w; }
  const mapengine::ShortStr& Street() const { return streetText_; }
  // The layer load flags in the order Air, City, County, Highway, Hydro, Landmark, State, as the
  // configuration left them at the initial load.
  const std::array<bool, 7>& LoadFlags() const { return loadFlags_; }
  bool ViewChanged() const { return viewChanged_; }

  // ---- commands, options and searches (mapcommands.cpp)
  // The command words: "INIT", "YUFT", "FREERES", "DESIGN", "CONFIG", "DISPLAY", "LAYER",
  // "LEDIT", "WOLMY" (the whole text, case-sensitive); any other text does nothing.
  void ExecMethod(std::string_view text);
  // Writes option slot n (n > 0) and answers 0, or reads slot v (n <= 0; v = 0 makes the map
  // palette anew, v = -1 restores the colour tables). Slots outside the table change nothing and
  // read 0.
  int32_t SetOption(int32_t n, int32_t v);
  void RoadOption(int32_t n, int32_t v);
  void ExecLonLat();
  void ExecStreet();
  void ExecPlace();
  void ExecPhone();
  void ExecClosest();
  void ExecZipcode();
  int32_t ExecRoadOption();
  // The Point Locator with its caption and tab (bits 0-2; 5 and above leave the tab; bit 3
  // leaves the view where it is on OK).
  void ExecSearch(const mapengine::ShortStr& title, int32_t t);
  // The routing dialog with two points in degrees (0, 0: the current start or finish).
  void ExecRoute(double x1, double y1, double x2, double y2);
  void ExecAbout();
  void ExecLayer();
  void ExecDisplay();
  void ExecConfig();
  int32_t ExecMem(int32_t dmem);
  platform::Status ExecPrint();
  void FindZip(int32_t zip);
  void FindStr(const mapengine::ShortStr& name, const mapengine::ShortStr& city, int32_t add, double xctr,
               double yctr, double mradius, const mapengine::ShortStr& ststr);
  void FindCity(const mapengine::ShortStr& text);
  void FindACEX(const mapengine::ShortStr& text);
  void FindClosest(double xctr, double yctr, double mradius);
  mapengine::ShortStr FindClosestPlace(double x, double y, double r, int32_t pop, int32_t t);
  void QueryObj(double x, double y);
  void Foundcity(const mapengine::ShortStr& text);
  mapengine::ShortStr Result() const { return result(); }
  void ShowRoutePanel(QWidget* panel) { dockRoutePanel(panel); }
  void Attach(int32_t n);
  void CreateRouteDialog();
  void LoadStreetFile(const std::string& path);
  // The tool bar's magnitude box chose miles per inch.
  void ToolbarMiles(double miles);
  // The Point Locator is open (host items are not hit-tested meanwhile); one flag per process.
  static bool LocatorOpen();

  // ---- host items and overlays (mapitems.cpp); ids are 16-bit, positions degrees
  void SetItem(uint16_t id, double x, double y);
  void SetItemBitmap(uint16_t id, uint32_t handle, const platform::Bitmap& bitmap);
  platform::Status SetItemLocalBitmap(uint16_t id, const std::string& path);
  void SetItemString(uint16_t id, const mapengine::ShortStr& text);
  void SetItemAngle(uint16_t id, int32_t angle);
  void SetItemVis(uint16_t id, bool visible);
  void HideAllItems();
  void ShowAllItems();
  void SetItem2Front(uint16_t id);
  void SetItem2Back(uint16_t id);
  void DeleteItem(uint16_t id);
  void DeleteItemRange(uint16_t id1, uint16_t id2);
  void DeleteAllItems();
  int32_t Finditem(double x, double y);
  void SetDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  platform::Status OpenOverlay(const std::string& filename);

  // ---- published properties (mapproperties.cpp)
  bool AutoConfig() const;
  void setAutoConfig(bool v);
  // The print title over printed maps and the user line of the page footer (the printouts').
  mapengine::ShortStr TitleP() const;
  void setTitleP(const mapengine::ShortStr& v);
  mapengine::ShortStr TitleU() const;
  void setTitleU(const mapengine::ShortStr& v);
  int32_t LLmode() const;
  void setLLmode(int32_t v);
  // The module-wide tool bar parent window.
  static QWidget* VxParent();
  static void setVxParent(QWidget* w);
  mapengine::ShortStr Route() const;
  void setRoute(const mapengine::ShortStr& text);
  bool Shade_Mcd() const;
  void setShade_Mcd(bool v);
  bool Shade_Plc() const;
  void setShade_Plc(bool v);
  bool Shade_Cnty() const;
  void setShade_Cnty(bool v);
  bool Shade_State() const;
  void setShade_State(bool v);
  void setMapunits(TMapunit u);
  Tundmode UnderlayStyle() const { return underlayStyle_; }
  void setUnderlayStyle(Tundmode m);
  uint16_t UnderlayShadow() const { return underlayShadow_; }
  void setUnderlayShadow(uint16_t v);
  // The four data folders: 0 states, 1 to 3 data 1 to 3. Paths are whole UTF-8.
  std::string DataPath(int index) const;
  void setDataPath(int index, const std::string& path);
  std::string UnderlayFile() const;
  void setUnderlayFile(const std::string& path);
  bool SaveView() const;
  void setSaveView(bool v);
  bool Synch() const { return synch_; }
  void setSynch(bool v);
  bool Mainlay() const { return mainlay_; }
  void setMainlay(bool v);
  bool Overlay() const { return overlay_; }
  void setOverlay(bool v);
  bool Underlay() const { return underlay_; }
  void setUnderlay(bool v);
  // Load_Air, Load_City, Load_County, Load_Highway, Load_Hydro, Load_Landmark, Load_State.
  bool LoadFlag(int index) const { return loadFlags_.at(size_t(index)); }
  void setLoadFlag(int index, bool v);
  int32_t StrMode() const { return strMode_; }
  void setStrMode(int32_t v);
  static bool IgnoreMem();
  static void setIgnoreMem(bool v);
  void ShowToolbar() { setToolbarmode(Ttbmode::TbFloat); }
  // The map palette (empty until the map palette is made).
  const std::vector<platform::ColorRef>& VxPalette() const;
  // The panel's cursor by its number in the screen's cursor list.
  void setCursorNumber(int number) { applyCursor(number); }
  // The mouse buttons held at the last mouse message (the message's button bits).
  unsigned HeldButtons() const { return heldButtons_; }

  // ---- events
  PaintEvent OnPaintBefore, OnpaintAfter, OndirectBefore, OnDirect;
  StatusEvent OnStatus;
  NotifyEvent OnFind, OnFindPlace, OnFindRte;
  TextEvent OnFindDir;
  // Raised by the base control before the map object's own handling.
  MouseEvent OnMouseDown, OnMouseUp;
  MoveEvent OnMouseMove;
  NotifyEvent OnClick, OnDblClick;
  // The panel's size changed (before the map object's own handling).
  NotifyEvent OnResize;

  // ---- MapHost
  void* windowHandle() const override { return const_cast<TVxObject*>(this); }
  int32_t mapMode() const override { return static_cast<int32_t>(mapMode_); }
  int32_t coords() const override { return static_cast<int32_t>(Coords()); }
  mapengine::ShortStr result() const override;
  void setResult(const mapengine::ShortStr& text) override;
  void doFind(const mapengine::ShortStr& text) override;
  void doFindPlace(const mapengine::ShortStr& text) override;
  void doFindRte(const mapengine::ShortStr& text) override;
  void doFindDir(const mapengine::ShortStr& text) override;
  void doStatus(int32_t done, int32_t total) override { DoStatus(done, total); }
  void showMessage(const mapengine::ShortStr& text) override;
  void redraw() override { RepaintNow(); }
  bool pumpMessage() override;
  std::unique_ptr<platform::Dc> windowDc() override;
  void setTimer(int32_t id, int32_t ms, std::function<void()> tick) override;
  void killTimer(int32_t id) override;
  bool askYesNo(std::string_view text, std::string_view caption) override;
  std::optional<std::string> askSaveFileName(std::string_view filter) override;
  double lonLeft() const override { return LonLeft(); }
  double lonRight() const override { return LonRight(); }
  double latBottom() const override { return LatBottom(); }
  double latTop() const override { return LatTop(); }
  void setVxScale(double scale) override { setScale(scale); }
  void gotoPoint(double lon, double lat) override { GotoPoint(lon, lat); }
  void directDraw(platform::Dc& dc, int32_t left, int32_t top, int32_t width, int32_t height, bool clear,
                  bool keepAspect, bool mono) override {
    DirectDraw(dc, left, top, width, height, clear, keepAspect, mono);
  }
  void dockRoutePanel(QWidget* panel) override;
  int32_t routePickFlags() const override { return routePickFlags_; }
  void setRoutePickFlags(int32_t flags) override { routePickFlags_ = flags; }

 protected:
  const platform::MessageMap* messageMap() const override;
  void onTimer(int id) override;
  void onSize(const QSize& size) override;
  void onEraseBackground(platform::Dc& dc, const QRegion& region) override;
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  void loadForSearch();
  // Construction steps that set up the shared engine; only the first live control runs them.
  void setUpEngine();
  void freeOwned();
  void paintFrame(platform::Dc& dc, platform::Rect rect);
  void paintMap(platform::Dc& dc, const platform::Rect& rect);
  void drawPlaceholder(platform::Dc& dc);
  // Shrinks `rect` to the map area inside the bevels and the border, drawing them on `dc` when
  // one is given.
  void drawBevels(platform::Dc* dc, platform::Rect& rect);
  void placeBubbleClose();
  void applyCursor(int number);
  void recreateToolbarHere();
  void createRoutePopup();
  void openRoutePopup(int x, int y);
  void invalidateAroundMap(MapUnit x, MapUnit y);
  void drawBand();
  void streetMouseDown(int shift, MouseButton button, int x, int y);
  void streetMouseMove(int x, int y);
  void streetMouseUp(MouseButton button);
  bool zoomedInForStreets() const;
  // The configuration saved after a setting changed; a failed write beeps and is traced.
  platform::Status autoSaveConfig();

  platform::LResult onMouseMessage(unsigned msg, platform::WParam w, platform::LParam l);
  platform::LResult onRecreateToolbar(platform::WParam, platform::LParam);
  platform::LResult onClose(platform::WParam, platform::LParam);

  // State (defaults as the constructor sets them).
  bool bandActive_ = false;
  bool resetViewPending_ = true;
  mapengine::ShortStr streetText_, routeText_, resultText_;
  comlite::ComPtr<comlite::ClientSite> site_;
  bool popupRoute_ = true;
  Ttbmode toolbarMode_ = Ttbmode::TbHide;
  TMapunit mapUnits_ = TMapunit::MuMi;
  TMapmode mapMode_ = TMapmode::MdUser;
  int32_t magnitudeIndex_ = 0;
  bool overlay_ = true, mainlay_ = true, underlay_ = true, autoPaint_ = true, backDraw_ = true, edgePan_ = false;
  bool dataLoaded_ = false;
  std::array<bool, 7> loadFlags_{true, true, true, true, true, true, true};
  bool viewChanged_ = false;
  bool dirtyOnly_ = false;
  int32_t routePickFlags_ = 0;
  platform::Point popupPoint_{0, 0};
  double lastScale_ = 0;
  bool autoQuery_ = true;
  tsizer* routeSizer_ = nullptr;
  int32_t dockedWidth_ = 0;  // the route panel's width while docked (0: not docked)
  int mouseX_ = 0, mouseY_ = 0;
  int band_[4] = {0, 0, 0, 0};
  bool noItems_ = false;
  SpeedButton* bubbleClose_ = nullptr;
  int64_t moveTick_ = 0, hoverTick_ = 0;
  bool painting_ = false;
  platform::Rect bubbleRect_{}, bubbleSrcRect_{};
  bool bubbleShown_ = false;
  std::unique_ptr<MapToolbar> toolbar_;
  platform::Bitmap bubbleBitmap_;
  QImage backBuffer_;
  bool hoverTimerOn_ = false;
  std::unique_ptr<QMenu> routePopup_;
  QPointer<QWidget> lineEditor_;
  platform::ColorRef colour_ = platform::ColorRef(0xAFFFFF);
  platform::Font font_;
  bool bufferStale_ = false;  // a view change whose repaint could not run at once
  int mapPaints_ = 0;         // paints that drew (not nested ones)
  TBevelCut bevelOuter_ = TBevelCut::Raised, bevelInner_ = TBevelCut::None;
  int bevelWidth_ = 1, borderWidth_ = 0;
  std::string designWord_ = "GEODREL VERSION";
  int cursorNumber_ = 0;
  // Unit-level state of the mouse tools.
  int lastQueryX_ = 0, lastQueryY_ = 0;
  bool hoverBusy_ = false;
  platform::Point popupScreenPoint_{0, 0};
  bool hasPopupScreenPoint_ = false;
  bool streetSelection_ = false;
  int currentStreet_ = 0, heldVertex_ = 0;
  bool pressed_ = false;  // a button went down on the control (for OnClick)
  std::map<int, std::function<void()>> engineTimers_;
  // Published fields of the command layer.
  int32_t strMode_ = 0;
  bool synch_ = false;
  Tundmode underlayStyle_ = Tundmode::UndUser;
  uint16_t underlayShadow_ = 0;
  unsigned heldButtons_ = 0;
};

// The current map object of the engine, as the control's forms reach it (nullptr when none).
TVxObject* CurrentMapObject();
// Call-backs of the engine, the searches and the tool bar to the current map object; each does
// nothing (or answers 0) while there is none.
void FireFindRte(const mapengine::ShortStr& text);
void FireFindDir(const mapengine::ShortStr& text);
void DockRoutePanel(QWidget* panel);
void SetRoutePickFlags(uint32_t v);
uint32_t GetRoutePickFlags();
void ToolbarLocate(int32_t t);
void ToolbarRoute(double x1, double y1, double x2, double y2);
void ToolbarMiles(double miles);
// The message pump procedures of the map object's unit.
bool PumpMessage();
inline void FlushMessages() {}

}  // namespace mapcontrol
