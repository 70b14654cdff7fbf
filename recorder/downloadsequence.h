#pragma once
// The download of a track recorder as a sequence without windows: the NMEA phase, the switch to
// binary, the SiRF or UBX read-out, the decoding, the save step with its proposed date name, the
// optional erase and the port search. A shell (the viewer's download dialog, the companion's
// download page) shows what the sequence asks for, runs its timers and its receive thread, and
// feeds it the lines, frames and timer expiries; the texts it shows are the shell's to choose.
//
// The erase runs only after the recording is safe: with "erase after download" the decoded file
// is offered for saving first, with the unit still holding the data, and the unit is erased only
// once the file is saved.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"
#include "recorder/logdecode.h"
#include "recorder/sirfreadout.h"
#include "recorder/ubxreadout.h"

namespace recorder {

// Timer ids of the download (2003 to 2005 are the read-outs').
inline constexpr int kTimerNoNmea = 2001;

// Finish codes of a download.
inline constexpr int kFinishDownloaded = 0;
inline constexpr int kFinishEraseFailed = 1;
inline constexpr int kFinishNothingToKeep = 2;
// The sequence's own step: the decoded file is saved before the unit is erased.
inline constexpr int kFinishSaveThenErase = 3;

// The settings a download reads (the viewer's "SERIAL", "NMEA BAUD", "DOWNLOAD SPEED" and
// "Data File Path").
struct DownloadSettings {
  int serialKind = 0;     // 0 USB unit, 1 serial unit, 2 mini tracker
  int nmeaBaud = 4800;    // the USB unit's NMEA speed
  int downloadSpeed = 2;  // 0 9600, 1 19200, 3 57600, any other 38400
  std::filesystem::path dataFolder;
  // The companion's file names ("QRVmmddyy.dat", "mmddyy.dat") instead of the viewer's.
  bool companionNames = false;
  // UBX records asked for in one request.
  uint32_t ubxBatch = kUbxBatch;
};

// "DOWNLOAD SPEED" as a line speed.
int downloadBaudFor(int downloadSpeed);

// The texts a shell shows; the companion gives its own.
struct DownloadTexts {
  std::string portNotAssigned =
      "Download port not assigned.  Please connect the unit and click on the \"Find\" button to locate the port.";
  std::string portOpened = "Port successfully opened...";
  std::string portFailed = "Port failed to open!";
  std::string confirmErase = "Are you sure you want to erase the data from the device?";
  std::string warningCaption = "Warning";
  std::string locating = " Locating device... ";
  std::string searching = "Searching track recording unit...";
  std::string deviceFound = "Device Found.";
  std::string foundCaption = "FOUND";
  std::string notFoundStatus = "Track recording device not found.";
  std::string notFoundMessage = "Track recording device not found.\r\nPlease check power and port connections.";
  std::string notFoundCaption = "NOT FOUND";
  std::string noModule = "Could not find module.  Please check unit power status and port assignment.";
  std::string downloadFailed = "Download failed!  Please exit the program, reset power to the unit and try again.";
  std::string memoryEmpty = "Memory Empty.  No Downloadable Data.";
  std::string erasing = "Erasing...";
  std::string notFinished = "Download does not seem to finish normally.";
  std::string eraseAfterIncomplete = "Download does not seem to finish normally.\r\nAre you sure you want to erase the unit?";
  std::string safeToTurnOff = "It is now safe to turn the unit off.";
  // Whether the end of a download whose erase failed says so too (the viewer's does; the
  // companion's says it only after a download or an empty memory).
  bool safeToTurnOffAfterFailedErase = true;
  std::string saveTitle = "Save Current Data As";
  std::string saveFilter = "QRV Files (*.qrv)|*.qrv|DAT Files (*.dat)|*.dat|All File (*.*)|*.*||";
  std::string saveExtension = "dat";
  std::string notSaved = "Data has been successfully downloaded.\r\nYou have not saved this data.  Do you want to save it?";
  // What Yes to `notSaved` means. The viewer's question offers the save dialog once more on Yes;
  // a question that asks whether to discard (the companion's) discards on Yes and offers the save
  // dialog again on No, for as long as the answer is No.
  bool notSavedYesDiscards = false;
  std::string keptOnUnit = "The recording was not saved, so the unit was not erased.";
  std::string saveFailed = "The recording could not be saved as %s: %s";
  std::string decodeFailed = "Failed to create file.  Please enter a different path to download again.";
  std::string decodeFailedCaption = "Error";
  ReadoutTexts readout;
};

enum class DownloadIcon { Warning, Error, Information };

// What the sequence needs of its shell. Every call comes on the user-interface thread.
class DownloadShell {
 public:
  virtual ~DownloadShell() = default;
  virtual void status(std::string_view text) = 0;
  virtual void progress(int percent) = 0;
  virtual void beep(bool warning) = 0;
  // The one-line popup, centred over the shell's parent window or on the screen.
  virtual void showPopup(std::string_view text, bool overParent) = 0;
  virtual void closePopup() = 0;
  // The program's own message box: kind 0 warning, 1 information.
  virtual void notice(std::string_view text, std::string_view caption, int kind) = 0;
  // A plain message box with OK.
  virtual void message(std::string_view text, std::string_view caption, DownloadIcon icon) = 0;
  virtual bool askYesNo(std::string_view text, std::string_view caption, DownloadIcon icon) = 0;
  // The save dialog; none when cancelled.
  virtual std::optional<std::filesystem::path> askSavePath(std::string_view title, std::string_view filter,
                                                           std::string_view extension,
                                                           const std::string& proposedName,
                                                           const std::filesystem::path& folder) = 0;
  virtual void enableActions(bool on) = 0;  // Download and Erase Unit
  virtual void startTimer(int id, int ms) = 0;
  virtual void stopTimer(int id) = 0;
  // A fixed wait on the user-interface thread; pending window messages are handled first when
  // `dispatch` is set.
  virtual void pause(int ms, bool dispatch = false) = 0;
  virtual void beginWait() = 0;  // wait cursor
  virtual void endWait() = 0;
  virtual void postStartSirfLink() = 0;
  virtual void postFinished(int code) = 0;
  // The receive thread: a new run on the open port, and its stop (which does not wait when asked
  // inside the run's own hand-over).
  virtual void startReceiver() = 0;
  virtual void stopReceiver() = 0;
  virtual void closeDialog(bool ok) = 0;
  // The download is over (the link is closed); `saved` when its file was saved (savedPath()).
  virtual void downloadOver(bool saved) { (void)saved; }
};

class DownloadSequence : private ReadoutHost {
 public:
  enum Mode { kIdle = 0, kStart = 1, kBinaryLink = 2, kPortSearch = 3 };
  enum Kind { kSirf = 1, kUbx = 2 };

  DownloadSequence(CTrackApi& api, DownloadShell& shell, DownloadSettings settings, DownloadTexts texts = {});
  ~DownloadSequence() override;

  // The port name ("COM1" at start; "UNASSIGNED" means none) and the erase flag, set by the caller.
  std::string portName = "COM1";
  bool erase = false;

  // What the receive thread shares with the sequence.
  ReceiveShared& shared() { return shared_; }
  int mode() const { return shared_.mode.load(); }
  int kind() const { return shared_.kind.load(); }
  int nmeaBaud() const { return nmeaBaud_; }
  int downloadBaud() const { return downloadBaud_; }
  const std::filesystem::path& tempPath() const { return tempPath_; }
  const std::filesystem::path& savedPath() const { return savedPath_; }
  bool portOpen() { return api_.Link().isOpen(); }
  // The number n of the port COMn that the port search tried last.
  int probeNumber() const { return probeNumber_; }
  const DecodedLog& decoded() const { return decoded_; }
  const SirfReadout* sirf() const { return sirf_.get(); }
  const UbxReadout* ubx() const { return ubx_.get(); }

  // Buttons.
  void onInit();
  void onDownload();
  void onEraseUnit();
  void onFindPort();
  // Exit or the window going away: the link closes.
  void onExit();
  // Another unit kind or NMEA speed (a serial or USB unit) for the next link; the transfer speed
  // stays what it was when the sequence started.
  void setUnit(int serialKind, int nmeaBaud);

  // Hand-overs from the receive thread and the shell's messages and timers.
  void onNmeaLine(std::string_view line);
  void onSirfFrame(std::span<const uint8_t> frame);
  void onUbxFrame(std::span<const uint8_t> frame);
  // A frame the receive thread refused: its text goes to the status line, unless the UBX read-out
  // takes it after all (a log record with a wrong checksum, see UbxReadout::onFrame); then
  // `item.taken` is set.
  void onReject(ReceiveItem& item);
  void onWatchdog();
  void onStartSirfLink();
  void onTimer(int id);
  void onFinished(int code);

  // The link: opens the port (or only changes the PC side's speed when it is open) and starts the
  // receive thread; closes it again, putting the unit back into NMEA first.
  bool openDeviceLink(const std::string& path = {});
  void closeDeviceLink();

 private:
  // ReadoutHost.
  void send(std::span<const uint8_t> bytes) override;
  void startTimer(int id, int ms) override { shell_.startTimer(id, ms); }
  void stopTimer(int id) override { shell_.stopTimer(id); }
  void status(std::string_view text) override { shell_.status(text); }
  void progress(int percent) override { shell_.progress(percent); }
  void pause(int ms) override { shell_.pause(ms); }
  void setLineBaud(int baud) override;
  void beep() override { shell_.beep(false); }
  void showError(std::string_view text) override;
  void armWatchdog(bool armed) override;
  void event(ReadoutEvent e, int code) override;

  void startPortSearch(int fromNumber);
  void portSearchExhausted();
  void switchToBinary();
  void linkFailed();
  bool decode();
  void afterDecode(bool incomplete);
  void startErase();
  // The save step: true when the file was saved (or there was nothing to save).
  bool saveStep();
  void discardTemp();
  void setPcSide(int baud, bool flow);

  CTrackApi& api_;
  DownloadShell& shell_;
  DownloadSettings settings_;
  DownloadTexts texts_;
  ReceiveShared shared_;
  int nmeaBaud_ = 4800;
  int currentBaud_ = 4800;
  int downloadBaud_ = 38400;
  bool eraseOnly_ = false;
  bool sirfEraseOnly_ = false;  // Erase Unit on a SiRF unit: its sectors are erased without a read-out
  int probeNumber_ = 0;
  bool saved_ = false;          // the file of this download is saved
  bool eraseAfterSave_ = false;
  bool askBeforeErase_ = false;
  bool declined_ = false;       // the save was declined: the unit keeps its data
  std::filesystem::path tempPath_;
  std::filesystem::path savedPath_;
  DecodedLog decoded_;
  std::unique_ptr<SirfReadout> sirf_;
  std::unique_ptr<UbxReadout> ubx_;
};

}  // namespace recorder
