#include "mapcontrol/engine/engine.h"

#include <algorithm>

#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/nametablesres.h"
#include "mapcontrol/engine/startupload.h"
#include "mapcontrol/engine/userdata/hostitems.h"
#include "mapcontrol/engine/userdata/underlay.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"

namespace mapengine {

Engine::Engine()
    : records(pool),
      files_(std::make_unique<MapFiles>(*this)),
      loader_(std::make_unique<VjkLoader>(*this, *files_)),
      viewLoad_(std::make_unique<ViewLoadState>()),
      startup_(std::make_unique<StartupState>()),
      config_(std::make_unique<ConfigState>()),
      classes_(std::make_unique<FeatureClasses>()),
      nameTables_(std::make_unique<NameTableSet>()),
      render_(std::make_unique<RenderState>()),
      overlays_(std::make_unique<OverlayList>()),
      renderer_(std::make_unique<RendererState>()),
      underlay_(std::make_unique<UnderlayState>()),
      items_(std::make_unique<ItemLayer>()),
      userStreets_(std::make_unique<UserStreetState>()) {
  for (const EngineUnit& row : EngineUnitTable()) {
    insertUnit(Unit{row.order, row.name, row.startStep ? [this, f = row.startStep] { f(*this); } : std::function<void()>(),
                    row.stopStep ? [this, f = row.stopStep] { f(*this); } : std::function<void()>()});
  }
  resetState();
}

Engine::~Engine() {
  // Static destruction, with a control still alive (a host that ends without releasing it): the
  // stop steps are not run, since units of the libraries above keep state in statics of their own
  // that may be gone already; every table frees itself.
  DebugOn = false;
}

void Engine::insertUnit(Unit unit) {
  for (const Unit& u : units_)
    if (u.name == unit.name) return;
  // Stable by order: units of one place keep the order of registration.
  auto at = std::upper_bound(units_.begin(), units_.end(), unit.order,
                             [](int o, const Unit& u) { return o < u.order; });
  units_.insert(at, std::move(unit));
}

void Engine::addUnits(std::span<const EngineUnit> rows) {
  for (const EngineUnit& row : rows) {
    insertUnit(Unit{row.order, row.name, row.startStep ? [this, f = row.startStep] { f(*this); } : std::function<void()>(),
                    row.stopStep ? [this, f = row.stopStep] { f(*this); } : std::function<void()>()});
  }
}

void Engine::registerUnit(int order, std::string name, std::function<void()> startStep,
                          std::function<void()> stopStep) {
  insertUnit(Unit{order, std::move(name), std::move(startStep), std::move(stopStep)});
}

std::vector<std::string> Engine::unitNames() const {
  std::vector<std::string> names;
  for (const Unit& u : units_) names.push_back(u.name);
  return names;
}

// Every table back to the state before the first start; the pool, the buffers and the name
// tables are the units' own and are freed by their stop steps.
void Engine::resetState() {
  EngineError = false;
  IoError = false;
  ErrorCount = 0;
  LastIoResult = 0;
  PendingIoResult = 0;
  LayerOn.fill(true);
  PrintMargins.fill(Real6{});
  coord = CoordState{};
  view = ViewState{};
  records.reset();
  WorkStr.clear();
  stacks = SmallStacks{};
  DataDir.clear();
  ProgramDir.clear();
  files_->reset();
  loader_->reset();
  *viewLoad_ = ViewLoadState{};
  *startup_ = StartupState{};
  *config_ = ConfigState{};
  *classes_ = FeatureClasses{};
  *nameTables_ = NameTableSet{};
  render_->reset();
  overlays_->clear();
  *renderer_ = RendererState{};
  renderer_->reset();
  *underlay_ = UnderlayState{};
  *items_ = ItemLayer{};
  *userStreets_ = UserStreetState{};
}

void Engine::unregisterUnit(std::string_view name) {
  std::erase_if(units_, [&](const Unit& u) { return u.name == name; });
}

void Engine::start() {
  if (started_) return;
  started_ = true;
  // A new engine starts from the initial state; only the debug switch and the trace path, which
  // the host may set at any time, are kept.
  resetState();
  for (const Unit& u : units_)
    if (u.startStep) u.startStep();
}

void Engine::stop() {
  if (!started_) return;
  for (auto it = units_.rbegin(); it != units_.rend(); ++it)
    if (it->stopStep) it->stopStep();
  // Nothing may point into the freed pages once the pool is gone, and nothing of this engine
  // reaches the next one.
  resetState();
  started_ = false;
}

void Engine::attach(MapHost* host) {
  if (!host) return;
  if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end()) return;
  if (hosts_.empty()) start();
  hosts_.push_back(host);
}

void Engine::detach(MapHost* host) {
  auto it = std::find(hosts_.begin(), hosts_.end(), host);
  if (it == hosts_.end()) return;
  hosts_.erase(it);
  if (caller_ == host) caller_ = nullptr;
  if (hosts_.empty()) stop();
}

void Engine::AllocPolyBuffers() {
  if (polyBuf_) return;
  polyBuf_ = std::make_unique<uint8_t[]>(kPolyBufSize);
  polyPoints_ = std::make_unique<uint8_t[]>(kPolyPointsSize);
}

void Engine::FreePolyBuffers() {
  polyBuf_.reset();
  polyPoints_.reset();
}

Engine::CallerScope::CallerScope(Engine& e, MapHost* host) : e_(e), saved_(e.caller_) {
  if (host && std::find(e.hosts_.begin(), e.hosts_.end(), host) != e.hosts_.end()) e.caller_ = host;
}

Engine::CallerScope::~CallerScope() {
  const bool attached = std::find(e_.hosts_.begin(), e_.hosts_.end(), saved_) != e_.hosts_.end();
  e_.caller_ = attached ? saved_ : nullptr;
}

Engine& engine() {
  static Engine e;
  return e;
}

void TraceLine(std::string_view line) {
  Engine& e = engine();
  e.trace.write(e.DebugOn, line);
}

int32_t CheckIO() {
  Engine& e = engine();
  const int32_t code = e.PendingIoResult;
  e.PendingIoResult = 0;
  e.LastIoResult = code;
  e.EngineError = code > 0;
  return code;
}

void SetIoResult(int32_t code) { engine().PendingIoResult = code; }

void NoteError() { ++engine().ErrorCount; }

void FireFindRte(const ShortStr& text) {
  if (MapHost* h = engine().MapObject()) h->doFindRte(text);
}

void FireFindDir(const ShortStr& text) {
  if (MapHost* h = engine().MapObject()) h->doFindDir(text);
}

bool PumpMessage() {
  MapHost* h = engine().MapObject();
  return h ? h->pumpMessage() : false;
}

}  // namespace mapengine
