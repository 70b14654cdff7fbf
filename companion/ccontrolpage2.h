#pragma once
// The Meters page: the replayed point's date, time, speed, direction, altitude and position, and
// three instruments (speedometer, clock, compass) drawn for each point the replay shows.
//
// The instruments are drawn on the page's retained surface outside any paint cycle. The page
// keeps a copy of what they show, so a paint cycle that erases the page (it was covered or
// shown again) puts them back instead of leaving them blank until the next point.
#include <QRect>

#include "platform/gui/propertysheet.h"
#include "viewer/common/backgroundsaver.h"
#include "viewer/common/clockgauge.h"
#include "viewer/common/compassgauge.h"
#include "viewer/common/speedgauge.h"

namespace companion {

class CTrackingSheet;

class CControlPage2 : public platform::PropertyPage {
  Q_OBJECT

 public:
  static constexpr int kResourceId = 130;
  static constexpr int kIdDate = 1057, kIdTime = 1023, kIdSpeed = 1024, kIdDirection = 1025, kIdAltitude = 1058,
                       kIdLatitude = 1059, kIdLongitude = 1060;
  // The instruments, in the page's client pixels. Their places are given in pixels of the classic
  // dialog units (6 by 13) the page's texts were laid out in; they move with the page's own units
  // so that they keep their places among those texts (a wider face makes the units wider), and
  // keep their sizes.
  QRect speedRect() const { return placed(kSpeedPlace); }
  QRect clockRect() const { return placed(kClockPlace); }
  QRect compassRect() const { return placed(kCompassPlace); }
  // The box all three instruments take.
  QRect gaugeArea() const;

  CControlPage2();
  static platform::DialogTemplate makeTemplate();

  virtual void SetSheet(CTrackingSheet* sheet) { sheet_ = sheet; }
  CTrackingSheet* owner() const { return sheet_; }

  // The texts and instruments of one shown point (the replay's; `live` 0 for a stored point).
  virtual void ShowPoint(int live, int index);
  // The instruments for that point: the dials when they are not drawn, then the needles.
  virtual void PaintGauges(int live, int index);
  // The next PaintGauges draws the dials again, on a page whose saved backgrounds are forgotten.
  virtual void ResetGauges();
  // The three dials (faces, scales, labels) at their places, drawn on `dc`.
  void DrawDials(platform::Dc& dc);

  bool onSetActive() override;

  int dialsDrawn = 0;
  int focusCounter = 1;
  viewer::CClockGauge clock{viewer::GaugeForm::Companion};
  viewer::CSpeedGauge speedometer;
  viewer::CCompassGauge compass;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  static constexpr QRect kSpeedPlace{232, 5, 100, 100};
  static constexpr QRect kClockPlace{170, 70, 75, 75};
  static constexpr QRect kCompassPlace{320, 70, 75, 75};
  QRect placed(const QRect& classic) const;

  CTrackingSheet* sheet_ = nullptr;
  // What the instruments showed last, put back by the paint cycle.
  viewer::CBackgroundSaver shown_;
};

}  // namespace companion
