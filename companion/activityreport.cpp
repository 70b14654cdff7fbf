/*
 * Turns the recording in a track store into one HTML page and saves it or proposes a name for it.
 * Writer has the recording split into days, each a list of drives, then streams the page from top
 * to bottom: the title with its date span, then a summary and a table per day. Writer buffers
 * nothing, so the order of its calls is the order of the markup. Saving collects the page in
 * memory and touches the file only once the report has succeeded.
 */
#include "companion/activityreport.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "companion/companiontext.h"
#include "companion/stopnavigation.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "recorder/drivedays.h"
#include "viewer/common/reporttext.h"
#include "viewer/common/reportunits.h"

namespace companion {

using recorder::CTrackApi;
using viewer::escaped;

namespace {

constexpr const char* kBlockEnd = "<address>\r\n&nbsp;\r\n</address>\r\n<address>\r\n&nbsp;\r\n</address>\r\n\r\n";
constexpr const char* kFont = "<font face=\"Arial\" size=\"1\">";

class Writer {
 public:
  Writer(std::ostream& out, const CTrackApi& store, const ReportOptions& o)
      : out_(out), store_(store), options_(o), unit_(viewer::reportUnit(o.unit)) {}

  void write() {
    const recorder::DriveDays plan = recorder::splitDrivesByDay(store_);
    const int n = plan.points;
    out_ << "<html>\r\n\r\n<head>\r\n"
         << "<meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
         << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
         << "<title>" << text::kReportTitle << "</title>\r\n</head>\r\n"
         << "<body>\r\n\r\n<table cellpadding=\"0\" cellspacing=\"0\" width=\"650\">\r\n<tr>\r\n"
         << "<td valign=\"middle\" align=\"center\" width=\"650\">\r\n"
         << "<address align=\"center\">\r\n<b><font size=\"1\">" << text::kReportTitle
         << "</font></b>\r\n</address>\r\n<address align=\"center\">\r\n"
         << "<b><font size=\"1\">" << text::kDateSpan << " : " << longDate(0) << "&nbsp; ~&nbsp; " << longDate(n - 1)
         << "</font></b>\r\n"
         << "</address>\r\n</td>\r\n</tr>\r\n</table>\r\n" << kBlockEnd;
    for (const recorder::DriveDay& day : plan.days) writeDay(plan, day);
    out_ << "</body>\r\n\r\n</html>\r\n";
  }

 private:
  std::string time(int i) const {
    std::string t;
    // A point whose time the store cannot format gives an empty text, so its cell stays blank.
    return store_.FormatTime(0, i, t, options_.twelveHour, options_.usePcTime) ? escaped(t) : std::string();
  }
  std::string longDate(int i) const {
    std::string t;
    store_.FormatLongDate(0, i, t, options_.usePcTime);
    return escaped(t);
  }
  std::string position(int i) const { return escaped(formatPosition(store_, i)); }

  // Content goes out as it stands, so text from the recording must be escaped first, as time() and
  // position() do.
  void cell(int width, const std::string& content) {
    out_ << "<td width=\"" << width << "\" align=\"center\">" << kFont << content << "</font></td>\r\n";
  }

  void writeDay(const recorder::DriveDays& plan, const recorder::DriveDay& day) {
    // A day without drives gets no section, and front() below needs at least one part.
    if (day.parts.empty()) return;
    // An address element opened at the end of one statement is closed by a later one, so none of
    // these can be moved or dropped alone.
    out_ << "<address>\r\n<b>" << kFont << longDate(day.departed) << "</font></b>\r\n</address>\r\n<address>";
    out_ << kFont << text::kDepartedFrom << " : " << position(day.departed) << "</font>\r\n</address>\r\n";
    out_ << "<address>\r\n" << kFont << text::kArrivedAt << " : " << position(day.arrived) << "</font>\r\n";

    out_ << "</address>\r\n<address>\r\n" << kFont << text::kTotalDrivingTime << " : "
         << viewer::totalDrivingTimeText(day.seconds) << "</font>\r\n";

    // A recording without stops, and a day that only the last drive reaches after midnight, give
    // their mileage in the short form; the other days in the long one.
    const recorder::DrivePart& first = day.parts.front();
    const bool plain = plan.stops == 0 || (first.continued && first.stop == 0);
    // For 12.34 km at a factor of 1 the short form gives 12.3 and the long one 12.34, each padded
    // and followed by its own unit text.
    out_ << "</address>\r\n<address>\r\n" << kFont << text::kTotalMileage << " : "
         << (plain ? platform::cformat("%7.1f %s", day.km * unit_.factor, unit_.distance)
                   : platform::cformat("%8.2f %s", day.km * unit_.factor, unit_.heading))
         << "</font>\r\n</address>\r\n<address>\r\n&nbsp;\r\n</address>\r\n";

    out_ << "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"650\">\r\n<tr>\r\n";
    // The widths add up to the table's 650 and the rows below repeat them, so change both
    // together.
    cell(40, text::kStopNumber);
    cell(105, text::kDeparted);
    cell(85, text::kDrivingTime);
    cell(105, text::kArrived);
    cell(165, text::kLocationArrived);
    cell(50, std::string(text::kDistance) + " (" + unit_.heading + ")");
    cell(100, text::kStoppedTime);
    out_ << "</tr>\r\n";

    const auto& stops = store_.GetStopList();
    for (const recorder::DrivePart& p : day.parts) {
      // Stop numbers count from 1 and 0 means none: stop 3 is read from stops[2], and a drive
      // without a stop does not index the list. A drive that goes on past midnight shows no number
      // or stopped time here.
      const bool atStop = p.stop > 0 && !p.goesOn;
      out_ << "<tr>\r\n";
      // A recording without stops has one drive, numbered 1 where it arrives.
      cell(40, p.goesOn ? "-" : plan.stops == 0 ? "1" : atStop ? std::to_string(p.stop) : "-");
      // A drive over midnight shows kOvernight as its arrival on the earlier day and as its
      // departure on the later one.
      cell(105, p.continued ? text::kOvernight : time(p.from));
      cell(85, viewer::drivingTimeText(p.seconds));
      cell(105, p.goesOn ? text::kOvernight : time(p.to));
      cell(165, p.goesOn ? "-" : position(p.to));
      cell(50, platform::cformat("%7.1f", p.km * unit_.factor));
      cell(100, atStop ? stopLengthText(stops[p.stop - 1], false) : "-");
      out_ << "</tr>\r\n";
    }
    out_ << "</table>\r\n" << kBlockEnd;
  }

  std::ostream& out_;
  const CTrackApi& store_;
  ReportOptions options_;
  const viewer::ReportUnit& unit_;
};

}  // namespace

std::string formatPosition(const CTrackApi& store, int index) {
  std::string lat, lon;
  store.FormatLatitude(0, index, lat, 2);
  store.FormatLongitude(0, index, lon, 2);
  return lat + "        " + lon;
}

bool writeActivityReport(std::ostream& out, const CTrackApi& store, const ReportOptions& options) {
  // Without points the title would ask for the dates of points 0 and -1.
  if (store.GetPointCount(0) <= 0) return false;
  Writer(out, store, options).write();
  return true;
}

platform::Status saveActivityReport(const std::string& path, const CTrackApi& store, const ReportOptions& options) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Renaming over a file needs write access to its folder only, so a read-only file would be
  // replaced without this test. A path that does not exist goes on to the write.
  if (!ec && std::filesystem::exists(status) && ::access(path.c_str(), W_OK) != 0) {
    return platform::Status::failure("the file " + path + " is read-only");
  }
  std::ostringstream out;
  if (!writeActivityReport(out, store, options)) return platform::Status::failure("the recording holds no points");
  return platform::writeFileAtomic(path, out.str());
}

std::string proposedReportName(const CTrackApi& store) {
  const int last = store.GetPointCount(0) - 1;
  const int year = last >= 0 ? store.GetYear(0, last, 1) : 0;
  const int month = last >= 0 ? store.GetMonth(0, last, 1) : 0;
  const int day = last >= 0 ? store.GetDay(0, last, 1) : 0;
  // 5 March 2024 gives 030524, and 1998 gives 98. An empty recording has year 0, which stays 0
  // instead of becoming -1900, so its digits are 000000.
  const int yy = year == 0 ? 0 : year >= 2000 ? year - 2000 : year - 1900;
  return platform::cformat("%s %02d%02d%02d.htm", text::kReportPrefix, month, day, yy);
}

}  // namespace companion
