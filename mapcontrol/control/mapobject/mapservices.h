#pragma once
// What the map object calls beyond the engine core it links directly: the renderer's main pass,
// the map furniture (grid, scale bar, north arrow, callout), host items, the underlay, user
// streets and the hover hint of the engine, and the forms of the control surface and the searches
// that it opens (tool bar, street editor, routing dialog, road segment editor, colour schemes).
//
// Each is one entry of a process-wide table: the code that provides the routine fills its entry
// once (the engine's parts their defaults below, a form its launcher), and a test puts a fake in
// its place. An empty entry does nothing and answers its stated default, so that a control runs
// with whatever parts the program links. Everything here runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mapcontrol/control/mapobject/maplaunchers.h"
#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

class QWidget;

namespace mapcontrol {

class TVxObject;

using mapengine::MapUnit;
using mapengine::ShortStr;

// The tool bar form (owned by the map object that created it). Everything but `widget` is
// optional for a tool bar to answer.
class MapToolbar {
 public:
  virtual ~MapToolbar() = default;
  // The tool bar's window (docked: a child of the map object; floating: a window of its own).
  virtual QWidget* widget() = 0;
  // The map object's size changed: the tool bar places itself again.
  virtual void placeAgain() {}
  // The cursor position in client pixels and the coordinate order, for its coordinate display.
  virtual void showPosition(int32_t /*x*/, int32_t /*y*/, int32_t /*coordsOrder*/) {}
  // Hidden, fixed along the top of the map, or floating.
  virtual void setMode(int32_t /*mode*/) {}
  // The flat look of its buttons (engine option 135).
  virtual void setFlatButtons(bool /*on*/) {}
  virtual bool flatButtons() const { return false; }
};

// How the street editor form is shown and what it answers.
enum class StreetEditorMode { Modify, Add, List };
struct StreetEditorAnswer {
  int result = 0;  // 1 Modify/Add, 3 Delete, 4 Cancel of a new street; 0 closed otherwise
  ShortStr name;   // the form's name field (cut to 40 characters when stored)
  int32_t roadType = 50;
};

// The routing dialog (`TRtedlg`), created once per process by the map object that needs it first.
struct RouteDialogServices {
  std::function<bool()> exists;
  std::function<void(TVxObject& owner)> create;
  // The start (finish) point with its label; x = 0 shows "Select Start Point" ("... Finish ...").
  std::function<void(const ShortStr& label, MapUnit x, MapUnit y)> setStart, setFinish;
  std::function<void()> resetRoute;
  // Docks the directions panel into the map's side sizer (true) or back into the form (false).
  std::function<void(bool on)> toggleDock;
  std::function<bool()> docked;
  // Selects entry `index` of the route-type box and answers its text.
  std::function<std::string(int index)> selectRouteType;
  // The calculation between the dialog's current points with the flags (TxRteOps bits).
  std::function<void(int32_t flags)> calculate;
  // A route is being calculated or printed.
  std::function<bool()> busy;
  std::function<void()> free;
};

struct MapServices {
  // --- the renderer and its furniture
  // The main pass: mode 0 on the screen or a bitmap, 1 drawing into a foreign context.
  std::function<void(platform::Dc& dc, int16_t mode)> drawMap;
  // The underlay image, or the background, in the rectangle.
  std::function<void(platform::Dc& dc, const platform::Rect& rect)> drawUnderlay;
  // The latitude/longitude grid: drawing width and height, the docked panel's width, the map
  // area's left edge.
  std::function<void(platform::Dc& dc, int32_t width, int32_t height, int32_t panelWidth, int32_t left)>
      drawLatLonGrid;
  std::function<void(platform::Dc& dc, int32_t x, int32_t y)> drawScaleBar, drawNorthArrow;
  // A callout flag whose tip is (x, y); records its close box in renderState().
  std::function<void(platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y)> drawCallout;
  // The name of the feature under a drawing-area point; empty when none.
  std::function<ShortStr(platform::Dc& dc, int16_t x, int16_t y)> hintTextAt;
  // The road-snap mark of the street editor at a point; (-1, -1) only erases.
  std::function<void(platform::Dc* dc, int32_t x, int32_t y)> drawSnapCursor;

  // --- the underlay image: its box in map units; false while none is loaded
  std::function<bool(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2)> underlayBox;

  // --- host items
  std::function<void(platform::Dc& dc, bool changedOnly)> drawItems;
  // The union of the dirty rectangles becomes the context's clip; the list is emptied.
  std::function<void(platform::Dc& dc)> applyDirtyClip;
  std::function<void()> itemDeleteAll;

  // --- user streets
  std::function<void(const std::string& path)> loadStreetFile;
  std::function<void()> askSaveUserStreets;
  std::function<int(int32_t x, int32_t y)> findUserStreetAt;                 // 1-based, 0 none
  std::function<int(int street, int32_t x, int32_t y)> findStreetVertex;     // 1-based, 0 none
  std::function<void(int street, int vertex, int32_t x, int32_t y)> moveStreetVertex;
  std::function<void(platform::Dc& dc, int street)> xorDrawUserStreet;
  std::function<void(int street)> selectUserStreet;                          // the current street
  std::function<void()> startBlink, stopBlink;
  std::function<void(int street)> editUserStreet;
  std::function<void(int street, const ShortStr& name, int32_t roadType)> setUserStreetAttr;
  std::function<void(int street)> deleteUserStreet;
  std::function<void()> deleteLastUserStreet;
  std::function<int()> addUserStreet;  // the new street's index, 0 when none was added
  std::function<void()> clearStreetPoints;
  std::function<void(int32_t x, int32_t y)> addStreetPoint;
  std::function<void(platform::Dc* dc, int32_t& x, int32_t& y)> snapToStreet;
  std::function<void(int32_t& x, int32_t& y)> orthoSnap;
  std::function<void(int32_t x, int32_t y)> rubberBandTo;
  std::function<void(bool on)> setOrthoDrawing;

  // --- forms of the control and the searches
  // The tool bar; nullptr (or an empty entry) leaves the control without one.
  std::function<std::unique_ptr<MapToolbar>(TVxObject& owner)> createToolbar;
  std::function<StreetEditorAnswer(TVxObject& owner, StreetEditorMode mode)> showStreetEditor;
  RouteDialogServices route;
  // The road segment editor: made once and shown modelessly; the form.
  std::function<QWidget*(TVxObject& owner)> openLineEditor;
  std::function<void(QWidget* editor, MapUnit x, MapUnit y)> snapAndSetLineEnds;
  std::function<void(QWidget* editor)> askSaveRouteMods;
  std::function<void(QWidget* editor)> freeLineEditor;
  // The object query at a point in degrees ("Attributes of Selected Object").
  std::function<void(double lon, double lat)> queryObjectAt;
  std::function<void()> freeLocator;
  // The colour scheme file "Cscm.bin".
  std::function<void()> readColourSchemes, writeColourSchemes;
  // The modal forms of the commands (maplaunchers.h).
  MapLaunchers launchers;
};

// The table of the process, filled with the defaults of what this library links.
MapServices& mapServices();
// The defaults again (tests put fakes in and take them out).
void resetMapServices();

}  // namespace mapcontrol
