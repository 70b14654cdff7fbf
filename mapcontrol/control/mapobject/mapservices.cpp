/*
 * Builds the process-wide table through which the map object reaches drawing, host items, user
 * streets, dialogs and the tool bar. The entries set here are lambdas that capture nothing and
 * forward to engine, search or dialog functions, so they look up shared engine state at the moment
 * of the call. The table is built on first use and handed out by reference, so a replaced entry
 * takes effect at the next call through it. Callers in the map object test an entry before calling
 * it, since an entry may be empty.
 */
#include "mapcontrol/control/mapobject/mapservices.h"

#include "mapcontrol/control/dialogs/mapdialogs.h"
#include "mapcontrol/control/dialogs/tmemdlg.h"
#include "mapcontrol/control/toolbar/ttbar.h"

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/labels/furniture.h"
#include "mapcontrol/engine/labels/hint.h"
#include "mapcontrol/engine/render/renderpass.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/userdata/streetedit.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/search/renderquery.h"

namespace mapcontrol {
namespace {

// Returns a fresh table by value and leaves the live one untouched. Fields not assigned here or by
// InstallDialogServices stay empty functions, and calling one of those throws
// std::bad_function_call.
MapServices defaults() {
  MapServices s;
  s.drawMap = [](platform::Dc& dc, int16_t mode) { mapengine::DrawMap(dc, mode); };
  // The underlay image, and the control's background colour (0: the speckled tiles) around it.
  s.drawUnderlay = [](platform::Dc& dc, const platform::Rect& rect) {
    // Copied on each call, before the drawing, so a background colour changed since the last paint
    // is picked up.
    mapengine::underlayState().UnderlayBackColor = mapengine::renderState().options.BackColour;
    mapengine::DrawUnderlay(dc, rect);
  };
  s.drawLatLonGrid = [](platform::Dc& dc, int32_t width, int32_t height, int32_t panelWidth, int32_t left) {
    mapengine::DrawLatLonGrid(dc, width, height, panelWidth, left);
  };
  s.drawScaleBar = [](platform::Dc& dc, int32_t x, int32_t y) { mapengine::DrawScaleBar(dc, x, y); };
  s.drawNorthArrow = [](platform::Dc& dc, int32_t x, int32_t y) { mapengine::DrawNorthArrow(dc, x, y); };
  s.drawCallout = [](platform::Dc& dc, const ShortStr& text, int32_t x, int32_t y) {
    mapengine::DrawCallout(dc, text, x, y);
  };
  s.hintTextAt = [](platform::Dc& dc, int16_t x, int16_t y) { return mapengine::HintTextAt(dc, x, y); };
  s.drawSnapCursor = [](platform::Dc* dc, int32_t x, int32_t y) { mapengine::DrawSnapCursor(dc, x, y); };
  // The four corners are output references; a caller must check the returned bool before using
  // them.
  s.underlayBox = [](MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) {
    return mapengine::UnderlayBox(x1, y1, x2, y2);
  };
  // Host items.
  s.drawItems = [](platform::Dc& dc, bool changedOnly) { mapengine::DrawItems(dc, changedOnly); };
  s.applyDirtyClip = [](platform::Dc& dc) { mapengine::ApplyDirtyClip(dc); };
  s.itemDeleteAll = [] { mapengine::ItemDeleteAll(); };
  // User streets.
  s.loadStreetFile = [](const std::string& path) { mapengine::LoadStreetFile(path); };
  s.askSaveUserStreets = [] { mapengine::AskSaveUserStreets(); };
  s.findUserStreetAt = [](int32_t x, int32_t y) { return mapengine::FindUserStreetAt(x, y); };
  s.findStreetVertex = [](int street, int32_t x, int32_t y) { return mapengine::FindStreetVertex(street, x, y); };
  s.moveStreetVertex = [](int street, int vertex, int32_t x, int32_t y) {
    mapengine::MoveStreetVertex(street, vertex, x, y);
  };
  s.xorDrawUserStreet = [](platform::Dc& dc, int street) { mapengine::XorDrawUserStreet(dc, street); };
  s.selectUserStreet = [](int street) {
    mapengine::userStreetState().SelectedUserStreet = street;
    // A vertex number belongs to one street, so it is cleared with every selection: with street 2
    // and vertex 5 selected, choosing street 3 leaves 3 and 0, not vertex 5 of another street.
    mapengine::userStreetState().SelectedStreetVertex = 0;
  };
  s.startBlink = [] { mapengine::StartBlink(); };
  s.stopBlink = [] { mapengine::StopBlink(); };
  s.editUserStreet = [](int street) { mapengine::EditUserStreet(street); };
  s.setUserStreetAttr = [](int street, const ShortStr& name, int32_t type) {
    mapengine::SetUserStreetAttr(street, name, type);
  };
  s.deleteUserStreet = [](int street) { mapengine::DeleteUserStreet(street); };
  s.deleteLastUserStreet = [] { mapengine::DeleteLastUserStreet(); };
  s.addUserStreet = [] { return mapengine::AddUserStreet(); };
  s.clearStreetPoints = [] { mapengine::ClearStreetPoints(); };
  s.addStreetPoint = [](int32_t x, int32_t y) { mapengine::AddStreetPoint(x, y); };
  // The point goes through by reference, so the caller's own x and y can come back changed;
  // orthoSnap works the same way.
  s.snapToStreet = [](platform::Dc* dc, int32_t& x, int32_t& y) { mapengine::SnapToStreet(dc, x, y); };
  s.orthoSnap = [](int32_t& x, int32_t& y) { mapengine::OrthoSnap(x, y); };
  s.rubberBandTo = [](int32_t x, int32_t y) { mapengine::RubberBandTo(x, y); };
  // Sets only the mode flag; nothing is redrawn here.
  s.setOrthoDrawing = [](bool on) { mapengine::userStreetState().OrthoMode = on; };
  // The object query hit-tests with the renderer and marks the hit on the map window.
  s.queryObjectAt = [](double lon, double lat) { mapsearch::QueryObjectOnMapWindow(lon, lat); };
  // The order matters: createToolbar and the six launchers assigned below replace whatever this
  // call may have put in those fields.
  InstallDialogServices(s);
  s.createToolbar = [](TVxObject& owner) { return MakeToolbar(owner); };
  // The control's own modal dialogs for the commands.
  s.launchers.configuration = [](TVxObject& owner) { return OpenConfigDialog(owner); };
  s.launchers.display = [](TVxObject& owner) { return OpenDisplayDialog(owner); };
  s.launchers.layer = [](TVxObject& owner) { return OpenLayerDialog(owner); };
  s.launchers.mapBlocks = [](TVxObject& owner) { return OpenMapBlocksDialog(owner); };
  s.launchers.print = [](TVxObject& owner) { return PrintMap(owner); };
  // The owner is ignored; only the minimum is passed on.
  s.launchers.memory = [](TVxObject&, int32_t minimum) { return MemoryForHost(minimum); };
  return s;
}

}  // namespace

// The local static is constructed on the first call, so code running during static initialisation
// can use the table too.
MapServices& mapServices() {
  static MapServices s = defaults();
  return s;
}

// Assigns into the same object, so references to the table stay valid, but every entry installed
// since is lost. An entry must not call this, as it would destroy the function being run.
void resetMapServices() { mapServices() = defaults(); }

}  // namespace mapcontrol
