#pragma once
// The system's print queues (CUPS), spoken to directly for the two answers a print job needs:
// whether a queue takes jobs now, and whether it took the job it was handed. Qt's own printer
// hands its pages to the queue and never looks at the answer, so a queue that refuses a job would
// pass for printed; a print job to a printer therefore writes its pages to a PDF spool file and
// hands that file over here.
#include <QString>

#include "platform/core/result.h"
#include "platform/gui/print/printersettings.h"

namespace platform {

// Fails, naming the queue and why, when `printer` is no queue of the system or refuses jobs now.
Status queueTakesJobs(const QString& printer);

// Hands the PDF file at `pdfPath` to `printer` as one job titled `title`, with the settings'
// copies, paper and colour; the queue's job number, or the queue's reason for refusing it.
Result<int> submitPdfToQueue(const QString& printer, const QString& pdfPath, const QString& title,
                             const PrinterSettings& settings);

}  // namespace platform
