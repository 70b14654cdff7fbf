#pragma once
// The viewer's application object: the program's start and end, every setting (one
// ViewerSettings), the single running copy ("Tracevane"), the document template of the track
// windows, and what opening a file does: with the open-action flag set, the open-action choice
// first (the street map opens a track window; Google Earth and the activity report load the chosen
// period into the main frame's store and hand it to their writer).
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/app/singleinstance.h"
#include "platform/gui/frame/application.h"
#include "platform/gui/print/printersettings.h"
#include "recorder/dialogs/guirecorderservices.h"
#include "recorder/dialogs/viewerhost.h"
#include "viewer/viewersettings.h"

namespace viewer {

class CMainFrame;

class CNimbrelApp : public platform::Application, public recorder::ViewerHost {
 public:
  static constexpr const char* kInstanceName = "Tracevane";
  static constexpr const char* kAlreadyRunning = "An instance of this program is already running.";
  static constexpr const char* kNoDataInPeriod = "There is no data in the chosen period.";
  // With this set in the environment (a start by a script, nobody at the screen), the open-action
  // choice takes its preset instead of asking.
  static constexpr const char* kUnattendedVariable = "QUORIX_ACCEPT_ACTION";

  CNimbrelApp();
  ~CNimbrelApp() override;

  static CNimbrelApp* instance();

  // The start, in order; false ends the program at once.
  bool InitInstance(const QStringList& arguments);
  // The end: the profile written back (only by the running copy), the lock released. The exit code.
  int ExitInstance();

  // Every way of opening a file arrives here.
  platform::Document* openDocumentFile(const QString& path) override;
  // The print dialog with the page turned to `orientation`: kIdOk or kIdCancel.
  int DoPrintDialog(platform::PageOrientation orientation);
  void OnAppAbout();

  ViewerSettings& settings() { return settings_; }
  CMainFrame* frame() const { return frame_.get(); }
  bool holdsInstance() const { return instance_.held(); }

  // The per-user data folder and what lives in it.
  std::filesystem::path dataFolder() const;
  std::filesystem::path trackingDataFolder() const;  // "My Tracking Data"
  std::filesystem::path areaFolder() const;          // "Area"

  // recorder::ViewerHost
  recorder::ViewerAppSettings& appSettings() override { return settings_; }
  platform::Document* OpenDocumentFile(const std::string& path) override;
  std::filesystem::path realTimeAreaPath() const override;
  QWidget* mainWindow() const override;
  recorder::RecorderServices& recorderServices() override { return services_; }

 private:
  platform::Document* openWithAction(const QString& path);
  bool askOpenAction();

  ViewerSettings settings_;
  recorder::GuiRecorderServices services_;
  platform::SingleInstance instance_;
  std::unique_ptr<CMainFrame> frame_;
  bool started_ = false;
};

}  // namespace viewer
