#include "companion/ccontrolpage2.h"

#include "companion/pagetemplate.h"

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

}  // namespace companion
