#pragma once
// The advanced set-up: the Google Earth path, a manual port choice, the load filters, and the
// receiver operations of ReceiverConfig (NMEA speed of a USB unit; sampling rate, power saving
// and factory settings of a mini tracker).
#include <map>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/receiverconfigdialog.h"
#include "recorder/dialogs/recordersettings.h"

namespace recorder {

class CAdvanceSetupDlg : public ReceiverConfigDialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 163;
  static constexpr int kIdBrowse = 1122, kIdPortList = 1121, kIdPortLabel = 1157, kIdDisableFilters = 1147,
                       kIdMaxSpeed = 1142, kIdMaxAlt = 1143, kIdMinAlt = 1144, kIdMinSegment = 1145,
                       kIdMaxDistance = 1146, kIdMaxAltShift = 1129, kIdSamplingRate = 1024, kIdSetRate = 1148,
                       kIdPowerSaving = 1152, kIdRestore = 1151, kIdBaudText = 1118, kIdSet4800 = 1092,
                       kIdSet9600 = 1117, kIdMiniGroup = 1153, kIdRateLabel = 1154, kIdRateUnit = 1155,
                       kIdUsbGroup = 1156;

  // `settings` are the viewer's settings, read and written in place.
  CAdvanceSetupDlg(CTrackApi& api, RecorderSettings& settings, QWidget* parent = nullptr);
  ~CAdvanceSetupDlg() override;
  static platform::DialogTemplate makeTemplate();

  std::string& portName() { return config_.portName; }

  void applyFilterSettings();

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onCloseBox() override;

 private:
  void onDisableFilters();
  void onPortCloseUp();
  void onBrowseGoogleEarth();
  bool askYesNo(const QString& text, platform::MessageIcon icon);

  CTrackApi& api_;
  RecorderSettings& settings_;
  std::map<int, QString> shownFilters_;  // the text each filter box was given at the start
};

// The Google Earth browse of the advanced set-up: asks for the program and writes its path as
// "GOOGLEEARTH.EXE" under the settings key `settingsKey` (each program keeps it under its own).

// The viewer's command: the dialog on a temporary track store, showing the unit's port ("5820
// PORT"); a port chosen there is stored.
int runAdvancedSetup(RecorderSettings& settings, QWidget* parent = nullptr);

}  // namespace recorder
