#pragma once
// The track store's services in a GUI program: its messages in the program's own message box
// (through the prompt service), its notices in the one-line wait popup, the wait cursor, the
// beep, and the load settings read from and written to the viewer's settings object.
#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/gui/waitpopup.h"
#include "recorder/dialogs/viewerappsettings.h"
#include "recorder/recorderservices.h"

namespace recorder {

class GuiRecorderServices : public RecorderServices {
 public:
  GuiRecorderServices(ViewerAppSettings& settings, QWidget* owner = nullptr);
  ~GuiRecorderServices() override;

  void setOwner(QWidget* owner);

  void showMessage(const std::string& text, const std::string& caption, MessageKind kind) override;
  void showWaitPopup(const std::string& text) override;
  void closeWaitPopup() override;
  void beginWaitCursor() override;
  void endWaitCursor() override;
  void beep() override;
  ViewerStoreSettings readStoreSettings() override { return settings_.storeSettings(); }
  void writeStoreSettings(const ViewerStoreSettings& s) override { settings_.setStoreSettings(s); }

  bool waitPopupShown() const { return popup_ && popup_->isShown(); }

 private:
  ViewerAppSettings& settings_;
  QPointer<QWidget> owner_;
  std::unique_ptr<platform::WaitPopup> popup_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
};

}  // namespace recorder
