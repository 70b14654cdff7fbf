/*
 * Starts and ends the program and decides what happens to a file it is asked to open. InitInstance
 * must have made the main frame before that, because openWithAction uses the frame and its store.
 * A cleared openActionFlag is a pass for one file: the caller clears it to open that file
 * directly, and openDocumentFile sets it again at once. With the flag set, a recording goes
 * through the action dialog and ends as a track window, a KML file or a report, while a map area
 * opens directly. The frame, the views and the dialogs work on the one settings object held here.
 */
#include "viewer/cnimbrelapp.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <system_error>

#include "platform/core/files.h"
#include "platform/gui/dialog.h"
#include "platform/gui/frame/doctemplate.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/promptservice.h"
#include "recorder/computerzone.h"
#include "recorder/dialogs/cnimbreldoc.h"
#include "recorder/dialogs/cpostdownloadactiondlg.h"
#include "viewer/cchildframe.h"
#include "viewer/cmainframe.h"
#include "viewer/cnimbrelview.h"
#include "viewer/openedfile.h"
#include "viewer/viewerresources.h"

namespace viewer {

namespace {

// The first application object made; instance() gives null before that and after its destructor.
CNimbrelApp* g_app = nullptr;

// The about box (dialog 100).
class CAboutDlg : public platform::Dialog {
 public:
  explicit CAboutDlg(QWidget* parent) : platform::Dialog(makeTemplate(), parent) {}
  // Static because the base class needs the template before this object exists.
  static platform::DialogTemplate makeTemplate() {
    platform::DialogTemplate t;
    t.resourceId = 100;
    t.caption = "About Quorix";
    t.size = QSize(180, 56);
    t.controls = {
        {platform::kIdStatic, platform::ControlKind::Icon, "", 0, QRect(10, 10, 20, 20)},
        {platform::kIdStatic, platform::ControlKind::Static, "Quorix Version 2007", 0, QRect(40, 14, 120, 10)},
        {platform::kIdOk, platform::ControlKind::PushButton, "Close", platform::kStyleDefault, QRect(120, 36, 50, 14)},
    };
    return t;
  }
};

}  // namespace

// settings_ is declared before services_, so it already exists when services_ is given it.
CNimbrelApp::CNimbrelApp()
    : platform::Application(QStringLiteral("Quorix")), services_(settings_), instance_(kInstanceName) {
  if (!g_app) g_app = this;
  for (const auto& [id, text] : strings()) setString(id, QString::fromUtf8(text));
  addCommand(platform::cmd::kAppAbout, [this] { OnAppAbout(); });
}

// The frame object outlives the closing of the documents, because a view's onDestroy asks frame()
// for the status bar. The frame's own destructor then saves its settings while settings_ still
// exists. frame_ is null when the start ended early.
CNimbrelApp::~CNimbrelApp() {
  if (frame_) frame_->destroyWindow();
  for (const auto& t : documentTemplates()) t->closeAllDocuments();
  frame_.reset();
  if (g_app == this) g_app = nullptr;
}

CNimbrelApp* CNimbrelApp::instance() { return g_app; }

std::filesystem::path CNimbrelApp::dataFolder() const {
  // Without a user folder the system's temporary folder is used, so the paths built on this one
  // still have a base.
  auto folder = platform::userFolder(platform::UserFolder::Data, "Quorix");
  return folder ? *folder : std::filesystem::temp_directory_path();
}

std::filesystem::path CNimbrelApp::trackingDataFolder() const { return dataFolder() / "My Tracking Data"; }
std::filesystem::path CNimbrelApp::areaFolder() const { return dataFolder() / "Area"; }
std::filesystem::path CNimbrelApp::realTimeAreaPath() const {
  return dataFolder() / recorder::CNimbrelDoc::kRealTimeFileName;
}

QWidget* CNimbrelApp::mainWindow() const { return frame_.get(); }

bool CNimbrelApp::InitInstance(const QStringList& arguments) {
  // One running copy per user: a second start says so and ends before any window exists.
  if (!instance_.acquire()) {
    // A lock that cannot be made at all is said as what it is.
    platform::PromptService::instance().messageBox(instance_.error().isEmpty() ? QString(kAlreadyRunning) : instance_.error(),
                                                   "Quorix", platform::MessageIcon::None, platform::MessageButtons::Ok);
    // ExitInstance will find the lock not held and leave the running copy's profile alone.
    return false;
  }
  started_ = true;
  setRegistryKey(QStringLiteral("Tervalume Systems, Inc."));
  loadStdProfileSettings(4);
  // The real-time position file is opened by a command of its own and stays out of the recent
  // files.
  recentFiles()->setExclusion([](const QString& p) { return recorder::CNimbrelDoc::isRealTimeAreaFile(p); });

  settings_.actionStart = settings_.actionEnd = 0;
  settings_.openMode = recorder::ViewerAppSettings::kOpenNormal;
  // The data folder is made when missing (a failure is no reason not to start).
  std::error_code ec;
  std::filesystem::create_directories(trackingDataFolder(), ec);
  settings_.loadProfile(profile(QStringLiteral("Settings")), trackingDataFolder().string());
  // Set after the profile is read, so that a file on the command line gets the action choice
  // whatever was loaded.
  settings_.openActionFlag = 1;

  platform::DocumentTemplate::Parts parts;
  parts.resourceId = kDocumentMenuId;
  parts.menu = documentMenu();
  parts.icon = trackIcon();
  parts.maximized = true;
  parts.fileFilter = QStringLiteral("QRV Files (*.qrv)|*.qrv|FLT Files (*.flt)|*.flt|DAT Files (*.dat)|*.dat|Area Files (*.are)|*.are|");
  parts.makeDocument = [this] { return std::make_unique<recorder::CNimbrelDoc>(*this); };
  parts.makeView = [this] { return new CNimbrelView(*this); };
  parts.makeFrame = [] { return new CChildFrame(); };
  addDocumentTemplate(std::make_unique<platform::DocumentTemplate>(std::move(parts)));

  frame_ = std::make_unique<CMainFrame>(*this);
  setMainFrame(frame_.get());
  // services_ was built before there was a window; it gets its owner here, ahead of OnCreate and
  // the command line.
  services_.setOwner(frame_.get());
  if (!frame_->OnCreate()) return false;

  // Whatever becomes of the file named (a track window, Google Earth, the report, a cancelled
  // choice, a file that cannot be read and was said so), the program runs on: ending here would
  // take down the frame, and with it the Google Earth file just handed over.
  processCommandLine(arguments, 3);
  // Called after the command line's file has been handled, so the action dialog for that file
  // comes before this call.
  frame_->show();
  frame_->updateCommandUi();
  return true;
}

int CNimbrelApp::ExitInstance() {
  if (instance_.held()) {
    // Saved before the lock is released, so a copy started right after this cannot read a
    // half-written profile.
    settings_.saveProfile(profile(QStringLiteral("Settings")));
    saveStdProfileSettings();
    instance_.release();
  }
  return 0;
}

platform::Document* CNimbrelApp::OpenDocumentFile(const std::string& path) {
  return openDocumentFile(QString::fromStdString(path));
}

platform::Document* CNimbrelApp::openDocumentFile(const QString& path) {
  if (!settings_.openActionFlag) {
    // Set back before the open, so that the pass covers this one file and a later open asks again.
    settings_.openActionFlag = 1;
    return platform::Application::openDocumentFile(path);
  }
  return openWithAction(path);
}

bool CNimbrelApp::askOpenAction() {
  recorder::CPostDownloadActionDlg dlg(settings_, frame_.get());
  const char* unattended = std::getenv(kUnattendedVariable);
  // Unset, empty and "0" all mean that someone is there to ask; "1", for example, takes the
  // preset.
  if (unattended && *unattended && std::string(unattended) != "0") {
    dlg.acceptPreset();
    return true;
  }
  return dlg.runModal() == platform::kIdOk;
}

// Null does not mean failure here: it is also returned after a KML file or a report, since no
// track window exists then.
platform::Document* CNimbrelApp::openWithAction(const QString& path) {
  const std::string file = path.toStdString();
  recorder::CTrackApi& store = frame_->store();
  auto& prompts = platform::PromptService::instance();
  // Only a recording has a period to choose: anything else is said once, or (a map area) opens.
  const OpenedFile opened = OpenedFile::inspect(file, store);
  switch (opened.kind) {
    case OpenedFile::Kind::Unreadable:
      prompts.messageBox(QStringLiteral("The file \"%1\" cannot be opened.\r\n%2").arg(path, QString::fromStdString(opened.why)),
                         "Quorix", platform::MessageIcon::Warning, platform::MessageButtons::Ok, frame_.get());
      return nullptr;
    case OpenedFile::Kind::NoPoints:
      prompts.messageBox(QStringLiteral("The file \"%1\" holds neither track points nor a map area.").arg(path), "Quorix",
                         platform::MessageIcon::Warning, platform::MessageButtons::Ok, frame_.get());
      return nullptr;
    // The base class is called by name; the override would lead back here with the flag set and
    // never end.
    case OpenedFile::Kind::Area: return platform::Application::openDocumentFile(path);
    case OpenedFile::Kind::Track: break;
  }
  // The period is shown in the zone a load would use, so the computer's zone is asked now.
  if (settings_.ifUseComputerTime) settings_.gmtOffset = recorder::computerZoneHours();
  // The whole recording is the proposal. The chosen period is read back from the same two fields
  // after the dialog.
  settings_.actionStart = opened.start;
  settings_.actionEnd = opened.end;
  if (!askOpenAction()) return nullptr;

  const int action = settings_.downloadAction;
  // Action 0 is the KML file and 2 the report; other values open a track window.
  if (action != 0 && action != 2) return platform::Application::openDocumentFile(path);

  // Empties the store that inspect was given, so that the writers find the chosen period alone.
  store.FreeAll();
  const int count = frame_->LoadReportTrack(file, settings_.actionStart, settings_.actionEnd);
  // Takes in both a count of 0 and the -1 that LoadReportTrack can give.
  if (count <= 0) {
    // Nothing to write: say so rather than write an empty file.
    platform::PromptService::instance().messageBox(kNoDataInPeriod, "Quorix", platform::MessageIcon::Information,
                                                   platform::MessageButtons::Ok, frame_.get());
  } else if (action == 0) {
    frame_->WriteKml(file, settings_.actionStart, settings_.actionEnd);
  } else {
    frame_->WriteActivityReport(file, settings_.actionStart, settings_.actionEnd);
  }
  store.FreeAll();
  // The platform's open is not called on this path, so the file is listed here. The full path
  // still finds it from another working folder.
  addToRecentFileList(QFileInfo(path).absoluteFilePath());
  return nullptr;
}

int CNimbrelApp::DoPrintDialog(platform::PageOrientation orientation) {
  platform::PrinterSelection& selection = platform::PrinterSelection::instance();
  selection.refresh();
  // A copy is changed, so it must be handed back before the dialog opens. The refresh comes first
  // so that the copy starts from the current printer settings.
  platform::PrinterSettings s = selection.settings();
  s.orientation = orientation;
  selection.setSettings(s);
  return selection.printDialog(frame_.get()) ? platform::kIdOk : platform::kIdCancel;
}

void CNimbrelApp::OnAppAbout() {
  CAboutDlg dlg(frame_.get());
  dlg.runModal();
}

}  // namespace viewer
