#pragma once
// A map object for tests: records every report the engine makes.
#include <string>
#include <vector>

#include "mapcontrol/engine/maphost.h"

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

  int32_t mode = MdNormal;
  int32_t order = CdLonLat;
  ShortStr resultText;
  std::vector<std::string> finds, places, routeRows, directions, messages;
  std::vector<int32_t> status;
  int redraws = 0;
  int pumps = 0;
};

}  // namespace mapengine::test
