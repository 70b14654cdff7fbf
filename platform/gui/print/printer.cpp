#include "platform/gui/print/printer.h"

#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <cstdlib>

#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"

namespace platform {

namespace {

QPageLayout::Orientation qtOrientation(PageOrientation o) {
  return o == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The paper a machine without a printer uses: letter where the locale measures in inches.
QPageSize localPaper() {
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                           : QPageSize(QPageSize::A4);
}

QMarginsF minimumMarginsPoints(const QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  layout.setUnits(QPageLayout::Point);
  return layout.minimumMargins();
}

QString pdfTargetFromOutside() {
  if (const char* env = std::getenv("PLATFORM_PRINT_PDF"); env && *env) return QString::fromLocal8Bit(env);
  const auto stored = Settings::currentUser("Software\\Platform\\Printing").readString("PDF Output");
  return stored ? QString::fromStdString(*stored) : QString();
}

}  // namespace

QSize PrinterSettings::pageSizePixels() const {
  const QSizeF inches = paper.size(QPageSize::Inch);
  QSize px(int(std::lround(inches.width() * resolution)), int(std::lround(inches.height() * resolution)));
  if (orientation == PageOrientation::Landscape) px.transpose();
  return px;
}

QRect PrinterSettings::printableRect() const {
  const QSize page = pageSizePixels();
  const double k = resolution / 72.0;
  // The unprintable edges are those of the portrait sheet; they turn with it.
  QMarginsF m = unprintable;
  if (orientation == PageOrientation::Landscape) m = QMarginsF(m.top(), m.right(), m.bottom(), m.left());
  const int l = int(std::lround(m.left() * k)), t = int(std::lround(m.top() * k));
  const int r = int(std::lround(m.right() * k)), b = int(std::lround(m.bottom() * k));
  return QRect(l, t, std::max(1, page.width() - l - r), std::max(1, page.height() - t - b));
}

QString PrinterSettings::describe() const {
  if (!outputFile.isEmpty()) return QStringLiteral("PDF file %1").arg(outputFile);
  if (!printerName.isEmpty()) return printerName;
  return QStringLiteral("None Loaded");
}

bool PrinterSettings::operator==(const PrinterSettings& o) const {
  return printerName == o.printerName && outputFile == o.outputFile && paper.isEquivalentTo(o.paper) &&
         orientation == o.orientation && resolution == o.resolution && unprintable == o.unprintable &&
         monochrome == o.monochrome && copies == o.copies;
}

PrinterSelection& PrinterSelection::instance() {
  static PrinterSelection s;
  return s;
}

PrinterSelection::PrinterSelection() {
  settings_.paper = localPaper();
  refresh();
}

PrinterSettings PrinterSelection::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void PrinterSelection::setSettings(const PrinterSettings& s) {
  std::lock_guard lock(mutex_);
  settings_ = s;
  if (settings_.resolution <= 0) settings_.resolution = 300;
  if (settings_.copies <= 0) settings_.copies = 1;
  chosen_ = true;
}

QStringList PrinterSelection::printerNames() { return QPrinterInfo::availablePrinterNames(); }

void PrinterSelection::refresh() {
  std::lock_guard lock(mutex_);
  const QString pdf = pdfTargetFromOutside();
  if (!pdf.isEmpty() && (std::getenv("PLATFORM_PRINT_PDF") || settings_.outputFile.isEmpty())) {
    settings_.outputFile = pdf;
  }
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (!settings_.printerName.isEmpty() && !names.contains(settings_.printerName)) settings_.printerName.clear();
  if (settings_.printerName.isEmpty() && !chosen_) {
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) {
      settings_.printerName = def.printerName();
      const QPageSize paper = def.defaultPageSize();
      if (paper.isValid()) settings_.paper = paper;
      settings_.monochrome = def.defaultColorMode() == QPrinter::GrayScale &&
                             !def.supportedColorModes().contains(QPrinter::Color);
    }
  }
  if (!settings_.printerName.isEmpty() && settings_.outputFile.isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    applyToPrinter(settings_, printer);
    settings_.unprintable = minimumMarginsPoints(printer);
  } else {
    settings_.unprintable = QMarginsF();  // a PDF page is printable to its edges
  }
}

bool PrinterSelection::printDialog(QWidget* parent) {
  PrinterSettings s = settings();
  if (!PromptService::instance().printSetup(s, false, parent)) return false;
  setSettings(s);
  return true;
}

bool PrinterSelection::pageSetupDialog(QWidget* parent) {
  PrinterSettings s = settings();
  if (!PromptService::instance().printSetup(s, true, parent)) return false;
  setSettings(s);
  return true;
}

void applyToPrinter(const PrinterSettings& s, QPrinter& printer) {
  if (!s.outputFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(s.outputFile);
  } else {
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (!s.printerName.isEmpty()) printer.setPrinterName(s.printerName);
  }
  printer.setResolution(s.resolution);
  printer.setPageSize(s.paper);
  printer.setPageOrientation(qtOrientation(s.orientation));
  printer.setColorMode(s.monochrome ? QPrinter::GrayScale : QPrinter::Color);
  printer.setCopyCount(std::max(1, s.copies));
}

PrinterSettings settingsOfPrinter(const QPrinter& printer) {
  PrinterSettings s;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    s.outputFile = printer.outputFileName();
  } else {
    s.printerName = printer.printerName();
    s.unprintable = minimumMarginsPoints(printer);
  }
  s.paper = printer.pageLayout().pageSize();
  s.orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
  s.resolution = printer.resolution();
  s.monochrome = printer.colorMode() == QPrinter::GrayScale;
  s.copies = printer.copyCount();
  return s;
}

}  // namespace platform
