#pragma once
// The companion's one window: a property sheet with the Play, Meters, Stops/Report, Download and
// Setup pages, its own row of buttons (Play, Pause, Stop, Hide, Exit) and a one-line status edit
// below the tabs. It owns what the pages share: the settings, the track store, the wait popup,
// the device link's and the feed's ports, the private messages and the timers.
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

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
#include "recorder/ctrackapi.h"

namespace companion {

// Opens a written report in the browser; a failure says why.
using BrowserLauncher = std::function<platform::Status(const std::string& path)>;

class CTrackingSheet : public platform::PropertySheet {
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

  // The status edit.
  void setStatus(const QString& text);
  QString status() const;
  // The sheet's own buttons (Play, Pause, Stop, Hide, Exit).
  platform::DialogItem button(int id) const { return item(id); }

  // Playback state (the replay itself runs on the playback timer).
  virtual void PausePlayback();
  virtual void StopPlayback();
  // Loads a point file into the store with the sheet's settings: stop period, time zone, the
  // low-speed filter, then the load. A missing or empty file gets its message and the store keeps
  // what it held. True when points were loaded.
  virtual bool LoadRecording(const std::string& path);
  virtual void CloseFeedPort();
  virtual void CloseDeviceLink();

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
  const platform::MessageMap* messageMap() const override;

  // The device link and the replay fill these in (the download sequence and the feed).
  virtual void PlaybackStep() {}
  virtual void OnSearchTimer() {}
  virtual void OnStartTimer() {}
  virtual void OnBlockTimer() {}
  virtual void OnEraseTimer() {}
  virtual platform::LResult OnSirfFrame(platform::WParam, platform::LParam) { return 0; }
  virtual platform::LResult OnUbxFrame(platform::WParam, platform::LParam) { return 0; }
  virtual platform::LResult OnStartBinarySession(platform::WParam, platform::LParam) { return 0; }
  virtual platform::LResult OnNmeaLine(platform::WParam, platform::LParam) { return 0; }
  virtual platform::LResult OnDownloadFinished(platform::WParam, platform::LParam) { return 0; }

 private:
  void AddPages();
  void OnHide();
  void OnExit();
  void placeControls();

  CompanionServices services_;
  std::unique_ptr<recorder::CTrackApi> store_;
  BrowserLauncher launcher_;
  QPointer<QMenu> contextMenu_;
  bool controlsMade_ = false;
};

}  // namespace companion
