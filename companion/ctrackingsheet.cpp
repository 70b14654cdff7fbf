#include "companion/ctrackingsheet.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLayout>

#include "companion/companiontext.h"
#include "companion/pagetemplate.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
#include "companion/recordingload.h"

namespace companion {

using platform::ControlKind;

namespace {

// Room below the tabs for the two rows of the sheet's own controls (the framework's button row
// is hidden), in pixels.
constexpr int kControlRows = 60;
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

}  // namespace

CTrackingSheet::CTrackingSheet(const QString& caption, QWidget* parent)
    : platform::PropertySheet(caption, parent, platform::kSheetNoApply), services_(this) {
  store_ = std::make_unique<recorder::CTrackApi>(recorder::TrackApiVariant::Companion, &services_);
  AddPages();
  addCommand(kIdPlay, [] {});  // the replay's Play belongs to the feed
  addCommand(kIdPause, [this] { PausePlayback(); });
  addCommand(kIdStop, [this] { StopPlayback(); });
  addCommand(kIdHide, [this] { OnHide(); });
  addCommand(kIdExit, [this] { OnExit(); });

  contextMenu_ = new QMenu(this);
  QAction* about = contextMenu_->addAction(text::kAboutMenu101);
  QObject::connect(about, &QAction::triggered, this, [this] { ShowAboutBox(); });
}

CTrackingSheet::~CTrackingSheet() {
  // The pages are members: take them out of the sheet before they go.
  for (platform::PropertyPage* p : {static_cast<platform::PropertyPage*>(&playPage),
                                    static_cast<platform::PropertyPage*>(&metersPage),
                                    static_cast<platform::PropertyPage*>(&stopsPage),
                                    static_cast<platform::PropertyPage*>(&downloadPage),
                                    static_cast<platform::PropertyPage*>(&setupPage)}) {
    removePage(p);
  }
}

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

bool CTrackingSheet::onInitDialog() {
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
  for (int id : {platform::kIdOk, platform::kIdCancel, platform::kIdApply}) item(id).show(false);
  button(kIdPlay).enable(false);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
  button(kIdHide).enable(true);
  button(kIdExit).enable(true);
  setStatus("");
  placeControls();
  deviceBaud = settings.deviceBaud();
  downloadBaud = CompanionSettings::downloadBaud(settings.downloadSpeed);
  return true;
}

void CTrackingSheet::placeControls() {
  if (!controlsMade_) return;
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
  static const platform::MessageMap map = platform::MessageMap::of<CTrackingSheet>({
      {kWmSirfFrame, &CTrackingSheet::OnSirfFrame},
      {kWmUbxFrame, &CTrackingSheet::OnUbxFrame},
      {kWmStartSirfLink, &CTrackingSheet::OnStartBinarySession},
      {kWmNmeaLine, &CTrackingSheet::OnNmeaLine},
      {kWmDownloadFinished, &CTrackingSheet::OnDownloadFinished},
  });
  return &map;
}

void CTrackingSheet::onTimer(int id) {
  if (id == 0) return;
  if (id == playbackTimerId) PlaybackStep();
  else if (id == searchTimerId) OnSearchTimer();
  else if (id == startTimerId) OnStartTimer();
  else if (id == blockTimerId) OnBlockTimer();
  else if (id == eraseTimerId) OnEraseTimer();
}

void CTrackingSheet::OnHide() { showMinimized(); }

void CTrackingSheet::OnExit() { pressButton(platform::kIdOk); }

void CTrackingSheet::onCancel() {
  // The close box and Escape end the program as Exit does, so what is shown is what is kept.
  onOK();
}

void CTrackingSheet::onDestroy() {
  platform::PropertySheet::onDestroy();
  if (playbackTimerId != 0) {
    stopTimer(playbackTimerId);
    playbackTimerId = 0;
  }
  CloseFeedPort();
  CloseDeviceLink();
  // The pages' windows go with the sheet's (the Stops/Report page keeps its interval then).
  for (int i = 0; i < pageCount(); ++i) {
    if (platform::PropertyPage* p = page(i); p && p->isMade()) p->destroyWindow();
  }
}

void CTrackingSheet::contextMenuEvent(QContextMenuEvent* e) {
  if (contextMenu_) contextMenu_->popup(e->globalPos());
  e->accept();
}

void CTrackingSheet::ShowAboutBox() {
  AboutBox box(this);
  box.runModal();
}

void CTrackingSheet::PausePlayback() {
  paused = 1;
  button(kIdPlay).enable(true);
  button(kIdPause).enable(false);
  setStatus(text::kPlaybackPaused123);
}

void CTrackingSheet::StopPlayback() {
  if (playbackTimerId != 0) stopTimer(playbackTimerId);
  playbackTimerId = 0;
  playbackIndex = 0;
  paused = 0;
  playPage.item(CControlPage1::kIdPosition).setPos(0);
  playPage.item(CControlPage1::kIdPositionText).setText("0");
  button(kIdPlay).enable(true);
  button(kIdPause).enable(false);
  button(kIdStop).enable(false);
  setStatus(text::kPlaybackStopped124);
}

bool CTrackingSheet::LoadRecording(const std::string& path) {
  const LoadOutcome outcome = loadRecording(store(), settings, path);
  if (outcome == LoadOutcome::Loaded) return true;
  platform::PromptService::instance().messageBox(loadOutcomeText(outcome), text::kCaption183,
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
  return false;
}

void CTrackingSheet::CloseFeedPort() {
  if (feedPortHandle == -1) return;
  store().ClosePort(feedPortHandle, 0);
  feedPortHandle = -1;
}

void CTrackingSheet::CloseDeviceLink() {
  if (devicePortHandle == -1) return;
  store().ClosePort(-1, 1);
  devicePortHandle = -1;
  linkMode = 0;
}

platform::Status CTrackingSheet::openInBrowser(const std::string& path) {
  if (launcher_) return launcher_(path);
  return platform::Launcher::instance().open(platform::ProgramKind::Browser, QString::fromStdString(path));
}

}  // namespace companion
