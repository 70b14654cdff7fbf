#pragma once
// The "Daily Driving Report": an HTML page that lists, day by day, every trip between stops of
// a recording (departure, driving time, arrival with its street address linked to a web map,
// distance, time stopped) with each day's totals. The viewer's frame writes it for the period
// chosen on opening a file, the track view for its document; they differ only in the look-up
// they hand over (a control made for the report, or the view's own).
//
// The days come from recorder::splitDrivesByDay, which the companion's report shares: days are
// the points' local calendar dates, a trip over midnight is shown on each day it drives (as
// "overnight" where it runs on), and a stop over midnight starts the next day where the vehicle
// set off. The page is UTF-8, every element is closed, and every text is escaped.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"
#include "viewer/common/addresslookup.h"

class QWidget;

namespace viewer {

struct ReportSettings {
  std::string prefix = "Report";  // Activity Report Prefix
  int displayUnit = 0;            // 1 miles and mph, 2 nm and knots, other km and kmh
  bool twelveHour = false;        // IfUse12HFormat
  int reportLink = 0;             // REPORT LINK
};

// Writes the page. `lookup` may be null (every place then shows its coordinates). A store
// without points is refused and nothing is written.
platform::Status WriteActivityReportHtml(std::ostream& out, const recorder::CTrackApi& store,
                                         const ReportSettings& settings, AddressLookup* lookup);

// "<prefix> mmddyy.htm" from the last point's date; a path separator in the prefix becomes "_",
// so the proposal is always a plain file name.
std::string ProposedReportName(const recorder::CTrackApi& store, const std::string& prefix);

enum class ReportOutcome { Opened, Cancelled, NoPoints, WriteFailed, LaunchFailed };

struct ReportRun {
  ReportOutcome outcome = ReportOutcome::Cancelled;
  std::string path;   // the chosen file
  std::string error;  // what failed
};

// Makes the look-up for one report; it lives until the report is done (also when it is
// cancelled). Returning null is allowed: the places then show coordinates.
using LookupFactory = std::function<std::unique_ptr<AddressLookup>()>;

// `WriteActivityReport`: the look-up, the save dialog owned by `owner`, the wait popup, the page
// saved atomically to the chosen file, and the browser on it. A failure is told in a message box
// and starts nothing; cancelling writes nothing.
ReportRun WriteActivityReport(QWidget* owner, const recorder::CTrackApi& store, const ReportSettings& settings,
                              const LookupFactory& openLookup);

}  // namespace viewer
