/*
 * Draws the parts that printed pages share: a title, a footer with its rule and page number, and a
 * word-wrapped disclaimer, all on a device context the caller supplies. The printer's resolution
 * has to be in the shared print state before SetPrintUnits runs, because the mapping divides by
 * it; the footer reads the user title from that state and advances the page count there. Title and
 * footer select their own font and restore the drawing attributes they change, while the
 * disclaimer measures and draws in whatever font is already selected.
 */
#include "mapcontrol/search/printpage.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <sstream>
#include <vector>

#include "mapcontrol/search/routedraw.h"

namespace mapsearch {

using platform::Dc;
namespace ta = platform::textalign;

RoutePrintState& routePrintState() {
  static RoutePrintState s;
  return s;
}

const char* const kPrintNotice =
    "Street data derived from public census and community map sources; map drawing by Geodrel40.";

const char* const kPrintDisclaimer =
    "These directions and maps were derived from public records and other sources that are independent of "
    "the maker of this program. No representation or warranty is made as to their accuracy or completeness, "
    "or as to changes since the information was obtained. Actual routes and street and driving conditions may "
    "change at any time. Do not rely on this program as your primary source of navigation, and do not use it "
    "while driving or operating any motor vehicle.";

void SetPrintUnits(Dc& dc, int width, int height) {
  const RoutePrintState& s = routePrintState();
  // The lower limit of 1 keeps the divisions below from failing on a resolution of zero.
  const int dpiX = std::max(1, s.PrinterDpiX), dpiY = std::max(1, s.PrinterDpiY);
  dc.setMapMode(platform::MapMode::Isotropic);
  // A page 2550 pixels wide at 300 dots per inch gets an extent of 2550 * 100 / 300 = 850 units,
  // or 8.5 inches. The product is formed in 64 bits so that large pages do not overflow, and no
  // extent falls below 1.
  dc.setWindowExt(std::max(1, int(int64_t(width) * 100 / dpiX)), std::max(1, int(int64_t(height) * 100 / dpiY)));
  dc.setViewportExt(std::max(1, width), std::max(1, height));
  dc.setViewportOrg(0, 0);
}

platform::Font PrintFont(int size, bool bold, bool escapement) {
  return RouteFont("Arial", size, bold ? 1 : 0, escapement);
}

void TextOutShort(Dc& dc, int x, int y, std::string_view text) { dc.textOut(x, y, text); }

// Only the low 16 bits of the width are kept, so the result lies between 0 and 65535.
int TextWidthOf(Dc& dc, std::string_view text) { return dc.textExtent(text).width & 0xFFFF; }

std::string PrintTimeText() {
  const QLocale loc = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  return (loc.toString(now.date(), QLocale::ShortFormat) + " " + loc.toString(now.time(), QLocale::ShortFormat))
      .toStdString();
}

void PrintPageFooter(Dc& dc, int left, int right, int size, int y, std::string_view now) {
  RoutePrintState& s = routePrintState();
  // Counting comes before drawing, so a count of 0 prints "p.1". A new job that should start at
  // page 1 has to set the count back to 0 itself.
  s.PrintPageCount += 1;
  const int half = size / 2;
  const platform::Font saved = dc.selectFont(PrintFont(size, false, false));
  const int notice = TextWidthOf(dc, kPrintNotice);
  // With a notice 400 units wide, w is 520; a footer 390 units wide at size 12 then gets a font of
  // 390 * 12 / 520 = 9.
  const int w = notice * 13 / 10;
  // The notice with 30 percent to spare must fit between the edges: a narrow footer shrinks the
  // font in proportion, the line positions stay.
  if (w > 0 && right - left < w) dc.selectFont(PrintFont(std::max(1, (right - left) * size / w), false, false));
  const int savedAlign = dc.textAlign();
  const platform::ColorRef savedColour = dc.setTextColour(platform::colors::black);
  const platform::BackgroundMode savedMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  // Bottom alignment above the rule and top alignment below it keep the texts clear of the line:
  // at size 12 and y = 700, the upper texts end at 694 and the lower ones begin at 706.
  dc.setTextAlign(ta::Left | ta::Bottom);
  TextOutShort(dc, left, y - half, s.TitleU.view());
  dc.setTextAlign(ta::Right | ta::Bottom);
  TextOutShort(dc, right, y - half, "p." + std::to_string(s.PrintPageCount));
  dc.setTextAlign(ta::Left | ta::Top);
  TextOutShort(dc, left, y + half, kPrintNotice);
  dc.setTextAlign(ta::Right | ta::Top);
  TextOutShort(dc, right, y + half, "Created on " + (now.empty() ? PrintTimeText() : std::string(now)));
  const platform::Pen savedPen = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.moveTo(left, y);
  dc.lineTo(right, y);
  dc.selectPen(savedPen);
  dc.setTextAlign(savedAlign);
  dc.setTextColour(savedColour);
  dc.setBackgroundMode(savedMode);
  // This is the font from before the first selection, so the caller's font returns even when the
  // footer switched to a smaller one.
  dc.selectFont(saved);
}

void PrintPageTitle(Dc& dc, int x, int y, int resolution) {
  // A point is 1/72 inch, so 17 points at 100 units per inch come to 1700 / 72 = 23 units.
  const platform::Font saved = dc.selectFont(PrintFont(resolution * 17 / 72, false));
  const int savedAlign = dc.setTextAlign(ta::Centre | ta::Bottom);
  const platform::ColorRef savedColour = dc.setTextColour(platform::colors::black);
  const platform::BackgroundMode savedMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  TextOutShort(dc, x, y, routePrintState().TitleP.view());
  dc.setTextAlign(savedAlign);
  dc.setTextColour(savedColour);
  dc.setBackgroundMode(savedMode);
  dc.selectFont(saved);
}

int PrintDisclaimer(Dc& dc, const platform::Rect& rect) {
  std::vector<std::string> words;
  std::istringstream in(kPrintDisclaimer);
  for (std::string w; in >> w;) words.push_back(w);
  const int lineHeight = std::max(1, dc.textExtent("Ag").height);
  const int savedAlign = dc.setTextAlign(ta::Left | ta::Top);
  const platform::BackgroundMode savedMode = dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  int y = rect.top, lines = 0;
  std::string line;
  auto flush = [&] {
    if (line.empty()) return;
    // Like a word-wrapped text box: what does not fit the rectangle's height is left out.
    if (y + lineHeight <= rect.bottom || lines == 0) {
      // The first line is drawn even when the rectangle is lower than one line.
      TextOutShort(dc, rect.left, y, line);
      ++lines;
    }
    // The position advances for an omitted line too, so once a line has failed to fit, the later
    // ones fail as well.
    y += lineHeight;
    line.clear();
  };
  for (const std::string& w : words) {
    const std::string candidate = line.empty() ? w : line + " " + w;
    // A word wider than the rectangle is not broken: it starts a line of its own and runs past the
    // right edge.
    if (!line.empty() && TextWidthOf(dc, candidate) > rect.width()) {
      flush();
      line = w;
    } else {
      line = candidate;
    }
  }
  // The loop flushes only when a further word does not fit, so the last line is still pending
  // here.
  flush();
  dc.setTextAlign(savedAlign);
  dc.setBackgroundMode(savedMode);
  return lines;
}

}  // namespace mapsearch
