#pragma once
// The viewer started in the test program over a map control registered under the control's class
// id (the map double, or the real control when a test asks for it and it is built), with a map
// data folder and a private data folder of its own, every prompt answered in advance, and settings
// that make texts predictable: zone 0, 24-hour times, km/h.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cnimbreldoc.h"
#include "tests/viewer/viewertest.h"
#include "tests/viewer_trackview/trackfixtures.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"

namespace tvtest {

// Registers the map double in this program's settings.
void registerMapDouble();

class TrackViewApp : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the viewer; false when it would not start.
  bool start();
  void stop();
  // Opens a file as a document without the open-action choice and waits until its view has drawn
  // its overlay over the map; the view, or null.
  viewer::CNimbrelView* open(const std::filesystem::path& path);
  // Waits until the view has drawn `more` further overlays.
  bool waitForOverlays(viewer::CNimbrelView* view, int more = 1);
  // Lets posted messages and paints through until nothing is pending for a moment.
  void settle(int ms = 60);

  viewer::CMainFrame& frame() { return *app->frame(); }
  viewer::ViewerSettings& settings() { return app->settings(); }
  void queue(platform::PromptAnswer a) { platform::PromptService::instance().queue(std::move(a)); }

  // The map double's own members.
  std::string callLog(viewer::CNimbrelView* view);
  void clearLog(viewer::CNimbrelView* view);
  void clickAt(viewer::CNimbrelView* view, int x, int y);
  void setMagnitude(viewer::CNimbrelView* view, int magnitude);
  int paints(viewer::CNimbrelView* view);

  // What the map window shows.
  static QImage screen(viewer::CNimbrelView* view);

  // Switches km/h to mph and the 24-hour clock to 12 hours through the frame's dialogs and expects
  // the focused `view`'s speed gauge and status panes to show them at once, as a redraw of the
  // panels would; `time24` is the current point's time in the 24-hour form.
  void expectNewUnitAndClockFormShowAtOnce(viewer::CNimbrelView* view, const QString& time24);

  std::filesystem::path data;
  std::filesystem::path map;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
  std::unique_ptr<viewer::CNimbrelApp> app;
};

}  // namespace tvtest
