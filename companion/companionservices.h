#pragma once
// What the companion's track store needs of the program: messages through the prompt service,
// the one-line wait popup (the companion's template 135 is the same 190 by 30 box) and the wait
// cursor. The viewer's store settings are not the companion's: they stay in memory.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/gui/waitpopup.h"
#include "recorder/recorderservices.h"

namespace companion {

class CompanionServices : public recorder::RecorderServices {
 public:
  explicit CompanionServices(QWidget* owner = nullptr);
  ~CompanionServices() override;

  void setOwner(QWidget* owner) { owner_ = owner; }
  platform::WaitPopup& waitPopup() { return popup_; }

  void showMessage(const std::string& text, const std::string& caption, MessageKind kind) override;
  void showWaitPopup(const std::string& text) override;
  void closeWaitPopup() override;
  void beginWaitCursor() override;
  void endWaitCursor() override;
  void beep() override;
  recorder::ViewerStoreSettings readStoreSettings() override { return storeSettings_; }
  void writeStoreSettings(const recorder::ViewerStoreSettings& s) override { storeSettings_ = s; }

 private:
  QPointer<QWidget> owner_;
  platform::WaitPopup popup_;
  std::vector<std::unique_ptr<platform::WaitCursor>> cursors_;
  recorder::ViewerStoreSettings storeSettings_;
};

}  // namespace companion
