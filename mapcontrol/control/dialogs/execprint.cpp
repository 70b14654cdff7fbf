#include "mapcontrol/control/dialogs/execprint.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/control/dialogs/tprintdlg.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "platform/draw/dc.h"
#include "platform/gui/print/printjob.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/waitpopup.h"

namespace mapcontrol {
namespace {

constexpr const char* kDataNotice = "Street data derived from public census map files";

platform::Font arial(int height) {
  platform::Font f;
  f.face = "Arial";
  f.height = -std::abs(height);
  return f;
}

void defaultTitle(platform::Dc& dc, int x, int y, int resolution) {
  const platform::Font old = dc.selectFont(arial(resolution * 17 / 72));
  const int align = dc.setTextAlign(platform::textalign::Centre | platform::textalign::Bottom);
  const platform::ColorRef colour = dc.setTextColour(platform::colors::black);
  const platform::BackgroundMode mode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.textOut(x, y, printSettings().title);
  dc.setBackgroundMode(mode);
  dc.setTextColour(colour);
  dc.setTextAlign(align);
  dc.selectFont(old);
}

int g_pageCount = 0;

void defaultFooter(platform::Dc& dc, int left, int right, int size, int y) {
  ++g_pageCount;
  const int half = size / 2;
  platform::Font font = arial(size);
  const platform::Font old = dc.selectFont(font);
  const int w = dc.textExtent(kDataNotice).width * 13 / 10;
  if (right - left < w && w > 0) dc.selectFont(arial(std::max(1, (right - left) * size / w)));
  const platform::ColorRef colour = dc.setTextColour(platform::colors::black);
  const int align = dc.textAlign();
  const platform::BackgroundMode mode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Bottom);
  dc.textOut(left, y - half, printSettings().userTitle);
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Bottom);
  dc.textOut(right, y - half, "p." + std::to_string(g_pageCount));
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(left, y + half, kDataNotice);
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Top);
  const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  dc.textOut(right, y + half, "Created on " + now.toStdString());
  const platform::Pen pen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.moveTo(left, y);
  dc.lineTo(right, y);
  dc.selectPen(pen);
  dc.setBackgroundMode(mode);
  dc.setTextAlign(align);
  dc.setTextColour(colour);
  dc.selectFont(old);
}

void tell(const platform::Status& s, QWidget* parent) {
  platform::PromptService::instance().messageBox(
      QStringLiteral("The map was not printed: %1").arg(QString::fromStdString(s.message())),
      QStringLiteral("Printer"), platform::MessageIcon::Warning, platform::MessageButtons::Ok, parent);
}

}  // namespace

PageDecorations& pageDecorations() {
  static PageDecorations d{defaultTitle, defaultFooter};
  return d;
}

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
  if (platform::Status s = job.begin(QString::fromStdString(settings.title)); !s) {
    finish();
    tell(s, host.dialogParent());
    return s;
  }
  platform::Dc& dc = job.dc();
  const int px = dc.logPixelsX(), py = dc.logPixelsY();
  const std::array<double, 4> margins = settings.maximized ? std::array<double, 4>{} : PrintMarginsInches();
  const platform::Size page = dc.pixelSize();
  const PrintedMapArea a = MapAreaOnPage(page.width, page.height, px, py, margins);
  if (a.printable()) {
    const PageDecorations& deco = pageDecorations();
    if (deco.title) deco.title(dc, a.left + a.width / 2, a.top, py);
    host.DirectDraw(dc, a.left, a.top, a.width, a.height, true, true, settings.blackWhite);
    const int inset = px / 64;
    const platform::Pen pen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, std::max(1, px / 32),
                                                         platform::colors::black));
    const platform::Brush brush = dc.selectBrush(platform::Brush::null());
    dc.rectangle(a.left + inset, a.top + inset, a.left + a.width - inset + 1, a.top + a.height - inset + 1);
    dc.selectBrush(brush);
    dc.selectPen(pen);
    if (deco.footer) deco.footer(dc, a.left, a.left + a.width, py / 10, a.top + a.height + py / 5);
  }
  const platform::Status ended = job.end();
  finish();
  if (!ended) tell(ended, host.dialogParent());
  return ended;
}

}  // namespace mapcontrol
