/*
 * Turns a recording into a KML file in the program's private folder and hands that file to a
 * viewer program. WriteKml runs in a fixed order: check for points, delete earlier KML files, name
 * the new file, write it, look for a program, start it. FindGoogleEarth serves both the export and
 * RefreshGoogleEarth, which calls it with the questions turned off. The kept path links successive
 * exports: a later deletion uses it to give a running Google Earth the same document again, now
 * empty.
 */
#include "viewer/common/googleearth.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QProcess>
#include <QUrl>

#include <mutex>

#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/dialogs/googleearthpath.h"
#include "viewer/common/logopicture.h"
#include "viewer/common/sinkstream.h"

namespace viewer {

namespace {

std::mutex probeMutex;
std::function<bool()> probeOverride;

// Needs output as well as a normal exit, because xdg-mime can succeed and print nothing when no
// default is set. A program that cannot be started also ends in false, through waitForFinished.
bool queryDesktop() {
  QProcess p;
  p.setProgram(QStringLiteral("xdg-mime"));
  p.setArguments({QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kKmlMimeType)});
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  if (!p.waitForFinished(10000)) {
    // The kill and the second, shorter wait bound a hanging query at about eleven seconds, during
    // which the caller is blocked.
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
         !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool DesktopHasKmlHandler() {
  std::function<bool()> probe;
  {
    // The probe is copied under the lock and called after its release, so a probe may itself call
    // SetKmlHandlerProbe without deadlock and a slow desktop query does not hold the mutex.
    std::lock_guard lock(probeMutex);
    probe = probeOverride;
  }
  return probe ? probe() : queryDesktop();
}

void SetKmlHandlerProbe(std::function<bool()> probe) {
  std::lock_guard lock(probeMutex);
  probeOverride = std::move(probe);
}

std::optional<QString> FindGoogleEarth(QWidget* owner, const std::string& settingsKey, bool ask) {
  if (auto stored = platform::Settings::currentUser(settingsKey).readString(kGoogleEarthValue)) {
    const QString path = QString::fromStdString(*stored).trimmed();
    // A stored path that cannot be run is passed over but left in the settings, and the search
    // goes on to the desktop's handler.
    if (recorder::isRunnableProgram(path)) return path;
  }
  if (DesktopHasKmlHandler()) return QStringLiteral("xdg-open");
  if (!ask) return std::nullopt;
  auto& prompts = platform::PromptService::instance();
  const int answer = prompts.messageBox(
      QStringLiteral("Could not locate Google Earth!\r\nIf you have already installed Google Earth, click Yes to "
                     "find it manually.  Otherwise click No."),
      QStringLiteral("Google Earth not found"), platform::MessageIcon::Warning, platform::MessageButtons::YesNo,
      owner);
  if (answer == platform::kIdYes) return recorder::BrowseAndStoreGoogleEarth(owner, settingsKey);
  if (prompts.messageBox(QStringLiteral("Click Yes if you want to download Google Earth now."),
                         QStringLiteral("Download Google Earth"), platform::MessageIcon::Error,
                         platform::MessageButtons::YesNo, owner) == platform::kIdYes) {
    const platform::Status s =
        platform::Launcher::instance().open(platform::ProgramKind::Browser, QString::fromLatin1(kGoogleEarthDownloadPage));
    if (!s) {
      prompts.messageBox(QStringLiteral("The web browser could not be started.\r\n%1")
                             .arg(QString::fromStdString(s.message())),
                         QStringLiteral("Download Google Earth"), platform::MessageIcon::Warning,
                         platform::MessageButtons::Ok, owner);
    }
  }
  // Reached even after the download page has opened: there is still no program to start, so
  // WriteKml reports NotFound.
  return std::nullopt;
}

// The values are positional and follow the member order of GoogleEarthSetup. The frame and the
// view both name "Quorix", so by default they share one KmlFolder, and deleting temporary files
// through one also deletes the KML files of the other.
GoogleEarthSetup GoogleEarthSetup::frame() {
  return {KmlForm::frame(), kViewerGoogleEarthKey, "Quorix", true,
          QStringLiteral(" Generating activity report.  Please wait... ")};
}

GoogleEarthSetup GoogleEarthSetup::view() {
  return {KmlForm::view(), kViewerGoogleEarthKey, "Quorix", false,
          QStringLiteral(" Generating activity report.  Please wait... ")};
}

GoogleEarthSetup GoogleEarthSetup::companion() {
  return {KmlForm::companion(), kCompanionGoogleEarthKey, "Meridane", false,
          QStringLiteral(" Generating Google Earth track.  Please wait... ")};
}

// folder_ is chosen from setup_.program, not from the moved-from parameter, which relies on setup_
// being declared before folder_. A folder passed in is borrowed and must outlive this object,
// whose destructor still uses it.
GoogleEarthExport::GoogleEarthExport(GoogleEarthSetup setup, KmlFolder* folder)
    : setup_(std::move(setup)), folder_(folder ? folder : &KmlFolder::forProgram(setup_.program)) {}

GoogleEarthExport::~GoogleEarthExport() { DeleteTempKmlFiles(); }

void GoogleEarthExport::tell(QWidget* owner, const QString& text) {
  platform::PromptService::instance().messageBox(text, QStringLiteral("Google Earth"), platform::MessageIcon::Warning,
                                                 platform::MessageButtons::Ok, owner);
}

std::string GoogleEarthExport::logoUrl() {
  if (!setup_.form.logoOverlay) return {};
  auto path = folder_->pathFor("logo.png");
  if (!path) return {};
  // A logo this folder already wrote is reused, so later exports do not write the picture again
  // while it stays in place.
  if (!folder_->isOwnFile(*path)) {
    const QByteArray png = LogoPng();
    const platform::Status s = folder_->writeFile("logo.png", [&](const KmlFolder::Sink& sink) {
      return sink(std::string_view(png.constData(), static_cast<size_t>(png.size())))
                 ? platform::Status()
                 : platform::Status::failure("Cannot write the logo picture.");
    });
    if (!s) return {};  // no overlay, as when the picture is missing
  }
  return QUrl::fromLocalFile(QString::fromStdString(path->string())).toString(QUrl::FullyEncoded).toStdString();
}

KmlOutcome GoogleEarthExport::WriteKml(QWidget* owner, const recorder::CTrackApi& store, const KmlSettings& settings) {
  lastError_.clear();
  // Checked before the deletion, so a recording without points leaves the files of the previous
  // export in place.
  if (store.GetPointCount(0) <= 0) {
    lastError_ = "The recording holds no track points.";
    tell(owner, QStringLiteral("There are no track points to show in Google Earth."));
    return KmlOutcome::NoPoints;
  }
  // For the frame, keptPath_ still holds the previous export's path here, so it is the old
  // document that gets emptied, before the new name replaces it.
  DeleteTempKmlFiles();

  const std::string name = KmlFileName(KmlDateNumber(store));
  auto path = folder_->pathFor(name);
  if (!path) {
    lastError_ = path.error().message;
    tell(owner, QStringLiteral("The Google Earth file could not be written.\r\n%1").arg(QString::fromStdString(lastError_)));
    return KmlOutcome::WriteFailed;
  }
  if (setup_.keepsPath) keptPath_ = path->string();

  // The file first: a Google Earth that cannot be found or cannot show it leaves the user a file
  // to open by other means, and the user is told where it is.
  const std::string logo = logoUrl();
  // Declared outside the block, which ends the popup and the wait cursor before any message box
  // below can appear.
  platform::Status written;
  {
    platform::WaitPopup popup(owner);
    popup.show(setup_.popupText, owner);
    QCoreApplication::processEvents();  // once, so the popup shows; nothing repaints while writing
    platform::WaitCursor wait;
    written = folder_->writeFile(name, [&](const KmlFolder::Sink& sink) {
      SinkStream out(sink);
      // The qualifier picks the free function; plain WriteKml would find the member instead.
      return viewer::WriteKml(out, store, settings, setup_.form, logo);
    });
  }
  if (!written) {
    lastError_ = written.message();
    tell(owner, QStringLiteral("The Google Earth file could not be written.\r\n%1").arg(QString::fromStdString(lastError_)));
    return KmlOutcome::WriteFailed;
  }
  lastPath_ = path->string();
  const QString file = QString::fromStdString(lastPath_);

  const auto program = FindGoogleEarth(owner, setup_.settingsKey);
  if (!program) {
    lastError_ = "No program to show the Google Earth file was found.";
    tell(owner, QStringLiteral("The Google Earth file was written to \"%1\", but no program to show it was found.").arg(file));
    return KmlOutcome::NotFound;
  }
  // The callback does not depend on the owner or this export still existing: the QPointer turns
  // null with its widget, and tell is static, so this is not captured. A failure reported that way
  // therefore does not reach lastError_.
  const QPointer<QWidget> parent(owner);
  const platform::Status started = platform::Launcher::instance().start(
      platform::ProgramKind::GoogleEarth, *program, {file}, [parent, file](const std::string& why) {
        tell(parent, QStringLiteral("The Google Earth file was written to \"%1\", but Google Earth could not show it.\r\n%2")
                         .arg(file, QString::fromStdString(why)));
      });
  if (!started) {
    lastError_ = started.message();
    tell(owner, QStringLiteral("The Google Earth file was written to \"%1\", but Google Earth could not be started.\r\n%2")
                    .arg(file, QString::fromStdString(lastError_)));
    return KmlOutcome::LaunchFailed;
  }
  return KmlOutcome::Opened;
}

void GoogleEarthExport::DeleteTempKmlFiles() {
  // Deletion comes first: the refresh writes an empty document under the kept name, which the
  // deletion would otherwise remove again as one of the folder's own files.
  folder_->deleteOwnKmlFiles();
  if (setup_.keepsPath && !keptPath_.empty()) RefreshGoogleEarth();
}

void GoogleEarthExport::RefreshGoogleEarth() {
  if (keptPath_.empty()) return;
  // Without a running Google Earth there is nothing to empty, and going on would start the
  // program.
  if (!platform::Launcher::instance().isRunning(platform::ProgramKind::GoogleEarth)) return;
  const auto program = FindGoogleEarth(nullptr, setup_.settingsKey, false);
  if (!program) return;
  const std::string name = std::filesystem::path(keptPath_).filename().string();
  const platform::Status s = folder_->writeFile(name, [](const KmlFolder::Sink& sink) {
    const bool ok = sink("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n"
                         "</kml>\r\n");
    return ok ? platform::Status() : platform::Status::failure("Cannot write the empty document.");
  });
  if (!s) return;
  platform::Launcher::instance().start(platform::ProgramKind::GoogleEarth, *program, {QString::fromStdString(keptPath_)});
}

}  // namespace viewer
