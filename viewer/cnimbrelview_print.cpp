// The track view's printing: the page turned the way the window is, the title asked until a printout
// has used it, and the map with the overlay drawn into a rectangle of the window's shape on the page.
#include <algorithm>
#include <cmath>

#include "platform/comlite/handletable.h"
#include "platform/draw/dc.h"
#include "platform/gui/print/printer.h"
#include "recorder/dialogs/settingsdialogs.h"
#include "viewer/cnimbrelapp.h"
#include "viewer/cnimbrelview.h"
#include "viewer/common/viewermessages.h"

namespace viewer {

bool CNimbrelView::onPreparePrinting(platform::PrintInfo& info) {
  info.minPage = info.maxPage = 1;
  bool ok = true;
  if (!app_.settings().bIfPrintAutoOrientation) {
    ok = doPreparePrinting(info);
  } else {
    // The page turns the way the window does.
    const platform::PageOrientation turn =
        width() < height() ? platform::PageOrientation::Portrait : platform::PageOrientation::Landscape;
    platform::PrinterSelection& selection = platform::PrinterSelection::instance();
    if (info.preview) {
      info.settings.orientation = turn;
    } else if (info.direct) {
      platform::PrinterSettings s = selection.settings();
      s.orientation = turn;
      selection.setSettings(s);
      info.settings.orientation = turn;
      ok = doPreparePrinting(info);
    } else {
      ok = app_.DoPrintDialog(turn) == platform::kIdOk;
      if (ok) info.settings = selection.settings();
    }
  }
  if (ok && !printTitleChosen_) {
    recorder::CNimbrelDoc* doc = GetDocument();
    recorder::CPrintTitleDlg dlg(&printFont_, this);
    dlg.title = doc ? doc->title().toStdString() : std::string();
    if (dlg.runModal() == platform::kIdOk) {
      printTitle_ = dlg.title;
      printTitleChosen_ = true;
    }
  }
  return ok;
}

void CNimbrelView::onPrint(platform::Dc& dc, platform::PrintInfo& info) {
  const QRect page = info.printableRect;
  const int cw = std::max(1, width()), ch = std::max(1, height());
  // 95 % of the page's width with the window's shape, centred; the title above it and the period
  // lines below it stay on the page, so a map too tall for that room is made smaller.
  const int dpi = std::max(1, dc.logPixelsY());
  const int pen = std::max(1, dc.logPixelsX() / 36);
  const int titleHeight = printFont_.height != 0 ? std::abs(printFont_.height) * dpi / 96 : dpi * 20 / 72;
  const int above = dpi / 3 + titleHeight + dpi / 24;
  const int below = 2 * pen + dpi * 4 / 72 + dpi * 12 / 72;
  const int room = std::max(1, page.height() - above - below);
  int w = static_cast<int>(page.width() * 0.95);
  int h = static_cast<int>(std::lround(double(w) * ch / cw));
  if (h > room) {
    h = room;
    w = static_cast<int>(std::lround(double(h) * cw / ch));
  }
  drawRect_ = QRect(page.left() + (page.width() - w) / 2, page.top() + above + (room - h) / 2, w, h);
  monochromePaper_ = info.settings.monochrome;
  if (!info.preview) {
    if (platform::Status st =
            vexel_.DirectDraw(dc, drawRect_.left(), drawRect_.top(), w, h, true, true, monochromePaper_);
        !st)
      reportMapFailure(st);
    vexel_.Redraw();
  }
  comlite::ScopedHandle handle(comlite::HandleKind::DeviceContext, &dc);
  send(WM_DRAW_OVERLAY, info.preview ? kOverlayPreview : kOverlayPrint, static_cast<platform::LParam>(handle.value()));
}

void CNimbrelView::onEndPrinting(platform::Dc& dc, platform::PrintInfo& info) {
  platform::View::onEndPrinting(dc, info);
  if (!info.preview) printTitleChosen_ = false;
}

}  // namespace viewer
