// The download sequence without the viewer's dialog: a shell of another program's making (here a
// bare window, as the companion's download page would be) with texts and file names of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "downloadharness.h"
#include "platform/core/clock.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/downloadsequence.h"

using namespace recorder;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

auto failTest = [](const std::string& text) { ADD_FAILURE() << text; };

class BareShell : public platform::Window, public DownloadShell {
 public:
  BareShell(CTrackApi& api, DownloadSettings settings, DownloadTexts texts)
      : api_(api), sequence(api, *this, std::move(settings), std::move(texts)), reader_(api, sequence.shared()) {
    auto item = [](platform::LParam l) { return reinterpret_cast<ReceiveItem*>(l); };
    setHandler(kWmNmeaLine, [this, item](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
      const auto& b = item(l)->bytes;
      sequence.onNmeaLine(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      return 0;
    });
    setHandler(kWmSirfFrame, [this, item](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
      if (item(l)->type == ReceiveItem::Type::Reject) {
        sequence.onReject(*item(l));
      } else {
        sequence.onSirfFrame(item(l)->bytes);
      }
      return 0;
    });
    setHandler(kWmUbxFrame, [this, item](platform::Window&, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (w == kWatchdogSignal && l == 0) {
        sequence.onWatchdog();
      } else {
        sequence.onUbxFrame(item(l)->bytes);
      }
      return 0;
    });
    setHandler(kWmStartSirfLink, [this](platform::Window&, platform::WParam, platform::LParam) -> platform::LResult {
      sequence.onStartSirfLink();
      return 0;
    });
    setHandler(kWmDownloadFinished, [this](platform::Window&, platform::WParam w, platform::LParam) -> platform::LResult {
      sequence.onFinished(static_cast<int>(w));
      return 0;
    });
  }
  ~BareShell() override {
    sequence.onExit();
    reader_.stop();
  }

  CTrackApi& api_;
  DownloadSequence sequence;
  LinkReader reader_;
  std::vector<std::string> statuses;
  bool ended = false;
  bool actionsEnabled = true;

 protected:
  void onTimer(int id) override { sequence.onTimer(id); }

 private:
  void status(std::string_view text) override { statuses.emplace_back(text); }
  void progress(int) override {}
  void beep(bool) override {}
  void showPopup(std::string_view, bool) override {}
  void closePopup() override {}
  void notice(std::string_view text, std::string_view caption, int kind) override {
    PromptService::instance().ownMessageBox(QString::fromStdString(std::string(text)),
                                            QString::fromStdString(std::string(caption)), kind);
  }
  void message(std::string_view text, std::string_view caption, DownloadIcon) override {
    PromptService::instance().messageBox(QString::fromStdString(std::string(text)),
                                         QString::fromStdString(std::string(caption)), platform::MessageIcon::Warning,
                                         platform::MessageButtons::Ok);
  }
  bool askYesNo(std::string_view text, std::string_view caption, DownloadIcon) override {
    return PromptService::instance().messageBox(QString::fromStdString(std::string(text)),
                                                QString::fromStdString(std::string(caption)),
                                                platform::MessageIcon::Question,
                                                platform::MessageButtons::YesNo) == platform::kIdYes;
  }
  std::optional<std::filesystem::path> askSavePath(std::string_view title, std::string_view filter,
                                                   std::string_view extension, const std::string& proposed,
                                                   const std::filesystem::path& folder) override {
    platform::FileDialogRequest r;
    r.title = QString::fromStdString(std::string(title));
    r.filter = QString::fromStdString(std::string(filter));
    r.defaultExtension = QString::fromStdString(std::string(extension));
    r.proposedName = QString::fromStdString(proposed);
    r.folder = QString::fromStdString(folder.string());
    auto chosen = PromptService::instance().saveFile(r);
    if (!chosen) return std::nullopt;
    return std::filesystem::path(chosen->toStdString());
  }
  void enableActions(bool on) override { actionsEnabled = on; }
  void startTimer(int id, int ms) override { setTimer(id, ms); }
  void stopTimer(int id) override { platform::Window::stopTimer(id); }
  void pause(int ms, bool dispatch) override {
    if (dispatch) platform::Window::dispatchPending();
    if (ms > 0) platform::Clock::sleepMs(ms);
  }
  void beginWait() override {}
  void endWait() override {}
  void postStartSirfLink() override { post(kWmStartSirfLink); }
  void postFinished(int code) override { post(kWmDownloadFinished, static_cast<platform::WParam>(code)); }
  void startReceiver() override { reader_.start(ref()); }
  void stopReceiver() override { reader_.stop(); }
  void closeDialog(bool) override { ended = true; }
};

}  // namespace

TEST(DownloadSequenceReuse, AnotherShellRunsTheSequenceWithItsOwnTextsAndNames) {
  dltest::guiApp();
  platform::ScopedTimeScale scale(0.1);
  platform::ScopedTestPrompts prompts(failTest);
  recsim::UnitConfig config;
  config.kind = recsim::UnitKind::Ubx;
  dltest::SimPort unit(config, 400);
  ASSERT_TRUE(unit.ok());
  dltest::mapPorts({{2, unit.path()}});
  const std::filesystem::path data = dltest::freshFolder("reuse");

  DownloadSettings settings;
  settings.serialKind = 0;
  settings.nmeaBaud = 4800;
  settings.downloadSpeed = 3;
  settings.dataFolder = data;
  settings.companionNames = true;
  DownloadTexts texts;
  texts.saveTitle = "Save Downloaded Data";
  texts.saveFilter = "DAT Files (*.dat)|*.dat||";
  texts.portOpened = "Link open.";
  CTrackApi api;
  BareShell shell(api, settings, texts);
  shell.sequence.portName = "COM2";
  shell.sequence.onInit();
  const std::filesystem::path target = data / "saved.dat";
  PromptService::instance().queue(PromptAnswer::file(QString::fromStdString(target.string())));
  shell.sequence.onDownload();
  ASSERT_TRUE(dltest::pumpUntil([&] { return shell.ended; }, 60000));
  EXPECT_EQ(shell.statuses.front(), "");
  EXPECT_NE(std::find(shell.statuses.begin(), shell.statuses.end(), "Link open."), shell.statuses.end());
  const auto history = PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text, "Save Downloaded Data");
  const platform::CivilTime last = platform::civilFromSeconds(unit.truth().back().utcSeconds);
  char proposed[16];
  std::snprintf(proposed, sizeof proposed, "%02d%02d%02d.dat", last.date.month, last.date.day, last.date.year % 100);
  EXPECT_EQ(history.back().caption.toStdString(), proposed);
  EXPECT_EQ(shell.sequence.savedPath(), target);
  EXPECT_EQ(dltest::compareWithTruth(dltest::readPointFile(target), unit.truth()), "");
  EXPECT_FALSE(shell.sequence.portOpen());
}
