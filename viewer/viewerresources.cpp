/*
 * Builds the viewer's menus, tool bar, status panes, help strings and icons as fresh values on
 * each call, with no state kept between calls. Command numbers tie the parts together: the same
 * number stands in a menu or the button list, selects a case in drawGlyphs and finds a row in
 * strings. toolBar passes its own button list to drawGlyphs, which paints one 16 by 16 cell for
 * each button with the help of arrow and letter. A new button therefore needs an entry in the
 * list, a case in the switch and a row of text.
 */
#include "viewer/viewerresources.h"

#include <QPixmap>

#include "platform/draw/dcpainter.h"
#include "platform/gui/frame/commands.h"

namespace viewer {

using platform::MenuItem;
namespace pcmd = platform::cmd;

// The menu for a frame without a document. Commands shared with documentMenu mostly keep one
// number, such as kOpenMap, but the download item is kDownloadMenu here and kDownloadDocMenu
// there, with kDownloadTool as a third number for the button. Print Setup is greyed here and
// enabled in documentMenu.
platform::MenuTemplate mainMenu() {
  platform::MenuTemplate t;
  t.resourceId = kMainMenuId;
  t.popups = {
      MenuItem::popup("&File", {MenuItem::command(pcmd::kFileOpen, "&Open...\tCtrl+O"),
                                MenuItem::command(cmd::kDownloadMenu, "Download Quorix recording"),
                                MenuItem::command(cmd::kNavigateMenu, "Navigate Current Posotion"),
                                MenuItem::command(cmd::kOpenMap, "Open &Map"), MenuItem::separator(),
                                MenuItem::command(pcmd::kFilePrintSetup, "P&rint Setup...", platform::kMenuGreyed),
                                MenuItem::separator(), MenuItem::recentFiles(), MenuItem::separator(),
                                MenuItem::command(pcmd::kAppExit, "E&xit")}),
      MenuItem::popup("&View", {MenuItem::command(pcmd::kViewToolBar, "&Toolbar"),
                                MenuItem::command(pcmd::kViewStatusBar, "&Status Bar")}),
      MenuItem::popup("&Setup", {MenuItem::command(cmd::kSetTimeZone, "Set &Time Zone"),
                                 MenuItem::command(cmd::kSetDisplayUnit, "Set Display &Unit"),
                                 MenuItem::command(cmd::kLowSpeed, "&Low Speed Data Display"),
                                 MenuItem::command(cmd::kReportSetup, "&Activity Report Setup"), MenuItem::separator(),
                                 MenuItem::command(cmd::kRecorderSetup, "Setup Quorix track recording unit"),
                                 MenuItem::command(cmd::kMemoryCardDrive, "Set Memory &Card Drive", platform::kMenuGreyed),
                                 MenuItem::command(cmd::kRecorderParameters, "&Set Recorder Parameters", platform::kMenuGreyed),
                                 MenuItem::command(cmd::kUpdateFirmware, "Update Recorder Firmware", platform::kMenuGreyed)}),
      MenuItem::popup("&Help", {MenuItem::command(pcmd::kAppAbout, "&About Quorix...")}),
  };
  return t;
}

// The menu while a document is open. The order of the pop-ups matters: kToolsPopup is the position
// 5 of "&Tools", counted from 0, so a pop-up added or removed before it means changing that
// constant as well.
platform::MenuTemplate documentMenu() {
  platform::MenuTemplate t;
  t.resourceId = kDocumentMenuId;
  t.popups = {
      MenuItem::popup("&File",
                      {MenuItem::command(pcmd::kFileOpen, "&Open...\tCtrl+O"),
                       MenuItem::command(cmd::kDownloadDocMenu, "Download Quorix Recording"),
                       MenuItem::command(cmd::kSatelliteMenu, "View Data with Satellite Image"),
                       MenuItem::command(cmd::kOpenMap, "Open &Map"), MenuItem::command(pcmd::kFileSaveAs, "Save &As..."),
                       MenuItem::command(pcmd::kFileClose, "&Close"),
                       MenuItem::command(cmd::kNavigateMenu, "Navigate Current Position"), MenuItem::separator(),
                       MenuItem::command(pcmd::kFilePrint, "&Print...\tCtrl+P"),
                       MenuItem::command(pcmd::kFilePrintPreview, "Print Pre&view"),
                       MenuItem::command(pcmd::kFilePrintSetup, "P&rint Setup..."),
                       MenuItem::command(cmd::kAutoPrintOrientation, "&Automatic Print Orientation"),
                       MenuItem::separator(), MenuItem::recentFiles(), MenuItem::separator(),
                       MenuItem::command(pcmd::kAppExit, "E&xit")}),
      MenuItem::popup("&Playback", {MenuItem::command(cmd::kPlay, "&Play"), MenuItem::command(cmd::kPlayFaster, "Play &Faster"),
                                    MenuItem::command(cmd::kPlaySlower, "Play &Slower"),
                                    MenuItem::command(cmd::kStepPlay, "&Step Play"),
                                    MenuItem::command(cmd::kNextMovement, "Next &Movement"), MenuItem::separator(),
                                    MenuItem::command(cmd::kMapReset, "Map Window &Reset")}),
      MenuItem::popup("Pa&nel", {MenuItem::command(cmd::kPanelClock, "&Clock"), MenuItem::command(cmd::kPanelSpeed, "&Speed"),
                                 MenuItem::command(cmd::kPanelTimer, "&Timer"),
                                 MenuItem::command(cmd::kPanelCompass, "Co&mpass"),
                                 MenuItem::command(cmd::kPanelCoordinate, "Coordinate"),
                                 MenuItem::command(cmd::kPanelAltimeter, "&Altimeter")}),
      MenuItem::popup("&Search", {MenuItem::command(cmd::kSearchZip, "by &Zip Code"),
                                  MenuItem::command(cmd::kSearchAreaCode, "by &Area Code"),
                                  MenuItem::command(cmd::kSearchCity, "by &City"),
                                  MenuItem::command(cmd::kSearchStreet, "by &Street")}),
      MenuItem::popup("&View", {MenuItem::command(cmd::kZoomIn, "Zoom &In"), MenuItem::command(cmd::kZoomOut, "Zoom &Out"),
                                MenuItem::command(cmd::kZoomAll, "Zoom &All Out"), MenuItem::separator(),
                                MenuItem::command(cmd::kTimeBubble, "Time Stamp &Bubble"),
                                MenuItem::command(cmd::kStopBubble, "Enable Stop Bubble"),
                                MenuItem::command(cmd::kTimerStart, "Set Tim&er Start"),
                                MenuItem::command(cmd::kViewByDate, "Enable View by &Date"),
                                MenuItem::command(cmd::kDistance, "Calculate Distance"), MenuItem::separator(),
                                MenuItem::command(pcmd::kViewToolBar, "&Toolbar"),
                                MenuItem::command(pcmd::kViewStatusBar, "&Status Bar")}),
      MenuItem::popup("&Tools", {MenuItem::command(cmd::kTrackColor, "Set Track &Color"),
                                 MenuItem::command(cmd::kSetTimeZone, "Set &Time Zone"),
                                 MenuItem::command(cmd::kSetDisplayUnit, "Set Display &Unit"),
                                 MenuItem::command(cmd::kLowSpeed, "&Low Speed Data Display"), MenuItem::separator(),
                                 MenuItem::command(cmd::kReportSetup, "&Activity Report Setup"),
                                 MenuItem::command(cmd::kActivityReport, "Generate &Activity Report"),
                                 MenuItem::command(cmd::kExportText, "Export Text Data"),
                                 MenuItem::command(cmd::kExportBmp, "&Export Screen to BMP File"),
                                 MenuItem::command(cmd::kSetArea, "&Set Area"), MenuItem::separator(),
                                 MenuItem::command(cmd::kRecorderSetup, "Setup Quorix track recording unit")}),
      MenuItem::popup("&Help", {MenuItem::command(pcmd::kAppAbout, "&About Quorix...")}),
  };
  return t;
}

namespace {

using platform::Brush;
using platform::ColorRef;
using platform::Pen;
using platform::PenStyle;
using platform::Point;

// The direction is one unit step along one axis; when dx is not 0, dy is ignored. The outline and
// fill are whatever pen and brush the caller selected, so the brush has to be chosen before the
// call.
void arrow(platform::Dc& dc, int x, int dx, int dy) {
  // A filled triangle pointing (dx, dy) within the 16 by 16 cell at x.
  const int cx = x + 8, cy = 8;
  // The tip lies 6 pixels ahead of the centre and the base 4 behind it, 12 wide. With x = 0 and dx
  // = 1 the corners are (14, 8), (4, 2) and (4, 14).
  Point p[3];
  // Both branches build the same shape; the second swaps the roles of the axes. With dy = -1 the
  // tip is at y = 2 and the base at y = 12, which points up because y grows downwards.
  if (dx != 0) {
    p[0] = {cx + 6 * dx, cy};
    p[1] = {cx - 4 * dx, cy - 6};
    p[2] = {cx - 4 * dx, cy + 6};
  } else {
    p[0] = {cx, cy + 6 * dy};
    p[1] = {cx - 6, cy - 4 * dy};
    p[2] = {cx + 6, cy - 4 * dy};
  }
  dc.polygon(p, 3);
}

// Writes a short text centred in the cell at x. The font, text colour and transparent background
// stay selected afterwards; only the alignment is put back.
void letter(platform::Dc& dc, int x, const char* text, ColorRef colour) {
  platform::Font f;
  f.face = "Arial";
  f.height = -11;
  f.weight = 700;
  dc.selectFont(f);
  dc.setTextColour(colour);
  // Transparent mode keeps what is already painted behind the character, such as the speech bubble
  // under "T" and "S".
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  // With centred alignment the x given is the middle of the text, hence x + 8 for a cell 16 wide.
  dc.textOut(x + 8, 2, text);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
}

// Paints the cells side by side in the order of the buttons. Separators, the zeros in the list,
// get no cell, so the n-th cell belongs to the n-th button and not to the n-th entry of the list.
QImage drawGlyphs(const std::vector<int>& buttons) {
  int count = 0;
  // Each comparison adds 1 for a button and 0 for a separator. This test must agree with the skip
  // in the loop below, or the strip would be too narrow or too wide for the cells drawn.
  for (int id : buttons) count += id != 0;
  // The 24 buttons of toolBar give a strip of 384 by 16 pixels.
  QImage strip(16 * count, 16, QImage::Format_RGB32);
  // The format has no alpha channel, so this grey is what shows wherever a glyph leaves its cell
  // unpainted.
  strip.fill(QColor(192, 192, 192));
  platform::PainterDc dc(strip);
  const ColorRef black = platform::colors::black, white = platform::colors::white;
  const ColorRef blue = ColorRef::rgb(0, 0, 160), green = ColorRef::rgb(0, 128, 0), red = ColorRef::rgb(192, 0, 0);
  // Counts cells drawn, not entries visited. In toolBar's list kSatelliteTool is at index 3, after
  // a separator, but takes cell 2 and so starts at x = 32.
  int i = 0;
  for (int id : buttons) {
    if (id == 0) continue;
    const int x = 16 * i++;
    // Pen and brush are set again for every cell because the cases leave their own selected:
    // without this the red pen of kOpenMap would also outline the next glyph. Cases that select
    // nothing, such as the report page, rely on this black pen and white brush.
    dc.selectPen(Pen(PenStyle::Solid, 1, black));
    dc.selectBrush(Brush::solid(white));
    switch (id) {
      // The braces give the point array its own scope; C++ does not allow a jump to a later case
      // label past an initialised variable that is still in scope.
      case pcmd::kFileOpen: {
        dc.selectBrush(Brush::solid(ColorRef::rgb(230, 200, 80)));
        const Point folder[] = {{x + 1, 4}, {x + 6, 4}, {x + 7, 5}, {x + 14, 5}, {x + 14, 13}, {x + 1, 13}};
        dc.polygon(folder, 6);
        break;
      }
      case cmd::kDownloadTool:  // a recorder with an arrow down
        dc.selectBrush(Brush::solid(ColorRef::rgb(80, 80, 80)));
        dc.rectangle(x + 4, 1, x + 12, 8);
        dc.selectBrush(Brush::solid(green));
        // Drawn after the body so that it lies on top: the arrow's base is at y = 4, inside the
        // body that ends at 8, and its tip is at y = 14, below it.
        arrow(dc, x, 0, 1);
        break;
      case cmd::kSatelliteTool:  // a globe
        dc.selectBrush(Brush::solid(ColorRef::rgb(60, 120, 220)));
        dc.ellipse(x + 1, 1, x + 15, 15);
        // The green patch comes second, since the blue disc would otherwise cover it.
        dc.selectBrush(Brush::solid(green));
        dc.ellipse(x + 4, 4, x + 9, 10);
        break;
      case cmd::kActivityReportTool:  // a page of lines
        dc.rectangle(x + 3, 1, x + 13, 15);
        // Gives three lines of text, at y = 4, 7 and 10.
        for (int y = 4; y < 13; y += 3) {
          dc.moveTo(x + 5, y);
          dc.lineTo(x + 11, y);
        }
        break;
      case cmd::kOpenMap:  // a folded map
        dc.selectBrush(Brush::solid(ColorRef::rgb(250, 240, 200)));
        dc.rectangle(x + 1, 2, x + 15, 14);
        // Only the pen changes: the sheet already has its black outline, and the route across it
        // is drawn as two joined red strokes.
        dc.selectPen(Pen(PenStyle::Solid, 1, red));
        dc.moveTo(x + 3, 11);
        dc.lineTo(x + 8, 6);
        dc.lineTo(x + 13, 9);
        break;
      case cmd::kNavigateTool:  // cross hairs
        // A null brush leaves the circle unfilled, so the grey of the strip shows through between
        // the lines.
        dc.selectBrush(Brush::null());
        dc.ellipse(x + 3, 3, x + 13, 13);
        dc.moveTo(x + 8, 1);
        dc.lineTo(x + 8, 15);
        dc.moveTo(x + 1, 8);
        dc.lineTo(x + 15, 8);
        break;
      case pcmd::kFileSaveAs:  // a disk
        dc.selectBrush(Brush::solid(blue));
        dc.rectangle(x + 2, 2, x + 14, 14);
        // The white label starts at the same top edge as the blue body and covers its upper
        // middle, so it has to be drawn after it.
        dc.selectBrush(Brush::solid(white));
        dc.rectangle(x + 5, 2, x + 11, 7);
        break;
      // A sheet of paper in the default white stands on the grey body of a printer; the two meet
      // at y = 7.
      case pcmd::kFilePrint:
        dc.rectangle(x + 4, 1, x + 12, 7);
        dc.selectBrush(Brush::solid(ColorRef::rgb(128, 128, 128)));
        dc.rectangle(x + 1, 7, x + 15, 13);
        break;
      case cmd::kPlayTool:
        dc.selectBrush(Brush::solid(green));
        arrow(dc, x, 1, 0);
        break;
      case cmd::kStepPlayTool:
        dc.selectBrush(Brush::solid(green));
        // Moved 2 pixels left to make room for the bar: the tip then falls at x + 12, exactly
        // where the bar begins.
        arrow(dc, x - 2, 1, 0);
        dc.rectangle(x + 12, 2, x + 14, 14);
        break;
      case cmd::kPlaySlowerTool: letter(dc, x, "-", blue); break;
      case cmd::kPlayFasterTool: letter(dc, x, "+", blue); break;
      case cmd::kMapResetTool:  // back to the start
        dc.selectBrush(Brush::solid(red));
        // The mirror image of the step glyph: moved 2 pixels right, the arrow has its tip at x +
        // 4, the right edge of the bar.
        arrow(dc, x + 2, -1, 0);
        dc.rectangle(x + 2, 2, x + 4, 14);
        break;
      case cmd::kZoomAllTool: letter(dc, x, "A", black); break;
      // Both zoom buttons share the lens, the handle and the horizontal stroke, which alone reads
      // as a minus.
      case cmd::kZoomInTool:
      case cmd::kZoomOutTool:
        dc.selectBrush(Brush::null());
        dc.ellipse(x + 1, 1, x + 11, 11);
        dc.moveTo(x + 10, 10);
        dc.lineTo(x + 15, 15);
        dc.moveTo(x + 3, 6);
        dc.lineTo(x + 9, 6);
        // The vertical stroke crosses the horizontal one at (x + 6, 6), the centre of the lens,
        // and turns the minus into a plus.
        if (id == cmd::kZoomInTool) {
          dc.moveTo(x + 6, 3);
          dc.lineTo(x + 6, 9);
        }
        break;
      // The four pan buttons differ only in the direction passed to arrow; north is dy = -1
      // because y grows downwards.
      case cmd::kPanWest: dc.selectBrush(Brush::solid(blue)); arrow(dc, x, -1, 0); break;
      case cmd::kPanEast: dc.selectBrush(Brush::solid(blue)); arrow(dc, x, 1, 0); break;
      case cmd::kPanNorth: dc.selectBrush(Brush::solid(blue)); arrow(dc, x, 0, -1); break;
      case cmd::kPanSouth: dc.selectBrush(Brush::solid(blue)); arrow(dc, x, 0, 1); break;
      // One outline serves both bubbles, with its tail running to the lower left corner of the
      // cell; the letter tells the two apart.
      case cmd::kTimeBubbleTool:
      case cmd::kStopBubbleTool: {  // a speech bubble
        const Point bubble[] = {{x + 1, 14}, {x + 4, 9}, {x + 4, 2}, {x + 15, 2}, {x + 15, 9}, {x + 7, 9}};
        dc.polygon(bubble, 6);
        // The bubble's body runs from x + 4 to x + 15, so the letter is moved 2 pixels right and
        // centred at x + 10 instead of x + 8.
        letter(dc, x + 2, id == cmd::kStopBubbleTool ? "S" : "T", red);
        break;
      }
      case cmd::kTimerStartTool:  // a stopwatch
        // The dial's centre is (x + 8, 9), where the hand starts; the short stroke at y = 1 is the
        // knob above it.
        dc.ellipse(x + 2, 3, x + 14, 15);
        dc.moveTo(x + 8, 9);
        dc.lineTo(x + 8, 5);
        dc.moveTo(x + 7, 1);
        dc.lineTo(x + 10, 1);
        break;
      case cmd::kDistanceTool:  // a ruler
        dc.selectBrush(Brush::solid(ColorRef::rgb(250, 220, 120)));
        dc.rectangle(x + 1, 5, x + 15, 11);
        // Four marks, at 3, 6, 9 and 12 pixels from the cell's left edge, run from the upper edge
        // to the middle of the ruler.
        for (int k = 3; k < 15; k += 3) {
          dc.moveTo(x + k, 5);
          dc.lineTo(x + k, 8);
        }
        break;
      // A button without a drawing of its own still fills its cell with a visible mark, so the
      // cells after it stay in step. The buttons toolBar lists each have a case above.
      default: letter(dc, x, "?", black); break;
    }
  }
  return strip;
}

// Draws the 32 by 32 picture shared by both icons: a sheet with a red track across it. The
// program's icon differs by a cream sheet and a green dot at the start of the track.
QIcon drawnIcon(bool program) {
  // Unlike the glyph strip this image has an alpha channel, so the 2 pixel margin around the sheet
  // stays transparent.
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  platform::PainterDc dc(icon);
  dc.selectPen(Pen(PenStyle::Solid, 1, platform::colors::black));
  dc.selectBrush(Brush::solid(program ? ColorRef::rgb(250, 240, 200) : platform::colors::white));
  dc.rectangle(2, 2, 30, 30);
  dc.selectPen(Pen(PenStyle::Solid, 3, ColorRef::rgb(200, 30, 30)));
  const Point track[] = {{6, 25}, {12, 14}, {19, 19}, {26, 7}};
  dc.polyline(track, 4);
  // The dot is centred close to (6, 25), the first point of the track, and is drawn last so that
  // it covers the end of the thick line.
  if (program) {
    dc.selectPen(Pen(PenStyle::Solid, 1, platform::colors::black));
    dc.selectBrush(Brush::solid(ColorRef::rgb(30, 140, 30)));
    dc.ellipse(3, 22, 10, 29);
  }
  // QPixmap needs an existing QGuiApplication, so the icons cannot be made during static
  // initialisation.
  return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

// The list of buttons is the only place that sets their order; the glyphs are derived from it, so
// a button that is moved takes its picture along. Zeros stand for separators.
platform::ToolBarTemplate toolBar() {
  platform::ToolBarTemplate t;
  // The bar carries the same number as the main menu and has no constant of its own.
  t.resourceId = kMainMenuId;
  // 24 buttons in this order, with separators after the 2nd, 4th, 6th, 7th, 8th, 13th, 20th and 23rd.
  t.buttons = {pcmd::kFileOpen, cmd::kDownloadTool, 0,
               cmd::kSatelliteTool, cmd::kActivityReportTool, 0,
               cmd::kOpenMap, cmd::kNavigateTool, 0,
               pcmd::kFileSaveAs, 0,
               pcmd::kFilePrint, 0,
               cmd::kPlayTool, cmd::kStepPlayTool, cmd::kPlaySlowerTool, cmd::kPlayFasterTool, cmd::kMapResetTool, 0,
               cmd::kZoomAllTool, cmd::kZoomInTool, cmd::kZoomOutTool, cmd::kPanWest, cmd::kPanEast, cmd::kPanNorth,
               cmd::kPanSouth, 0,
               cmd::kTimeBubbleTool, cmd::kTimerStartTool, cmd::kStopBubbleTool, 0,
               cmd::kDistanceTool};
  // Must follow the assignment of t.buttons: from an empty list drawGlyphs would make a strip of
  // no width.
  t.glyphs = drawGlyphs(t.buttons);
  return t;
}

// Returns four panes, or five with data cutting. The message pane is not among them, so index 0
// here is the first pane after it.
std::vector<platform::StatusPane> statusPanes(bool dataCutting) {
  std::vector<platform::StatusPane> panes = {platform::StatusPane::blanks(136, 13), platform::StatusPane::blanks(132, 21),
                                             platform::StatusPane::blanks(131, 24), platform::StatusPane::blanks(130, 48)};
  // Added at the end, the optional pane leaves the positions of the other four unchanged. Code
  // that fills index 4 must first know that data cutting is on.
  if (dataCutting) panes.push_back(platform::StatusPane::blanks(133, 34));
  return panes;
}

// The rows are not sorted by number, so a row has to be searched for. Not every menu command has
// one: kPlayTool is here but kPlay is not, and a lookup has to allow for a miss. The first three
// rows are plain texts without the line break that parts help from tool tip. The pointers refer to
// string literals and stay valid after the vector is gone.
std::vector<std::pair<int, const char*>> strings() {
  return {
      {kAppTitleString, "Quorix"},
      {kCardFileString, "QRV_REC.DAT"},
      {pcmd::kIdleMessageString, "Ready"},
      {pcmd::kFileOpen, "Open a recording or a map area\nOpen Existing Record"},
      {pcmd::kFileClose, "Close the track window\nClose"},
      {pcmd::kFileSaveAs, "Save the shown days as a new point file\nSave As"},
      {pcmd::kFilePrint, "Print the map with the track\nPrint"},
      {pcmd::kFilePrintPreview, "Show the printed page\nPrint Preview"},
      {pcmd::kFilePrintSetup, "Change the printer and printing options\nPrint Setup"},
      {pcmd::kAppExit, "Quit the program\nExit"},
      {pcmd::kAppAbout, "Display program information\nAbout"},
      {cmd::kDownloadMenu, "Download data from a track recording unit\nDownload"},
      {cmd::kDownloadTool, "Download data from a track recording unit\nDownload data from a track recording unit"},
      {cmd::kDownloadDocMenu, "Download data from a track recording unit\nDownload"},
      {cmd::kNavigateMenu, "Follow the recorder's position on the map\nNavigate Current Position"},
      {cmd::kNavigateTool, "Follow the recorder's position on the map\nNavigate Current Position"},
      {cmd::kOpenMap, "Open a stored map area\nOpen Map"},
      {cmd::kSetTimeZone, "Set the time zone and the clock format\nTime Zone"},
      {cmd::kSetDisplayUnit, "Set the unit of speeds and distances\nDisplay Unit"},
      {cmd::kLowSpeed, "Show or hide slow points\nLow Speed Data Display"},
      {cmd::kReportSetup, "Set the report name and the shortest stop\nActivity Report Setup"},
      {cmd::kRecorderSetup, "Set up the track recording unit\nRecorder Setup"},
      {cmd::kSatelliteMenu, "Show the track in Google Earth\nView Data with Satellite Image"},
      {cmd::kSatelliteTool, "Show the track in Google Earth\nView Data with Satellite Image"},
      {cmd::kActivityReport, "Write the activity report\nGenerate Activity Report"},
      {cmd::kActivityReportTool, "Write the activity report\nGenerate Activity Report"},
      {cmd::kPlayTool, "Play or pause the track\nPlay"},
      {cmd::kStepPlayTool, "One point forward\nStep Play"},
      {cmd::kPlaySlowerTool, "Play slower\nPlay Slower"},
      {cmd::kPlayFasterTool, "Play faster\nPlay Faster"},
      {cmd::kMapResetTool, "Back to the start of the track\nMap Window Reset"},
      {cmd::kZoomAllTool, "Show the whole country\nZoom All Out"},
      {cmd::kZoomInTool, "Zoom in\nZoom In"},
      {cmd::kZoomOutTool, "Zoom out\nZoom Out"},
      {cmd::kPanWest, "Move the map west\nPan West"},
      {cmd::kPanNorth, "Move the map north\nPan North"},
      {cmd::kPanEast, "Move the map east\nPan East"},
      {cmd::kPanSouth, "Move the map south\nPan South"},
      {cmd::kTimeBubbleTool, "Show time stamps along the track\nTime Stamp Bubble"},
      {cmd::kTimerStartTool, "Start the elapsed time at the current point\nSet Timer Start"},
      {cmd::kStopBubbleTool, "Show the stops\nEnable Stop Bubble"},
      {cmd::kDistanceTool, "Measure the distance between two points\nCalculate Distance"},
      {cmd::kTrackColor, "Set the colours of the track\nTrack Color"},
      {cmd::kViewByDate, "Choose the days shown\nView by Date"},
      {cmd::kExportText, "Export the points as text\nExport Text Data"},
      {cmd::kExportBmp, "Save the window as a bitmap\nExport Screen to BMP File"},
      {cmd::kSetArea, "Store the map area shown\nSet Area"},
      {cmd::kDataCutting, "Cut a range of points into a new file\nData Cutting"},
  };
}

// Each call paints the icon anew; a caller that needs it often can keep the returned QIcon.
QIcon programIcon() { return drawnIcon(true); }
QIcon trackIcon() { return drawnIcon(false); }

}  // namespace viewer
