#pragma once
// The Download page: starts a download, the device search and the advanced setup; chooses the
// erase after a download and the transfer speed. The sheet's download sequence does the work and
// reports back into the page's controls.
#include <string>

#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

// Whether a stored device port names a port at all (a COM name of the port map or a device path);
// "UNASSIGNED" in any letter case does not.
bool isAssignedPort(const std::string& port);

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

  // The number n of the port COMn the device search tried last.
  int portCounter = 0;
  void setPortCounter(int n) { portCounter = n; }

  void OnDownload();
  void OnAutoFind();
  void OnEraseClicked();
  void OnNonUsbClicked();
  // The password dialog, then the advanced setup on a track store of its own.
  void OnAdvanced();

  // What the sheet shows here (nothing happens before the page's window exists; the page shows
  // the state when it is made).
  void setProgress(int percent);
  void enableDownload(bool on);
  // The port label from the sheet's device port; an unassigned port greys Download.
  void ShowPortState();

  bool onSetActive() override;
  bool onKillActive() override;

 protected:
  bool onInitDialog() override;

 private:
  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
