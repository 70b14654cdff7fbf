// The published properties of the map object that live in the engine's settings or in fields of
// their own. A setter stores the value and, where the table says so, invalidates the control:
// with the back buffer on, the picture changes only when the buffer is rebuilt (`Redraw`).
#include "mapcontrol/control/mapobject/mapoptions.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "mapcontrol/search/printpage.h"
#include "platform/gui/beep.h"

namespace mapcontrol {
namespace {

using mapengine::mapSettings;
using mapengine::ShortStr;

bool& loadSwitch(int index) {
  mapengine::LayerSwitches& l = mapengine::mapFiles().layers;
  switch (index) {
    case 0: return l.airports;
    case 1: return l.cities;
    case 2: return l.counties;
    case 3: return l.highways;
    case 4: return l.hydrography;
    case 5: return l.landmarks;
    default: return l.states;
  }
}

std::string& dataPath(int index) {
  mapengine::MapSettings& s = mapSettings();
  switch (index) {
    case 0: return s.Path_states;
    case 1: return s.Path_data1;
    case 2: return s.Path_data2;
    default: return s.Path_data3;
  }
}

}  // namespace

// The common tail of the setters that invalidate: the picture follows at the next rebuild; a
// control being designed saves the configuration (which writes only while AutoConfig is on).
#define MAP_INVALIDATES()                                                  \
  do {                                                                     \
    invalidate(QRect(), false);                                            \
    if (IsDesigning() && dataLoaded_) (void)autoSaveConfig();              \
  } while (false)

bool TVxObject::AutoConfig() const { return mapengine::configState().AutoConfig; }
void TVxObject::setAutoConfig(bool v) { mapengine::configState().AutoConfig = v; }

ShortStr TVxObject::TitleP() const { return mapsearch::routePrintState().TitleP; }
void TVxObject::setTitleP(const ShortStr& v) { mapsearch::routePrintState().TitleP = v; }
ShortStr TVxObject::TitleU() const { return mapsearch::routePrintState().TitleU; }
void TVxObject::setTitleU(const ShortStr& v) { mapsearch::routePrintState().TitleU = v; }

int32_t TVxObject::LLmode() const { return mapengine::engine().coord.CoordMode; }
void TVxObject::setLLmode(int32_t v) {
  // Four notations; the text routines know no other.
  if (v < mapengine::CmDegMinSec || v > mapengine::CmDegDecMin || v == LLmode()) return;
  mapengine::engine().coord.CoordMode = v;
  MAP_INVALIDATES();
}

ShortStr TVxObject::Route() const { return IsDesigning() ? ShortStr("Run Time") : routeText_; }
void TVxObject::setRoute(const ShortStr& text) {
  if (!(text.view() == routeText_.view())) routeText_ = text;
}

#define MAP_SHADE(Name, field)                            \
  bool TVxObject::Name() const { return mapSettings().field; } \
  void TVxObject::set##Name(bool v) {                     \
    if (mapSettings().field == v) return;                 \
    mapSettings().field = v;                              \
    MAP_INVALIDATES();                                    \
  }
MAP_SHADE(Shade_Mcd, McdShading)
MAP_SHADE(Shade_Plc, PlaceShading)
MAP_SHADE(Shade_Cnty, CountyShading)
MAP_SHADE(Shade_State, StateShading)
#undef MAP_SHADE

void TVxObject::setMapunits(TMapunit u) {
  if (u != TMapunit::MuMi && u != TMapunit::Mukm) return;
  mapUnits_ = u;
  mapSettings().Unit = u == TMapunit::Mukm ? 2 : 1;
}

void TVxObject::setUnderlayStyle(Tundmode m) {
  if (int32_t(m) < 0 || m > Tundmode::UndShadow || m == underlayStyle_) return;
  underlayStyle_ = m;
  mapSettings().UnderlayStyle = int32_t(m);
  MAP_INVALIDATES();
}

void TVxObject::setUnderlayShadow(uint16_t v) {
  if (v == underlayShadow_) return;
  underlayShadow_ = v;
  mapSettings().UnderlayShadow = v;
  MAP_INVALIDATES();
}

std::string TVxObject::DataPath(int index) const { return dataPath(index); }
void TVxObject::setDataPath(int index, const std::string& path) {
  std::string& p = dataPath(index);
  if (p == path) return;
  p = path;
  MAP_INVALIDATES();
}

std::string TVxObject::UnderlayFile() const { return mapSettings().CdCont; }
void TVxObject::setUnderlayFile(const std::string& path) {
  mapSettings().CdCont = path;
  mapengine::SetupUnderlay();
  if (!dataLoaded_) return;
  if (underlay_) invalidate(QRect(), false);
  (void)autoSaveConfig();
}

platform::Status TVxObject::autoSaveConfig() {
  // The setters that save have no caller to tell: the configuration's writer answers a failed
  // write with the platform's beep, and the trace says why.
  platform::Status saved = mapengine::AutoSaveConfig();
  if (!saved) {
    mapengine::TraceLine(saved.message());
    platform::beep();
  }
  return saved;
}

bool TVxObject::SaveView() const { return mapSettings().SaveView; }
void TVxObject::setSaveView(bool v) {
  mapSettings().SaveView = v;
  MAP_INVALIDATES();
}

void TVxObject::setSynch(bool v) {
  if (v == synch_) return;
  synch_ = v;
  mapengine::renderState().options.RotateLabels = v;
  invalidate(QRect(), false);
}

void TVxObject::setMainlay(bool v) {
  if (v == mainlay_) return;
  mainlay_ = mapSettings().Mainlay = v;
  MAP_INVALIDATES();
}

void TVxObject::setOverlay(bool v) {
  if (v == overlay_) return;
  overlay_ = mapSettings().Overlay = v;
  MAP_INVALIDATES();
}

void TVxObject::setUnderlay(bool v) {
  if (v == underlay_) return;
  underlay_ = mapSettings().Underlay = v;
  MAP_INVALIDATES();
}

void TVxObject::setLoadFlag(int index, bool v) {
  if (index < 0 || index >= int(loadFlags_.size()) || loadFlags_[size_t(index)] == v) return;
  loadFlags_[size_t(index)] = v;
  loadSwitch(index) = v;
  MAP_INVALIDATES();
}

void TVxObject::setStrMode(int32_t v) {
  if (v == strMode_) return;
  if (mapServices().clearStreetPoints) mapServices().clearStreetPoints();
  strMode_ = v;
}

bool TVxObject::IgnoreMem() { return mapSettings().IgnoreMemory; }
void TVxObject::setIgnoreMem(bool v) { mapSettings().IgnoreMemory = v; }

const std::vector<platform::ColorRef>& TVxObject::VxPalette() const { return mapengine::renderState().MapPalette; }

#undef MAP_INVALIDATES

}  // namespace mapcontrol
