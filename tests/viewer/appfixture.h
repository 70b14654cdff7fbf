/*
 * Gives each test a fresh state in SetUp but no running program: the test calls start() when its
 * settings and queued prompts are ready. From then on the helpers reach the frame, documents and
 * views through the one application object, and stop(), called by TearDown if not before, closes
 * it.
 */
#pragma once
// The viewer started in this test program on the fake map control, with a map data folder and a
// private data folder of its own, every prompt answered in advance.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cnimbreldoc.h"
#include "tests/viewer/viewertest.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/writerhooks.h"

namespace vtest {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    guiApp();
    registerFakeControl();
    data = resetViewerState(testName());
    map = makeMapFolder(data);
    platform::Settings::currentUser(viewer::kFrameListKey).writeString(viewer::kMapDataPathValue, map.string());
    prompts = std::make_unique<platform::ScopedTestPrompts>(failTest);
    platform::PromptService::instance().clearHistory();
    viewer::writerHooks() = {};
  }
  // The program closes while the prompt scope still exists, so a prompt raised on closing still
  // meets it. The hooks are global and would otherwise reach the next test.
  void TearDown() override {
    stop();
    prompts.reset();
    viewer::writerHooks() = {};
  }

  // The name fills the program's place at index 0, so start({"a.qrv"}) passes {"Quorix", "a.qrv"}.
  // Call stop() before starting again: the assignment builds the new application before destroying
  // the old one.
  bool start(QStringList args = {}) {
    args.prepend("Quorix");
    app = std::make_unique<viewer::CNimbrelApp>();
    return app->InitInstance(args);
  }
  void stop() {
    if (!app) return;
    if (app->frame()) app->frame()->close();
    pump(20);
    app->ExitInstance();
    app.reset();
  }
  viewer::CMainFrame& frame() { return *app->frame(); }
  viewer::ViewerSettings& settings() { return app->settings(); }
  std::vector<platform::Document*> documents() const { return app->documents(); }
  // Null for no document, for two or more, or for one of another type.
  recorder::CNimbrelDoc* onlyDocument() const {
    const auto docs = app->documents();
    return docs.size() == 1 ? qobject_cast<recorder::CNimbrelDoc*>(docs.front()) : nullptr;
  }
  viewer::CNimbrelView* viewOf(platform::Document* doc) const {
    return doc && !doc->views().empty() ? qobject_cast<viewer::CNimbrelView*>(doc->views().front()) : nullptr;
  }
  // Waits until the view has handed its own extent to the control.
  bool waitForExtent(viewer::CNimbrelView* view) {
    // A null view gives false at once, so the result of viewOf() can be passed unchecked.
    return view && pumpUntil([view] { return view->extentApplied(); });
  }
  void queue(platform::PromptAnswer a) { platform::PromptService::instance().queue(std::move(a)); }
  QStringList recent() const { return app->recentFiles() ? app->recentFiles()->entries() : QStringList(); }

  std::filesystem::path data;
  std::filesystem::path map;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
  // Null before start() and after stop(); the accessors above dereference it unchecked.
  std::unique_ptr<viewer::CNimbrelApp> app;
};

}  // namespace vtest
