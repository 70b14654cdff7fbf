/*
 * Serves the track store's requests for messages, waits and beeps by passing them to the
 * platform's prompt, popup, cursor and sound code.
 */
#include "companion/companionservices.h"

#include "companion/companiontext.h"
#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"

namespace companion {

CompanionServices::CompanionServices(QWidget* owner) : owner_(owner), popup_(owner) {}

CompanionServices::~CompanionServices() = default;

void CompanionServices::showMessage(const std::string& text, const std::string& caption, MessageKind kind) {
  // An empty caption falls back to the program's own, and a kind other than Warning gets the
  // information icon.
  platform::PromptService::instance().messageBox(
      QString::fromStdString(text), QString::fromStdString(caption.empty() ? text::kCaption183 : caption),
      kind == MessageKind::Warning ? platform::MessageIcon::Warning : platform::MessageIcon::Information,
      platform::MessageButtons::Ok, owner_);
}

void CompanionServices::showWaitPopup(const std::string& text) { popup_.show(QString::fromStdString(text), owner_); }

void CompanionServices::closeWaitPopup() { popup_.close(); }

void CompanionServices::beginWaitCursor() { cursors_.push_back(std::make_unique<platform::WaitCursor>()); }

void CompanionServices::endWaitCursor() {
  // Waits nest: two begins need two ends before the last cursor object goes, and an end without a
  // begin does nothing.
  if (!cursors_.empty()) cursors_.pop_back();
}

void CompanionServices::beep() { platform::beep(platform::BeepKind::Warning); }

}  // namespace companion
