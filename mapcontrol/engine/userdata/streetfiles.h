#pragma once
// The user street file (".str") and the city label file ("Autoload.cty"), read and written here
// and nowhere else. Both are text, one item a line, numbers in the C locale; lines that match
// nothing are skipped, and a damaged file keeps every entry read before the damage.
//
// Street file:
//   STREET FILE: Kartuvel            optional header: with it, points are degrees; without it,
//                                    integer map units and the first line is already data
//   STR "Main St" 50 2               a street: name (quoted, may hold blanks), road type, count,
//   -122.270000  37.800000           then `count` point lines "x y" (only the first 50 are kept)
//   CTY "Label"                      a one-point entry (road type 15): its point on the next line
// City file:
//   CTY "Oakland" CA 400000 0        name, state, population, a second number,
//   -122.270000 37.800000            then its point in degrees
// Tokens are separated by blanks; a token in double quotes may hold blanks and loses its quotes;
// a number that does not parse counts as 0.
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace mapengine {

inline constexpr std::string_view kStreetFileHeader = "STREET FILE: Kartuvel";

// Adds the streets of a street file's text to the table (through the edit buffer, as the mouse
// does); afterwards nothing counts as modified. The current road type is the last entry's.
void LoadStreetText(std::string_view text);
// The same for a file; a missing or unreadable file adds nothing.
void LoadStreetFile(const std::string& path);

// Adds the labels of a city file's text (at most 1000 in all).
void LoadCityText(std::string_view text);
void LoadCityFile(const std::string& path);

// The street file of the current table: the header, then every street with points as a STR block
// with its points in degrees ("%10.6f %10.6f"), CR LF lines. A double quote in a name is written
// as an apostrophe and a line break as a blank, so every name reads back as one token.
std::string StreetFileText();
// Writes StreetFileText to `path` (".str" appended to a file name without "."), through a
// temporary file renamed into place. Clears the modified flag on success only.
platform::Status SaveStreetFile(const std::string& path);

}  // namespace mapengine
