#pragma once
// The Setup page: the feed's port and baud, the port the outside mapping program reads, the
// display unit, the time zone (fixed or the computer's) and the 12- or 24-hour clock. It copies
// the sheet's settings into its controls when shown and back when left.
#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

class CControlPage4 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 132;
  static constexpr int kIdMapPort = 1022, kIdFeedPort = 1069, kIdZoneSlider = 1052, kIdComputerTime = 1020,
                       kId12H = 1053, kId24H = 1054, kIdMetrics = 1024, kIdMile = 1025, kIdKnot = 1026,
                       kId4800 = 1067, kId9600 = 1068, kIdFirstZoneLabel = 1027;

  CControlPage4();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }
  virtual void ShowSettings();
  // The computer's offset from UTC in whole hours, -12..12.
  virtual int ComputerTimeZone() const;

  bool onSetActive() override;
  bool onKillActive() override;

 protected:
  bool onInitDialog() override;

 private:
  void OnUseComputerTime();
  void fillFeedPorts();

  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
