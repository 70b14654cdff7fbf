/*
 * Joins two activities over one track store: a replay that shows points and feeds NMEA to a port,
 * and the device link that downloads recordings. OnPlay starts a one-second timer, whose ticks
 * make PlaybackStep show the point at playbackIndex and move on. The receiver's window messages go
 * to the download sequence, which calls back through the shell methods near the end, and
 * afterLinkEvent copies its state into the sheet. LinkBusy keeps Play off while the link runs, and
 * a download or search stops the replay first.
 */
#include "companion/ctrackingsheet.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLayout>

#include "companion/companiontext.h"
#include "companion/nmeafeed.h"
#include "companion/pagetemplate.h"
#include "companion/recordingload.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/beep.h"
#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/downloadprompts.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/downloadsequence_receiver.h"

namespace companion {

using platform::ControlKind;

namespace {

// Room below the tabs for the two rows of the sheet's own controls (the framework's button row
// is hidden), in pixels.
constexpr int kControlRows = 60;
// The right-hand buttons of placeControls end at 343 + 72 = 415, so this width leaves 9 pixels
// beside them.
constexpr int kMinimumWidth = 424;

platform::DialogTemplate aboutTemplate() {
  auto t = pageTemplate(100, text::kAboutCaption, 235, 55);
  t.fontName = "MS Sans Serif";
  addControl(t, platform::kIdStatic, ControlKind::Icon, "", 0, 11, 17, 20, 20);
  addControl(t, platform::kIdStatic, ControlKind::Static, text::kAboutVersion, 0, 40, 10, 119, 8);
  addControl(t, platform::kIdStatic, ControlKind::Static, text::kAboutNotice, 0, 40, 25, 119, 16);
  addControl(t, platform::kIdOk, ControlKind::PushButton, "OK", platform::kStyleDefault, 178, 7, 50, 14);
  return t;
}

class AboutBox : public platform::Dialog {
 public:
  explicit AboutBox(QWidget* parent) : platform::Dialog(aboutTemplate(), parent) {}

 protected:
  bool onInitDialog() override {
    platform::Dialog::onInitDialog();
    for (int id : itemIds()) {
      if (item(id).kind() == ControlKind::Icon) item(id).setIcon(platform::StockIcon::Application);
    }
    return true;
  }
};

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

bool isUnassigned(const std::string& port) { return QString::fromStdString(port).compare(text::kUnassigned126, Qt::CaseInsensitive) == 0; }

}  // namespace

std::filesystem::path companionUserDataFolder() {
  auto folder = platform::userFolder(platform::UserFolder::Data, text::kCaption183);
  // Without a data folder for the user, the recordings go to UserData under the system's temporary
  // folder. The path is only put together here, not created.
  return (folder.ok() ? folder.value() : std::filesystem::temp_directory_path()) / "UserData";
}

recorder::DownloadSettings companionDownloadSettings(const CompanionSettings& settings) {
  recorder::DownloadSettings d;
  // The companion knows the USB unit and the serial unit; it never opens a port at 115200 or
  // with flow control.
  d.serialKind = settings.serial != 0 ? 1 : 0;
  d.nmeaBaud = settings.nmeaBaud;
  d.downloadSpeed = settings.downloadSpeed;
  d.dataFolder = companionUserDataFolder();
  d.companionNames = true;
  d.ubxBatch = 200;
  return d;
}

// Missing log information and a failed download share one text, and so do the two erase failures,
// so the wording alone does not tell the user which of them happened.
recorder::DownloadTexts companionDownloadTexts() {
  recorder::DownloadTexts t;
  t.portNotAssigned = text::kPortUnassignedOnDownload;
  t.portOpened = text::kPortOpened;
  t.portFailed = text::kPortFailed;
  t.warningCaption = text::kWarning135;
  t.locating = text::kLocating;
  t.searching = text::kSearching187;
  t.deviceFound = text::kDeviceFound127;
  t.foundCaption = text::kCaption183;
  t.notFoundStatus = text::kNotFound109;
  t.notFoundMessage = text::kNotFound108;
  t.notFoundCaption = text::kCaption183;
  t.noModule = text::kNoModule110;
  t.downloadFailed = text::kDownloadFailed;
  t.memoryEmpty = text::kMemoryEmpty132;
  t.erasing = text::kErasing130;
  t.safeToTurnOff = text::kSafeToTurnOff133;
  t.safeToTurnOffAfterFailedErase = false;
  t.saveTitle = text::kSaveTitle146;
  t.saveFilter = text::kSaveFilter;
  t.saveExtension = "dat";
  t.notSaved = text::kNotSaved145;
  t.notSavedYesDiscards = true;
  t.decodeFailed = text::kCreateFailed111;
  t.decodeFailedCaption = text::kError136;
  t.readout.noLogInfo = text::kDownloadFailed;
  t.readout.transferFailed = text::kTransferFailed148;
  t.readout.sirfEraseFailed = text::kEraseFailed147;
  t.readout.ubxEraseFailed = text::kEraseFailed147;
  return t;
}

CTrackingSheet::CTrackingSheet(const QString& caption, QWidget* parent)
    : platform::PropertySheet(caption, parent, platform::kSheetNoApply), services_(this) {
  // The store is given the address of services_, which the initializer list has already built with
  // this sheet as the owner of its messages. The download sequence is not made here, since the
  // settings are loaded after construction.
  store_ = std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Companion, &services_);
  AddPages();
  addCommand(kIdPlay, [this] { OnPlay(); });
  addCommand(kIdPause, [this] { PausePlayback(); });
  addCommand(kIdStop, [this] { StopPlayback(); });
  addCommand(kIdHide, [this] { OnHide(); });
  addCommand(kIdExit, [this] { OnExit(); });

  contextMenu_ = new QMenu(this);
  QAction* about = contextMenu_->addAction(text::kAboutMenu101);
  QObject::connect(about, &QAction::triggered, this, [this] { ShowAboutBox(); });
}

// The sequence and the receiver are still null if the window was never set up. The sequence ends
// before its receiver is stopped, and the feed port is closed while the store that holds it still
// exists; closing it a second time after onDestroy does nothing.
CTrackingSheet::~CTrackingSheet() {
  if (sequence_) sequence_->onExit();
  if (receiver_) receiver_->stop();
  CloseFeedPort();
  // The pages are members: take them out of the sheet before they go.
  for (platform::PropertyPage* p : {static_cast<platform::PropertyPage*>(&playPage),
                                    static_cast<platform::PropertyPage*>(&metersPage),
                                    static_cast<platform::PropertyPage*>(&stopsPage),
                                    static_cast<platform::PropertyPage*>(&downloadPage),
                                    static_cast<platform::PropertyPage*>(&setupPage)}) {
    removePage(p);
  }
}

// The order sets the page numbers: the replay page is number 0, which setStartPage here and
// setActivePage in downloadOver rely on.
void CTrackingSheet::AddPages() {
  addPage(&playPage);
  addPage(&metersPage);
  addPage(&stopsPage);
  addPage(&downloadPage);
  addPage(&setupPage);
  setStartPage(0);
  playPage.SetSheet(this);
  metersPage.SetSheet(this);
  stopsPage.SetSheet(this);
  downloadPage.SetSheet(this);
  setupPage.SetSheet(this);
}

// Builds the link once; later calls return at the first line. The settings are copied as they
// stand now, so they must be loaded before. StartDownload hands over the port, the erase flag and
// the unit again, because these may have changed since.
void CTrackingSheet::makeLink() {
  if (sequence_) return;
  sequence_ = std::make_unique<recorder::DownloadSequence>(*store_, static_cast<recorder::DownloadShell&>(*this),
                                                           companionDownloadSettings(settings),
                                                           companionDownloadTexts());
  // The receiver needs the state shared by the sequence, so the sequence is made first. The three
  // message numbers decide which handler of messageMap gets the lines and frames.
  receiver_ = std::make_unique<recorder::LinkReader>(*store_, sequence_->shared(),
                                                     recorder::LinkReader::Messages{kWmNmeaLine, kWmSirfFrame,
                                                                                    kWmUbxFrame});
  sequence_->portName = settings.devicePort;
  sequence_->erase = settings.erase != 0;
  // Called last, when receiver_ exists and the port and erase flag are set: the sequence calls
  // back into this sheet, and startReceiver uses receiver_ without a check.
  sequence_->onInit();
}

bool CTrackingSheet::onInitDialog() {
  // The controls are added once, and the layout's bottom margin grows with them; a second pass
  // would add another 60 pixels. They start with empty rectangles and get their places from
  // placeControls.
  if (!controlsMade_) {
    controlsMade_ = true;
    using platform::ControlTemplate;
    addControl(ControlTemplate{kIdStatusEdit, ControlKind::Edit, "",
                               platform::kStyleBorder | platform::kStyleReadOnly | platform::kStyleMultiLine, {}},
               QRect());
    addControl(ControlTemplate{kIdPlay, ControlKind::PushButton, text::kPlay149, 0, {}}, QRect());
    addControl(ControlTemplate{kIdPause, ControlKind::PushButton, text::kPause150, 0, {}}, QRect());
    addControl(ControlTemplate{kIdStop, ControlKind::PushButton, text::kStop151, 0, {}}, QRect());
    addControl(ControlTemplate{kIdHide, ControlKind::PushButton, text::kHide152, 0, {}}, QRect());
    addControl(ControlTemplate{kIdExit, ControlKind::PushButton, text::kExit153, 0, {}}, QRect());
    if (QLayout* l = layout()) {
      const QMargins m = l->contentsMargins();
      l->setContentsMargins(m.left(), m.top(), m.right(), m.bottom() + kControlRows);
    }
    setMinimumWidth(kMinimumWidth);
  }
  // The framework's buttons are hidden but still needed: OnExit ends the sheet by pressing the
  // hidden OK.
  for (int id : {platform::kIdOk, platform::kIdCancel, platform::kIdApply}) item(id).show(false);
  playWanted_ = false;
  button(kIdPlay).enable(false);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
  button(kIdHide).enable(true);
  button(kIdExit).enable(true);
  setStatus("");
  placeControls();
  deviceBaud = settings.deviceBaud();
  downloadBaud = CompanionSettings::downloadBaud(settings.downloadSpeed);
  makeLink();
  return true;
}

void CTrackingSheet::placeControls() {
  // A size event can come before onInitDialog has made the controls, and then there is nothing to
  // place.
  if (!controlsMade_) return;
  // Positions count from the bottom edge, so the rows stay in the margin kept free below the tabs.
  // The upper row starts 57 pixels above the edge, within the 60 of kControlRows, and the status
  // field ends at 7 + 320 = 327, before the buttons at 343.
  const int b = height();
  auto place = [this](int id, int x, int y, int w, int h) {
    if (QWidget* wdg = item(id).widget()) wdg->setGeometry(x, y, w, h);
  };
  place(kIdStatusEdit, 7, b - 28, 320, 21);
  place(kIdPlay, 6, b - 57, 72, 22);
  place(kIdPause, 124, b - 57, 72, 22);
  place(kIdStop, 235, b - 57, 72, 22);
  place(kIdHide, 343, b - 57, 72, 22);
  place(kIdExit, 343, b - 29, 72, 22);
}

void CTrackingSheet::onSize(const QSize& size) {
  platform::PropertySheet::onSize(size);
  placeControls();
}

void CTrackingSheet::setStatus(const QString& textIn) { item(kIdStatusEdit).setText(textIn); }

QString CTrackingSheet::status() const { return item(kIdStatusEdit).text(); }

const platform::MessageMap* CTrackingSheet::messageMap() const {
  // Built on the first call and static, so the returned pointer stays valid for as long as the
  // program runs.
  static const platform::MessageMap map = platform::MessageMap::of<CTrackingSheet>({
      {kWmSirfFrame, &CTrackingSheet::OnSirfFrame},
      {kWmUbxFrame, &CTrackingSheet::OnUbxFrame},
      {kWmStartSirfLink, &CTrackingSheet::OnStartBinarySession},
      {kWmNmeaLine, &CTrackingSheet::OnNmeaLine},
      {kWmDownloadFinished, &CTrackingSheet::OnDownloadFinished},
  });
  return &map;
}

int CTrackingSheet::sheetTimerId(int sequenceId) {
  // Only the sequence's no-NMEA timer has another number in the sheet. The rest pass unchanged,
  // and onTimer hands them back to the sequence unchanged too, so both mappings must be altered
  // together.
  return sequenceId == recorder::kTimerNoNmea ? kTimerSearch : sequenceId;
}

void CTrackingSheet::onTimer(int id) {
  if (id == 0) return;
  if (id == kTimerPlayback) {
    // killPlaybackTimer sets the id to 0, so a tick that still arrives after it does not move the
    // replay.
    if (playbackTimerId != 0) PlaybackStep();
    return;
  }
  if (!sequence_) return;
  if (id == kTimerSearch) {
    searchTimerId = 0;
    // The sheet's number is turned back into the one the sequence knows, the reverse of
    // sheetTimerId.
    sequence_->onTimer(recorder::kTimerNoNmea);
  } else if (id == kTimerStart || id == kTimerBlock || id == kTimerErase) {
    sequence_->onTimer(id);
  } else {
    return;
  }
  afterLinkEvent();
}

void CTrackingSheet::OnHide() { showMinimized(); }

void CTrackingSheet::OnExit() { pressButton(platform::kIdOk); }

void CTrackingSheet::onCancel() {
  // The close box and Escape end the program as Exit does, so what is shown is what is kept.
  onOK();
}

void CTrackingSheet::onDestroy() {
  platform::PropertySheet::onDestroy();
  // The timer goes first so that no further step writes to the feed port. The pages' windows go
  // last, because closing the link runs afterLinkEvent, which still updates the download page.
  killPlaybackTimer();
  CloseFeedPort();
  CloseDeviceLink();
  // The pages' windows go with the sheet's (the Stops/Report page keeps its interval then).
  for (int i = 0; i < pageCount(); ++i) {
    // A page whose window was not made has nothing to destroy.
    if (platform::PropertyPage* p = page(i); p && p->isMade()) p->destroyWindow();
  }
}

void CTrackingSheet::contextMenuEvent(QContextMenuEvent* e) {
  if (contextMenu_) contextMenu_->popup(e->globalPos());
  e->accept();
}

void CTrackingSheet::changeEvent(QEvent* e) {
  platform::PropertySheet::changeEvent(e);
  // The event comes on gaining and on losing activation; isActiveWindow picks the gain, and the
  // gauges are reset only if their page is in front.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && activePage() == &metersPage) {
    metersPage.ResetGauges();
  }
}

void CTrackingSheet::ShowAboutBox() {
  AboutBox box(this);
  box.runModal();
}

// ---- Play button -------------------------------------------------------------------------------

bool CTrackingSheet::LinkBusy() {
  // An open port counts as busy even when the sequence is idle, since the link still holds it.
  return sequence_ && (sequence_->mode() != recorder::DownloadSequence::kIdle || sequence_->portOpen());
}

void CTrackingSheet::EnablePlay(bool on) {
  // The wish is kept apart from the button's state. If Play is wanted while the link is busy, the
  // button stays grey, and afterLinkEvent enables it from playWanted_ once the link is over.
  playWanted_ = on;
  button(kIdPlay).enable(on && !LinkBusy());
}

// ---- The replay and the feed -------------------------------------------------------------------

void CTrackingSheet::OnPlay() {
  // The device port is the link's while it runs; the replay waits until it is over.
  if (LinkBusy()) return;
  // Pause leaves the timer running, so resuming replaces it rather than adding to it.
  killPlaybackTimer();
  // An unassigned feed writes nothing, also to a port that an earlier Play opened.
  if (isUnassigned(settings.feedPort)) CloseFeedPort();
  if (!isUnassigned(settings.feedPort) && !OpenFeedPort()) {
    platform::PromptService::instance().messageBox(text::kFeedPortFailed106, text::kCaption183,
                                                   platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                                                   this);
    return;
  }
  const bool pageMade = playPage.isMade();
  // With reloadFlag at 0 the store still holds the recording, and the replay goes on from the
  // slider. If the last run went past the end, say to index 100 of 100 points, it starts again at
  // 0. When reloadFlag and loadedFlag are both set, as after a saved download, the file has just
  // been read and neither branch has work to do.
  if (playPage.reloadFlag == 0) {
    if (playbackIndex < store().GetPointCount(0)) {
      if (pageMade) playbackIndex = playPage.item(CControlPage1::kIdPosition).pos();
    } else {
      playbackIndex = 0;
      if (pageMade) playPage.item(CControlPage1::kIdPosition).setPos(0);
    }
    if (pageMade) playPage.item(CControlPage1::kIdPositionText).setText(QString::number(playbackIndex));
  } else if (playPage.loadedFlag == 0) {
    // A file that cannot be read starts nothing: the store keeps what it held and is not replayed.
    if (!LoadPlaybackFile()) return;
  }
  paused = 0;
  // One tick a second; the speed slider changes how many points a tick moves, not the interval.
  playbackTimerId = setTimer(kTimerPlayback, 1000);
  EnablePlay(false);
  button(kIdPause).enable(true);
  button(kIdStop).enable(true);
  // Cleared only now that the replay runs: LoadPlaybackFile refuses to read unless the flag is 1,
  // so a start that failed earlier can be tried again.
  playPage.reloadFlag = 0;
  setStatus(text::kPlaybackData122);
}

void CTrackingSheet::PausePlayback() {
  // The timer keeps running. PlaybackStep goes on showing and feeding the current point every
  // second but leaves the index where it is, so a program reading the feed still receives a
  // position.
  paused = 1;
  EnablePlay(true);
  button(kIdPause).enable(false);
  setStatus(text::kPlaybackPaused123);
}

void CTrackingSheet::killPlaybackTimer() {
  // The window's own timer call: the shell's stopTimer maps the download sequence's numbers.
  if (playbackTimerId != 0) platform::Window::stopTimer(playbackTimerId);
  playbackTimerId = 0;
}

void CTrackingSheet::StopPlayback() {
  // Ends the replay and returns to the first point. The feed port stays open; the next Play
  // reopens it, and stopReplayForLink closes it.
  killPlaybackTimer();
  playbackIndex = 0;
  paused = 0;
  playPage.item(CControlPage1::kIdPosition).setPos(0);
  playPage.item(CControlPage1::kIdPositionText).setText("0");
  EnablePlay(true);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
  setStatus(text::kPlaybackStopped124);
}

void CTrackingSheet::PlaybackStep() {
  const bool pageMade = playPage.isMade();
  // The point at the index is shown first and the index moved afterwards. With 12 points and a
  // speed of 5, the ticks show points 0, 5 and 10; the next finds 15 and ends the replay.
  if (playbackIndex < store().GetPointCount(0)) {
    if (pageMade) playPage.item(CControlPage1::kIdPositionText).setText(QString::number(playbackIndex));
    recorder::TrackPointRecord record;
    // A record that cannot be copied is passed over, and the replay goes on with the next step.
    if (store().CopyRecord(&record, 0, playbackIndex)) ShowPointAndFeedNmea(record);
    // After a move of the slider its position becomes the next index. Writing the old index back
    // to the slider, as the other branch does, would undo the move.
    if (positionMoved) {
      positionMoved = 0;
      if (pageMade) playbackIndex = playPage.item(CControlPage1::kIdPosition).pos();
    } else {
      if (pageMade) playPage.item(CControlPage1::kIdPosition).setPos(playbackIndex);
      // A step of at least 1 is forced, since a speed of 0 would hold the replay at the same point
      // for good.
      if (!paused) playbackIndex += pageMade ? std::max(1, playPage.item(CControlPage1::kIdSpeed).pos()) : 1;
    }
    return;
  }
  // The index stays past the end, which is how the next OnPlay knows to begin at 0.
  killPlaybackTimer();
  EnablePlay(true);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
  setStatus(text::kEndOfData157);
}

bool CTrackingSheet::LoadPlaybackFile() {
  if (playPage.reloadFlag != 1) return false;
  platform::WaitCursor wait;
  // While the page has no window there is no file field to read, so the path kept by downloadOver
  // is used.
  const std::string path = playPage.isMade() ? playPage.fileName() : dataFilePath;
  if (!LoadRecording(path)) return false;
  const int count = store().GetPointCount(0);
  if (playPage.isMade()) {
    playPage.item(CControlPage1::kIdSpeed).setRange(1, 24);
    // The slider holds indices, not a count: 100 points give 0..99, and an empty recording gives
    // 0..0 instead of an upper end of -1.
    playPage.item(CControlPage1::kIdPosition).setRange(0, std::max(0, count - 1));
    playPage.item(CControlPage1::kIdPosition).setPos(0);
    playPage.item(CControlPage1::kIdPositionText).setText("0");
  }
  // Reached only after a successful read, so a failed one leaves the index, the slider and
  // loadedFlag as they were.
  playbackIndex = 0;
  playPage.loadedFlag = 1;
  return true;
}

bool CTrackingSheet::LoadRecording(const std::string& path) {
  const LoadOutcome outcome = loadRecording(store(), settings, path);
  if (outcome == LoadOutcome::Loaded) return true;
  platform::PromptService::instance().messageBox(loadOutcomeText(outcome), text::kCaption183,
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  return false;
}

bool CTrackingSheet::OpenFeedPort() {
  if (isUnassigned(settings.feedPort)) return false;
  // Closing first lets a changed port or baud take effect and lets the same port be opened again;
  // one feed handle is held at a time.
  CloseFeedPort();
  // A port of its own, held by handle: the device link's port is never touched.
  const int handle = store().OpenPort(settings.feedPort, settings.feedBaud, 0);
  if (handle < 0) {
    platform::PromptService::instance().messageBox(text::kCannotOpenPort, text::kCaption183,
                                                   platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                                                   this);
    feedPortHandle = -1;
    return false;
  }
  feedPortHandle = handle;
  return true;
}

void CTrackingSheet::CloseFeedPort() {
  // A handle of -1 means no port is open, so the function may be called at any time and more than
  // once.
  if (feedPortHandle == -1) return;
  store().ClosePort(feedPortHandle, 0);
  feedPortHandle = -1;
}

void CTrackingSheet::ShowPointAndFeedNmea(const recorder::TrackPointRecord& record) {
  const int i = playbackIndex;
  if (feedPortHandle != -1) {
    const std::string sentences = FeedSentences(PointToUtc(store(), record));
    // One write per sentence, as a receiver sends them.
    size_t at = 0;
    while (at < sentences.size()) {
      // Each piece keeps its line end. In 70 bytes with line feeds at 34 and 69, the first write
      // covers bytes 0 to 34 and the second 35 to 69. Text after the last line feed is sent as a
      // piece of its own.
      const size_t end = sentences.find('\n', at);
      const size_t next = end == std::string::npos ? sentences.size() : end + 1;
      store().WriteBytes(reinterpret_cast<const uint8_t*>(sentences.data() + at), static_cast<int>(next - at),
                         feedPortHandle);
      at = next;
    }
  }
  // The meters page gets the index instead of the record, so this must run before PlaybackStep
  // moves playbackIndex.
  if (metersPage.isMade()) metersPage.ShowPoint(0, i);
}

// ---- The device link ---------------------------------------------------------------------------

void CTrackingSheet::stopReplayForLink() {
  if (playbackTimerId != 0 || button(kIdStop).isEnabled()) StopPlayback();
  // StopPlayback does not close the feed port, so it is closed here; otherwise a link set to the
  // same port could find it taken.
  CloseFeedPort();
}

bool CTrackingSheet::OpenDevicePort(const std::string& name) {
  makeLink();
  const bool opened = sequence_->openDeviceLink(name);
  afterLinkEvent();
  return opened;
}

void CTrackingSheet::CloseDeviceLink() {
  if (!sequence_) return;
  sequence_->closeDeviceLink();
  afterLinkEvent();
}

void CTrackingSheet::StartDownload() {
  makeLink();
  stopReplayForLink();
  // The sequence lives on between downloads with its own copies, so the present port, erase flag
  // and unit are handed over before it starts.
  sequence_->portName = settings.devicePort;
  sequence_->erase = settings.erase != 0;
  sequence_->setUnit(settings.serial != 0 ? 1 : 0, settings.nmeaBaud);
  sequence_->onDownload();
  afterLinkEvent();
}

void CTrackingSheet::StartDeviceSearch() {
  makeLink();
  stopReplayForLink();
  // An open link is closed before the search, so that its own port can be tried as well.
  sequence_->closeDeviceLink();
  sequence_->setUnit(settings.serial != 0 ? 1 : 0, settings.nmeaBaud);
  // Greys the button without changing playWanted_, so that EnablePlay(playWanted_) can bring it
  // back when the search is over.
  button(kIdPlay).enable(false);
  sequence_->onFindPort();
  afterLinkEvent();
}

void CTrackingSheet::SetEraseAfterDownload(bool on) {
  settings.erase = on ? 1 : 0;
  if (sequence_) sequence_->erase = on;
}

void CTrackingSheet::SetSerialUnit(bool serial) {
  settings.serial = serial ? 1 : 0;
  deviceBaud = settings.deviceBaud();
  // A running link keeps the unit it started with. The new choice is stored in the settings and
  // reaches the sequence when the next download or search starts.
  if (sequence_ && !LinkBusy()) sequence_->setUnit(settings.serial, settings.nmeaBaud);
}

// Run after calls into the sequence, which may have changed its mode, port or open state. It
// brings the sheet's copies, the download page and the Play button into line.
void CTrackingSheet::afterLinkEvent() {
  if (!sequence_) return;
  linkMode = sequence_->mode();
  protocol = sequence_->kind();
  devicePortHandle = sequence_->portOpen() ? store().Link().portHandle() : -1;
  // A search can change the port inside the sequence. Copying the name back makes it the setting,
  // which is saved when the program ends.
  if (settings.devicePort != sequence_->portName) {
    settings.devicePort = sequence_->portName;
    downloadPage.ShowPortState();
  }
  downloadPage.setPortCounter(sequence_->probeNumber());
  EnablePlay(playWanted_);
}

platform::LResult CTrackingSheet::OnSirfFrame(platform::WParam, platform::LParam l) {
  auto* it = reinterpret_cast<recorder::ReceiveItem*>(l);
  if (!sequence_ || !it) return 0;
  // Rejected input arrives by the same message as good frames and is told apart by the item's
  // type; the sequence gets the whole item then, not just its bytes.
  if (it->type == recorder::ReceiveItem::Type::Reject) {
    sequence_->onReject(*it);
  } else {
    sequence_->onSirfFrame(it->bytes);
  }
  afterLinkEvent();
  return 0;
}

platform::LResult CTrackingSheet::OnUbxFrame(platform::WParam w, platform::LParam l) {
  if (!sequence_) return 0;
  // The watchdog shares this message: its signal comes in w with a null l. Any other null l
  // carries no frame and is ignored.
  if (w == recorder::kWatchdogSignal && l == 0) {
    sequence_->onWatchdog();
  } else if (auto* it = reinterpret_cast<recorder::ReceiveItem*>(l)) {
    sequence_->onUbxFrame(it->bytes);
  }
  afterLinkEvent();
  return 0;
}

platform::LResult CTrackingSheet::OnStartBinarySession(platform::WParam, platform::LParam) {
  if (!sequence_) return 0;
  sequence_->onStartSirfLink();
  afterLinkEvent();
  return 0;
}

platform::LResult CTrackingSheet::OnNmeaLine(platform::WParam, platform::LParam l) {
  auto* it = reinterpret_cast<recorder::ReceiveItem*>(l);
  if (!sequence_ || !it) return 0;
  // The view covers the item's bytes by length, so the line needs no closing null character. It
  // points into the item and is valid only as long as the item is.
  sequence_->onNmeaLine(std::string_view(reinterpret_cast<const char*>(it->bytes.data()), it->bytes.size()));
  afterLinkEvent();
  return 0;
}

platform::LResult CTrackingSheet::OnDownloadFinished(platform::WParam w, platform::LParam) {
  if (!sequence_) return 0;
  // The code that postFinished packed into w comes back here as an int.
  sequence_->onFinished(static_cast<int>(w));
  afterLinkEvent();
  return 0;
}

// ---- DownloadShell -----------------------------------------------------------------------------

void CTrackingSheet::status(std::string_view textIn) { setStatus(qs(textIn)); }

void CTrackingSheet::progress(int percent) { downloadPage.setProgress(percent); }

void CTrackingSheet::beep(bool warning) {
  platform::beep(warning ? platform::BeepKind::Warning : platform::BeepKind::Simple);
}

void CTrackingSheet::showPopup(std::string_view textIn, bool) {
  // The companion centres its popup on the screen.
  waitPopup().show(qs(textIn), nullptr);
}

void CTrackingSheet::closePopup() { waitPopup().close(); }

void CTrackingSheet::notice(std::string_view textIn, std::string_view caption, int kind) {
  // "Device Found" is also the status line's.
  if (kind == 1) setStatus(qs(textIn));
  platform::PromptService::instance().messageBox(qs(textIn), qs(caption),
                                                 kind == 1 ? platform::MessageIcon::None
                                                           : platform::MessageIcon::Warning,
                                                 platform::MessageButtons::Ok, this);
}

void CTrackingSheet::message(std::string_view textIn, std::string_view caption, recorder::DownloadIcon icon) {
  recorder::showDownloadMessage(this, textIn, caption, icon);
}

bool CTrackingSheet::askYesNo(std::string_view textIn, std::string_view caption, recorder::DownloadIcon icon) {
  return recorder::askDownloadYesNo(this, textIn, caption, icon);
}

std::optional<std::filesystem::path> CTrackingSheet::askSavePath(std::string_view title, std::string_view filter,
                                                                 std::string_view extension,
                                                                 const std::string& proposedName,
                                                                 const std::filesystem::path& folder) {
  return recorder::askDownloadSavePath(this, title, filter, extension, proposedName, folder);
}

void CTrackingSheet::enableActions(bool on) {
  // A search names the port it found (or none) just before: the page judges the new port, else
  // the old "UNASSIGNED" would grey the Download button again.
  if (sequence_ && settings.devicePort != sequence_->portName) {
    settings.devicePort = sequence_->portName;
    downloadPage.ShowPortState();
  }
  downloadPage.enableDownload(on);
}

void CTrackingSheet::startTimer(int id, int ms) {
  const int sheetId = sheetTimerId(id);
  // The mapped number is used both for the timer and for the id kept below, so stopTimer must map
  // in the same way to find it.
  setTimer(sheetId, ms);
  switch (sheetId) {
    case kTimerSearch: searchTimerId = sheetId; break;
    case kTimerStart: startTimerId = sheetId; break;
    case kTimerBlock: blockTimerId = sheetId; break;
    case kTimerErase: eraseTimerId = sheetId; break;
    default: break;
  }
}

void CTrackingSheet::stopTimer(int id) {
  const int sheetId = sheetTimerId(id);
  platform::PropertySheet::stopTimer(sheetId);
  switch (sheetId) {
    case kTimerSearch: searchTimerId = 0; break;
    case kTimerStart: startTimerId = 0; break;
    case kTimerBlock: blockTimerId = 0; break;
    case kTimerErase: eraseTimerId = 0; break;
    default: break;
  }
}

void CTrackingSheet::pause(int ms, bool dispatch) {
  // Waiting messages are handled before the sleep, so the sheet's handlers can run inside this
  // call, in the middle of the sequence's work. The sleep itself holds up the window.
  if (dispatch) platform::Window::dispatchPending();
  if (ms > 0) platform::Clock::sleepMs(ms);
}

void CTrackingSheet::beginWait() { waits_.push_back(std::make_unique<platform::WaitCursor>()); }

void CTrackingSheet::endWait() {
  // Waits are stacked as in CompanionServices, but on a stack of their own, so the download's
  // waits and the store's do not end each other.
  if (!waits_.empty()) waits_.pop_back();
}

// Posted, not called, so the sequence's present step can return before the message loop brings
// onStartSirfLink; postFinished works in the same way.
void CTrackingSheet::postStartSirfLink() { post(kWmStartSirfLink); }

void CTrackingSheet::postFinished(int code) { post(kWmDownloadFinished, static_cast<platform::WParam>(code)); }

void CTrackingSheet::startReceiver() {
  // A link runs: the replay's Play waits for its end.
  button(kIdPlay).enable(false);
  receiver_->start(ref());
}

void CTrackingSheet::stopReceiver() { receiver_->stop(); }

// The request is ignored: the sheet is the program's one window and stays open after a download.
void CTrackingSheet::closeDialog(bool) {}

void CTrackingSheet::downloadOver(bool saved) {
  // The temporary file becomes the replay's path first, and a saved file then replaces it. If the
  // user did not save but the temporary file is still there, its path remains.
  if (!sequence_->tempPath().empty()) dataFilePath = sequence_->tempPath().string();
  if (saved) {
    dataFilePath = sequence_->savedPath().string();
    playPage.reloadFlag = 1;
    if (playPage.isMade()) playPage.item(CControlPage1::kIdFileName).setText(QString::fromStdString(dataFilePath));
    playPage.reloadFlag = 1;  // the edit's change handler has set it too
    // Marks the new file as unread. LoadPlaybackFile sets the flag to 1 when it succeeds; after a
    // failure it stays 0 and the next Play tries the file again.
    playPage.loadedFlag = 0;
    LoadPlaybackFile();
    setActivePage(0);
  } else if (sequence_->decoded().points > 0 && sequence_->tempPath().empty() && playPage.isMade()) {
    // The recording was discarded: nothing is left to replay from this download.
    playPage.item(CControlPage1::kIdFileName).setText("");
  }
  downloadPage.enableDownload(true);
  // The link may still be open at this point. The wish is then only noted, and the button lights
  // up when afterLinkEvent finds the link no longer busy.
  EnablePlay(true);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
}

platform::Status CTrackingSheet::openInBrowser(const std::string& path) {
  // A launcher that has been set takes the place of the system's browser, and its status is
  // returned as it is.
  if (launcher_) return launcher_(path);
  return platform::Launcher::instance().open(platform::ProgramKind::Browser, QString::fromStdString(path));
}

}  // namespace companion
