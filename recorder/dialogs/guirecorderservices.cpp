#include "recorder/dialogs/guirecorderservices.h"

#include <QString>

#include "platform/gui/beep.h"
#include "platform/gui/promptservice.h"

namespace recorder {

GuiRecorderServices::GuiRecorderServices(ViewerAppSettings& settings, QWidget* owner)
    : settings_(settings), owner_(owner) {}

GuiRecorderServices::~GuiRecorderServices() = default;

void GuiRecorderServices::setOwner(QWidget* owner) {
  owner_ = owner;
  popup_.reset();
}

void GuiRecorderServices::showMessage(const std::string& text, const std::string& caption, MessageKind kind) {
  platform::PromptService::instance().ownMessageBox(QString::fromStdString(text), QString::fromStdString(caption),
                                                    kind == MessageKind::Warning ? 0 : 1, owner_.data());
}

void GuiRecorderServices::showWaitPopup(const std::string& text) {
  if (!popup_) popup_ = std::make_unique<platform::WaitPopup>(owner_.data());
  popup_->show(QString::fromStdString(text), owner_.data());
}

void GuiRecorderServices::closeWaitPopup() {
  if (popup_) popup_->close();
}

void GuiRecorderServices::beginWaitCursor() { waits_.push_back(std::make_unique<platform::WaitCursor>()); }

void GuiRecorderServices::endWaitCursor() {
  if (!waits_.empty()) waits_.pop_back();
}

void GuiRecorderServices::beep() { platform::beep(platform::BeepKind::Warning); }

}  // namespace recorder
