#pragma once
// The two outputs of a loaded recording that the main frame (for a period chosen on opening a
// file) and the track view (for its document) both write: the KML file opened in Google Earth and
// the HTML activity report. One path for both owners; what differs comes in as parameters: the
// Google Earth export of the owner (its KML form and files) and where the report's street
// addresses come from (a control made for the report, or the view's own).
#include <cstdint>
#include <string>

#include "recorder/ctrackapi.h"
#include "viewer/common/activityreport.h"
#include "viewer/common/googleearth.h"

class QWidget;

namespace viewer {

struct ViewerSettings;

KmlSettings KmlSettingsOf(const ViewerSettings& s);
ReportSettings ReportSettingsOf(const ViewerSettings& s);

struct OutputRequest {
  const recorder::CTrackApi& store;
  const ViewerSettings& settings;
  QWidget* owner = nullptr;  // owns the dialogs, popups and messages
  std::string path;          // the point file
  int64_t start = 0, end = 0;  // the period (0, 0: the whole recording)
};

// Writes the KML file and opens it in Google Earth (or hands the request to the writer a test
// set). False when nothing was opened.
bool WriteKmlOutput(const OutputRequest& request, GoogleEarthExport& googleEarth);
// Writes the activity report and opens it (or hands the request to the test's writer).
bool WriteReportOutput(const OutputRequest& request, const LookupFactory& lookup);

}  // namespace viewer
