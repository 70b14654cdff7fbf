#pragma once
// The download dialog: reads a track recorder out into a point file, erases it, or finds the port
// it is attached to. The dialog is the shell of DownloadSequence: it shows the sequence's texts,
// runs its timers and its receive thread, and hands it every line, frame and timer.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/waitpopup.h"
#include "platform/gui/workerthread.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/dialogs/recordersettings.h"
#include "recorder/downloadsequence.h"

namespace recorder {

class CDownloadDlg : public platform::Dialog, private DownloadShell {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 156;
  static constexpr int kIdErase = 1086, kIdDownload = 1080, kIdEraseUnit = 1127, kIdFindPort = 1128,
                       kIdStatus = 1081, kIdProgress = 1084;

  CDownloadDlg(CTrackApi& api, const RecorderSettings& settings, QWidget* parent = nullptr);
  ~CDownloadDlg() override;
  static platform::DialogTemplate makeTemplate();

  // Set by the caller before the run and read back after it.
  std::string& portName() { return sequence_.portName; }
  int eraseFlag() const { return erase_; }
  void setEraseFlag(int on) { erase_ = on; sequence_.erase = on != 0; }
  // The saved file's path after a successful save, else empty.
  std::string filePath() const { return sequence_.savedPath().string(); }

  DownloadSequence& sequence() { return sequence_; }
  bool receiverEnded() const { return receiver_.allEnded(); }

 protected:
  bool onInitDialog() override;
  void onCancel() override;
  void doDataExchange(platform::DataExchange& dx) override;
  void onTimer(int id) override;
  void onDestroy() override;

 private:
  // DownloadShell.
  void status(std::string_view text) override;
  void progress(int percent) override;
  void beep(bool warning) override;
  void showPopup(std::string_view text, bool overParent) override;
  void closePopup() override;
  void notice(std::string_view text, std::string_view caption, int kind) override;
  void message(std::string_view text, std::string_view caption, DownloadIcon icon) override;
  bool askYesNo(std::string_view text, std::string_view caption, DownloadIcon icon) override;
  std::optional<std::filesystem::path> askSavePath(std::string_view title, std::string_view filter,
                                                   std::string_view extension, const std::string& proposedName,
                                                   const std::filesystem::path& folder) override;
  void enableActions(bool on) override;
  void startTimer(int id, int ms) override;
  void stopTimer(int id) override;
  void pause(int ms, bool dispatch) override;
  void beginWait() override;
  void endWait() override;
  void postStartSirfLink() override;
  void postFinished(int code) override;
  void startReceiver() override;
  void stopReceiver() override;
  void closeDialog(bool ok) override;

  void installHandlers();

  CTrackApi& api_;
  DownloadSequence sequence_;
  int erase_ = 0;
  platform::WaitPopup popup_;
  LinkReader receiver_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
};

// Settings of a download taken from the viewer's settings.
DownloadSettings downloadSettingsFrom(const RecorderSettings& settings);

// The viewer's Download command: the dialog on `api` with the port and erase flag of `settings`;
// both are written back whatever the result. Returns the saved file to open, if any.
std::optional<std::string> runDownloadCommand(CTrackApi& api, RecorderSettings& settings, QWidget* parent = nullptr);

}  // namespace recorder
