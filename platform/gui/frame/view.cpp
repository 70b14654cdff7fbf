/*
 * Draws, prints and previews a document through one set of overridable routines. print fills a
 * PrintInfo, lets onPreparePrinting adjust or refuse it, then either drives a printer job or hands
 * over to runPreview. Both paths keep the same order: begin, then prepare and print for each page,
 * then end. The routines steer the loop through the shared PrintInfo, by clearing continuePrinting
 * or setting failed. A preview keeps finished page images, and printing from its window starts the
 * whole flow again.
 */
#include "platform/gui/frame/view.h"

#include <QPainter>

#include <memory>

#include "platform/draw/dcpainter.h"
#include "platform/gui/frame/application.h"
#include "platform/gui/frame/childframe.h"
#include "platform/gui/frame/document.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/print/printjob.h"
#include "platform/gui/print/printpreview.h"
#include "platform/gui/promptservice.h"

namespace platform {

namespace {

// Pages of a print routine that never says it is done.
constexpr int kMaxOpenEndedPages = 10000;
// Limits every preview, also one with a known page count: with minPage 1 and maxPage 500, pages 1
// to 200 are shown.
constexpr int kMaxPreviewPages = 200;
// The preview draws sheets at this resolution (a printer's routine scales by the context's).
constexpr int kPreviewDpi = 100;

void reportPrintFailure(QWidget* parent, const std::string& why) {
  const QString program = Application::instance() ? Application::instance()->programName() : QString();
  PromptService::instance().messageBox(QStringLiteral("The document could not be printed.\n%1").arg(QString::fromStdString(why)),
                                       program, MessageIcon::Error, MessageButtons::Ok, parent);
}

}  // namespace

View::View(QWidget* parent) : Window(parent) {
  setFocusPolicy(Qt::StrongFocus);
  addCommand(cmd::kFilePrint, [this] { print(PrintKind::Print); });
  addCommand(cmd::kFilePrintDirect, [this] { print(PrintKind::Direct); });
  addCommand(cmd::kFilePrintPreview, [this] { print(PrintKind::Preview); });
}

View::~View() {
  // The document is told first so that it no longer lists a view that is going away.
  if (document_) document_->removeView(this);
  if (preview_) preview_->close();
}

void View::onInitialUpdate() { onUpdate(nullptr, 0); }

void View::onUpdate(View* sender, intptr_t hint) {
  (void)sender, (void)hint;
  invalidate();
}

void View::onPaint(Dc& dc, const QRegion& region) {
  (void)region;
  onDraw(dc);
}

// With minPage 1 and maxPage 0, page 1 prints and the call for page 2 clears continuePrinting. An
// override that wants more pages without giving a count must not let this default run for them.
void View::onPrepareDc(Dc& dc, PrintInfo& info) {
  (void)dc;
  // A routine that gives no page count prints one page unless it says otherwise.
  if (info.maxPage == 0 && info.currentPage > info.minPage) info.continuePrinting = false;
}

bool View::doPreparePrinting(PrintInfo& info) {
  if (info.preview) return true;
  if (info.direct) {
    if (!info.settings.hasTarget()) {
      reportPrintFailure(this, "No printer is selected.");
      return false;
    }
    return true;
  }
  // The dialog works on a copy, so cancelling leaves both the job's settings and the process-wide
  // selection untouched.
  PrinterSettings chosen = info.settings;
  if (!PromptService::instance().printSetup(chosen, false, this)) return false;
  PrinterSelection::instance().setSettings(chosen);
  info.settings = chosen;
  return true;
}

bool View::print(PrintKind kind) {
  PrintInfo info;
  info.preview = kind == PrintKind::Preview;
  info.direct = kind == PrintKind::Direct;
  // The selection is refreshed before it is copied, so the job starts from its current state.
  PrinterSelection::instance().refresh();
  info.settings = PrinterSelection::instance().settings();
  info.documentName = document_ && !document_->title().isEmpty() ? document_->title() : windowTitle();
  // Runs after the settings and name are filled in, so an override can change them as well as the
  // page range.
  if (!onPreparePrinting(info)) return false;
  if (info.maxPage != 0 && info.maxPage < info.minPage) return false;
  if (info.preview) return runPreview(info);

  PrintJob job;
  if (Status s = job.begin(info.documentName, info.settings); !s) {
    reportPrintFailure(this, s.message());
    return false;
  }
  const QSize area = QSize(job.dc().pixelSize().width, job.dc().pixelSize().height);
  info.printableRect = QRect(QPoint(0, 0), area);
  onBeginPrinting(job.dc(), info);
  bool firstPage = true;
  Status pageStatus;
  // The bound counts pages from minPage, so it holds for a range that starts late too.
  for (int page = info.minPage; page - info.minPage < kMaxOpenEndedPages; ++page) {
    if (info.maxPage != 0 && page > info.maxPage) break;
    info.currentPage = page;
    onPrepareDc(job.dc(), info);
    // Checked before newPage, so a routine that ends the run in onPrepareDc leaves no blank last
    // page.
    if (!info.continuePrinting || info.failed) break;
    if (!firstPage) {
      pageStatus = job.newPage();
      if (!pageStatus) break;
    }
    onPrint(job.dc(), info);
    firstPage = false;
    if (info.failed) break;
  }
  // Reached after a failed page or an early stop as well, so what onBeginPrinting set up can be
  // released here.
  onEndPrinting(job.dc(), info);
  if (!pageStatus) {
    job.abort();
    reportPrintFailure(this, pageStatus.message());
    return false;
  }
  // `firstPage` is still true only when onPrint was never called.
  if (info.failed || firstPage) {
    job.abort();  // the routine gave up (and said why) or drew no page
    return false;
  }
  if (Status s = job.end(); !s) {
    reportPrintFailure(this, s.message());
    return false;
  }
  return true;
}

bool View::runPreview(PrintInfo& info) {
  // Sheets at the preview's resolution; each page's context covers the printable area only,
  // as a printer's would.
  PrinterSettings sheet = info.settings;
  sheet.resolution = kPreviewDpi;
  const QSize page = sheet.pageSizePixels();
  const QRect printable = sheet.printableRect();
  info.printableRect = QRect(QPoint(0, 0), printable.size());
  std::vector<QImage> pages;
  auto newSheet = [&]() -> QImage& {
    QImage img(page, QImage::Format_RGB32);
    img.fill(Qt::white);
    // 100 dots per inch is 100 / 0.0254 = 3937.008 dots per metre, rounded to 3937.
    const int dpm = int(kPreviewDpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    pages.push_back(std::move(img));
    return pages.back();
  };
  // A context on the printable part of the last sheet, sharing its pixels.
  QImage area;
  auto pageDc = [&](QImage& img) {
    // Wraps the sheet's own pixels without copying. The start skips `top` whole lines and `left`
    // pixels of 4 bytes each, and the sheet's line length is kept as stride. The sheet's buffer
    // must outlive `area`; growing `pages` only moves the QImage handles, not the pixels.
    area = QImage(img.bits() + printable.top() * img.bytesPerLine() + printable.left() * 4, printable.width(),
                  printable.height(), img.bytesPerLine(), QImage::Format_RGB32);
    area.setDotsPerMeterX(img.dotsPerMeterX());
    area.setDotsPerMeterY(img.dotsPerMeterY());
    return std::make_unique<PainterDc>(static_cast<QPaintDevice&>(area), true);
  };
  std::unique_ptr<PainterDc> dc = pageDc(newSheet());
  onBeginPrinting(*dc, info);
  bool firstPage = true;
  for (int p = info.minPage; p - info.minPage < kMaxPreviewPages; ++p) {
    if (info.maxPage != 0 && p > info.maxPage) break;
    info.currentPage = p;
    onPrepareDc(*dc, info);
    if (!info.continuePrinting || info.failed) break;
    if (!firstPage) {
      // The old context goes first because it still paints on `area`, which pageDc is about to
      // replace.
      dc.reset();
      dc = pageDc(newSheet());
    }
    onPrint(*dc, info);
    firstPage = false;
    if (info.failed) break;
  }
  onEndPrinting(*dc, info);
  // Ends painting before the page images are handed to the preview window.
  dc.reset();
  if (firstPage || info.failed) return false;
  if (preview_) preview_->close();
  // The preview belongs to the top-level window, not to this view, so its print callback must
  // check that the view still exists.
  QPointer<View> self(this);
  preview_ = new PrintPreview(std::move(pages), QStringLiteral("%1 - Print Preview").arg(info.documentName),
                              [self] {
                                if (self) self->print(PrintKind::Print);
                              },
                              window());
  preview_->show();
  return true;
}

}  // namespace platform
