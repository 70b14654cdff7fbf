// The Download command against the simulated recorder on a pseudo-terminal: the download dialog
// reads the unit out into the saved file, and the open-action choice follows on that file.
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "recorder/dialogs/recordertime.h"
#include "tests/recorder_download/downloadharness.h"
#include "tests/viewer/appfixture.h"

using namespace vtest;
using platform::PromptAnswer;

namespace {
class DownloadTest : public AppFixture {};
}  // namespace

TEST_F(DownloadTest, ADownloadEndsInTheActionDialogOnTheSavedFile) {
  platform::ScopedTimeScale scale(0.1);
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  config.nmeaBaud = 4800;
  dltest::SimPort unit(config, 400);
  ASSERT_TRUE(unit.ok());
  dltest::mapPorts({{3, unit.path()}});
  ASSERT_TRUE(start());
  settings().port = "COM3";
  settings().erase = 0;
  settings().serial = 0;
  settings().nmeaBaud = 4800;
  settings().downloadSpeed = 2;
  settings().dataFilePath = data.string();
  const std::filesystem::path saved = data / "downloaded.qrv";

  bool finished = false;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [&finished](platform::Window& w) {
    auto& dlg = static_cast<recorder::CDownloadDlg&>(w);
    dlg.command(recorder::CDownloadDlg::kIdDownload);
    finished = pumpUntil([&dlg] { return dlg.ended(); }, 90000);
  }));
  queue(PromptAnswer::file(QString::fromStdString(saved.string())));
  int64_t shownStart = 0;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [&shownStart](platform::Window& w) {
    auto& d = static_cast<recorder::CPostDownloadActionDlg&>(w);
    shownStart = recorder::timeOfDateAndTime(d.item(recorder::CPostDownloadActionDlg::kIdStartDate).date(),
                                             d.item(recorder::CPostDownloadActionDlg::kIdStartTime).time());
  }));
  settings().wholeDay = 0;
  settings().ifUseComputerTime = 0;
  settings().gmtOffset = 0;
  frame().Download();
  EXPECT_TRUE(finished);
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(saved), unit.truth()), "");
  // The action dialog came last, on the downloaded file's period.
  const auto history = platform::PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text, "Action");
  EXPECT_EQ(history.back().caption, "166");
  EXPECT_EQ(shownStart, unit.truth().front().utcSeconds);
  EXPECT_EQ(settings().actionStart, unit.truth().front().utcSeconds);
  EXPECT_TRUE(documents().empty());  // cancelled: nothing opened
  EXPECT_EQ(settings().port, "COM3");
}
