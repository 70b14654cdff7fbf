/*
 * Shows one replayed point as texts and on three instruments drawn straight onto the page.
 * ShowPoint fills the texts and calls PaintGauges, which draws the dials when dialsDrawn is 0,
 * updates the needles and saves the resulting picture in shown_. onPaint puts that picture back
 * after the page has been erased. The gauges and shown_ borrow a device context for the length of
 * a call and must let go of it before it ends.
 */
#include "companion/ccontrolpage2.h"

#include <QApplication>

#include <cmath>

#include "companion/companionids.h"
#include "companion/ctrackingsheet.h"
#include "companion/pagetemplate.h"
#include "platform/core/numbers.h"
#include "platform/gui/windowdc.h"

namespace companion {

using platform::ControlKind;

platform::DialogTemplate CControlPage2::makeTemplate() {
  auto t = pageTemplate(kResourceId, "Meters", 265, 92);
  const int none = platform::kIdStatic;
  addControl(t, none, ControlKind::Static, "Date:", 0, 7, 9, 28, 8);
  addControl(t, kIdDate, ControlKind::Static, "", 0, 34, 9, 122, 12);
  addControl(t, none, ControlKind::Static, "Speed:", 0, 7, 22, 32, 8);
  addControl(t, kIdSpeed, ControlKind::Static, "", 0, 39, 22, 68, 12);
  addControl(t, none, ControlKind::Static, "Direction:", 0, 7, 37, 40, 8);
  addControl(t, kIdDirection, ControlKind::Static, "", 0, 47, 37, 54, 12);
  addControl(t, kIdLatitude, ControlKind::Static, "", 0, 7, 53, 68, 12);
  addControl(t, kIdLongitude, ControlKind::Static, "", 0, 7, 70, 68, 12);
  addControl(t, kIdTime, ControlKind::Static, "", 0, 169, 75, 38, 12);
  addControl(t, none, ControlKind::Static, "Altitude:", platform::kStyleRight, 217, 9, 41, 8);
  addControl(t, kIdAltitude, ControlKind::Static, "", platform::kStyleRight, 228, 22, 30, 12);
  return t;
}

CControlPage2::CControlPage2() : platform::PropertyPage(makeTemplate()) {}

// Converts the position only. For the speedometer, x 232 gives 232 * 4 / 6.0 = 154.67, rounded to
// 155 units, and y 5 gives 5 * 8 / 13.0 = 3.08, rounded to 3; units() then turns these into pixels
// of the page's real font. Dividing by 6.0 and 13.0 keeps the fraction that the rounding needs.
QRect CControlPage2::placed(const QRect& classic) const {
  // From pixels of 6 by 13 to dialog units (a quarter and an eighth of those), then to this page's pixels.
  const QPoint at(units().toPixelsX(static_cast<int>(std::lround(classic.x() * 4 / 6.0))),
                  units().toPixelsY(static_cast<int>(std::lround(classic.y() * 8 / 13.0))));
  // The size stays in pixels, so the instruments do not grow with the font.
  return QRect(at, classic.size());
}

QRect CControlPage2::gaugeArea() const { return speedRect().united(clockRect()).united(compassRect()); }

// Does nothing until the page has a sheet and a window. A formatter that returns false leaves the
// text of the previous point standing.
void CControlPage2::ShowPoint(int live, int index) {
  if (!sheet_ || !isMade()) return;
  const recorder::CTrackApi& store = sheet_->store();
  const CompanionSettings& s = sheet_->settings;
  auto setText = [this](int id, const std::string& t) { item(id).setText(QString::fromStdString(t)); };
  std::string text;
  if (store.FormatTime(live, index, text, s.twelveHour, s.usePcTime)) setText(kIdTime, text);
  if (store.FormatLongDate(live, index, text, 0)) setText(kIdDate, text);
  PaintGauges(live, index);
  static const char* const kSpeedFormats[] = {"%5.1f kmh", "%5.1f mph", "%5.1f knots"};
  // The unit indexes kSpeedFormats, so a stored value outside 0..2 falls back to 0, km/h.
  const int unit = s.unit >= 0 && s.unit <= 2 ? s.unit : 0;
  // Clears dialsDrawn after the painting, so the next point starts with fresh dials and no old
  // backgrounds.
  ResetGauges();
  setText(kIdSpeed, platform::cformat(kSpeedFormats[unit], store.GetSpeed(live, index, unit)));
  setText(kIdDirection, platform::cformat(" %5.1f", static_cast<double>(store.GetCourse(live, index, 0))));
  // A point without altitude leaves the previous text; units other than km/h show feet.
  if (store.GetAltitude(live, index, 0) > -1000) {
    setText(kIdAltitude, unit == 0 ? platform::cformat("%d m", store.GetAltitude(live, index, 0))
                                   : platform::cformat("%d ft", store.GetAltitude(live, index, 1)));
  }
  if (store.FormatLatitude(live, index, text, 2)) setText(kIdLatitude, recorder::coordinateTextUtf8(text));
  if (store.FormatLongitude(live, index, text, 2)) setText(kIdLongitude, recorder::coordinateTextUtf8(text));
}

// Draws outside a paint cycle. The steps depend on their order: a reset must precede the
// dialsDrawn test to take effect in this call, and the dials must be there before the needles.
void CControlPage2::PaintGauges(int live, int index) {
  if (!sheet_ || !isMade()) return;
  // The program has just got the focus back (after the focus was elsewhere): the dials again.
  QWidget* focus = QApplication::focusWidget();
  // focusCounter is -1 while the focus is elsewhere. The first call after it returns raises that
  // to 0, which triggers one reset and sets 1; later calls count on from there without a reset.
  if (focus && (focus == this || sheet_->isAncestorOf(focus) || focus->window() == sheet_->window())) {
    ++focusCounter;
  } else {
    focusCounter = -1;
  }
  if (focusCounter == 0) {
    ResetGauges();
    focusCounter = 1;
  }
  platform::WindowDc dc(*this);
  const std::initializer_list<viewer::TrackGauge*> gauges = {&speedometer, &clock, &compass};
  for (viewer::TrackGauge* g : gauges) {
    g->SetDC(&dc);
    g->SetTrackApi(&sheet_->store());
  }
  if (!dialsDrawn) {
    DrawDials(dc);
    dialsDrawn = 1;
  }
  clock.Update(live, index, 1, sheet_->settings.usePcTime);
  speedometer.Update(live, index);
  compass.Update(live, index);
  // Kept for the paint cycles until the next point.
  const QRect a = gaugeArea();
  // Copied after the three updates, so the saved picture includes the needles.
  shown_.SetDC(&dc);
  shown_.Save(a.x(), a.y(), a.width(), a.height());
  shown_.SetDC(nullptr);
  // dc is a local object, so no gauge may keep its address after the return.
  for (viewer::TrackGauge* g : gauges) g->SetDC(nullptr);
}

// Places are worked out anew on each call, so the dials follow the page's current units. The
// gauges still point to dc afterwards; PaintGauges clears that.
void CControlPage2::DrawDials(platform::Dc& dc) {
  const QRect speed = speedRect(), clockAt = clockRect(), compassAt = compassRect();
  speedometer.SetRect(speed.x(), speed.y(), speed.width(), speed.height(), 1);
  clock.SetRect(clockAt.x(), clockAt.y(), clockAt.width(), clockAt.height(), 1);
  compass.SetRect(compassAt.x(), compassAt.y(), compassAt.width(), compassAt.height(), 1);
  for (viewer::TrackGauge* g : {static_cast<viewer::TrackGauge*>(&speedometer),
                                static_cast<viewer::TrackGauge*>(&clock), static_cast<viewer::TrackGauge*>(&compass)}) {
    g->SetDC(&dc);
    g->DrawDial();
  }
}

void CControlPage2::ResetGauges() {
  for (viewer::TrackGauge* g : {static_cast<viewer::TrackGauge*>(&speedometer),
                                static_cast<viewer::TrackGauge*>(&clock), static_cast<viewer::TrackGauge*>(&compass)}) {
    g->DiscardBackground();
  }
  dialsDrawn = 0;
}

// The base class paints first, since it would otherwise cover the restored instruments. Before the
// first PaintGauges there is no saved picture and nothing to restore.
void CControlPage2::onPaint(platform::Dc& dc, const QRegion& region) {
  platform::PropertyPage::onPaint(dc, region);
  if (!shown_.IsSaved()) return;
  const QRect a = gaugeArea();
  shown_.SetDC(&dc);
  shown_.Restore();
  // Saved again so that the next paint cycle also has a picture to put back.
  shown_.Save(a.x(), a.y(), a.width(), a.height());
  shown_.SetDC(nullptr);
}

// The unit may have changed on the Setup page, so the speedometer gets it again and the dials are
// redrawn. Focus goes to a button of the sheet, which PaintGauges counts as having the focus.
bool CControlPage2::onSetActive() {
  if (sheet_) {
    speedometer.SetUnit(sheet_->settings.unit);
    ResetGauges();
    sheet_->button(kIdPause).setFocus();
  }
  return true;
}

}  // namespace companion
