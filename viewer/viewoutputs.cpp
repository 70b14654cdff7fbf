/*
 * Turns a loaded recording into a KML file or an activity report. Each write function first checks
 * writerHooks() and, if a writer is set there, returns that writer's result without reaching the
 * normal export. Otherwise it copies the settings it needs into the output's own struct and
 * returns true only for the Opened outcome.
 */
#include "viewer/viewoutputs.h"

#include "platform/gui/promptservice.h"
#include "viewer/viewersettings.h"
#include "viewer/writerhooks.h"

namespace viewer {

namespace {

// A test's writer in place of the output; its failure is said like any other.
bool runHook(const ReportWriter& writer, const OutputRequest& r) {
  // Only a hook receives path, start and end; the normal exports get just the owner, store and
  // settings.
  const platform::Status st = writer(ReportRequest{r.store, r.settings, r.path, r.start, r.end, r.owner});
  if (!st) {
    platform::PromptService::instance().messageBox(QString::fromStdString(st.message()), "Quorix",
                                                   platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                                                   r.owner);
  }
  return st.ok();
}

}  // namespace

KmlSettings KmlSettingsOf(const ViewerSettings& s) {
  KmlSettings k;
  k.google = s.google;
  // The cast wraps a negative value, so -1 becomes 0xFFFFFFFF, while the default 13566052 stays
  // unchanged.
  k.lineColor = static_cast<uint32_t>(s.googleLineColor);
  k.breakInterval = s.googleBreakInterval;
  k.minSegment = s.minSegment;
  k.disableFilter = s.disableFilter != 0;
  k.displayUnit = s.displayUnit;
  k.twelveHour = s.ifUse12HFormat != 0;
  return k;
}

ReportSettings ReportSettingsOf(const ViewerSettings& s) {
  ReportSettings r;
  r.prefix = s.activityReportPrefix;
  r.displayUnit = s.displayUnit;
  r.twelveHour = s.ifUse12HFormat != 0;
  r.reportLink = s.reportLink;
  return r;
}

bool WriteKmlOutput(const OutputRequest& request, GoogleEarthExport& googleEarth) {
  // An empty std::function tests false, so an unset hook falls through to the export.
  if (const ReportWriter& writer = writerHooks().kml) return runHook(writer, request);
  return googleEarth.WriteKml(request.owner, request.store, KmlSettingsOf(request.settings)) == KmlOutcome::Opened;
}

bool WriteReportOutput(const OutputRequest& request, const LookupFactory& lookup) {
  if (const ReportWriter& writer = writerHooks().activityReport) return runHook(writer, request);
  const ReportRun run = viewer::WriteActivityReport(request.owner, request.store, ReportSettingsOf(request.settings), lookup);
  return run.outcome == ReportOutcome::Opened;
}

}  // namespace viewer
