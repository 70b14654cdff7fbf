#pragma once
// The one printer selection of the process, which every print job, the print dialog and the
// print set-up share (a program's own dialogs read it too: printer name or none, paper,
// orientation, resolution, printable area, one colour).
//
// At start it is the system's default printer, or none. A PDF target set in the environment
// (PLATFORM_PRINT_PDF=/path/file.pdf) or in the settings ("Software\Platform\Printing", value
// "PDF Output") sends every job to that file instead; `refresh` reads both again.
//
// The print dialog and the print set-up are prompts (PromptService): a test answers them in
// advance; a person sees Qt's dialogs. Accepting makes the choice the selection.
#include <QStringList>

#include <mutex>

#include "platform/gui/print/printersettings.h"

class QPrinter;
class QWidget;

namespace platform {

class PrinterSelection {
 public:
  static PrinterSelection& instance();

  PrinterSettings settings() const;
  void setSettings(const PrinterSettings& settings);
  // Fills what is missing: the default printer when none was chosen (or the chosen one went
  // away), its paper and printable area, and the PDF target of the environment or settings.
  void refresh();
  // Names of the system's printers.
  static QStringList printerNames();

  // The print dialog on the selection; true when accepted.
  bool printDialog(QWidget* parent = nullptr);
  // The print set-up (paper and orientation); true when accepted.
  bool pageSetupDialog(QWidget* parent = nullptr);

 private:
  PrinterSelection();
  mutable std::mutex mutex_;
  PrinterSettings settings_;
  bool chosen_ = false;  // the user (or a program) picked the settings; refresh keeps them
};

// Between the settings and Qt's printer object (for the dialogs and printer jobs).
void applyToPrinter(const PrinterSettings& settings, QPrinter& printer);
PrinterSettings settingsOfPrinter(const QPrinter& printer);

}  // namespace platform
