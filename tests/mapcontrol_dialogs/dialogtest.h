#pragma once
// What the dialog tests share: a started engine whose configuration folder is a private temporary
// folder, prompts answered in advance, a fake map object that owns the dialogs, and small helpers
// to run outside programs and read their JSON.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/engine/engine.h"
#include "platform/gui/dialog.h"
#include "widgettest.h"

namespace dialogtest {

// A map object as far as the dialogs see it. DirectDraw paints a recognisable picture: the area in
// mid-grey (in blue unless `mono`) with a black cross from corner to corner, and records each call.
class FakeHost : public mapcontrol::DialogHost {
 public:
  struct DrawCall {
    int x, y, w, h;
    bool clear, keepAspect, mono;
  };
  QWidget* dialogParent() override { return &window; }
  void DirectDraw(platform::Dc& dc, int x, int y, int w, int h, bool clear, bool keepAspect, bool mono) override;
  void RepaintNow() override { ++repaints; }
  void Refresh() override { ++refreshes; }

  QWidget window;
  std::vector<DrawCall> draws;
  int repaints = 0, refreshes = 0;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The engine's configuration folder (ends with "/").
  std::string configDir() const;
  std::string schemeFile() const { return configDir() + "Cscm.bin"; }

  // Queues one modal run of a dialog of type D: `body` acts on it, then `button` is pressed.
  template <typename D>
  void answer(int button, std::function<void(D&)> body) {
    prompts->service().queue(platform::PromptAnswer::dialogButton(button, [body](platform::Window& w) {
      auto* d = dynamic_cast<D*>(&w);
      ASSERT_NE(d, nullptr) << "another window was shown";
      body(*d);
    }));
  }

  std::unique_ptr<widgettest::Prompts> prompts;
  FakeHost host;
  QTemporaryDir temp;
};

// Runs a program with arguments; its standard output, or a test failure.
std::string runProgram(const std::string& program, const std::vector<std::string>& args, int* exitCode = nullptr);
// The JSON object the colour scheme script prints for a file.
QJsonObject dumpSchemeFile(const std::string& path);
std::vector<uint8_t> fileBytes(const std::string& path);

}  // namespace dialogtest
