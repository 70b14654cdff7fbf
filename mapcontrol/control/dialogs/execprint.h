#pragma once
// The map object's print command: the print dialog on its map page, then one page on the selected
// printer (or the PDF file the printer settings name): the title over the map, the current view
// inside the margins (white first, in black and white when asked), a black frame round it and the
// page footer below. A printable area of 100 pixels or less across or down prints an empty page;
// the job still runs and ends. Failures (no printer, a file that cannot be written) are shown to
// the user and returned.
//
// The title and the footer are the route printout's own (its page counter goes on from its last
// page).
#include <array>

#include "platform/core/result.h"

namespace mapcontrol {

class DialogHost;

// The map page's rectangle on a printed page of `pageWidth` by `pageHeight` pixels at px, py
// pixels per inch, for margins (left, right, top, bottom inches): the title line (17/72 inch)
// above it and half an inch for the footer below.
struct PrintedMapArea {
  int left = 0, top = 0, width = 0, height = 0;
  bool printable() const { return width > 100 && height > 100; }
};
PrintedMapArea MapAreaOnPage(int pageWidth, int pageHeight, int px, int py, const std::array<double, 4>& margins);

// Runs the dialog and prints; nothing happens when the dialog is cancelled.
platform::Status ExecPrint(DialogHost& host);

}  // namespace mapcontrol
