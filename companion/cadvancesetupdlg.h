#pragma once
// The companion's advanced setup: the NMEA speed of a USB unit (4800 or 9600), the device port
// chosen by hand, and where Google Earth is. A shell over the recorder's receiver configuration
// (which opens the port on its own track store, listens for the unit, reads its acknowledgements
// and gives a silent unit up) that writes "BAUDRATE", the device baud and "5.X PORT" into the
// sheet.
#include <QObject>

#include <memory>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/receiverconfig.h"

namespace companion {

class CTrackingSheet;

class CAdvanceSetupDlg : public platform::Dialog, private recorder::ReceiverConfigShell {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 138;
  static constexpr int kIdSet4800 = 1003, kIdSet9600 = 1018, kIdBaudText = 1082, kIdPortList = 1083,
                       kIdBrowse = 1054;

  CAdvanceSetupDlg(recorder::CTrackApi& api, CTrackingSheet& sheet, QWidget* parent = nullptr);
  ~CAdvanceSetupDlg() override;
  static platform::DialogTemplate makeTemplate();

  recorder::ReceiverConfig& config() { return config_; }
  bool readerEnded() const { return reader_.allEnded(); }
  // Lists the ports that can be opened now (what opening the drop-down list does).
  void OnPortDropDown();

 protected:
  bool onInitDialog() override;
  void onTimer(int id) override;
  void onDestroy() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // recorder::ReceiverConfigShell.
  void message(std::string_view text, std::string_view caption, recorder::ConfigIcon icon) override;
  void startTimer(int id, int ms) override;
  void stopTimer(int id) override;
  void pause(int ms) override;
  void startReader() override;
  void stopReader() override;
  void beginWait() override;
  void endWait() override;

  void OnPortCloseUp();
  // The unit's speed as the configuration left it, into the sheet.
  void syncSheet();

  CTrackingSheet& sheet_;
  recorder::ReceiverConfig config_;
  recorder::LinkReader reader_;
  std::vector<std::unique_ptr<platform::WaitCursor>> waits_;
};

}  // namespace companion
