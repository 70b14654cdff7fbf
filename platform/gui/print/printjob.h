#pragma once
// One print job: `begin`, then pages drawn through `dc()` with `newPage` between them, then
// `end` (or `abort`). It goes to the selected printer or, when the settings name one, to a PDF
// file. The page's `Dc` has its origin at the top-left corner of the printable area and is as
// large as that area, in device pixels (PrinterSettings::resolution per inch); every page starts
// with the context in its default state.
//
// A PDF is written under a temporary name beside the target and renamed into place by `end`, so
// an aborted or failed job leaves no file under the target's name (a file already there stays as
// it was). A job for a printer is drawn into a PDF spool file that `end` hands to the printer's
// queue (printqueue.h): `begin` fails when the queue does not take jobs, and `end` when it refuses
// this one. A job destroyed without `end` is aborted: a printout that fails half-way never leaves
// a job open. Every failure is returned with what failed; none is announced as success.
#include <QRect>
#include <QString>

#include <memory>

#include "platform/core/result.h"
#include "platform/gui/print/printersettings.h"

namespace platform {

class Dc;
class PainterDc;

class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Starts a job on `settings` (the process's printer selection unless given); the document name
  // titles the job and the PDF. Fails when there is no printer and no PDF file, when the PDF's
  // folder cannot be written, or when the printer does not open.
  Status begin(const QString& documentName);
  Status begin(const QString& documentName, const PrinterSettings& settings);
  bool active() const { return dc_ != nullptr; }

  // The page being drawn; only between `begin` and `end` or `abort`.
  Dc& dc();
  // Ends the page and starts the next.
  Status newPage();
  // Finishes the job: the printer gets it, or the PDF takes the target's name.
  Status end();
  // Drops the job: nothing is printed and no PDF is left.
  void abort();

  int pageCount() const { return pages_; }
  const PrinterSettings& settings() const { return settings_; }
  // The page's drawing area in device pixels of the sheet (the Dc's (0, 0) is its top-left).
  QRect printableRect() const { return settings_.printableRect(); }

 private:
  struct Device;
  void discard();

  PrinterSettings settings_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<PainterDc> dc_;
  QString tempPath_;
  QString documentName_;
  int pages_ = 0;
  int pageLevel_ = 0;
};

}  // namespace platform
