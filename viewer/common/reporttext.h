#pragma once
// Texts of the KML file and the HTML report: markup-safe text and C-locale numbers.
//
// Every name, date, path and address goes into the files as UTF-8 with & < > and " written as
// entities. Text that is not valid UTF-8 (an 8-bit answer of the map control, a file name in a
// legacy code page) is read as Latin-1, and control characters other than TAB become blanks, so
// the result is always valid UTF-8 that cannot open or close an element.
#include <string>
#include <string_view>

namespace viewer {

// Appends `text` escaped for an element's content or a double-quoted attribute value.
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

// The text as valid UTF-8 (see above), without escaping.
std::string cleanUtf8(std::string_view text);

// Appends `value` exactly as printf's "%.6f" writes it in the C locale, without its cost on the
// common path (a million coordinates of a KML file).
void appendFixed6(std::string& out, double value);
std::string fixed6(double value);

// True for a latitude in -90..90 and a longitude in -180..180 (NaN is neither).
bool isPlottable(double latitude, double longitude);

}  // namespace viewer
