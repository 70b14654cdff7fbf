#pragma once
// The companion's HTML activity report: a day-by-day driving log of the recording in a track
// store, one table row per drive between stops, written to a stream. The page is UTF-8 and says
// so, every element is closed, and every text from the recording is escaped.
#include <ostream>
#include <string>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"

namespace companion {

struct ReportOptions {
  int unit = 0;        // "UNIT": 0 km, 1 statute miles, 2 nautical miles
  int twelveHour = 1;  // "12H"
  int usePcTime = 1;   // "USE PC TIME", passed to the store's time texts
};

// Writes the report of the store's stored points; false (nothing written) when it holds none.
bool writeActivityReport(std::ostream& out, const recorder::CTrackApi& store, const ReportOptions& options);

// Writes the report to the file `path` as a whole: through a temporary file renamed into place,
// so a failed write leaves no partial file. A file that is read-only is not replaced.
platform::Status saveActivityReport(const std::string& path, const recorder::CTrackApi& store,
                                    const ReportOptions& options);

// The name the save dialog proposes: "Report mmddyy.htm" of the last record's local date.
std::string proposedReportName(const recorder::CTrackApi& store);

// A point's latitude and longitude texts (style 2) joined by eight blanks.
std::string formatPosition(const recorder::CTrackApi& store, int index);

}  // namespace companion
