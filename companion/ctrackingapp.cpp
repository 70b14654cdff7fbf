#include "companion/ctrackingapp.h"

#include "companion/companiontext.h"
#include "platform/core/numbers.h"
#include "platform/gui/promptservice.h"

namespace companion {

namespace {

void notice(const std::string& textIn, platform::MessageIcon icon) {
  platform::PromptService::instance().messageBox(QString::fromStdString(textIn), text::kCaption183, icon,
                                                 platform::MessageButtons::Ok);
}

}  // namespace

CTrackingApp::CTrackingApp(AppServices services) : services_(std::move(services)) {}

CTrackingApp::~CTrackingApp() = default;

int CTrackingApp::run() {
  InitInstance();
  return ExitInstance();
}

bool CTrackingApp::InitInstance() {
  if (services_.acquireInstance) {
    instance_ = services_.acquireInstance("Meridane");
    if (!instance_) {
      notice(text::kAlreadyRunning107, platform::MessageIcon::Warning);
      exitCode_ = 1;
      return false;
    }
  }
  CTrackingSheet sheet(QString(text::kCaption183).left(40));
  sheet.setBrowserLauncher(services_.browser);
  sheet.settings.load();
  sheet.runModal();
  const platform::Status saved = sheet.settings.save();
  if (!saved.ok()) {
    notice(platform::cformat(text::kSettingsNotSaved, saved.message().c_str()), platform::MessageIcon::Warning);
    exitCode_ = 1;
  }
  return false;  // the program ends when the sheet has closed
}

int CTrackingApp::ExitInstance() {
  instance_.reset();
  return exitCode_;
}

}  // namespace companion
