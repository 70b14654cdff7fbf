#include "recorder/dialogs/cdownloaddlg.h"

#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/downloadprompts.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

using platform::ControlKind;
using platform::ControlTemplate;

namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
}  // namespace

DownloadSettings downloadSettingsFrom(const RecorderSettings& settings) {
  DownloadSettings d;
  d.serialKind = settings.serial;
  d.nmeaBaud = settings.nmeaBaud;
  d.downloadSpeed = settings.downloadSpeed;
  if (!settings.dataFilePath.empty()) {
    d.dataFolder = settings.dataFilePath;
  } else if (auto folder = platform::userFolder(platform::UserFolder::Data, "Quorix"); folder.ok()) {
    d.dataFolder = folder.value();
  }
  return d;
}

platform::DialogTemplate CDownloadDlg::makeTemplate() {
  platform::DialogTemplate t;
  t.resourceId = kResourceId;
  t.caption = "Download Quorix recording unit";
  t.size = QSize(206, 104);
  t.controls = {
      ControlTemplate{kIdErase, ControlKind::CheckBox, "Erase logged data after download", 0, QRect(10, 8, 160, 10)},
      ControlTemplate{kIdDownload, ControlKind::PushButton, "Download", platform::kStyleDefault, QRect(10, 24, 58, 14)},
      ControlTemplate{kIdEraseUnit, ControlKind::PushButton, "Erase Unit", 0, QRect(74, 24, 58, 14)},
      ControlTemplate{kIdFindPort, ControlKind::PushButton, "Find Port", 0, QRect(138, 24, 58, 14)},
      ControlTemplate{kIdStatus, ControlKind::Static, "", platform::kStyleBorder, QRect(10, 44, 186, 22)},
      ControlTemplate{kIdProgress, ControlKind::Progress, "", 0, QRect(10, 70, 186, 9)},
      ControlTemplate{platform::kIdCancel, ControlKind::PushButton, "Exit", 0, QRect(138, 84, 58, 14)},
  };
  return t;
}

CDownloadDlg::CDownloadDlg(CTrackApi& api, const RecorderSettings& settings, QWidget* parent)
    : platform::Dialog(makeTemplate(), parent),
      api_(api),
      sequence_(api, *this, downloadSettingsFrom(settings)),
      popup_(this),
      receiver_(api, sequence_.shared()) {
  installHandlers();
  addCommand(kIdDownload, [this] { sequence_.onDownload(); });
  addCommand(kIdEraseUnit, [this] { sequence_.onEraseUnit(); });
  addCommand(kIdFindPort, [this] { sequence_.onFindPort(); });
  addCommand(kIdErase, [this] {
    erase_ = item(kIdErase).check() != 0 ? 1 : 0;
    sequence_.erase = erase_ != 0;
  });
}

CDownloadDlg::~CDownloadDlg() {
  sequence_.onExit();
  receiver_.stop();
}

void CDownloadDlg::installHandlers() {
  setHandler(kWmNmeaLine, [this](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
    auto* it = reinterpret_cast<ReceiveItem*>(l);
    sequence_.onNmeaLine(std::string_view(reinterpret_cast<const char*>(it->bytes.data()), it->bytes.size()));
    return 0;
  });
  setHandler(kWmSirfFrame, [this](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
    auto* it = reinterpret_cast<ReceiveItem*>(l);
    if (it->type == ReceiveItem::Type::Reject) {
      sequence_.onReject(*it);
    } else {
      sequence_.onSirfFrame(it->bytes);
    }
    return 0;
  });
  setHandler(kWmUbxFrame, [this](platform::Window&, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (w == kWatchdogSignal && l == 0) {
      sequence_.onWatchdog();
      return 0;
    }
    auto* it = reinterpret_cast<ReceiveItem*>(l);
    sequence_.onUbxFrame(it->bytes);
    return 0;
  });
  setHandler(kWmStartSirfLink, [this](platform::Window&, platform::WParam, platform::LParam) -> platform::LResult {
    sequence_.onStartSirfLink();
    return 0;
  });
  setHandler(kWmDownloadFinished, [this](platform::Window&, platform::WParam w, platform::LParam) -> platform::LResult {
    sequence_.onFinished(static_cast<int>(w));
    return 0;
  });
}

bool CDownloadDlg::onInitDialog() {
  platform::Dialog::onInitDialog();
  item(kIdProgress).setRange(0, 100);
  item(kIdProgress).setPos(0);
  sequence_.erase = erase_ != 0;
  sequence_.onInit();
  return true;
}

void CDownloadDlg::doDataExchange(platform::DataExchange& dx) { dx.check(kIdErase, erase_); }

void CDownloadDlg::onCancel() {
  sequence_.onExit();
  platform::Dialog::onCancel();
}

void CDownloadDlg::onDestroy() {
  sequence_.onExit();
  platform::Dialog::onDestroy();
}

void CDownloadDlg::onTimer(int id) { sequence_.onTimer(id); }

void CDownloadDlg::status(std::string_view text) { item(kIdStatus).setText(qs(text)); }
void CDownloadDlg::progress(int percent) { item(kIdProgress).setPos(percent); }
void CDownloadDlg::beep(bool warning) { platform::beep(warning ? platform::BeepKind::Warning : platform::BeepKind::Simple); }

void CDownloadDlg::showPopup(std::string_view text, bool overParent) {
  popup_.show(qs(text), overParent ? (parentWidget() ? parentWidget()->window() : nullptr) : nullptr);
}
void CDownloadDlg::closePopup() { popup_.close(); }

void CDownloadDlg::notice(std::string_view text, std::string_view caption, int kind) {
  platform::PromptService::instance().ownMessageBox(qs(text), qs(caption), kind, this);
}

void CDownloadDlg::message(std::string_view text, std::string_view caption, DownloadIcon icon) {
  showDownloadMessage(this, text, caption, icon);
}

bool CDownloadDlg::askYesNo(std::string_view text, std::string_view caption, DownloadIcon icon) {
  return askDownloadYesNo(this, text, caption, icon);
}

std::optional<std::filesystem::path> CDownloadDlg::askSavePath(std::string_view title, std::string_view filter,
                                                               std::string_view extension,
                                                               const std::string& proposedName,
                                                               const std::filesystem::path& folder) {
  return askDownloadSavePath(this, title, filter, extension, proposedName, folder);
}

void CDownloadDlg::enableActions(bool on) {
  item(kIdDownload).enable(on);
  item(kIdEraseUnit).enable(on);
}

void CDownloadDlg::startTimer(int id, int ms) { setTimer(id, ms); }
void CDownloadDlg::stopTimer(int id) { platform::Dialog::stopTimer(id); }

void CDownloadDlg::pause(int ms, bool dispatch) {
  if (dispatch) platform::Window::dispatchPending();
  if (ms > 0) platform::Clock::sleepMs(ms);
}

void CDownloadDlg::beginWait() { waits_.push_back(std::make_unique<platform::WaitCursor>()); }
void CDownloadDlg::endWait() {
  if (!waits_.empty()) waits_.pop_back();
}

void CDownloadDlg::postStartSirfLink() { post(kWmStartSirfLink); }
void CDownloadDlg::postFinished(int code) { post(kWmDownloadFinished, static_cast<platform::WParam>(code)); }

void CDownloadDlg::startReceiver() { receiver_.start(ref()); }
void CDownloadDlg::stopReceiver() { receiver_.stop(); }

void CDownloadDlg::closeDialog(bool ok) { platform::Dialog::endDialog(ok ? platform::kIdOk : platform::kIdCancel); }

std::optional<std::string> runDownloadCommand(CTrackApi& api, RecorderSettings& settings, QWidget* parent) {
  CDownloadDlg dlg(api, settings, parent);
  dlg.portName() = settings.port;
  dlg.setEraseFlag(settings.erase);
  const int result = dlg.runModal();
  std::optional<std::string> opened;
  if (result == platform::kIdOk && dlg.filePath().size() > 2) opened = dlg.filePath();
  settings.port = dlg.portName();
  settings.erase = dlg.eraseFlag();
  platform::Settings profile = platform::Settings::currentUser(kViewerProfileKey);
  profile.writeString("5820 PORT", settings.port);
  profile.writeDword("5820 ERASE", static_cast<uint32_t>(settings.erase));
  return opened;
}

}  // namespace recorder
