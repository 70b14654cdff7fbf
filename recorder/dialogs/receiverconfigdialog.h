#pragma once
// A dialog that runs the receiver configuration: it takes the unit's replies from the reader
// thread, drives the configuration's timers and waits, and shows its notices. The viewer's and the
// companion's advanced set-ups are built on it.
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/receiverconfig.h"

namespace recorder {

class ReceiverConfigDialog : public platform::Dialog, protected ReceiverConfigShell {
 public:
  // `serialKind` and `nmeaBaud` are the settings the configuration reads and writes in place.
  ReceiverConfigDialog(platform::DialogTemplate t, CTrackApi& api, int serialKind, int& nmeaBaud,
                       QWidget* parent = nullptr);
  ~ReceiverConfigDialog() override;

  ReceiverConfig& config() { return config_; }
  bool readerEnded() const { return reader_.allEnded(); }

 protected:
  void onTimer(int id) override;
  void onDestroy() override;

  // After each reply of the unit and each timer step of the configuration.
  virtual void afterConfigStep() {}
  // The caption a notice of the configuration is shown with.
  virtual QString noticeCaption(std::string_view caption) const;

  // ReceiverConfigShell.
  void message(std::string_view text, std::string_view caption, ConfigIcon icon) override;
  void startTimer(int id, int ms) override;
  void stopTimer(int id) override;
  void pause(int ms) override;
  void startReader() override;
  void stopReader() override;
  void beginWait() override;
  void endWait() override;

  ReceiverConfig config_;

 private:
  LinkReader reader_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
};

}  // namespace recorder
