#include "mapcontrol/engine/engine.h"

#include <algorithm>

namespace mapengine {

Engine::Engine() : records(pool) {
  LayerOn.fill(true);
  addCoreUnits();
}

Engine::~Engine() {
  // Static destruction: release memory without tracing.
  DebugOn = false;
  if (started_) stop();
}

void Engine::addCoreUnits() {
  registerUnit(UoTrace, "dbgunit", nullptr, nullptr);
  registerUnit(
      UoDefaults, "Teski",
      [this] {
        LayerOn.fill(true);
        const Real6 quarter = *Real6::fromDouble(0.25);
        PrintMargins.fill(quarter);
      },
      nullptr);
  registerUnit(
      UoPolyBuffers, "TESKY",
      [this] {
        TraceLine("i.y");
        AllocPolyBuffers();
      },
      [this] {
        FreePolyBuffers();
        TraceLine("f.y");
      });
  registerUnit(UoMath, "teskm", [this] { trig.build(); }, nullptr);
  registerUnit(
      UoPagePool, "EMSUNIT",
      [this] {
        TraceLine("I.em");
        pool.EmsInit();
      },
      [this] {
        TraceLine("f.em");
        pool.EmsDone();
      });
  registerUnit(
      UoUtilities, "TESKU",
      [this] {
        names = NameTables::builtIn();
        stacks = SmallStacks{};
        WorkStr.clear();
      },
      nullptr);
  registerUnit(UoViewport, "TeskZ", nullptr, nullptr);
}

void Engine::registerUnit(int order, std::string name, std::function<void()> startStep,
                          std::function<void()> stopStep) {
  for (const Unit& u : units_)
    if (u.name == name) return;
  Unit unit{order, std::move(name), std::move(startStep), std::move(stopStep)};
  // Stable by order: units of one place keep the order of registration.
  auto at = std::upper_bound(units_.begin(), units_.end(), order,
                             [](int o, const Unit& u) { return o < u.order; });
  units_.insert(at, std::move(unit));
}

void Engine::resetState() {
  EngineError = false;
  IoError = false;
  ErrorCount = 0;
  LastIoResult = 0;
  PendingIoResult = 0;
  coord = CoordState{};
  view = ViewState{};
  records.ResetRecordStore();
  records.RecordStoreFull = false;
  records.CurFeatureCode = 0;
  records.ClearRouteNames();
  WorkStr.clear();
  stacks = SmallStacks{};
  DataDir.clear();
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
  // Nothing may point into the freed pages once the pool is gone.
  records.ResetRecordStore();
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
