// The Download command against the simulated recorder on a pseudo-terminal: the download dialog
// reads the unit out into the saved file, and the open-action choice follows on that file; a port
// chosen by hand in the advanced set-up is the one the download uses.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "platform/core/clock.h"
#include "platform/core/settings.h"
#include "recorder/dialogs/cadvancesetupdlg.h"
#include "recorder/dialogs/cdownloaddlg.h"
#include "recorder/dialogs/csetdownloadspeed.h"
#include "recorder/dialogs/recordersettings.h"
#include "viewer/viewerresources.h"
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

// The unit's port chosen by hand in the advanced set-up (its list opened and an entry clicked, as
// a person does) is the set-up's port ("ASSIGNED"), stored as "5820 PORT" by the set-up's OK,
// shown again in the list next time, and used by the download dialog, whose buttons it enables.
TEST_F(DownloadTest, APortChosenByHandIsStoredAndUsed) {
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  dltest::SimPort unit(config, 20);
  ASSERT_TRUE(unit.ok());
  dltest::mapPorts({{3, unit.path()}});
  ASSERT_TRUE(start());
  settings().port = "UNASSIGNED";
  settings().serial = 2;
  using recorder::CAdvanceSetupDlg;
  using recorder::CSetDownloadSpeed;

  // Picks `entry` in the advanced set-up's port list with the mouse and closes with OK.
  auto pick = [](const QString& entry, QString* shownFirst) {
    return PromptAnswer::dialogButton(platform::kIdOk, [entry, shownFirst](platform::Window& w) {
      auto& d = static_cast<CAdvanceSetupDlg&>(w);
      auto list = d.item(CAdvanceSetupDlg::kIdPortList);
      if (shownFirst) *shownFirst = list.text();
      auto* box = qobject_cast<QComboBox*>(list.widget());
      ASSERT_NE(box, nullptr);
      box->showPopup();
      QAbstractItemView* view = box->view();
      ASSERT_TRUE(pumpUntil([view] { return view->isVisible(); }, 5000));
      const QModelIndex index = view->model()->index(box->findText(entry), 0);
      view->scrollTo(index);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
      EXPECT_TRUE(pumpUntil([&d, entry] { return d.portName() == entry.toStdString(); }, 5000)) << d.portName();
    });
  };
  QString stateAfter;
  queue(PromptAnswer::dialogButton(platform::kIdOk, [&](platform::Window& w) {
    auto& setup = static_cast<CSetDownloadSpeed&>(w);
    EXPECT_EQ(setup.item(CSetDownloadSpeed::kIdPortState).text(), "UNASSIGNED");
    queue(pick("COM3", nullptr));
    setup.command(CSetDownloadSpeed::kIdAdvanced);
    stateAfter = setup.item(CSetDownloadSpeed::kIdPortState).text();
  }));
  frame().routeCommand(viewer::cmd::kRecorderSetup);
  EXPECT_EQ(stateAfter, "ASSIGNED");
  EXPECT_EQ(settings().port, "COM3");
  EXPECT_EQ(platform::Settings::currentUser(recorder::kViewerProfileKey).readString("5820 PORT").value_or(""), "COM3");

  // Next time the list shows it; the advanced set-up alone stores a new choice too.
  QString shown;
  queue(pick("COM3", &shown));
  frame().routeCommand(viewer::cmd::kAdvancedSetup);
  EXPECT_EQ(shown, "COM3");

  // The download dialog opens on it, its buttons enabled.
  bool downloadEnabled = false, eraseEnabled = false;
  std::string dialogPort;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [&](platform::Window& w) {
    auto& d = static_cast<recorder::CDownloadDlg&>(w);
    downloadEnabled = d.item(recorder::CDownloadDlg::kIdDownload).isEnabled();
    eraseEnabled = d.item(recorder::CDownloadDlg::kIdEraseUnit).isEnabled();
    dialogPort = d.portName();
  }));
  frame().Download();
  EXPECT_TRUE(downloadEnabled);
  EXPECT_TRUE(eraseEnabled);
  EXPECT_EQ(dialogPort, "COM3");
}

// The set-up's Auto Find and the download dialog's Find Port look for a mini tracker at different
// speeds (4800 and 115200, both with flow control); the mini tracker sits behind USB, where the
// speed set on the port reaches no wire, so both find the same unit on the same port.
TEST_F(DownloadTest, BothSearchesFindTheSameMiniTracker) {
  platform::ScopedTimeScale scale(0.1);
  recsim::UnitConfig quiet;
  quiet.faults.silent = true;
  recsim::UnitConfig tracker;
  tracker.kind = recsim::UnitKind::Ubx;
  tracker.usb = true;
  dltest::SimPort silent(quiet, 10), unit(tracker, 20);
  ASSERT_TRUE(silent.ok() && unit.ok());
  dltest::mapPorts({{1, silent.path()}, {3, unit.path()}});
  ASSERT_TRUE(start());
  settings().serial = 2;
  using recorder::CSetDownloadSpeed;

  settings().port = "UNASSIGNED";
  queue(PromptAnswer::dialogButton(platform::kIdOk, [this](platform::Window& w) {
    auto& setup = static_cast<CSetDownloadSpeed&>(w);
    queue(PromptAnswer::messageButton(platform::kIdOk, "Device Found"));
    setup.command(CSetDownloadSpeed::kIdAutoFind);
    EXPECT_TRUE(pumpUntil([&setup] { return !setup.search().searching(); }, 60000));
  }));
  frame().routeCommand(viewer::cmd::kRecorderSetup);
  EXPECT_EQ(settings().port, "COM3") << "Auto Find";

  settings().port = "UNASSIGNED";
  std::string found;
  queue(PromptAnswer::dialogButton(platform::kIdCancel, [this, &found](platform::Window& w) {
    auto& d = static_cast<recorder::CDownloadDlg&>(w);
    queue(PromptAnswer::messageButton(platform::kIdOk, "Device Found."));
    d.command(recorder::CDownloadDlg::kIdFindPort);
    EXPECT_TRUE(pumpUntil([&d] { return d.sequence().mode() != recorder::DownloadSequence::kPortSearch; }, 60000));
    found = d.portName();
  }));
  frame().Download();
  EXPECT_EQ(found, "COM3") << "Find Port";
  EXPECT_EQ(settings().port, "COM3");
}
