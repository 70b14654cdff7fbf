#pragma once
// Route printing: the driving directions as a text listing with distance and time columns, and
// route maps, one small map for each directions row between the start and the finish, six to a
// page, each with its number, its instruction and the leg's time and distance. `PrintRoute`
// prints either or both as RoutePrintMode asks (maps first, each printout a print job of its
// own), on the process's printer selection (a PDF file when the selection names one).
//
// Page coordinates are 1/100 inch from the top left of the printable area (SetPrintUnits).
// Whatever fails, the printout ends with "Printer Error", its job is aborted, and every setting it
// changed for its time (the view, the busy and band flags, printing, shading, the highlight
// pattern and colour) is put back. Paper too small for a page's header and one row of the
// listing, or for a map cell, fails the same way before anything is written.
#include <string>
#include <vector>

namespace platform {
class Dc;
struct PrinterSettings;
}

namespace mapsearch {

struct RoutePrintInput {
  std::vector<std::string> rows;  // the directions list, the start row first and the finish row last
  std::string startLabel, finishLabel;
};

// What the printouts need besides their input: the map drawn into a cell (the control's
// DirectDraw) and the print dialog's black-and-white option. Without them the cells stay white.
struct RouteMapDrawer {
  virtual ~RouteMapDrawer() = default;
  virtual void drawMap(platform::Dc& dc, int width, int height, bool mono) = 0;
  virtual bool blackAndWhite() const = 0;
};

// Prints as RoutePrintMode asks; false when a printout failed ("Printer Error" was shown). Both
// printouts to a PDF file: the maps keep the file's name and the directions go beside them as
// "<name>-directions.pdf", so that the second job does not write over the first.
bool PrintRoute(const RoutePrintInput& input, RouteMapDrawer* drawer);
// The listing with its title; false on a failure. Without settings, the printer selection's.
bool PrintDirections(const std::vector<std::string>& rows, const std::string& title, const RoutePrintInput& input,
                     const platform::PrinterSettings* settings = nullptr);
// The map pages with the title under TitleP; false on a failure.
bool PrintRouteMaps(const RoutePrintInput& input, const std::string& title, RouteMapDrawer* drawer,
                    const platform::PrinterSettings* settings = nullptr);
// Where the directions of a two-job printout to `pdf` go.
std::string DirectionsPdfPath(const std::string& pdf);

// The route type names of the listing's first page by RouteType.
const char* RouteTypeName(int routeType);
// A time field HH:MM:SS as the listing prints it: a leading "0" becomes a blank and the seconds go.
std::string ListingTime(const std::string& field);

}  // namespace mapsearch
