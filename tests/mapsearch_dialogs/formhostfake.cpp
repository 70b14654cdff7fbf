/*
 * Stands in for the map control: calls from the engine and the forms are recorded in public fields
 * that tests read afterwards. View changes go through to the engine's real view, while search
 * results go to a swapped-in sink or, without one, to a list. Printing can be made to fail after a
 * chosen number of drawings.
 */
#include "formhostfake.h"

#include <cmath>
#include <stdexcept>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/routepanelside.h"
#include "mapcontrol/search/printpage.h"
#include "platform/core/numbers.h"

namespace dialogtest {

using namespace mapengine;

FakeFormHost::FakeFormHost() : map(std::make_unique<QWidget>()) {
  map->resize(800, 600);
  side = std::make_unique<mapsearch::RoutePanelSide>(map.get(), 0);
}

FakeFormHost::~FakeFormHost() {
  // The side area was built on the map widget, so it goes first.
  side.reset();
  map.reset();
}

void FakeFormHost::doFind(const ShortStr& text) {
  if (findSink) findSink(text);
  else finds.push_back(text.str());
}

void FakeFormHost::doFindPlace(const ShortStr& text) {
  // Stored before the sink runs, so a handler can already read it through result().
  resultText = text;
  if (placeSink) placeSink(text);
  else places.push_back(text.str());
}

void FakeFormHost::doFindRte(const ShortStr& text) {
  resultText = text;
  routeRows.push_back(text.str());
}

void FakeFormHost::gotoPoint(double lon, double lat) {
  // A degree is 15625 map units: longitude -87.5 becomes -1367187.5, rounded to -1367188.
  ViewCenterOn(MapUnit(std::lround(lon * 15625)), MapUnit(std::lround(lat * 15625)));
  ++gotos;
  ++redraws;
}

void FakeFormHost::setViewScale(double scale) {
  // An unchanged scale neither saves a previous view nor counts as a redraw.
  if (scale == CurView().ScaleX) return;
  SavePrevView();
  ViewSetScale(scale);
  ++redraws;
}

void FakeFormHost::setMarkPoint(MapUnit x, MapUnit y, const ShortStr& label) {
  markX = x;
  markY = y;
  markLabel = label.str();
  ++marks;
}

void FakeFormHost::dockRoutePanel(QWidget* panel) { side->dock(panel); }
bool FakeFormHost::routePanelInMap() const { return side->holds(); }

void FakeFormHost::directDraw(platform::Dc& dc, int left, int top, int width, int height, bool clear, bool,
                              bool mono) {
  // With a limit of 2, two drawings succeed and the third throws before it is counted.
  if (failAfterDraws >= 0 && directDraws >= failAfterDraws) throw std::runtime_error("the printer went away");
  ++directDraws;
  lastMono = mono;
  if (clear) dc.fillRect({left, top, left + width, top + height}, platform::Brush::solid(platform::colors::white));
  dc.fillRect({left + 4, top + 4, left + width - 4, top + height - 4},
              platform::Brush::solid(mono ? platform::ColorRef::rgb(192, 192, 192) : platform::ColorRef::rgb(200, 230, 200)));
  const platform::Pen saved = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 2, platform::colors::black));
  dc.moveTo(left, top);
  dc.lineTo(left + width, top + height);
  dc.moveTo(left + width, top);
  dc.lineTo(left, top + height);
  dc.selectPen(saved);
}

int FakeFormHost::showRoutePrintPage() {
  // Other results leave the print state untouched, as a cancelled page would.
  if (printPageResult == 1) {
    mapsearch::routePrintState().TitleP = mapengine::ShortStr(printTitle);
    mapsearch::routePrintState().RoutePrintMode = printMode;
  }
  return printPageResult;
}

}  // namespace dialogtest
