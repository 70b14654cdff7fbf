#pragma once
// The open-action choice shown before a recording is opened: Google Earth, the street map or the
// activity report, over a period of the recording (start and end, or whole days). The pickers
// show the period in the zone of "GMTOffset"; the settings keep it in the recorder's time.
#include "platform/gui/dialog.h"
#include "recorder/dialogs/viewerappsettings.h"

namespace recorder {

class CPostDownloadActionDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 166;
  static constexpr int kIdGoogleEarth = 1104, kIdStreetMap = 1105, kIdActivityReport = 1106, kIdStartDate = 1130,
                       kIdEndDate = 1131, kIdStartTime = 1132, kIdEndTime = 1133, kIdWholeDay = 1119;
  static constexpr const char* kEndBeforeStart = "End time is earlier!  Please reset time values.";

  CPostDownloadActionDlg(ViewerAppSettings& settings, QWidget* parent = nullptr);
  ~CPostDownloadActionDlg() override;
  static platform::DialogTemplate makeTemplate();

  // What "Open" does, without the window (the unattended start takes the preset this way).
  void acceptPreset();

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  void OnWholeDay();
  void showStored();
  void showWholeDayTimes();

  ViewerAppSettings& settings_;
};

}  // namespace recorder
