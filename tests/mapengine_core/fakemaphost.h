#pragma once
// A map object for tests: records every report the engine makes.
#include <QImage>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "mapcontrol/engine/maphost.h"
#include "platform/draw/dcpainter.h"

namespace mapengine::test {

class FakeMapHost : public MapHost {
 public:
  void* windowHandle() const override { return const_cast<FakeMapHost*>(this); }
  int32_t mapMode() const override { return mode; }
  int32_t coords() const override { return order; }
  ShortStr result() const override { return resultText; }
  void setResult(const ShortStr& text) override { resultText = text; }
  void doFind(const ShortStr& text) override { finds.push_back(text.str()); }
  void doFindPlace(const ShortStr& text) override {
    resultText = text;
    places.push_back(text.str());
  }
  void doFindRte(const ShortStr& text) override {
    resultText = text;
    routeRows.push_back(text.str());
  }
  void doFindDir(const ShortStr& text) override { directions.push_back(text.str()); }
  void doStatus(int32_t done, int32_t total) override {
    if (total != 0) status.push_back(done * 100 / total);
  }
  void showMessage(const ShortStr& text) override { messages.push_back(text.str()); }
  void redraw() override { ++redraws; }
  bool pumpMessage() override {
    ++pumps;
    return false;
  }
  // The window surface: a context on `surface` while it has pixels.
  std::unique_ptr<platform::Dc> windowDc() override {
    if (surface.isNull()) return nullptr;
    ++windowDcs;
    return std::make_unique<platform::PainterDc>(surface);
  }
  // Timers run only when a test fires them.
  void setTimer(int32_t id, int32_t ms, std::function<void()> tick) override { timers[id] = {ms, std::move(tick)}; }
  void killTimer(int32_t id) override { timers.erase(id); }
  bool fireTimer(int32_t id) {
    auto it = timers.find(id);
    if (it == timers.end()) return false;
    auto tick = it->second.tick;  // the tick may kill or replace its own timer
    tick();
    return true;
  }
  // Questions take the queued answers (No and Cancel when none is left).
  bool askYesNo(std::string_view text, std::string_view caption) override {
    questions.push_back(std::string(caption) + "|" + std::string(text));
    if (yesNoAnswers.empty()) return false;
    const bool yes = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return yes;
  }
  std::optional<std::string> askSaveFileName(std::string_view filter) override {
    questions.push_back("save|" + std::string(filter));
    if (saveAnswers.empty()) return std::nullopt;
    auto answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  // The control's view and routing services, recorded.
  void setVxScale(double scale) override { scales.push_back(scale); }
  void gotoPoint(double lon, double lat) override { gotos.push_back({lon, lat}); }
  void directDraw(platform::Dc&, int32_t left, int32_t top, int32_t width, int32_t height, bool clear, bool keepAspect,
                  bool mono) override {
    directDraws.push_back({left, top, width, height, clear, keepAspect, mono});
  }
  void dockRoutePanel(QWidget* panel) override { dockedPanels.push_back(panel); }
  int32_t routePickFlags() const override { return pickFlags; }
  void setRoutePickFlags(int32_t flags) override { pickFlags = flags; }

  int32_t mode = MdNormal;
  int32_t order = CdLonLat;
  ShortStr resultText;
  std::vector<std::string> finds, places, routeRows, directions, messages;
  std::vector<int32_t> status;
  int redraws = 0;
  int pumps = 0;
  QImage surface;  // null: the host has no window
  int windowDcs = 0;
  struct Timer {
    int32_t ms = 0;
    std::function<void()> tick;
  };
  std::map<int32_t, Timer> timers;
  std::deque<bool> yesNoAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<std::string> questions;
  struct DirectDrawCall {
    int32_t left, top, width, height;
    bool clear, keepAspect, mono;
  };
  std::vector<double> scales;
  std::vector<std::pair<double, double>> gotos;
  std::vector<DirectDrawCall> directDraws;
  std::vector<QWidget*> dockedPanels;
  int32_t pickFlags = 0;
};

}  // namespace mapengine::test
