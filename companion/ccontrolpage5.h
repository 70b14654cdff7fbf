#pragma once
// The Stops/Report page: steps the replay from stop to stop, keeps the stop interval (stored when
// the page's window goes) and writes the HTML activity report, which it opens in the browser.
#include <string>

#include "platform/gui/propertysheet.h"

namespace companion {

class CTrackingSheet;

class CControlPage5 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 134;
  static constexpr int kIdReport = 1003, kIdStopNumber = 1016, kIdPrevious = 1018, kIdNext = 1054,
                       kIdGoToStop = 1055, kIdStopsGroup = 1061, kIdStopDate = 1062, kIdStopTime = 1063,
                       kIdMinutes = 1065, kIdSeconds = 1066;

  CControlPage5();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }
  virtual std::string FormatPosition(int index) const;

  void OnPreviousStop();
  void OnNextStop();
  void OnGoToStop();
  void WriteActivityReport();

  bool onSetActive() override;

 protected:
  bool onInitDialog() override;
  void onDestroy() override;

 private:
  template <typename Result>
  void goTo(const Result& result);

  CTrackingSheet* sheet_ = nullptr;
};

}  // namespace companion
