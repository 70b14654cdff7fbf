/*
 * Prints the current map view on one page. The dialog writes the choices into the shared print
 * settings, which are then read to set the renderer's options, choose the margins and draw title,
 * map, frame and footer in turn. The renderer options are shared state, so each return after they
 * are changed first goes through `finish`.
 */
#include "mapcontrol/control/dialogs/execprint.h"

#include <cmath>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/search/printpage.h"
#include "platform/draw/dc.h"
#include "platform/gui/print/printjob.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

namespace mapcontrol {
namespace {

void tell(const platform::Status& s, QWidget* parent) {
  platform::PromptService::instance().messageBox(
      QStringLiteral("The map was not printed: %1").arg(QString::fromStdString(s.message())),
      QStringLiteral("Printer"), platform::MessageIcon::Warning, platform::MessageButtons::Ok, parent);
}

}  // namespace

// At 600 pixels per inch, a 5100 by 6600 page with half-inch margins gives left 300, top 442
// (0.7361111 * 600, rounded), width 4500 and height 6600 - 442 - 600 = 5558. Margins too large for
// the page give a small or negative size, which `printable` rejects.
PrintedMapArea MapAreaOnPage(int pageWidth, int pageHeight, int px, int py, const std::array<double, 4>& m) {
  PrintedMapArea a;
  a.left = int(std::lround(m[0] * px));
  // 0.2361111 inch (17/72) is the title line.
  a.top = int(std::lround((m[2] + 0.2361111) * py));
  a.width = pageWidth - a.left - int(std::lround(m[1] * px));
  a.height = pageHeight - a.top - int(std::lround((m[3] + 0.5) * py));
  return a;
}

platform::Status ExecPrint(DialogHost& host) {
  PrintSettings& settings = printSettings();
  settings.dialogParent = host.dialogParent();
  {
    TPrintdlg dialog(&host, host.dialogParent());
    // Cancelling returns before any renderer option has been touched.
    if (dialog.ShowPage(TPrintdlg::PageMap) != TPrintdlg::IdPrint) return {};
  }
  mapengine::RendererOptions& options = mapengine::renderState().options;
  options.PrintShading = settings.shading;
  platform::WaitCursor wait;
  mapengine::FlushMessages();
  options.Printing = true;
  auto finish = [&options] {
    options.PrintShading = true;
    options.Printing = false;
  };

  platform::PrintJob job;
  if (platform::Status s = job.begin(QString::fromStdString(mapsearch::routePrintState().TitleP.str())); !s) {
    finish();
    tell(s, host.dialogParent());
    return s;
  }
  platform::Dc& dc = job.dc();
  const int px = dc.logPixelsX(), py = dc.logPixelsY();
  // A maximized map ignores the margins, though the title and footer space is still taken off.
  const std::array<double, 4> margins = settings.maximized ? std::array<double, 4>{} : PrintMarginsInches();
  const platform::Size page = dc.pixelSize();
  const PrintedMapArea a = MapAreaOnPage(page.width, page.height, px, py, margins);
  if (a.printable()) {
    mapsearch::PrintPageTitle(dc, a.left + a.width / 2, a.top, py);
    host.DirectDraw(dc, a.left, a.top, a.width, a.height, true, true, settings.blackWhite);
    // The inset is half the pen's width, so the centred line stays within the map area: at 600
    // pixels per inch, 9 against a pen of 18.
    const int inset = px / 64;
    const platform::Pen pen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, std::max(1, px / 32),
                                                         platform::colors::black));
    const platform::Brush brush = dc.selectBrush(platform::Brush::null());
    dc.rectangle(a.left + inset, a.top + inset, a.left + a.width - inset + 1, a.top + a.height - inset + 1);
    // The old brush and pen go back before the footer is drawn.
    dc.selectBrush(brush);
    dc.selectPen(pen);
    mapsearch::PrintPageFooter(dc, a.left, a.left + a.width, py / 10, a.top + a.height + py / 5);
  }
  const platform::Status ended = job.end();
  // The options are reset before a failure is shown, so print mode is already off while the
  // message box is up.
  finish();
  if (!ended) tell(ended, host.dialogParent());
  return ended;
}

}  // namespace mapcontrol
