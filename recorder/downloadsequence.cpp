/*
 * Runs the download or erasing of a GPS recorder over a serial port as a chain of events. Opening
 * the port waits for an NMEA line; that line triggers the switch to binary, after which a SiRF or
 * u-blox read-out fetches the log and reports back through event. The log is decoded into a
 * temporary file, which the user then saves, before the unit is erased if that was asked for. The
 * shared mode tells the line and timer handlers whether a port search or a real link is running,
 * and the shared kind tells which read-out is in charge. Closing the link returns the unit to
 * NMEA.
 */
#include "recorder/downloadsequence.h"

#include <cctype>
#include <ctime>
#include <system_error>

#include "platform/core/calendar.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/core/serialport.h"
#include "recorder/pointfile.h"
#include "recorder/portsearch.h"
#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"

namespace recorder {

namespace {

// The length is tested before the letters are read. "$GPRMC" passes, as does "$gprmc"; "$GNRMC"
// does not.
bool startsWithGp(std::string_view line) {
  return line.size() >= 3 && line[0] == '$' && std::toupper(static_cast<unsigned char>(line[1])) == 'G' &&
         std::toupper(static_cast<unsigned char>(line[2])) == 'P';
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The C library counts years from 1900 and months from 0, hence the two additions.
platform::CivilDate localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return platform::CivilDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// How often the save dialog is offered again after No to "discard it?".
constexpr int kMaxSaveRounds = 20;

// A short wait-cursor scope over the shell.
class ShellWait {
 public:
  // The destructor ends the wait on every return path. Scopes nest: onDownload holds one while
  // openDeviceLink opens its own.
  explicit ShellWait(DownloadShell& shell) : shell_(shell) { shell_.beginWait(); }
  ~ShellWait() { shell_.endWait(); }
  ShellWait(const ShellWait&) = delete;
  ShellWait& operator=(const ShellWait&) = delete;

 private:
  DownloadShell& shell_;
};

}  // namespace

// Choice 2 and any value outside the list give 38400.
int downloadBaudFor(int downloadSpeed) {
  switch (downloadSpeed) {
    case 0: return 9600;
    case 1: return 19200;
    case 3: return 57600;
    default: return 38400;
  }
}

DownloadSequence::DownloadSequence(CTrackApi& api, DownloadShell& shell, DownloadSettings settings, DownloadTexts texts)
    : api_(api), shell_(shell), settings_(std::move(settings)), texts_(std::move(texts)) {
  shared_.mode.store(kIdle);
  shared_.kind.store(kSirf);
}

DownloadSequence::~DownloadSequence() = default;

void DownloadSequence::onInit() {
  ShellWait wait(shell_);
  // "UNASSIGNED", the name a fruitless search leaves, fails this test just as an empty name does.
  if (portName.empty() || portName[0] != 'C') shell_.enableActions(false);
  shell_.progress(0);
  // The configured NMEA speed counts for serial kind 0 alone; other kinds are held at 4800.
  nmeaBaud_ = settings_.serialKind != 0 ? 4800 : settings_.nmeaBaud;
  currentBaud_ = nmeaBaud_;
  downloadBaud_ = downloadBaudFor(settings_.downloadSpeed);
}

void DownloadSequence::setUnit(int serialKind, int nmeaBaud) {
  settings_.serialKind = serialKind;
  settings_.nmeaBaud = nmeaBaud;
  nmeaBaud_ = serialKind != 0 ? 4800 : nmeaBaud;
  // While a link is open currentBaud_ describes that link and is handed to the u-blox read-out, so
  // a change of unit must not touch it.
  if (!portOpen()) currentBaud_ = nmeaBaud_;
}

void DownloadSequence::onDownload() {
  shell_.progress(0);
  shell_.status("");
  if (equalsNoCase(portName, "UNASSIGNED")) {
    shell_.status(texts_.portNotAssigned);
    return;
  }
  ShellWait wait(shell_);
  shell_.pause(0, true);
  const bool opened = openDeviceLink();
  shell_.status(opened ? texts_.portOpened : texts_.portFailed);
}

void DownloadSequence::onEraseUnit() {
  shell_.progress(0);
  shell_.status("");
  if (equalsNoCase(portName, "UNASSIGNED")) {
    shell_.status(texts_.portNotAssigned);
    return;
  }
  if (!shell_.askYesNo(texts_.confirmErase, texts_.warningCaption, DownloadIcon::Warning)) return;
  ShellWait wait(shell_);
  shared_.mode.store(kIdle);
  // This has to be set before the port is opened: openDeviceLink pauses, and a line arriving in
  // that pause may already start switchToBinary, which reads the flag and clears it.
  eraseOnly_ = true;
  shell_.pause(0, true);
  const bool opened = openDeviceLink();
  // No link was made to use up the flag, so it is cleared here; otherwise the next download would
  // erase instead.
  if (!opened) eraseOnly_ = false;
  shell_.status(opened ? texts_.portOpened : texts_.portFailed);
}

void DownloadSequence::onFindPort() {
  ShellWait wait(shell_);
  shell_.showPopup(texts_.locating, true);
  shell_.pause(0, true);
  shell_.status(texts_.locating);
  // Set before the first probe, because openDeviceLink keeps this mode but turns any other into
  // kStart.
  shared_.mode.store(kPortSearch);
  startPortSearch(1);
}

// Probes one port and returns; the no-NMEA timer calls again with the next number. If COM5 stays
// silent, the search resumes from 6. This relies on the names coming in ascending order, as a
// lower number listed later would be skipped.
void DownloadSequence::startPortSearch(int fromNumber) {
  // Only the names the port map knows are tried: one look at the map, not one per COM number.
  for (const std::string& name : platform::ComPortMap::knownNames()) {
    const int n = platform::ComPortMap::portNumber(name);
    if (n < fromNumber || !portTakesProbe(name)) continue;
    // Stored before opening, since onNmeaLine turns this number into the port name and may run
    // during the opening pause.
    probeNumber_ = n;
    // A port that opens for the probe but not for the link is passed over, so the search always
    // goes on or ends.
    if (openDeviceLink(name)) return;
  }
  portSearchExhausted();
}

// The name set here makes onDownload and onEraseUnit refuse to open a port until another one is
// set.
void DownloadSequence::portSearchExhausted() {
  shell_.closePopup();
  portName = "UNASSIGNED";
  shared_.mode.store(kIdle);
  shell_.enableActions(false);
  shell_.status(texts_.notFoundStatus);
  shell_.notice(texts_.notFoundMessage, texts_.notFoundCaption, 0);
}

void DownloadSequence::onExit() { closeDeviceLink(); }

bool DownloadSequence::openDeviceLink(const std::string& path) {
  ShellWait wait(shell_);
  const bool flow = settings_.serialKind > 1;
  // An open link is reused: this end goes back to the NMEA speed, or to 115200 with flow control
  // for serial kinds above 1, and neither the mode nor the timers are touched.
  if (portOpen()) {
    setPcSide(flow ? 115200 : (nmeaBaud_ == 9600 ? 9600 : 4800), flow);
    return true;
  }
  const std::string device = path.empty() ? portName : path;
  const int baud = flow ? 115200 : nmeaBaud_;
  if (api_.OpenPort(device, baud, 1, flow ? 1 : 0) < 0) return false;
  // From here on the first NMEA line means "switch to binary" in kStart, but "port found" in a
  // search.
  if (shared_.mode.load() != kPortSearch) shared_.mode.store(kStart);
  shared_.kind.store(kSirf);
  shared_.watchdogArmed.store(false);
  saved_ = false;
  eraseAfterSave_ = false;
  askBeforeErase_ = false;
  shell_.startReceiver();
  shell_.pause(1000);
  if (!portOpen()) return true;  // a line arrived in the meantime and the link is closed again
  if (shared_.mode.load() == kPortSearch) {
    shell_.startTimer(kTimerNoNmea, 2000);
    shell_.status(texts_.searching);
  } else if (shared_.mode.load() == kStart) {
    // If a line has already moved the mode on, its handler has stopped this timer; starting it now
    // would report a missing unit in the middle of a download.
    shell_.startTimer(kTimerNoNmea, 4500);
  }
  return true;
}

// Changes the speed of the computer's end only. The unit is told through commands of its own, so
// the two have to be kept in step by the caller.
void DownloadSequence::setPcSide(int baud, bool flow) {
  // The receive thread forgets what it holds at the change itself; what comes at the new speed
  // during the settling is kept.
  if (portOpen()) api_.SetBaudRate(baud, -1, flow ? 1 : 0);
}

void DownloadSequence::setLineBaud(int baud) { setPcSide(baud, false); }

// Bytes sent after the link has closed are dropped without an error.
void DownloadSequence::send(std::span<const uint8_t> bytes) {
  if (!portOpen()) return;
  api_.WriteBytes(bytes.data(), static_cast<int>(bytes.size()), -1);
}

void DownloadSequence::showError(std::string_view text) {
  shell_.message(text, texts_.warningCaption, DownloadIcon::Warning);
}

void DownloadSequence::armWatchdog(bool armed) {
  // The time is refreshed before the watchdog is armed, so the wait is not measured from an old
  // frame.
  if (armed) shared_.lastUbxMs.store(platform::Clock::nowMs());
  shared_.watchdogArmed.store(armed);
  api_.Ring().wake();  // the receive loop takes up the new time-out
}

// Leaves the mode as it is, and what happens depends on it: during a port search the restore
// commands are skipped, since a probed unit was never switched out of NMEA. On a port that is
// already closed, only the timers, the watchdog and the receiver are stopped.
void DownloadSequence::closeDeviceLink() {
  ShellWait wait(shell_);
  if (shared_.mode.load() != kPortSearch && portOpen()) {
    const bool ubxKind = shared_.kind.load() == kUbx;
    auto restore = [&] {
      if (ubxKind) {
        send(ubx::restoreNmea(nmeaBaud_));
      } else {
        send(sirf::restoreNmea(nmeaBaud_));
      }
    };
    // The command goes out twice, first at the present speed and then at the NMEA speed, so it
    // reaches the unit whichever of the two it is listening at.
    restore();
    shell_.pause(500);
    setPcSide(nmeaBaud_ == 9600 ? 9600 : 4800, false);
    restore();
    shell_.pause(500);
    currentBaud_ = nmeaBaud_;
  }
  for (int id : {kTimerNoNmea, kTimerNoLogInfo, kTimerRequest, kTimerErase}) shell_.stopTimer(id);
  shared_.watchdogArmed.store(false);
  // The receiver is stopped before the port it reads from is closed.
  shell_.stopReceiver();
  if (portOpen()) api_.ClosePort(-1, 1);
  shared_.kind.store(kSirf);
}

void DownloadSequence::onNmeaLine(std::string_view line) {
  if (!startsWithGp(line)) return;
  shell_.stopTimer(kTimerNoNmea);
  const int mode = shared_.mode.load();
  if (mode == kPortSearch) {
    // Closed while the mode is still kPortSearch; with kIdle set first, the close would send
    // restore commands and wait a second for nothing.
    closeDeviceLink();
    shell_.closePopup();
    portName = platform::ComPortMap::portName(probeNumber_);
    shell_.enableActions(true);
    shared_.mode.store(kIdle);
    shell_.notice(texts_.deviceFound, texts_.foundCaption, 1);
  } else if (mode == kStart) {
    shell_.enableActions(false);
    switchToBinary();
    // Set before the post, because onStartSirfLink does nothing in any other mode.
    shared_.mode.store(kBinaryLink);
    shell_.postStartSirfLink();
  }
}

void DownloadSequence::switchToBinary() {
  UbxSettings ubxSettings;
  ubxSettings.serialKind = settings_.serialKind;
  ubxSettings.nmeaBaud = nmeaBaud_;
  ubxSettings.downloadBaud = downloadBaud_;
  ubxSettings.currentBaud = currentBaud_;
  ubxSettings.eraseOnly = eraseOnly_;
  ubxSettings.batch = settings_.ubxBatch;
  ubxSettings.texts = texts_.readout;
  // The erase-only wish travels two ways: the u-blox read-out gets it in its settings, while for
  // SiRF this class keeps it and acts on it in onSirfFrame.
  sirfEraseOnly_ = eraseOnly_;
  eraseOnly_ = false;  // consulted by this link only
  // Both read-outs are made because the kind of unit is not known until it answers.
  sirf_ = std::make_unique<SirfReadout>(static_cast<ReadoutHost&>(*this), texts_.readout);
  ubx_ = std::make_unique<UbxReadout>(static_cast<ReadoutHost&>(*this), ubxSettings);
  decoded_ = DecodedLog{};
  const std::string command = sirf::switchToBinaryCommand();
  api_.WriteBytes(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size()), -1);
  shell_.pause(500);
  // A u-blox unit ignores the SiRF command and acknowledges this one instead.
  ubx_->start();
  shell_.pause(500);
}

void DownloadSequence::onStartSirfLink() {
  if (shared_.mode.load() != kBinaryLink || !portOpen()) return;
  decoded_ = DecodedLog{};
  ShellWait wait(shell_);
  shell_.pause(1000);
  if (shared_.kind.load() != kSirf || !sirf_ || !portOpen()) return;  // a u-blox unit goes on from its acknowledgement
  shell_.pause(500);
  // The SiRF read-out runs at 38400 whatever download speed was chosen; this end follows only
  // after the unit has had time to switch.
  setPcSide(38400, false);
  shell_.pause(1000);
  sirf_->requestLogInfo();
  shell_.pause(1000);
  // The answer may have come during the pause, in which case no time-out is wanted.
  if (sirf_->state() == SirfReadout::State::WaitingLogInfo) shell_.startTimer(kTimerNoLogInfo, 3000);
}

void DownloadSequence::onSirfFrame(std::span<const uint8_t> frame) {
  if (shared_.kind.load() != kSirf || !sirf_) return;
  sirf_->onFrame(frame);
  // Erase Unit: once the log information has named the sectors, they are erased instead of read
  // (a block already asked for is then no longer wanted).
  if (sirfEraseOnly_ && sirf_->state() == SirfReadout::State::Reading) sirf_->startErase();
}

void DownloadSequence::onUbxFrame(std::span<const uint8_t> frame) {
  if (ubx_) ubx_->onFrame(frame);
}

// A u-blox frame with a bad checksum is still offered to the read-out, and its verdict goes back
// to the sender in item.taken. Other rejects are only shown as status text.
void DownloadSequence::onReject(ReceiveItem& item) {
  if (ubx_ && item.protocol == FrameProtocol::Ubx && item.rejectKind == CutFrame::Kind::Checksum) {
    item.taken = ubx_->onFrame(item.bytes);  // says "Checksum Error!" itself when it refuses
    return;
  }
  shell_.status(item.text);
}

void DownloadSequence::onWatchdog() {
  if (ubx_) ubx_->onWatchdog();
}

void DownloadSequence::onTimer(int id) {
  // Stopping first makes each timer fire once; a handler that wants another round starts it again.
  shell_.stopTimer(id);
  const bool ubxKind = shared_.kind.load() == kUbx;
  if (id == kTimerNoNmea) {
    if (shared_.mode.load() == kPortSearch) {
      closeDeviceLink();
      startPortSearch(probeNumber_ + 1);
      return;
    }
    // A unit silent in NMEA may still be in binary mode. With this end at the binary speed,
    // closeDeviceLink sends its first restore command there and its second at the NMEA speed.
    setPcSide(ubxKind ? downloadBaud_ : 38400, false);
    shared_.mode.store(kIdle);
    closeDeviceLink();
    shell_.enableActions(true);
    shell_.notice(texts_.noModule, texts_.notFoundCaption, 0);
    return;
  }
  if (ubxKind) {
    if (ubx_) ubx_->onTimer(id);
  } else if (sirf_) {
    sirf_->onTimer(id);
  }
}

void DownloadSequence::linkFailed() {
  if (portOpen()) {
    const bool ubxKind = shared_.kind.load() == kUbx;
    // The restore commands in closeDeviceLink start at the speed set here, so it has to be the one
    // the unit is using now. It is changed only if different, because a change makes the receiver
    // drop what it holds.
    const int baud = ubxKind ? (ubx_ ? ubx_->currentBaud() : downloadBaud_) : 38400;
    if (api_.Link().port() && api_.Link().port()->baud() != baud) setPcSide(baud, false);
  }
  shared_.mode.store(kIdle);
  closeDeviceLink();
  shell_.enableActions(true);
}

void DownloadSequence::event(ReadoutEvent e, int code) {
  const bool ubxKind = shared_.kind.load() == kUbx;
  switch (e) {
    case ReadoutEvent::MemoryEmpty: {
      ShellWait wait(shell_);
      if (!ubxKind) shell_.beep(false);  // the u-blox read-out beeps itself
      shell_.status(texts_.memoryEmpty);
      shell_.showPopup(texts_.memoryEmpty, false);
      shell_.pause(0, true);
      shell_.pause(2500);
      shell_.closePopup();
      if (!ubxKind) {
        sirf_->releaseLog();
        // An erase that was asked for is carried out on a SiRF unit even when its log is empty.
        if (erase) {
          sirf_->startErase();
        } else {
          shared_.mode.store(kIdle);
          closeDeviceLink();
          shell_.enableActions(true);
        }
      } else {
        ubx_->releaseLog();
        // For these kinds the link stays open, as the read-out still has closing steps of its own;
        // the others are closed here.
        if (settings_.serialKind > 1) {
          shared_.mode.store(kIdle);
          ubx_->afterEmpty();
        } else {
          shared_.mode.store(kIdle);
          closeDeviceLink();
          shell_.enableActions(true);
        }
      }
      break;
    }
    case ReadoutEvent::LogComplete:
      shared_.mode.store(kIdle);
      if (decode()) afterDecode(false);
      break;
    // What did arrive is decoded as usual, but the flag passed on makes the user confirm before
    // the unit is erased.
    case ReadoutEvent::LogIncomplete:
      shell_.beep(true);
      shared_.mode.store(kIdle);
      if (decode()) afterDecode(true);
      break;
    case ReadoutEvent::EraseComplete:
    case ReadoutEvent::Finished:
      shell_.postFinished(code);
      break;
    case ReadoutEvent::Failed:
      linkFailed();
      break;
  }
}

// Turns the fetched log into the temporary file. On failure it has already told the user and
// closed the link, so callers just stop.
bool DownloadSequence::decode() {
  const bool ubxKind = shared_.kind.load() == kUbx;
  std::error_code ec;
  std::filesystem::create_directories(settings_.dataFolder, ec);
  const platform::CivilDate today = localToday();
  // Named after today, as the date of the recording is known only once the log is converted. The
  // year is cut to two digits: 2024 gives 24.
  tempPath_ = settings_.dataFolder / (settings_.companionNames
                                          ? pointfilenames::companionDownloadTemp(today.month, today.day, today.year % 100)
                                          : pointfilenames::viewerDownloadTemp(today.month, today.day, today.year % 100));
  platform::Result<DecodedLog> result =
      ubxKind ? ConvertUbxLog(api_, ubx_->log(), tempPath_) : ConvertSirfLog(api_, sirf_->log(), tempPath_);
  // The raw log is released whether or not the conversion worked; from here on the temporary file
  // is the only copy on this computer.
  if (ubxKind) {
    ubx_->releaseLog();
  } else {
    sirf_->releaseLog();
  }
  if (!result.ok()) {
    // An empty path means there is nothing to save, which saveStep, discardTemp and onFinished all
    // test for.
    tempPath_.clear();
    shell_.message(texts_.decodeFailed, texts_.decodeFailedCaption, DownloadIcon::Warning);
    shell_.enableActions(true);
    closeDeviceLink();
    return false;
  }
  decoded_ = result.value();
  return true;
}

void DownloadSequence::afterDecode(bool incomplete) {
  const bool ubxKind = shared_.kind.load() == kUbx;
  if (erase) {
    // The unit keeps its data until the file is saved.
    eraseAfterSave_ = true;
    askBeforeErase_ = incomplete;
    shell_.postFinished(kFinishSaveThenErase);
    return;
  }
  // A u-blox unit normally gets its closing steps from the read-out first. After an incomplete log
  // on serial kinds 0 and 1 they are skipped and the download finishes at once.
  if (ubxKind) {
    if (incomplete && settings_.serialKind < 2) {
      shell_.postFinished(kFinishDownloaded);
    } else {
      ubx_->afterDecode(false);
    }
  } else {
    shell_.postFinished(kFinishDownloaded);
  }
}

// The u-blox read-out erases as part of its closing steps, hence the true; the SiRF one has a
// separate command.
void DownloadSequence::startErase() {
  if (shared_.kind.load() == kUbx) {
    ubx_->afterDecode(true);
  } else {
    sirf_->startErase();
  }
}

void DownloadSequence::discardTemp() {
  if (tempPath_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(tempPath_, ec);
  tempPath_.clear();
}

// Offers the save dialog until the file is moved or given up. True means saved; false leaves the
// temporary file deleted, or still in place when the round limit ended the loop.
bool DownloadSequence::saveStep() {
  if (tempPath_.empty()) return false;
  // Without a valid date in the log no name is proposed. A recording of 5 March 2024 passes 3, 5
  // and 24.
  const std::string proposed =
      decoded_.month > 0 && decoded_.day > 0
          ? (settings_.companionNames ? pointfilenames::companionDownloadSave(decoded_.month, decoded_.day, decoded_.year % 100)
                                      : pointfilenames::viewerDownloadSave(decoded_.month, decoded_.day, decoded_.year % 100))
          : std::string();
  bool askedAgain = false;
  for (int round = 1;; ++round) {
    auto chosen = shell_.askSavePath(texts_.saveTitle, texts_.saveFilter, texts_.saveExtension, proposed,
                                     settings_.dataFolder);
    if (chosen) {
      const platform::Status moved = platform::moveFile(tempPath_, *chosen);
      if (moved.ok()) {
        savedPath_ = *chosen;
        tempPath_.clear();
        saved_ = true;
        return true;
      }
      // The temporary file is still there; the user may try another name.
      shell_.message(platform::cformat(texts_.saveFailed.c_str(), chosen->string().c_str(),
                                       moved.error().message.c_str()),
                     texts_.decodeFailedCaption, DownloadIcon::Error);
    }
    // The question has two wordings. Here Yes throws the recording away and No offers the dialog
    // again; below, Yes offers it again and No throws it away.
    if (texts_.notSavedYesDiscards) {
      if (shell_.askYesNo(texts_.notSaved, texts_.warningCaption, DownloadIcon::Error)) {
        discardTemp();
        return false;
      }
      // Prompts answered by a script that never says Yes must not loop for ever; the recording
      // then stays in the temporary file.
      if (round >= kMaxSaveRounds) return false;
      continue;
    }
    // In this wording the dialog comes back once at most: a second cancel or failed move discards
    // the file without asking.
    if (askedAgain || !shell_.askYesNo(texts_.notSaved, texts_.warningCaption, DownloadIcon::Error)) {
      discardTemp();
      return false;
    }
    askedAgain = true;
  }
}

void DownloadSequence::onFinished(int code) {
  const bool ubxKind = shared_.kind.load() == kUbx;
  // This code is a stop on the way, handled with the link still open so that the unit can be
  // erased after the save. The other codes end the download.
  if (code == kFinishSaveThenErase) {
    eraseAfterSave_ = false;
    if (!saveStep()) {
      // Remembered because the link is wound up in a later call, which must then report the data
      // as kept on the unit and leave the dialog open.
      declined_ = true;
      shell_.status(texts_.keptOnUnit);
      if (ubxKind && settings_.serialKind > 1) {
        ubx_->afterDecode(false);  // back to power save; its acknowledgement finishes
      } else {
        shell_.postFinished(kFinishDownloaded);
      }
      return;
    }
    // Declining here keeps the saved file and skips only the erase.
    if (askBeforeErase_ && !shell_.askYesNo(texts_.eraseAfterIncomplete, texts_.warningCaption, DownloadIcon::Error)) {
      if (ubxKind && settings_.serialKind > 1) {
        ubx_->afterDecode(false);
      } else {
        shell_.postFinished(kFinishDownloaded);
      }
      return;
    }
    // The end of the erase comes back through event and brings this method its final code.
    startErase();
    return;
  }
  {
    ShellWait wait(shell_);
    if (code != kFinishEraseFailed || texts_.safeToTurnOffAfterFailedErase) {
      shell_.beep(true);
      shell_.showPopup(texts_.safeToTurnOff, false);
      shell_.pause(0, true);
      shell_.pause(1500);
      shell_.closePopup();
    }
    shared_.mode.store(kIdle);
    // With the mode idle, this close sends the restore commands, so the unit is back in NMEA
    // before any save dialog below.
    closeDeviceLink();
  }
  shell_.enableActions(true);
  if (sirfEraseOnly_) {
    sirfEraseOnly_ = false;
    if (code == kFinishDownloaded) code = kFinishNothingToKeep;  // nothing was read to be saved
  }
  // Tested before the code and saved_, so a declined save does not close the dialog.
  if (declined_) {
    declined_ = false;
    shell_.status(texts_.keptOnUnit);
    shell_.downloadOver(false);
    return;
  }
  if (code == kFinishNothingToKeep || saved_) {
    shell_.downloadOver(saved_);
    shell_.closeDialog(true);
    return;
  }
  if (tempPath_.empty()) {  // nothing was decoded (an erase-only that failed)
    shell_.downloadOver(false);
    return;
  }
  // Reached by downloads without an erase, whose file has not been offered yet. If it is not
  // saved, the dialog stays open for another try.
  const bool saved = saveStep();
  shell_.downloadOver(saved);
  if (saved) shell_.closeDialog(true);
}

}  // namespace recorder
