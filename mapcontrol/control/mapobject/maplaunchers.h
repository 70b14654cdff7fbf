#pragma once
// The modal forms that the map object's commands open: the search, locate and routing forms of
// the searches, and the configuration, display, layer, print, memory and map-blocks dialogs of
// the control. Each is one entry of the map object's service table (`mapServices().launchers`):
// the code that provides a form fills its entry once, and a test puts its own answer in its place.
// An empty entry opens nothing and answers the form's Cancel (result 2), so that a control runs
// with whatever forms the program links.
//
// The view protocol around the forms that move the view (store it; OK makes the stored view the
// previous one and repaints; any other result restores it) is the map object's, not the form's.
#include <cstdint>
#include <functional>
#include <string>

#include "mapcontrol/engine/shortstr.h"
#include "platform/core/result.h"

namespace mapcontrol {

class TVxObject;

// Modal results of the forms.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

struct MapLaunchers {
  // "Move to Specified Coordinate", "Find Street", "Find City or County", "Locate Area Code ",
  // "Find Closest Street": modal, owner the map object; 1 when the user went to a hit.
  std::function<int(TVxObject& owner)> lonLat, street, place, phone, closest;
  // "Locate Zip Code": keeps or restores the view itself.
  std::function<void(TVxObject& owner)> zipcode;
  // Road Options: 1 OK, 2 Cancel, 3 changed.
  std::function<int(TVxObject& owner)> roadOptions;
  // The Point Locator, made once, run as the control's ExecSearch: caption `title`; when
  // `tab` and 7 is below 5 that tab shows; on OK (unless bit 3 of `tab`) the view takes the
  // chosen scale and moves to the point that field 7 of Result names, when it names one. Its
  // modal result; it repaints the map in every case.
  std::function<int(TVxObject& owner, const std::string& title, int32_t tab)> search;
  // The routing dialog: its start and finish boxes take a coordinate text "x,y" (and the point);
  // `showRoute` shows its first page modally.
  std::function<void(const mapengine::ShortStr& text)> routeStartText, routeFinishText;
  std::function<int(TVxObject& owner)> showRoute;
  // The control's own dialogs (results as the dialogs give them).
  std::function<int(TVxObject& owner)> configuration, display, layer, mapBlocks;
  // The print dialog, then printing of the map page; a failure is told to the user and returned.
  std::function<platform::Status(TVxObject& owner)> print;
  // The memory check: 0 while IgnoreMem is on, else the physical memory in bytes (limited to
  // 2147483647) after the memory warning when that is below `minimum` bytes.
  std::function<int32_t(TVxObject& owner, int32_t minimum)> memory;
};

}  // namespace mapcontrol
