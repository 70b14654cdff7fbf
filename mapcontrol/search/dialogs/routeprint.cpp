/*
 * Prints a route as leg maps, as a list of driving directions, or as both. PrintRoute reads the
 * choice from RoutePrintMode and runs each part as its own print job, the directions after the
 * maps and not at all if the maps failed. Both parts work out their page size in hundredths of an
 * inch from the printer's resolution. A failed printing step throws, and the part's handler aborts
 * the job, reports the error and returns false. The printing borrows the engine's shared view,
 * renderer options and route band, and scope objects put them back.
 */
#include "mapcontrol/search/dialogs/routeprint.h"

#include <QApplication>

#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>

#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/search/dialogs/directionslist.h"
#include "mapcontrol/search/directions.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/search/roadoptions.h"
#include "mapcontrol/search/routedraw.h"
#include "platform/core/numbers.h"
#include "platform/draw/dc.h"
#include "platform/gui/beep.h"
#include "platform/gui/print/printer.h"
#include "platform/gui/print/printjob.h"

namespace mapsearch {

using platform::Dc;
namespace ta = platform::textalign;

namespace {

// Puts something back when the scope ends, however it ends.
class OnExit {
 public:
  explicit OnExit(std::function<void()> f) : f_(std::move(f)) {}
  // The action must not throw: destructors are noexcept, so an exception leaving this one would
  // end the program.
  ~OnExit() {
    if (f_) f_();
  }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  std::function<void()> f_;
};

// Derives from std::exception so that one handler in each printing function takes both failed
// steps and standard library errors.
struct PrintFailure : std::exception {
  explicit PrintFailure(std::string m) : message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
  std::string message;
};

// Turns a failed status into an exception, so the page code can stop at any depth and still reach
// the job's abort.
void check(const platform::Status& s) {
  if (!s) throw PrintFailure(s.message());
}

class BusyCursorScope {
 public:
  // An override cursor needs a QApplication; without one the scope does nothing. on_ records the
  // choice, so each cursor pushed on Qt's stack is popped once.
  BusyCursorScope() : on_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursorScope() {
    if (on_) QApplication::restoreOverrideCursor();
  }

 private:
  bool on_;
};

// The print fonts: one slot, a new size replaces the font before it; the line height follows.
struct FontSlot {
  Dc& dc;
  int L = 0;
  void select(int size, bool bold) {
    dc.selectFont(PrintFont(size, bold));
    L = size + 2;
  }
};

void textAt(Dc& dc, int x, int y, int align, const std::string& text) {
  dc.setTextAlign(align);
  TextOutShort(dc, x, y, text);
}

void printerError() { mapengine::ShowMsg("Printer Error"); }

// RealToDecStr takes its number of decimals from the engine's shared coordinate setting, which is
// therefore changed for this one call and put back.
std::string decText(double v, int decimals) {
  int16_t& d = mapengine::engine().coord.CoordDecimals;
  const int16_t saved = d;
  d = int16_t(decimals);
  const std::string s = mapengine::RealToDecStr(v).str();
  d = saved;
  return s;
}

}  // namespace

// A type outside 0 to 4 gives an empty name rather than reading past the table.
const char* RouteTypeName(int routeType) {
  static const char* const names[] = {"Shortest", "Fastest", "Directest", "Preferred", "Shortest (Unbiased)"};
  return routeType >= 0 && routeType <= 4 ? names[routeType] : "";
}

// Cuts the last three characters and blanks a leading zero: "01:25:30" becomes " 1:25". A field of
// three characters or fewer gives an empty text.
std::string ListingTime(const std::string& field) {
  std::string t = field;
  if (!t.empty() && t[0] == '0') t[0] = ' ';
  return t.size() > 3 ? t.substr(0, t.size() - 3) : std::string();
}

// Lays the rows down a running y, where 0 means that a page has to be started. No rows count as
// success and open no print job. Without settings the job begins with the title alone.
bool PrintDirections(const std::vector<std::string>& rows, const std::string& title, const RoutePrintInput& input,
                     const platform::PrinterSettings* settings) {
  if (rows.empty()) return true;
  platform::PrintJob job;
  try {
    check(settings ? job.begin(QString::fromStdString(title), *settings) : job.begin(QString::fromStdString(title)));
    Dc& first = job.dc();
    RoutePrintState& ps = routePrintState();
    // The floor of 1 keeps a context that reports no resolution from causing a division by zero
    // below.
    ps.PrinterDpiX = std::max(1, first.logPixelsX());
    ps.PrinterDpiY = std::max(1, first.logPixelsY());
    const platform::Size page = first.pixelSize();
    // Pixels become hundredths of an inch, less a margin: 2550 pixels at 300 dpi give 850 - 8 =
    // 842. The 64-bit product keeps large pages at high resolution from overflowing.
    const int W = int(int64_t(page.width) * 100 / ps.PrinterDpiX) - 8;
    const int H = int(int64_t(page.height) * 100 / ps.PrinterDpiY) - 8;
    const int M = 100, B = H - 110;
    int y = 0;
    const int last = int(rows.size()) - 1;
    Dc& pdc = job.dc();  // the same context page after page
    FontSlot font{pdc};
    // The loop head does not advance i: a row that does not fit is tried again on the next page,
    // and i moves on after the row is printed.
    for (int i = 0; i <= last;) {
      const bool pageStart = y == 0;
      if (pageStart) {
        // Page start: a new page returns the context to its default state.
        if (i > 0) check(job.newPage());
        SetPrintUnits(pdc, W, H);
        pdc.setBackgroundMode(platform::BackgroundMode::Transparent);
        pdc.setTextColour(platform::colors::black);
        font.select(17, false);
        y = 16;
        font.select(8, false);
        PrintDisclaimer(pdc, {M, H - 50, W - M, H});
        if (i == 0) {
          font.select(17, true);
          textAt(pdc, W / 2, 12, ta::Centre | ta::Top, title);
          // With the title block the first row lands at y = 155; on later pages, which skip the
          // block, it lands at 54.
          y += font.L * 3 / 2;
          font.select(15, false);
          textAt(pdc, M, y, ta::Left | ta::Top, "From: " + input.startLabel);
          y += font.L;
          textAt(pdc, M, y, ta::Left | ta::Top, "To  : " + input.finishLabel);
          y += font.L;
          font.select(12, false);
          y += font.L / 2;
          textAt(pdc, M, y, ta::Left | ta::Top,
                 std::string(RouteTypeName(routeSettings().RouteType)) + " Route: " + directionsResult().RouteSummaryText);
          y += 2 * font.L;
        }
        // The column header.
        y += font.L;
        // The captions take two lines, the upper one drawn font.L above y, which is why y was
        // moved down a line first.
        font.select(12, true);
        textAt(pdc, M, y, ta::Left | ta::Top, "Driving Directions");
        textAt(pdc, W - 200, y - font.L, ta::Right | ta::Top, "Distance");
        textAt(pdc, W - 200, y, ta::Right | ta::Top, "Traveled");
        textAt(pdc, W - 100, y - font.L, ta::Right | ta::Top, "Drive");
        textAt(pdc, W - 100, y, ta::Right | ta::Top, "Time");
        y += font.L * 3 / 2;
        const platform::Pen thin(platform::PenStyle::Solid, 1, platform::colors::black);
        const platform::Pen saved = pdc.selectPen(thin);
        pdc.moveTo(M, y);
        pdc.lineTo(W - M, y);
        pdc.selectPen(saved);
        y += font.L / 2;
        font.select(8, false);
        PrintPageFooter(pdc, M, W - M, 8, H - 74);
        font.select(14, false);
      }
      // A row needs 28 units above the limit. On a page with H = 1092, B is 982, so the last row
      // may start at y = 942.
      if (y + 28 > B - 12) {
        // Paper too small for the header and one row (an index card, a label) would start page
        // after page without ever printing the row.
        if (pageStart) throw PrintFailure("the page has no room for a row of the directions");
        y = 0;  // the same row again, on a new page
        continue;
      }
      const std::string instruction = RowFieldText(rows[size_t(i)], 3);
      const size_t cr = instruction.find('\r');
      // A row without a line break is printed as one large bold line; the others split into a
      // heading and a detail line below it.
      if (cr == std::string::npos) {
        font.select(20, true);
        textAt(pdc, M, y, ta::Left | ta::Top, instruction);
      } else {
        const std::string heading = instruction.substr(0, cr);
        // Skips two characters, the CR and the LF after it. An instruction that ends with the
        // break has an empty detail.
        const std::string detail = instruction.size() > cr + 2 ? instruction.substr(cr + 2) : std::string();
        font.select(14, true);
        textAt(pdc, M + 25, y, ta::Left | ta::Top, heading);
        font.select(14, false);
        // The dots end at W - 250, and the 387 leaves about 12 units between them and the measured
        // heading: with W = 842 and a heading of 200, room is 255. A heading too wide for the
        // space makes room negative and gets no dots.
        const int room = W - 387 - TextWidthOf(pdc, heading);
        std::string leader;
        while (TextWidthOf(pdc, leader) < room) leader += '.';
        textAt(pdc, W - 250, y, ta::Right | ta::Top, leader);
        textAt(pdc, M + 25, y + font.L, ta::Left | ta::Top, detail);
      }
      // The first and last rows are the route's two ends and get no distance or time.
      if (i != 0 && i != last) {
        textAt(pdc, W - 200, y, ta::Right | ta::Top, RowFieldText(rows[size_t(i)], 6));
        const std::string time = RowFieldText(rows[size_t(i)], 5);
        if (!time.empty()) textAt(pdc, W - 100, y, ta::Right | ta::Top, ListingTime(time));
      }
      // Uses the line height of the font selected last: a two-line row moves y by 16 + 25 = 41, a
      // one-line first row by 22 + 12 = 34.
      y += font.L + (i == 0 ? 12 : 25);
      ++i;
    }
    check(job.end());
    return true;
  } catch (const std::exception&) {
    job.abort();
    printerError();
    return false;
  }
}

// Prints one map for each row between the first and the last, six to a page in two columns and
// three rows. The engine's view is moved for each map and not put back here; PrintRoute stores and
// restores it around the call.
bool PrintRouteMaps(const RoutePrintInput& input, const std::string& title, RouteMapDrawer* drawer,
                    const platform::PrinterSettings* settings) {
  const std::vector<std::string>& rows = input.rows;
  const int count = int(rows.size());
  // Only the legs between the start and the finish get a map.
  if (count < 3) return true;
  RouteSettings& rs = routeSettings();
  mapengine::RendererOptions& ro = mapengine::renderState().options;
  const int32_t savedType = rs.HighlightType;
  const uint32_t savedColour = rs.HighlightColor;
  // Whatever ends the printout, the band and the renderer get their settings back.
  OnExit restore([&] {
    rs.HighlightColor = savedColour;
    ro.Printing = false;
    ro.PrintShading = true;
    rs.HighlightType = savedType;
  });
  // Set after restore exists, so that an exception from here on still brings the saved values
  // back.
  rs.HighlightType = 0;
  ro.PrintShading = false;
  platform::PrintJob job;
  try {
    check(settings ? job.begin(QString::fromStdString(title), *settings) : job.begin(QString::fromStdString(title)));
    RoutePrintState& ps = routePrintState();
    ps.PrinterDpiX = std::max(1, job.dc().logPixelsX());
    ps.PrinterDpiY = std::max(1, job.dc().logPixelsY());
    const platform::Size page = job.dc().pixelSize();
    const int W = int(int64_t(page.width) * 100 / ps.PrinterDpiX) - 8;
    const int H = int(int64_t(page.height) * 100 / ps.PrinterDpiY) - 1;
    const int m = 12;
    const int UW = W - 24, UH = H - 150;
    rs.HighlightColor = 0;
    // A cell is CW by RH, and its map is 50 narrower and 75 lower, which leaves room for captions.
    // With W = 842 and H = 1099, CW is 427, RH 316, and the map 377 by 241.
    const int CW = (UW + m + 25) / 2, RH = UH / 3, MW = CW - 50, MH = RH - 75;
    // Paper too small for the page header and footer leaves the cells no room for a map.
    if (MW <= 0 || MH <= 0) throw PrintFailure("the page has no room for the route maps");
    const bool mono = drawer && drawer->blackAndWhite();
    int k = 0;
    for (int j = 1; j <= count - 2; ++j) {
      Dc& dc = job.dc();
      // k is the cell on the page, counted from 0 across and then down: with CW = 427 and RH =
      // 316, k = 3 lies at x = 451, y = 391.
      const int x = 24 + (k % 2) * CW, y = 75 + (k / 2) * RH;
      // The first cell of a page also sets up the units and text state and draws the header and
      // footer.
      if (k == 0) {
        SetPrintUnits(dc, page.width, page.height);
        dc.setBackgroundMode(platform::BackgroundMode::Transparent);
        dc.setTextColour(platform::colors::black);
        // The page header.
        const int X = 12 + UW / 2;
        dc.selectFont(PrintFont(17, false));
        textAt(dc, X, 0, ta::Centre | ta::Top, routePrintState().TitleP.str());
        dc.selectFont(PrintFont(12, false));
        textAt(dc, X, 20, ta::Centre | ta::Top, title);
        const DirectionsResult& d = directionsResult();
        // Miles go to kilometres through feet and metres: 10 miles are 16.09344 km and print as
        // "16.1 km".
        const std::string distance = rs.Km ? decText(d.RouteTotalMiles * 5280 * 0.3048 * 0.001, 1) + " km "
                                           : decText(d.RouteTotalMiles, 1) + " miles";
        textAt(dc, X, 32, ta::Centre | ta::Top, distance + " taking approximately " + FormatDuration(d.RouteTotalSeconds));
        dc.selectFont(PrintFont(8, false));
        PrintDisclaimer(dc, {24, H - 50, W - 24, H});
        PrintPageFooter(dc, 24, W - 24, 8, H - 66);
      }
      // The map of the leg, centred on its position.
      const std::string pos = RowFieldText(rows[size_t(j)], 9);
      const size_t comma = pos.find(',');
      // The field holds longitude, a comma and latitude. Without a comma the whole text is read as
      // the longitude and the latitude is 0.
      const double lon = platform::leadingDouble(pos.substr(0, comma));
      const double lat = comma == std::string::npos ? 0 : platform::leadingDouble(pos.substr(comma + 1));
      // A map unit is 64 millionths of a degree, so 40 degrees become 625000 units.
      const mapengine::MapUnit px = mapengine::MapUnit(std::lround(lon * 1000000 / 64));
      const mapengine::MapUnit py = mapengine::MapUnit(std::lround(lat * 1000000 / 64));
      // The second pass centres the view again with the scale already set by the first.
      for (int pass = 0; pass < 2; ++pass) {
        mapengine::ViewCenterOn(px, py);
        mapengine::ViewSetMilesPerInch(0.15);
      }
      ro.Printing = true;
      // Puts the logical point 0,0 at the cell's corner, so the drawer and the dot below can work
      // in coordinates of the map alone.
      dc.setWindowOrg(-x, -y);
      // Without a drawer the cell still gets its dot, frame, number and caption.
      if (drawer) drawer->drawMap(dc, MW, MH, mono);
      {
        const platform::Pen saved = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::white));
        const platform::Brush savedBrush = dc.selectBrush(platform::Brush::solid(platform::colors::black));
        // The view is centred on the leg's position, so the middle of the cell marks it; the white
        // outline keeps the dot visible on dark roads.
        dc.ellipse(MW / 2 - 6, MH / 2 - 6, MW / 2 + 5, MH / 2 + 5);
        dc.selectPen(saved);
        dc.selectBrush(savedBrush);
      }
      // The frame, caption and number use page coordinates, so the origin must go back before they
      // are drawn.
      dc.setWindowOrg(0, 0);
      // The frame: white rings clear what the map drew outside its cell, then the black frame.
      dc.selectBrush(platform::Brush::null());
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 4, platform::colors::white));
      // Eight rings with a pen 4 wide cover roughly 11 units around the cell, well within the 50
      // between neighbouring columns.
      for (int i = 0; i <= 7; ++i) dc.rectangle(x - i - 2, y - i - 2, x + MW + i + 2, y + MH + i + 2);
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 2, platform::colors::black));
      dc.rectangle(x, y, x + MW, y + MH);
      // The caption of a two-line instruction.
      const std::string instruction = RowFieldText(rows[size_t(j)], 3);
      if (const size_t cr = instruction.find('\r'); cr != std::string::npos) {
        dc.setTextColour(platform::colors::black);
        int ty = y + MH + 6;
        dc.selectFont(PrintFont(12, true));
        textAt(dc, x, ty, ta::Left | ta::Top, instruction.substr(0, cr));
        ty += 16;
        dc.selectFont(PrintFont(10, true));
        textAt(dc, x, ty, ta::Left | ta::Top, instruction.size() > cr + 2 ? instruction.substr(cr + 2) : std::string());
        ty += 10;
        textAt(dc, x, ty, ta::Left | ta::Top, "Drive Time: " + RowFieldText(rows[size_t(j)], 5));
        ty += 10;
        textAt(dc, x, ty, ta::Left | ta::Top,
               "Distance: " + RowFieldText(rows[size_t(j)], 6) + (rs.Km ? " km" : " mile"));
        if (mapengine::mapSettings().RouteDumpFile) textAt(dc, x + MW, y - 8, ta::Right | ta::Bottom, pos);
      }
      // The number bubble.
      dc.setRop2(platform::Rop2::CopyPen);
      dc.selectPen(platform::Pen(platform::PenStyle::Solid, 2, platform::colors::black));
      dc.selectBrush(platform::Brush::solid(platform::colors::white));
      // Centred on the cell's upper left corner and drawn after the white rings, which would
      // otherwise wipe out its outer part.
      dc.ellipse(x - 12, y - 12, x + 12, y + 12);
      dc.selectFont(PrintFont(12, true));
      dc.setTextColour(platform::colors::black);
      dc.setBackgroundMode(platform::BackgroundMode::Transparent);
      textAt(dc, x, y + 6, ta::Centre | ta::Bottom, std::to_string(j));
      mapengine::TraceLine("pp");
      mapengine::TraceLine("pq");
      // A new page is started just when another leg follows: six legs fill one page and leave no
      // blank one behind, seven need a second.
      if (++k == 6 && j < count - 2) {
        k = 0;
        check(job.newPage());
      }
    }
    // Put back before the job ends; restore sets the same values again when the function returns.
    rs.HighlightColor = savedColour;
    ro.Printing = false;
    check(job.end());
    platform::beep(platform::BeepKind::Ok);
    return true;
  } catch (const std::exception&) {
    job.abort();
    printerError();
    return false;
  }
}

// Bit 0 of RoutePrintMode asks for the maps and bit 1 for the directions. With neither bit set
// nothing is printed and the result is true.
bool PrintRoute(const RoutePrintInput& input, RouteMapDrawer* drawer) {
  BusyCursorScope busy;
  RoutePrintState& ps = routePrintState();
  RouteDrawState& band = routeDrawState();
  // Has to come before the maps move the view, and pairs with RestoreView in restore.
  mapengine::StoreView();
  ps.RoutePrintBusy = true;
  ps.PrintPageCount = 0;
  // Turned off for the whole printout. restore sets it to true without looking at its earlier
  // value, so the band is on afterwards in any case.
  band.RouteBandOn = false;
  // The view the maps moved, the band and the busy mark come back whatever happens.
  OnExit restore([&] {
    band.RouteBandOn = true;
    ps.RoutePrintBusy = false;
    mapengine::RestoreView();
  });
  platform::PrinterSelection::instance().refresh();
  // One copy of the settings serves both jobs, so maps and directions go to the same printer.
  const platform::PrinterSettings maps = platform::PrinterSelection::instance().settings();
  platform::PrinterSettings directions = maps;
  // Two jobs writing one PDF would leave just the second, so when both parts are printed the
  // directions get a file name of their own.
  if ((ps.RoutePrintMode & 3) == 3 && maps.toPdf())
    directions.outputFile = QString::fromStdString(DirectionsPdfPath(maps.outputFile.toStdString()));
  bool ok = true;
  if (ps.RoutePrintMode & 1) ok = PrintRouteMaps(input, input.startLabel + "   to   " + input.finishLabel, drawer, &maps);
  if (ok && (ps.RoutePrintMode & 2)) ok = PrintDirections(input.rows, ps.TitleP.str(), input, &directions);
  return ok;
}

// Keeps the folder and extension and adds to the name: "out/trip.v2.pdf" becomes
// "out/trip.v2-directions.pdf".
std::string DirectionsPdfPath(const std::string& pdf) {
  const std::filesystem::path p(pdf);
  return (p.parent_path() / (p.stem().string() + "-directions" + p.extension().string())).string();
}

}  // namespace mapsearch
