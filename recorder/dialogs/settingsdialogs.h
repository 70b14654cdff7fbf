#pragma once
// The viewer's small settings dialogs: the print title and its font, the track colours by speed,
// the time zone and clock format, and the display unit. Each reads and writes the viewer's
// settings directly or exchanges a few values with its caller, as its comment says.
#include <string>

#include "platform/draw/gdiobjects.h"
#include "platform/gui/dialog.h"
#include "recorder/dialogs/viewerappsettings.h"

namespace recorder {

// The title printed above the map and its font. The caller presets both and takes them back
// after OK; Select Font changes the caller's font in place (a cancelled font choice keeps it).
class CPrintTitleDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 145;
  static constexpr int kIdTitle = 1036, kIdSelectFont = 1037;

  CPrintTitleDlg(platform::Font* font, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  std::string title;

 protected:
  void doDataExchange(platform::DataExchange& dx) override { dx.text(kIdTitle, title); }

 private:
  void OnSelectFont();
  platform::Font* font_;
};

// The track colour (and, with colour by speed, the colours below and above two speed limits,
// typed in the display unit). The caller sets the two unit texts; OK stores the settings.
class CTrackColorDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 131;
  static constexpr int kIdTrackColor = 1022, kIdEnableSpeedColor = 1000, kIdLowLabel = 1023, kIdLowLimit = 1024,
                       kIdLowUnit = 1016, kIdLowColorLabel = 1028, kIdLowColor = 1026, kIdHiLabel = 1029,
                       kIdHiLimit = 1025, kIdHiUnit = 1017, kIdHiColorLabel = 1030, kIdHiColor = 1027;

  CTrackColorDlg(ViewerAppSettings& settings, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  std::string lowUnit;
  std::string hiUnit;

 protected:
  bool onInitDialog() override;
  void onOK() override;

 private:
  void OnEnableSpeedColor();
  void enableSpeedControls(bool on);
  ViewerAppSettings& settings_;
};

// "KMH", "MPH" or "KNOTS" for display unit 0, 1 or 2.
const char* speedUnitLabel(int displayUnit);

// The zone: the computer's, or a whole-hour offset from UTC on a slider; and the clock format.
// The caller presets and reads back the 12H and 24H values; OK stores "IfUseComputerTime" and
// "GMTOffset".
class CTimeZoneDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 132;
  static constexpr int kIdUseComputer = 1007, kIdSetOffset = 1008, kIdSlider = 1006, kId12H = 1017, kId24H = 1018;
  // The ids of the scale labels "-12" .. "12".
  static int scaleLabelId(int hours);

  CTimeZoneDlg(ViewerAppSettings& settings, QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  int use12H = 0;
  int use24H = 0;

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void doDataExchange(platform::DataExchange& dx) override;

 private:
  void OnUseComputerZone();
  void OnSetGmtOffset();
  void enableScale(bool on);
  ViewerAppSettings& settings_;
};

// The display unit of speeds and distances. The caller presets the three values and reads them
// after OK.
class CDisplayUnitDlg : public platform::Dialog {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 135;
  static constexpr int kIdKm = 1012, kIdMile = 1013, kIdKnot = 1014;

  explicit CDisplayUnitDlg(QWidget* parent = nullptr);
  static platform::DialogTemplate makeTemplate();

  int km = 0;
  int mile = 0;
  int knot = 0;

 protected:
  void doDataExchange(platform::DataExchange& dx) override;
};

}  // namespace recorder
