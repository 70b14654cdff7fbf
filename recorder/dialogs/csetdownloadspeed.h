#pragma once
// The recording-unit set-up: the kind of unit, the download speed and the unit's port, which it
// can find by itself (PortSearch); its Advanced button opens the advanced set-up.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/dialogs/recordersettings.h"
#include "recorder/portsearch.h"

namespace recorder {

class CSetDownloadSpeed : public platform::Dialog, private PortSearchShell {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 164;
  static constexpr int kIdPortState = 1100, kIdAutoFind = 1093, kIdStandard = 1104, kIdFaster = 1105,
                       kIdFastest = 1106, kIdSpeedGroup = 1125, kIdMiniTracker = 1133, kIdUsb = 1134,
                       kIdSerial = 1135, kIdAdvanced = 1092, kIdStatus = 1126;

  CSetDownloadSpeed(CTrackApi& api, RecorderSettings& settings, QWidget* parent = nullptr);
  ~CSetDownloadSpeed() override;
  static platform::DialogTemplate makeTemplate();

  std::string& portName() { return search_.portName; }
  PortSearch& search() { return search_; }
  bool readerEnded() const { return reader_.allEnded(); }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onTimer(int id) override;
  void onDestroy() override;

 private:
  // PortSearchShell.
  void status(std::string_view text) override;
  void showPopup(std::string_view text) override;
  void closePopup() override;
  void notice(std::string_view text, std::string_view caption, int kind) override;
  void startTimer(int id, int ms) override;
  void stopTimer(int id) override;
  void pause(int ms, bool dispatch) override;
  void startReader() override;
  void stopReader() override;
  void beginWait() override;
  void endWait() override;
  void portChanged(const std::string& name) override;

  void onKind(int id, int serial);
  void onAdvanced();
  void enableSpeeds(bool on);

  CTrackApi& api_;
  RecorderSettings& settings_;
  PortSearch search_;
  LinkReader reader_;
  platform::WaitPopup popup_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
};

// The viewer's "Setup Quorix track recording unit" command; returns the dialog's result.
int runRecorderSetup(RecorderSettings& settings, QWidget* parent = nullptr);
// The viewer's memory-card drive command: the card reader's folder, chosen with the folder
// chooser (starting at the stored folder while it exists, else at home) and stored as "Memory
// Card Drive". kIdOk when a folder was chosen, kIdCancel when the chooser was cancelled.
inline constexpr const char* kMemoryCardTitle = "Select Memory Card Drive";
int runMemoryCardDrive(RecorderSettings& settings, QWidget* parent = nullptr);
// The card's point file ("QRV_REC.DAT") in the chosen folder.
std::filesystem::path memoryCardFile(const RecorderSettings& settings);

}  // namespace recorder
