/*
 * Runs the program from the instance lock to the exit code. InitInstance does the whole job, the
 * modal sheet included, so run ignores its result and takes the code from ExitInstance: 1 after a
 * refused second start or a failed save, else 0.
 */
#include "companion/ctrackingapp.h"

#include <QtDebug>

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

CTrackingApp::CTrackingApp() = default;

CTrackingApp::~CTrackingApp() = default;

int CTrackingApp::run() {
  InitInstance();
  return ExitInstance();
}

bool CTrackingApp::InitInstance() {
  instance_ = std::make_unique<platform::SingleInstance>(text::kCaption183);
  if (!instance_->acquire()) {
    // A failed acquire with no error text means that another instance holds the lock; with a text,
    // the lock itself could not be made.
    if (instance_->error().isEmpty()) {
      instance_.reset();
      notice(text::kAlreadyRunning107, platform::MessageIcon::Warning);
      exitCode_ = 1;
      return false;
    }
    // No lock could be made at all (no runtime folder): the program runs without one.
    qWarning("Meridane: %s", qPrintable(instance_->error()));
  }
  CTrackingSheet sheet(QString(text::kCaption183).left(40));
  // The settings must be in place before runModal, because the sheet builds its device link from
  // them when its window is set up.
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
