#pragma once
// What a print job goes to: a printer of the system by name, or a PDF file, with the paper, its
// orientation, the resolution, the part of the page a printer can reach and whether it prints in
// one colour. A value; the process's one selection lives in `PrinterSelection` (printer.h).
#include <QMarginsF>
#include <QPageSize>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform {

enum class PageOrientation { Portrait = 1, Landscape = 2 };

struct PrinterSettings {
  QString printerName;  // a printer of the system; empty: none
  QString outputFile;   // when set, jobs write a PDF file here (it wins over the printer)
  QPageSize paper = QPageSize(QPageSize::A4);
  PageOrientation orientation = PageOrientation::Portrait;
  int resolution = 300;      // device pixels per inch
  QMarginsF unprintable;     // the edges a printer cannot reach, in points (1/72 inch)
  bool monochrome = false;   // a one-colour device: drawing code chooses black and white
  int copies = 1;

  // A job has somewhere to go.
  bool hasTarget() const { return !outputFile.isEmpty() || !printerName.isEmpty(); }
  bool toPdf() const { return !outputFile.isEmpty(); }
  // The whole sheet as oriented, in device pixels.
  QSize pageSizePixels() const;
  // The part drawing can reach, in device pixels of the sheet; a job's `Dc` has its origin at
  // this rectangle's top-left corner and is as large as the rectangle.
  QRect printableRect() const;
  // The printer's name, "PDF file <path>", or "None Loaded".
  QString describe() const;

  bool operator==(const PrinterSettings& o) const;
};

}  // namespace platform
