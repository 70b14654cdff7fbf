#pragma once
// The companion's advanced setup: the NMEA speed of a USB unit (4800 or 9600), the device port
// chosen by hand, and where Google Earth is. A shell over the recorder's receiver configuration
// (which opens the port on its own track store, listens for the unit, reads its acknowledgements
// and gives a silent unit up) that writes "BAUDRATE", the device baud and "5.X PORT" into the
// sheet.
#include <QObject>

#include "recorder/ctrackapi.h"
#include "recorder/dialogs/receiverconfigdialog.h"

namespace companion {

class CTrackingSheet;

class CAdvanceSetupDlg : public recorder::ReceiverConfigDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 138;
  static constexpr int kIdSet4800 = 1003, kIdSet9600 = 1018, kIdBaudText = 1082, kIdPortList = 1083,
                       kIdBrowse = 1054;

  CAdvanceSetupDlg(recorder::CTrackApi& api, CTrackingSheet& sheet, QWidget* parent = nullptr);
  ~CAdvanceSetupDlg() override;
  static platform::DialogTemplate makeTemplate();

  // Lists the ports that can be opened now (what opening the drop-down list does).
  void OnPortDropDown();

 protected:
  bool onInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The unit's speed as the configuration left it, into the sheet.
  void afterConfigStep() override;
  // The configuration names the viewer in its notices; here they are the companion's.
  QString noticeCaption(std::string_view caption) const override;

 private:
  void OnPortCloseUp();

  CTrackingSheet& sheet_;
};

}  // namespace companion
