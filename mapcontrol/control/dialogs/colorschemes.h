#pragma once
// Named colour schemes of the map and their file "Cscm.bin".
//
// A scheme is the colour of each state code 1..71 and the 24 area shades (entries 2..25 of the
// engine's shade table). Entry 0 of the table is the built-in scheme "Default Colors", rebuilt
// from the engine's defaults whenever the schemes load and never written; entries 1..SchemeCount
// (at most 16) are the user's.
//
// "Cscm.bin" is a signed 32-bit little-endian count followed by that many 421-byte records (name
// length, 20 name bytes, 71 state colours, 24 shades, 5 reserved words; all little-endian), with
// no header and nothing after the last record. Reading takes only the whole records the file
// holds, at most 16, whatever the count says (a negative count holds none); a name length above
// 20 is cut to 20; the reserved words are carried through unchanged.
//
// The table belongs to the process, like the engine: it is read once per engine start (the first
// map object's start-up load), so that a second control never drops what the first added, and it
// is written after every change (and at each map object's destruction) to a temporary file
// renamed into place beside the configuration file.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/draw/gdicolor.h"

namespace mapcontrol {

// A colour value with this bit set refers to a shade: value & ~kShadeRef is the shade number
// 0..24, drawn with shade table entry number + 1.
inline constexpr uint32_t kShadeRef = 0x08000000u;

struct ColorScheme {
  static constexpr size_t kRecordSize = 421;
  static constexpr int kNameMax = 20;
  static constexpr int kStates = 71;
  static constexpr int kShades = 24;

  std::string name;  // at most 20 characters
  std::array<uint32_t, kStates> states{};  // state codes 1..71
  std::array<uint32_t, kShades> shades{};  // shades 1..24, COLORREFs
  std::array<uint32_t, 5> reserved{};

  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

struct ColorSchemeTable {
  static constexpr int kEntries = 17;
  static constexpr int kMaxUser = kEntries - 1;
  std::array<ColorScheme, kEntries> entries{};
  int32_t count = 0;  // SchemeCount: user schemes 1..count
  bool loaded = false;  // read since the engine started
};

// The table of the process.
ColorSchemeTable& colorSchemes();
inline int32_t SchemeCount() { return colorSchemes().count; }

// One record as stored, and back.
std::array<uint8_t, ColorScheme::kRecordSize> EncodeScheme(const ColorScheme& scheme);
ColorScheme DecodeScheme(std::span<const uint8_t, ColorScheme::kRecordSize> bytes);

// What a "Cscm.bin" holds: the user schemes it can be trusted for, in file order.
struct SchemeFileContents {
  int32_t declaredCount = 0;
  std::vector<ColorScheme> schemes;  // at most 16
};
SchemeFileContents ParseSchemeFile(std::span<const uint8_t> bytes);
// The bytes of the file for user schemes 1..count of the table.
std::vector<uint8_t> SchemeFileBytes(const ColorSchemeTable& table);

// The file's path: the configuration folder of the engine followed by "Cscm.bin".
std::string SchemeFilePath();

// Entry 0 from the engine's defaults, then the file once per engine start (a missing or unreadable
// file adds no user schemes). Later calls in the same engine start do nothing.
void LoadColorSchemes();
// Writes the count and the user schemes (4 bytes when there are none). A failure leaves the old
// file as it was and is returned.
platform::Status SaveColorSchemes();

// Scheme 0 takes the built-in colours, scheme n > 0 the colours in force; name and reserved words
// stay. An n outside the table is refused.
void CaptureScheme(int n);
// Puts scheme n's colours in force (n below 0 counts as 0; beyond the count, nothing).
void ApplyScheme(int n);
// A new user scheme of the colours in force, its name cut to 20 characters; false (nothing added)
// when 16 are held already.
bool AddScheme(const std::string& name);
// Removes user scheme n (1..count); the following ones move down.
void DeleteScheme(int n);

// The colour a value draws with: a COLORREF as it is, a shade reference as the palette-relative
// form of its shade (PALETTERGB); a shade number outside 0..24 draws black.
platform::ColorRef ResolveColorValue(uint32_t value);

// The engine's shade table entry `position` (0..25) and setting it (the map palette is rebuilt
// from the first 24 when one of those changes).
uint32_t ShadeColor(int position);
void SetShadeColor(int position, uint32_t colour);

}  // namespace mapcontrol
