/*
 * Builds the hooks through which the object query tests records in the renderer and marks the one
 * it finds. RendererQueryRenderer maps them to engine calls on a supplied context, falling back to
 * a recording one for the hit test. MapWindowQueryRenderer wraps begin and end so that one window
 * context serves a whole query, and QueryObjectOnMapWindow installs the hooks for a single query.
 */
#include "mapcontrol/search/renderquery.h"

#include <memory>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/engine/render/hittest.h"
#include "platform/draw/recordingdc.h"

namespace mapsearch {

QueryRenderer RendererQueryRenderer(std::function<platform::Dc*()> windowDc) {
  // Hit-test mode draws nothing, so the records go through a context that only keeps state.
  auto quiet = std::make_shared<platform::RecordingDc>();
  quiet->setLogQueries(false);
  auto dc = [quiet, windowDc]() -> platform::Dc& {
    platform::Dc* w = windowDc ? windowDc() : nullptr;
    return w ? *w : *quiet;
  };
  QueryRenderer r;
  r.begin = [](double lon, double lat) {
    mapengine::BeginHitTestAt(lon, lat);
    return true;
  };
  r.hit = [dc, quiet](const void* record) {
    const bool hit = mapengine::HitTestRecord(dc(), record);
    // Emptied after each record, so the recording does not grow over a long scan.
    quiet->clear();
    return hit;
  };
  r.highlight = [windowDc](const void* record) {
    if (platform::Dc* w = windowDc ? windowDc() : nullptr) mapengine::HighlightRecord(*w, record);
  };
  r.end = [dc, quiet]() {
    mapengine::EndHitTest(dc());
    quiet->clear();
  };
  return r;
}

QueryRenderer MapWindowQueryRenderer() {
  auto held = std::make_shared<std::unique_ptr<platform::Dc>>();
  QueryRenderer r = RendererQueryRenderer([held]() -> platform::Dc* {
    if (!*held)
      if (mapengine::MapHost* host = mapengine::engine().MapObject()) *held = host->windowDc();
    return held->get();
  });
  // A query that ended early (an error) leaves no context behind for the next one.
  r.begin = [held, begin = r.begin](double lon, double lat) {
    held->reset();
    return begin(lon, lat);
  };
  // The inner end still asks for the context, so the release must follow it; the other way round,
  // end would take a new context and leave it held.
  r.end = [held, end = r.end] {
    end();
    held->reset();
  };
  return r;
}

void QueryObjectOnMapWindow(double lon, double lat) {
  struct Uninstall {
    ~Uninstall() { queryState().renderer = QueryRenderer{}; }
  } uninstall;
  queryState().renderer = MapWindowQueryRenderer();
  QueryObjectAt(lon, lat);
}

}  // namespace mapsearch
