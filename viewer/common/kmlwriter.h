#pragma once
// The KML 2.0 document that shows a recording in Google Earth: the start, every stop, the end and
// the fastest point as placemarks, and the track as route line strings that break at recording
// gaps. The viewer's frame and track view and the companion's Play page write it; `KmlForm`
// holds every way in which their documents differ.
//
// Lines end with CR LF. Numbers are C-locale texts; coordinates are "%.6f" without padding
// (a padded latitude would put a blank inside a coordinate tuple), and a point without a
// plottable position gets no LookAt, no Point and no route item. Names, dates and paths are
// escaped UTF-8.
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"

namespace viewer {

// Settings the writer reads (the viewer's application fields, or the companion's sheet).
struct KmlSettings {
  int google = 1;                  // GOOGLE: every how many points a route takes, 1..100
  uint32_t lineColor = 13566052;   // GOOGLE LINECOLOR, 0xBBGGRR
  int breakInterval = 60;          // GOOGLE BREAKINTERVAL: a longer gap (seconds) ends a route
  int minSegment = 10;             // MIN SEGMENT: fewest taken points a route keeps
  bool disableFilter = false;      // DISABLE FILTER: keep shorter routes too
  int displayUnit = 0;             // 0 km/h, 1 mph, 2 knots
  bool twelveHour = false;
};

// How the frame's, the view's and the companion's documents differ.
struct KmlForm {
  const char* nameLine;        // the document name up to the date
  const char* iconColor;       // IconStyle colour of the route style
  const char* polyColor;       // PolyStyle colour of the route style
  int lineWidth;
  const char* startSeparator;  // between the time and the date of the Start description
  bool filterShortRoutes;      // MIN SEGMENT and DISABLE FILTER apply (else every gap breaks)
  bool logoOverlay;            // the maker's logo as a screen overlay

  static KmlForm frame();
  static KmlForm view();
  static KmlForm companion();
};

// Writes the document of the store's stored points. `logoUrl` is the logo picture's address
// (a file URL), used when the form has the overlay and the text is not empty. A store without
// points is refused and nothing is written; so is a stream that fails.
platform::Status WriteKml(std::ostream& out, const recorder::CTrackApi& store, const KmlSettings& settings,
                          const KmlForm& form, const std::string& logoUrl = {});

// The number behind the file name: the last point's month, day and two-digit year printed as
// "%02d%02d%02d" and read as a decimal number (123107 for 31 December 2007); 0 when the store has
// no point with a date.
int KmlDateNumber(const recorder::CTrackApi& store);
// "QRV" + the low 16 bits of the number in upper-case hexadecimal + ".kml" ("QRVE0E3.kml").
std::string KmlFileName(int dateNumber);

}  // namespace viewer
