#pragma once
// A map object for the forms' tests: the engine's reports and the forms' calls on the map object
// are recorded; the Find and FindPlace handlers can be swapped as the control swaps them; the
// route panel docks into a side area of a plain window; direct drawing paints a recognisable
// picture (a grey field with a cross and the view's centre as text).
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/engine/maphost.h"
#include "mapcontrol/search/dialogs/mapformhost.h"

namespace mapsearch {
class RoutePanelSide;
}

namespace dialogtest {

class FakeFormHost : public mapengine::MapHost, public mapsearch::MapFormHost {
 public:
  FakeFormHost();
  ~FakeFormHost() override;

  // MapHost
  void* windowHandle() const override { return const_cast<FakeFormHost*>(this); }
  int32_t mapMode() const override { return 0; }
  int32_t coords() const override { return order; }
  mapengine::ShortStr result() const override { return resultText; }
  void setResult(const mapengine::ShortStr& text) override { resultText = text; }
  void doFind(const mapengine::ShortStr& text) override;
  void doFindPlace(const mapengine::ShortStr& text) override;
  void doFindRte(const mapengine::ShortStr& text) override;
  void doFindDir(const mapengine::ShortStr& text) override { directions.push_back(text.str()); }
  void doStatus(int32_t, int32_t) override {}
  void showMessage(const mapengine::ShortStr& text) override { messages.push_back(text.str()); }
  void redraw() override { ++redraws; }
  bool pumpMessage() override { return false; }

  // MapFormHost
  QWidget* formOwner() const override { return map.get(); }
  void gotoPoint(double lon, double lat) override;
  void setViewScale(double scale) override;
  ResultSink swapFindSink(ResultSink sink) override { return std::exchange(findSink, std::move(sink)); }
  ResultSink swapFindPlaceSink(ResultSink sink) override { return std::exchange(placeSink, std::move(sink)); }
  void setMarkPoint(mapengine::MapUnit x, mapengine::MapUnit y, const mapengine::ShortStr& label) override;
  void dockRoutePanel(QWidget* panel) override;
  bool routePanelInMap() const override;
  void setRouteAnchor(bool down) override { anchor = down; }
  int32_t routePickFlags() const override { return pickFlags; }
  void setRoutePickFlags(int32_t flags) override { pickFlags = flags; }
  void directDraw(platform::Dc& dc, int left, int top, int width, int height, bool clear, bool keepAspect,
                  bool mono) override;
  int showRoutePrintPage() override;
  bool printBlackAndWhite() const override { return blackAndWhite; }

  std::unique_ptr<QWidget> map;  // the control's window (800 x 600, not shown)
  std::unique_ptr<mapsearch::RoutePanelSide> side;
  int32_t order = 0;
  mapengine::ShortStr resultText;
  std::vector<std::string> finds, places, routeRows, directions, messages;
  ResultSink findSink, placeSink;
  int redraws = 0;
  int gotos = 0;
  mapengine::MapUnit markX = 0, markY = 0;
  std::string markLabel;
  int marks = 0;
  bool anchor = false;
  int32_t pickFlags = 0;
  int directDraws = 0;
  bool blackAndWhite = false;
  bool lastMono = false;
  // The print dialog's route page: its result, and what OK stores.
  int printPageResult = 1;
  int32_t printMode = 3;
  std::string printTitle = "Point to Point Directions";
  // Thrown from directDraw after this many calls (-1: never), to try a failing printout.
  int failAfterDraws = -1;
};

}  // namespace dialogtest
