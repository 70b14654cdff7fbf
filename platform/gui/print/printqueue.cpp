/*
 * Talks to the default CUPS server in two separate steps: looking up a queue to see whether it
 * accepts jobs, and submitting a finished PDF with options built from the settings. The two share
 * no state, so a queue that passed the first check can still refuse at the second, which therefore
 * reports a failure of its own.
 */
#include "platform/gui/print/printqueue.h"

#include <cups/cups.h>

namespace platform {

namespace {

std::string quoted(const QString& printer) { return "\"" + printer.toStdString() + "\""; }

}  // namespace

Status queueTakesJobs(const QString& printer) {
  const QByteArray name = printer.toUtf8();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (!dest) {
    return Status::failure("The printer " + quoted(printer) + " could not be opened: " + cupsLastErrorString());
  }
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
  // A queue that does not report this option counts as accepting; only the exact text "false"
  // refuses.
  const bool refuses = accepting && std::string(accepting) == "false";
  // Copied into a string before cupsFreeDests, since `message` points into the destination's
  // options.
  const std::string why = message && *message ? message : "it is not accepting jobs";
  cupsFreeDests(1, dest);
  if (refuses) return Status::failure("The printer " + quoted(printer) + " does not take print jobs now: " + why);
  return {};
}

Result<int> submitPdfToQueue(const QString& printer, const QString& pdfPath, const QString& title,
                             const PrinterSettings& settings) {
  int count = 0;
  cups_option_t* options = nullptr;
  // cupsAddOption may move the array and returns its new length, so each call passes on the last
  // count. A single copy needs no option.
  if (settings.copies > 1) count = cupsAddOption("copies", std::to_string(settings.copies).c_str(), count, &options);
  const QByteArray media = settings.paper.key().toUtf8();
  if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);
  count = cupsAddOption("print-color-mode", settings.monochrome ? "monochrome" : "color", count, &options);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), pdfPath.toUtf8().constData(),
                                 title.toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  // CUPS gives 0 for a job it did not take, so a returned job number is positive.
  if (job <= 0) return Error{"The printer " + quoted(printer) + " refused the job: " + cupsLastErrorString()};
  return job;
}

}  // namespace platform
