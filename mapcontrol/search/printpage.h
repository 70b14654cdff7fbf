#pragma once
// What every printed page of the map control carries, shared by the route printout and the map
// printout: the page title, the footer (user title and page number above a rule, the data notice
// and the print time below it), the disclaimer paragraph, and the mapping that makes one logical
// unit 1/100 inch. Plain functions on a device context; the state they share (titles, page count,
// the printer's resolution, the print mode and the busy mark) lives in `routePrintState()`.
#include <cstdint>
#include <string>
#include <string_view>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapsearch {

struct RoutePrintState {
  int32_t RoutePrintMode = 1;                       // bit 0 route maps, bit 1 directions
  mapengine::ShortStr TitleP = "Point to Point Directions";  // the print title
  mapengine::ShortStr TitleU = "Your title here";   // the footer's user title (a placeholder)
  int32_t PrintPageCount = 0;                       // the last page whose footer was printed
  int32_t PrinterDpiX = 300, PrinterDpiY = 300;     // of the job being printed
  bool RoutePrintBusy = false;                      // a route printout runs (the hover query waits)
};

RoutePrintState& routePrintState();

// The notice of the map data's maker in every footer, and the disclaimer of every route page.
extern const char* const kPrintNotice;
extern const char* const kPrintDisclaimer;

// The isotropic mapping in which one logical unit is 1/100 inch whatever units `width` and
// `height` (the page's, in device pixels) are given in.
void SetPrintUnits(platform::Dc& dc, int width, int height);

// An Arial font of `size` logical units of character height, bold or not. The route fonts' tenth
// of a degree of escapement is left off: on paper it only breaks a line of text into pieces.
platform::Font PrintFont(int size, bool bold, bool escapement = false);

// Text output and measure as the printouts use them.
void TextOutShort(platform::Dc& dc, int x, int y, std::string_view text);
int TextWidthOf(platform::Dc& dc, std::string_view text);

// The footer at the rule's height `y` from `left` to `right`, its text `size` units high; adds
// one to PrintPageCount first. The current date and time come from `now` when given (tests).
void PrintPageFooter(platform::Dc& dc, int left, int right, int size, int y, std::string_view now = {});
// TitleP centred on (x, y), bottom-aligned, 17 points at `resolution` units per inch.
void PrintPageTitle(platform::Dc& dc, int x, int y, int resolution);
// The disclaimer in the selected font, word-wrapped within the rectangle; returns the lines drawn.
int PrintDisclaimer(platform::Dc& dc, const platform::Rect& rect);

// "Created on " + the current date and time in the short form of this system.
std::string PrintTimeText();

}  // namespace mapsearch
