/*
 * Builds an HTML driving report from the stored track, saves it where the user chooses and opens
 * it in the browser. WriteActivityReport runs the interactive sequence: check for points, make the
 * address lookup, ask for a path, write, commit, launch. The markup goes from Page through a
 * stream whose sink writes to the file, so WriteActivityReportHtml also serves any other stream.
 * Page reads the store's point list 0, groups its rows by driving day and numbers points from 0.
 * Both entry points refuse an empty recording first, because the date span and the proposed name
 * read the last point.
 */
#include "viewer/common/activityreport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <string_view>

#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"
#include "recorder/drivedays.h"
#include "viewer/common/maplink.h"
#include "viewer/common/reporttext.h"
#include "viewer/common/reportunits.h"
#include "viewer/common/sinkstream.h"

namespace viewer {

namespace {

constexpr std::string_view kEol = "\r\n";

// Leading units that are zero are dropped, and the units after the first are padded to two digits:
// 5 minutes 7 seconds gives "05m:07s", 2 hours more gives "2h:05m:07s". Days are tested first, so
// a stop of exactly one day still shows "0h".
std::string stoppedCell(const recorder::StopEntry& e) {
  if (e.days >= 1) return platform::cformat("%ddays %dh:%02dm:%02ds", e.days, e.hours, e.minutes, e.seconds);
  if (e.hours >= 1) return platform::cformat("%dh:%02dm:%02ds", e.hours, e.minutes, e.seconds);
  return platform::cformat("%02dm:%02ds", e.minutes, e.seconds);
}

// Keeps references to the stream, store and settings and a bare lookup pointer, so all of them
// must outlive it; it is built as a temporary for a single write().
class Page {
 public:
  Page(std::ostream& out, const recorder::CTrackApi& store, const ReportSettings& s, AddressLookup* lookup)
      : out_(out), store_(store), s_(s), lookup_(lookup), unit_(reportUnit(s.displayUnit)) {}

  void write();

 private:
  // Bytes go out unformatted and unconverted, so text must already be UTF-8 to match the charset
  // the page declares. Errors are not checked here: a failed stream ignores later writes, and the
  // caller tests it once at the end.
  void put(std::string_view text) { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }
  void line(std::string_view text) {
    put(text);
    put(kEol);
  }
  // The content is inserted as markup, not escaped, which lets a cell hold a link. Plain text from
  // the store has to pass through escaped() first, as time() and longDate() do.
  void cell(int width, const std::string& content) {
    put("<td width=\"");
    put(std::to_string(width));
    put("\" align=\"center\"><font face=\"Arial\" size=\"1\">");
    put(content);
    line("</font></td>");
  }
  std::string time(int i) const {
    std::string t;
    store_.FormatTime(0, i, t, s_.twelveHour ? 1 : 0, 0);
    return escaped(t);
  }
  std::string longDate(int i) const {
    std::string t;
    store_.FormatLongDate(0, i, t, 0);
    return escaped(t);
  }
  // One look-up for each link written.
  std::string link(int i) { return MakeMapLink(lookup_, store_, i, s_.reportLink); }
  void spacers() {
    for (int k = 0; k < 2; ++k) {
      line("<address>");
      line("&nbsp;");
      line("</address>");
    }
    put(kEol);
  }
  // Writes the day's summary, then opens its table and the heading row. The table is left open for
  // write() to fill and close.
  void dayHead(const recorder::DriveDay& day);

  std::ostream& out_;
  const recorder::CTrackApi& store_;
  const ReportSettings& s_;
  AddressLookup* lookup_;
  const ReportUnit& unit_;
};

void Page::dayHead(const recorder::DriveDay& day) {
  line("<address>");
  line("<b><font face=\"Arial\" size=\"1\">" + longDate(day.departed) + "</font></b>");
  line("</address>");
  put("<address>");
  line("<font face=\"Arial\" size=\"1\">Departed From : " + link(day.departed) + "</font>");
  line("</address>");
  line("<address>");
  line("<font face=\"Arial\" size=\"1\">Arrived At : " + link(day.arrived) + "</font>");
  line("</address>");
  line("<address>");
  line("<font face=\"Arial\" size=\"1\">Total Driving Time : " + totalDrivingTimeText(day.seconds) + "</font>");
  line("</address>");
  line("<address>");
  line(platform::cformat("<font face=\"Arial\" size=\"1\">Total Mileage Driven : %7.1f %s</font>",
                         day.km * unit_.factor, unit_.distance));
  line("</address>");
  line("<address>");
  line(platform::cformat("<font face=\"Arial\" size=\"1\">Maximum Speed : %7.1f %s</font>",
                         static_cast<double>(day.maxKmh) * unit_.factor, unit_.speed));
  line("</address>");
  line("<address>");
  line("&nbsp;");
  line("</address>");
  line("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" width=\"887\">");
  line("<tr>");
  // These six widths are repeated in the rows of write(); change both together or the columns
  // disagree.
  cell(149, "Departed");
  cell(70, "Driving Time");
  cell(142, "Arrived");
  cell(285, "Location Arrived");
  cell(64, unit_.column);
  cell(118, "Stopped Time");
  line("</tr>");
}

// Needs at least one point, since longDate(last) would otherwise ask for index -1.
void Page::write() {
  const int last = store_.GetPointCount(0) - 1;
  line("<!-- FILE CREATED BY TRACEVANE, A PRODUCT OF Q.R.V. SYSTEMS, INC. -->");
  put(kEol);
  line("<html>");
  put(kEol);
  line("<head>");
  line("<meta http-equiv=\"Content-Language\" content=\"en-us\">");
  line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  line("<title></title>");
  line("</head>");
  line("<body>");
  put(kEol);
  line("<table cellpadding=\"0\" cellspacing=\"0\" width=\"907\">");
  line("<tr>");
  line("<td valign=\"middle\" align=\"center\" width=\"905\">");
  line("<address align=\"center\">");
  line("<b><font size=\"1\">Daily Driving Report</font></b>");
  line("</address>");
  line("<address align=\"center\">");
  line("<b><font size=\"1\">Date Span : " + longDate(0) + "&nbsp; ~&nbsp; " + longDate(last) + "</font></b>");
  line("</address>");
  line("</td>");
  line("</tr>");
  line("</table>");
  spacers();

  const recorder::DriveDays plan = recorder::splitDrivesByDay(store_);
  const std::vector<recorder::StopEntry>& stops = store_.GetStopList();
  bool first = true;
  for (const recorder::DriveDay& day : plan.days) {
    // The previous day's table is closed here, before the next heading; the last one is closed
    // after the loop.
    if (!first) {
      line("</table>");
      spacers();
    }
    first = false;
    dayHead(day);
    for (const recorder::DrivePart& part : day.parts) {
      line("<tr>");
      cell(149, part.continued ? std::string("overnight") : time(part.from));
      cell(70, drivingTimeText(part.seconds));
      // A part that goes on past the day has no arrival to show, so no address is looked up for
      // it.
      if (part.goesOn) {
        cell(142, "overnight");
        cell(285, "-");
      } else {
        cell(142, time(part.to));
        cell(285, link(part.to));
      }
      cell(64, platform::cformat("%5.1f", part.km * unit_.factor));
      // The stop number counts from 1. With three stops, 3 reads stops[2], while 0 or 4 gives "-",
      // as does a part that goes on overnight.
      const bool stopped = !part.goesOn && part.stop >= 1 && part.stop <= static_cast<int>(stops.size());
      cell(118, stopped ? stoppedCell(stops[static_cast<size_t>(part.stop) - 1]) : std::string("-"));
      line("</tr>");
    }
  }
  line("</table>");
  line("</body>");
  line("</html>");
}

void tell(QWidget* owner, const QString& text) {
  platform::PromptService::instance().messageBox(text, QStringLiteral("Activity Report"),
                                                 platform::MessageIcon::Warning, platform::MessageButtons::Ok, owner);
}

}  // namespace

platform::Status WriteActivityReportHtml(std::ostream& out, const recorder::CTrackApi& store,
                                         const ReportSettings& settings, AddressLookup* lookup) {
  if (store.GetPointCount(0) <= 0) return platform::Status::failure("The recording holds no track points.");
  Page(out, store, settings, lookup).write();
  // Buffered bytes may fail only when they are pushed out, so the flush must precede the test. It
  // also lets the caller's sink record its error before that is read.
  out.flush();
  if (!out) return platform::Status::failure("The activity report could not be written.");
  return {};
}

std::string ProposedReportName(const recorder::CTrackApi& store, const std::string& prefix) {
  std::string safe = prefix;
  // A separator would turn the prefix into a folder, and a NUL would cut the name short at
  // c_str(): "a/b" becomes "a_b".
  for (char& c : safe)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  const int last = store.GetPointCount(0) - 1;
  const int year = store.GetYear(0, last, 0);
  // Two-digit year for the month-day-year name: 2024 gives 24 and 1998 gives 98, so prefix "Trip"
  // with a last point on 5 March 2024 proposes "Trip 030524.htm".
  const int yy = year >= 2000 ? year - 2000 : year - 1900;
  return platform::cformat("%s %02d%02d%02d.htm", safe.c_str(), store.GetMonth(0, last, 0), store.GetDay(0, last, 0),
                           yy);
}

// The outcome tells how far the run came. From the choice of a file on, run.path is set even if
// writing fails; after LaunchFailed the report is on disk.
ReportRun WriteActivityReport(QWidget* owner, const recorder::CTrackApi& store, const ReportSettings& settings,
                              const LookupFactory& openLookup) {
  ReportRun run;
  if (store.GetPointCount(0) <= 0) {
    run.outcome = ReportOutcome::NoPoints;
    run.error = "The recording holds no track points.";
    tell(owner, QStringLiteral("There are no track points for an activity report."));
    return run;
  }
  // Made before the file is chosen and kept until the report is done, also when it is cancelled.
  const std::unique_ptr<AddressLookup> lookup = openLookup ? openLookup() : nullptr;

  platform::FileDialogRequest r;
  r.title = QStringLiteral("Save As");
  r.filter = QStringLiteral("HTML Files (*.htm)|*.htm|All Files (*.*)|*.*||");
  r.filterIndex = 1;
  r.defaultExtension = QStringLiteral("htm");
  r.proposedName = QString::fromStdString(ProposedReportName(store, settings.prefix));
  r.overwritePrompt = true;
  const auto chosen = platform::PromptService::instance().saveFile(r, owner);
  if (!chosen) {
    run.outcome = ReportOutcome::Cancelled;
    return run;
  }
  run.path = chosen->toStdString();

  platform::Status written;
  {
    // The inner block ends the popup and the wait cursor before a message box or the browser
    // appears.
    platform::WaitPopup popup(owner);
    popup.show(QStringLiteral(" Generating activity report.  Please wait... "), owner);
    QCoreApplication::processEvents();  // once, so the popup shows; nothing repaints while writing
    platform::WaitCursor wait;
    platform::AtomicFile file;
    written = file.open(run.path);
    if (written) {
      platform::Status writeError;
      SinkStream out([&](std::string_view bytes) {
        // After the first failed write nothing more is sent to the file, and that first error is
        // kept.
        if (writeError) writeError = file.write(bytes);
        return writeError.ok();
      });
      written = WriteActivityReportHtml(out, store, settings, lookup.get());
      if (!writeError) written = writeError;  // the file's own reason says more
      // Commit comes last and is reached only if the page and each file write succeeded; its own
      // failure is reported as WriteFailed too.
      if (written) written = file.commit();
    }
  }
  if (!written) {
    run.outcome = ReportOutcome::WriteFailed;
    run.error = written.message();
    tell(owner, QStringLiteral("The activity report could not be written.\r\n%1").arg(QString::fromStdString(run.error)));
    return run;
  }
  // The browser may also give up on the file after it started (a desktop with no way to show
  // it): the report is there all the same, and the user hears where.
  const QPointer<QWidget> parent(owner);
  // The callback may run after this function has returned, so it holds its own copy of the path
  // and a QPointer, which turns null if the owner is destroyed meanwhile.
  const QString saved = *chosen;
  const platform::Status started = platform::Launcher::instance().open(
      platform::ProgramKind::Browser, QString::fromStdString(run.path), [parent, saved](const std::string& why) {
        tell(parent, QStringLiteral("The activity report was saved as \"%1\", but the web browser could not show it.\r\n%2")
                         .arg(saved, QString::fromStdString(why)));
      });
  if (!started) {
    run.outcome = ReportOutcome::LaunchFailed;
    run.error = started.message();
    tell(owner, QStringLiteral("The activity report was saved as \"%1\", but the web browser could not be started.\r\n%2")
                    .arg(*chosen, QString::fromStdString(run.error)));
    return run;
  }
  // Opened means the launch was accepted. A later browser failure reaches the user through the
  // callback and does not change this result.
  run.outcome = ReportOutcome::Opened;
  return run;
}

}  // namespace viewer
