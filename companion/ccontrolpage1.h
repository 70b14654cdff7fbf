#pragma once
// The Play page: the point file to replay, the replay's speed and position sliders, the position
// text and the Google Earth button. The replay itself belongs to the sheet.
#include <string>

#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

class CControlPage1 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 129;
  static constexpr int kIdBrowse = 1012, kIdFileName = 1011, kIdGoogleEarth = 1072, kIdSpeed = 1008,
                       kIdPositionText = 1009, kIdPosition = 1010;

  CControlPage1();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }

  // The file named in the edit, and whether it still has to be read into the sheet's store.
  int reloadFlag = 1;
  int loadedFlag = 0;
  std::string fileName() const;

  bool onSetActive() override;

 private:
  void OnFileNameChange();

  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
