#pragma once
// The companion's one window: a property sheet with the Play, Meters, Stops/Report, Download and
// Setup pages, its own row of buttons (Play, Pause, Stop, Hide, Exit) and a one-line status edit
// below the tabs. It owns what the pages share: the settings, the track store, the wait popup,
// the device link's and the feed's ports, the private messages and the timers.
//
// The download is the recorder's download sequence, run with the companion's profile (200-record
// UBX batches, the companion's texts and file names); the sheet is its shell. The replay steps
// through the store once a second on timer 2001 and writes each point to the NMEA feed, a port of
// its own: the device link and the feed never share a handle, Play is refused while a link or a
// search runs, and a download or a search first stops the replay and closes the feed.
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companion/ccontrolpage1.h"
#include "companion/ccontrolpage2.h"
#include "companion/ccontrolpage3.h"
#include "companion/ccontrolpage4.h"
#include "companion/ccontrolpage5.h"
#include "companion/companionids.h"
#include "companion/companionservices.h"
#include "companion/companionsettings.h"
#include "platform/core/result.h"
#include "platform/gui/propertysheet.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/downloadsequence.h"

namespace companion {

// Opens a written report in the browser; a failure says why.
using BrowserLauncher = std::function<platform::Status(const std::string& path)>;

// The download sequence's settings and texts as the companion runs it.
recorder::DownloadSettings companionDownloadSettings(const CompanionSettings& settings);
recorder::DownloadTexts companionDownloadTexts();
// Where the companion's downloads are written before they are saved: UserData in its data folder.
std::filesystem::path companionUserDataFolder();

class CTrackingSheet : public platform::PropertySheet, private recorder::DownloadShell {
  Q_OBJECT

 public:
  explicit CTrackingSheet(const QString& caption, QWidget* parent = nullptr);
  ~CTrackingSheet() override;

  // ---- Settings and shared state (the pages read and write them directly) ----
  CompanionSettings settings;
  int deviceBaud = 9600;       // baud the device port opens at (settings.deviceBaud() at start)
  int downloadBaud = 38400;    // baud of the binary transfer, fixed when the window is made
  int linkMode = 0;            // 0 idle, 1 waiting for NMEA, 2 binary transfer, 3 device search
  int protocol = 1;            // 1 SiRF binary, 2 UBX
  int playbackTimerId = 0;
  int searchTimerId = 0;
  int startTimerId = 0;
  int blockTimerId = 0;
  int eraseTimerId = 0;
  int playbackIndex = 0;       // the record the replay shows next
  int paused = 0;
  int positionMoved = 0;
  std::string dataFilePath;    // the point file a download wrote last
  // The device link and the NMEA feed each have a port of their own (-1 when closed), so one can
  // never close or write to the other's.
  int devicePortHandle = -1;
  int feedPortHandle = -1;

  CControlPage1 playPage;
  CControlPage2 metersPage;
  CControlPage3 downloadPage;
  CControlPage4 setupPage;
  CControlPage5 stopsPage;

  recorder::CTrackApi& store() { return *store_; }
  CompanionServices& services() { return services_; }
  platform::WaitPopup& waitPopup() { return services_.waitPopup(); }
  // The download sequence (made with the window, from the settings read by then).
  recorder::DownloadSequence* downloadSequence() { return sequence_.get(); }

  // The status edit.
  void setStatus(const QString& text);
  QString status() const;
  // The sheet's own buttons (Play, Pause, Stop, Hide, Exit).
  platform::DialogItem button(int id) const { return item(id); }
  // Play as the pages and the replay want it; it stays greyed while a link or a search runs.
  void EnablePlay(bool on);
  // A device link or a device search holds the device port.
  bool LinkBusy();

  // ---- The replay and the feed ----
  virtual void OnPlay();
  virtual void PausePlayback();
  virtual void StopPlayback();
  // Loads the file named on the Play page (or the last download) when the page asks for a reload;
  // true when the store now holds it.
  virtual bool LoadPlaybackFile();
  // Loads a point file into the store with the sheet's settings: stop period, time zone, the
  // low-speed filter, then the load. A missing or empty file gets its message and the store keeps
  // what it held. True when points were loaded.
  virtual bool LoadRecording(const std::string& path);
  virtual bool OpenFeedPort();
  virtual void CloseFeedPort();
  // Shows the replayed point on the Meters page and writes it to the feed.
  virtual void ShowPointAndFeedNmea(const recorder::TrackPointRecord& record);
  bool Playing() const { return playbackTimerId != 0; }

  // ---- The device link (the download sequence) ----
  virtual bool OpenDevicePort(const std::string& name);
  virtual void CloseDeviceLink();
  // The Download page's Download and Auto find: the replay stops and the feed closes first.
  void StartDownload();
  void StartDeviceSearch();
  // The Download page's erase box and non-USB box.
  void SetEraseAfterDownload(bool on);
  void SetSerialUnit(bool serial);

  // The browser for the activity report: the platform's launcher unless set.
  void setBrowserLauncher(BrowserLauncher launcher) { launcher_ = std::move(launcher); }
  platform::Status openInBrowser(const std::string& path);

  // The About box (dialog 100), offered by the sheet's context menu.
  void ShowAboutBox();
  QMenu* contextMenu() const { return contextMenu_; }

 protected:
  bool onInitDialog() override;
  void onCancel() override;
  void onTimer(int id) override;
  void onDestroy() override;
  void onSize(const QSize& size) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // The sheet became the active window: the Meters page draws its dials afresh with the next point.
  void changeEvent(QEvent* e) override;
  const platform::MessageMap* messageMap() const override;

  virtual void PlaybackStep();
  platform::LResult OnSirfFrame(platform::WParam, platform::LParam);
  platform::LResult OnUbxFrame(platform::WParam, platform::LParam);
  platform::LResult OnStartBinarySession(platform::WParam, platform::LParam);
  platform::LResult OnNmeaLine(platform::WParam, platform::LParam);
  platform::LResult OnDownloadFinished(platform::WParam, platform::LParam);

 private:
  // DownloadShell.
  void status(std::string_view text) override;
  void progress(int percent) override;
  void beep(bool warning) override;
  void showPopup(std::string_view text, bool overParent) override;
  void closePopup() override;
  void notice(std::string_view text, std::string_view caption, int kind) override;
  void message(std::string_view text, std::string_view caption, recorder::DownloadIcon icon) override;
  bool askYesNo(std::string_view text, std::string_view caption, recorder::DownloadIcon icon) override;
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
  void downloadOver(bool saved) override;

  void AddPages();
  void OnHide();
  void OnExit();
  void placeControls();
  void makeLink();
  // After each step of the link: the sheet's link fields, the device port, the port label and
  // Play follow the sequence.
  void afterLinkEvent();
  // The sequence's timer ids on the sheet (its 2001 is the sheet's 2002: 2001 is the replay's).
  static int sheetTimerId(int sequenceId);
  void stopReplayForLink();
  void killPlaybackTimer();

  CompanionServices services_;
  std::unique_ptr<recorder::CTrackApi> store_;
  std::unique_ptr<recorder::DownloadSequence> sequence_;
  std::unique_ptr<recorder::LinkReader> receiver_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
  BrowserLauncher launcher_;
  QPointer<QMenu> contextMenu_;
  bool controlsMade_ = false;
  bool playWanted_ = false;
};

}  // namespace companion
