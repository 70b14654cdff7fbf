#pragma once
// The Download page: starts a download, the device search and the advanced setup; chooses the
// erase after a download and the transfer speed.
#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

class CControlPage3 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 131;
  static constexpr int kIdDownload = 1015, kIdErase = 1020, kIdProgress = 1019, kIdAutoFind = 1018,
                       kIdPortLabel = 1021, kIdNonUsb = 1077, kIdAdvanced = 1003, kIdStandard = 1078,
                       kIdFaster = 1079, kIdFastest = 1080;

  CControlPage3();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }

  // The password dialog, then the advanced setup on a track store of its own.
  void OnAdvanced();

 private:
  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
