#include "platform/gui/print/printjob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <system_error>

#include "platform/draw/dcpainter.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/print/printqueue.h"

namespace platform {

// Where the pages go: a PDF writer on the temporary file beside the target, or, for a printer, on
// a spool file that the queue is handed at the end.
struct PrintJob::Device {
  std::unique_ptr<QTemporaryFile> spool;
  std::unique_ptr<QPdfWriter> pdf;
};

PrintJob::PrintJob() = default;

PrintJob::~PrintJob() {
  if (active()) abort();
}

Status PrintJob::begin(const QString& documentName) {
  return begin(documentName, PrinterSelection::instance().settings());
}

Status PrintJob::begin(const QString& documentName, const PrinterSettings& settings) {
  if (active()) return Status::failure("A print job is already under way.");
  settings_ = settings;
  if (settings_.resolution <= 0) settings_.resolution = 300;
  if (!settings_.hasTarget()) return Status::failure("No printer is selected.");
  device_ = std::make_unique<Device>();
  const QPageLayout::Orientation orientation =
      settings_.orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (settings_.toPdf()) {
    const QFileInfo target(settings_.outputFile);
    if (!target.isAbsolute()) {
      device_.reset();
      return Status::failure("The PDF file \"" + settings_.outputFile.toStdString() + "\" is not an absolute path.");
    }
    if (target.isDir()) {
      device_.reset();
      return Status::failure("Cannot write the PDF file \"" + settings_.outputFile.toStdString() + "\": it is a folder.");
    }
    // The temporary file proves the folder can be written before any page is drawn; made with
    // the usual permissions, as the finished file will keep them.
    int fd = -1;
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      static std::atomic<unsigned> counter{0};
      tempPath_ = QStringLiteral("%1/.%2.%3-%4.part")
                      .arg(target.absolutePath(), target.fileName())
                      .arg(qint64(::getpid()))
                      .arg(counter++);
      fd = ::open(QFile::encodeName(tempPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = fd < 0 ? errno : 0;
      if (fd < 0 && error != EEXIST) break;
    }
    if (fd < 0) {
      tempPath_.clear();
      device_.reset();
      return Status::failure("Cannot write the PDF file \"" + settings_.outputFile.toStdString() + "\": " +
                                 std::strerror(error),
                             error);
    }
    ::close(fd);
    device_->pdf = std::make_unique<QPdfWriter>(tempPath_);
    QPdfWriter& w = *device_->pdf;
    w.setResolution(settings_.resolution);
    w.setPageLayout(QPageLayout(settings_.paper, orientation, QMarginsF(0, 0, 0, 0)));
    w.setTitle(documentName);
    w.setCreator(QCoreApplication::applicationName());
    dc_ = std::make_unique<PainterDc>(w, true);
  } else {
    if (Status s = queueTakesJobs(settings_.printerName); !s) {
      device_.reset();
      return s;
    }
    device_->spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/print-XXXXXX.pdf"));
    if (!device_->spool->open()) {
      const std::string why = device_->spool->errorString().toStdString();
      device_.reset();
      return Status::failure("Cannot make the spool file for the printer \"" + settings_.printerName.toStdString() +
                             "\": " + why);
    }
    // The printer's unreachable edges are the page's margins: the context starts at the
    // printable area's corner, as on the printer itself.
    device_->pdf = std::make_unique<QPdfWriter>(device_->spool.get());
    QPdfWriter& w = *device_->pdf;
    w.setResolution(settings_.resolution);
    w.setPageLayout(QPageLayout(settings_.paper, orientation, settings_.unprintable, QPageLayout::Point));
    w.setTitle(documentName);
    w.setCreator(QCoreApplication::applicationName());
    documentName_ = documentName;
    dc_ = std::make_unique<PainterDc>(w, true);
  }
  if (!dc_->isActive()) {
    const std::string where = settings_.describe().toStdString();
    discard();
    return Status::failure("The printer \"" + where + "\" could not be opened.");
  }
  pages_ = 1;
  pageLevel_ = dc_->save();
  return {};
}

Dc& PrintJob::dc() {
  // A caller that draws after the job ended has a fault of its own; a context that draws
  // nowhere keeps it from touching freed memory.
  static PainterDc nowhere;
  return dc_ ? static_cast<Dc&>(*dc_) : static_cast<Dc&>(nowhere);
}

Status PrintJob::newPage() {
  if (!active()) return Status::failure("No print job is under way.");
  dc_->restore(pageLevel_);
  if (!dc_->newPage()) return Status::failure("The printer did not start a new page.");
  ++pages_;
  pageLevel_ = dc_->save();
  return {};
}

Status PrintJob::end() {
  if (!active()) return Status::failure("No print job is under way.");
  dc_->finish();
  dc_.reset();
  if (device_->spool) {
    device_->pdf.reset();  // the writer finishes the file
    device_->spool->flush();
    const Result<int> job = submitPdfToQueue(settings_.printerName, device_->spool->fileName(), documentName_, settings_);
    device_.reset();
    return job.status();
  }
  device_.reset();  // the writer lets go of the file
  const QString temp = tempPath_;
  tempPath_.clear();
  std::error_code ec;
  if (std::filesystem::file_size(temp.toStdString(), ec) == 0 || ec) {
    std::filesystem::remove(temp.toStdString(), ec);
    return Status::failure("The PDF file \"" + settings_.outputFile.toStdString() + "\" could not be written.");
  }
  std::filesystem::rename(temp.toStdString(), settings_.outputFile.toStdString(), ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp.toStdString(), ignored);
    return Status::failure("Cannot write the PDF file \"" + settings_.outputFile.toStdString() + "\": " + ec.message(),
                           ec.value());
  }
  return {};
}

void PrintJob::abort() { discard(); }

void PrintJob::discard() {
  if (dc_) dc_->finish();
  dc_.reset();
  device_.reset();  // a spool file goes with it, never handed to the queue
  if (!tempPath_.isEmpty()) {
    QFile::remove(tempPath_);
    tempPath_.clear();
  }
  pages_ = 0;
}

}  // namespace platform
