#pragma once
// Overlay files: the binary ".OVR" format and the ".ZXQ" text format, read into the overlay list
// (overlays.h). Nothing in the system writes them; they come from outside tools (the tree's own
// writer for tests is `mapbuild ovr`).
//
// .OVR (little-endian, coordinates as six-byte reals): a sequence of records, each starting with
// one byte. 0xFD ends the overlays; 0xFE is a file group (name as a length byte and that many
// characters, kept cut to 12; int16, int16, two 4-byte values; int16 member count m; then m
// members, each a kind byte and an object); any other byte is an object of kind (byte and 15):
//   all kinds: style int16, width byte, then
//   1..7   x1 y1 x2 y2, then x3 y3 (kind 6; unused otherwise)                 39 bytes
//   8      x1 y1 x2 y2, size int32, angle int16, text (length byte + 80)      114 bytes
//   9      offset x, offset y, scale x, scale y, group number int16            29 bytes
//   10     extent (4 reals), point count n int16, then n points (x, y)      29 + 12 n bytes
//   12     x1 y1 x2 y2, note text (length byte + 255)                        283 bytes
//   14     x1 y1 x2 y2, member count int16, then the members (kind byte + object each)
//   15     x1 y1 x2 y2, symbol index int16, symbol name (length byte + 12)     42 bytes
//   0, 11, 13: no bytes, no object.
// Reading stops at 0xFD or the end; what was read before a damaged or cut record stays listed.
// Groups nest at most 16 deep (a deeper one ends the reading); at most 100 points and 100 members
// are kept, the rest consumed; negative counts are 0; length bytes beyond their field are cut.
//
// .ZXQ (text, numbers in the C locale): the first line holds "KARTUVEL"; lines up to one that
// reads "DATA" are skipped; then object keywords at the start of a line ("Line", "Box",
// "Ellipse", "Bezier", "Text", "Pline" + count in columns 6-9, "Group" + count, "Meta"), each
// followed by its coordinate lines "longitude,latitude" in degrees, and attribute lines
// ("Pen(p,c,w)", "Brush(k,b)", "Str(\"text\",s,a)", "Name(\"name\",i)") that change the object
// made last.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace mapengine {

// Clears the overlay list, then reads the file by its extension (".OVR" or ".ZXQ", any case);
// any other extension changes nothing. A missing or unreadable file, or a text file without the
// maker's word, loads nothing (IoError is set when the file cannot be opened); a damaged file
// keeps what was read before the damage. The status says what went wrong.
platform::Status OpenOverlayFile(std::string_view fileName);

// The readers on bytes already in memory (the list is cleared first, as by OpenOverlayFile).
platform::Status ReadOvrBytes(std::span<const uint8_t> bytes);
platform::Status ReadZxqText(std::string_view text);

}  // namespace mapengine
