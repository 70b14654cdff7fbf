/*
 * Answers street look-ups through a CVexel map control, either one built by the constructor in a
 * hidden host widget or one borrowed by reference. Both closestStreet methods go through
 * askControl, which turns a control that was not created, a failed search or a failed read into
 * nullopt.
 */
#include "viewer/vexeladdresslookup.h"

#include <filesystem>

#include "mapcontrol/control/com/vexelids.h"
#include "viewer/cnimbrelview.h"

namespace viewer {

VexelAddressLookup::VexelAddressLookup(const std::string& mapDataPath) : host_(std::make_unique<QWidget>()) {
  const std::filesystem::path data = std::filesystem::path(mapDataPath) / "data";
  if (!CNimbrelView::findMapStateFile(data)) return;
  host_->resize(400, 300);
  if (!vexel_.Create(vexel::kViewerWindowName, false, QRect(0, 0, 400, 300), host_.get(), vexel::kViewerControlId, nullptr))
    return;
  const std::string folder = data.string();
  // The braced list sets all four paths before the first status is tested; a single failure gives
  // up the control.
  for (const platform::Status& st : {vexel_.SetPath_data1(folder), vexel_.SetPath_data2(folder),
                                     vexel_.SetPath_data3(folder), vexel_.SetPath_states(folder)}) {
    if (!st) {
      vexel_.Destroy();
      return;
    }
  }
}

// The body runs before the members are destroyed, so the control goes while its parent, host_,
// still exists.
VexelAddressLookup::~VexelAddressLookup() { vexel_.Destroy(); }

namespace {

std::optional<std::string> askControl(CVexel& vexel, double longitude, double latitude, double radiusMiles) {
  if (!vexel.IsCreated() || !vexel.FindClosest(longitude, latitude, radiusMiles)) return std::nullopt;
  auto result = vexel.GetResult();
  if (!result) return std::nullopt;
  return *result;
}

}  // namespace

std::optional<std::string> VexelAddressLookup::closestStreet(double longitude, double latitude, double radiusMiles) {
  return askControl(vexel_, longitude, latitude, radiusMiles);
}

std::optional<std::string> ShownVexelLookup::closestStreet(double longitude, double latitude, double radiusMiles) {
  return askControl(vexel_, longitude, latitude, radiusMiles);
}

}  // namespace viewer
