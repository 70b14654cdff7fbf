#pragma once
// Writers that stand in for the post-download actions' outputs (the KML file opened in Google
// Earth and the HTML activity report): while one is set, the frame hands the loaded period to it
// instead of writing the output itself. Tests set them; the program leaves them empty.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/result.h"

class QWidget;

namespace recorder {
class CTrackApi;
}

namespace viewer {

struct ViewerSettings;

// One output of a loaded period.
struct ReportRequest {
  const recorder::CTrackApi& store;  // the period's points, loaded with the viewer's filters
  const ViewerSettings& settings;
  std::string path;       // the point file
  int64_t start = 0;      // the period, in the recorder's time
  int64_t end = 0;
  QWidget* owner = nullptr;  // the main frame
};

using ReportWriter = std::function<platform::Status(const ReportRequest&)>;

struct WriterHooks {
  ReportWriter kml;             // writes the KML file and opens it in Google Earth
  ReportWriter activityReport;  // writes the HTML activity report and opens it in the browser
};

// The one set of writers of the program.
WriterHooks& writerHooks();

}  // namespace viewer
