#pragma once
// The Meters page: the replayed point's date, time, speed, direction, altitude and position, and
// three instruments drawn for each point the replay shows.
#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

class CControlPage2 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 130;
  static constexpr int kIdDate = 1057, kIdTime = 1023, kIdSpeed = 1024, kIdDirection = 1025, kIdAltitude = 1058,
                       kIdLatitude = 1059, kIdLongitude = 1060;

  CControlPage2();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }

 private:
  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
