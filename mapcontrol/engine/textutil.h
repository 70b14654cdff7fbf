#pragma once
// Text, number, file-name and tile-code helpers shared by every engine module. Each returns a
// new short string unless it works in place; results longer than their maximum are cut. Case
// conversion touches only A..Z / a..z.
#include <array>
#include <cstdint>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

// Strings.
void UpperStr(ShortStr& s);
char UpperChar(char c);
char LowerChar(char c);
void DeleteSpaces(ShortStr& s, int max);
ShortStr WithoutSpaces(const ShortStr& s);
ShortStr PadStr(const ShortStr& s, int n);
ShortStr RepeatChar(char c, int n);
ShortStr StrTail(const ShortStr& s, int i);                // characters i..end (1-based)
int NthCharPos(const ShortStr& s, char c, int n);         // 1-based, 0 when fewer
int NthTabPos(const ShortStr& s, int n);
int LastNotCharPos(const ShortStr& s, char c);
ShortStr GetField(const ShortStr& s, char delim, int n);  // n-th field, 1-based, cut to 100
ShortStr Code3ToStr(int32_t v);
int PosOf(const ShortStr& s, std::string_view sub);        // 1-based position, 0 when absent
// Shows s in a message box of the current map object; nothing without one.
void ShowMsg(const ShortStr& s);

// File names. The path separator of the engine's paths is "/".
inline constexpr char kPathSep = '/';
ShortStr AddBackslash(const ShortStr& s);
ShortStr EnsureBackslash(const ShortStr& s);
ShortStr StripExt(const ShortStr& s);
void AddDefaultExt(const ShortStr& ext, ShortStr& name, int max);

// Numbers.
ShortStr IntToShortStr(int32_t v);
ShortStr IntToShortStr2(int32_t v);
ShortStr ZeroPad5(int32_t v);
ShortStr ByteToHex(uint8_t v);
ShortStr WordToHex(uint16_t v);
ShortStr LongToHex(uint32_t v);
ShortStr HouseNumToStr(int32_t n);
ShortStr FormatReal(double r);
ShortStr RealToStr(double r);
ShortStr RealToDecStr(double r);  // CoordDecimals decimals, width 7, spaces removed
double TimeOfDaySeconds();
void SwapInts(int32_t& a, int32_t& b);
void SwapInts2(int32_t& a, int32_t& b);
void SwapInts3(int32_t& a, int32_t& b);

// Pascal-style Str(value:width:decimals) in the C locale: right-aligned in `width`.
ShortStr StrFixed(double v, int width, int decimals);

// Tile codes: two base-36 digits "0".."9", "A".."Z" per number.
int32_t Base36ToInt(const ShortStr& s);
ShortStr IntToBase36(int32_t v);
int32_t TileColumn(int32_t cellSize, int32_t x);
ShortStr BlockCodeAt(int32_t x, int32_t y);

// Other helpers.
// Kind 0 the processor's name (read from /proc/cpuinfo), 1 and 2 the total and available
// physical memory, 3 and 4 the total and available virtual memory in bytes; other kinds leave
// `s` as it is.
void SystemInfoText(int kind, ShortStr& s);
// The name of an Intel-architecture processor by the first "cpu family" of a /proc/cpuinfo
// text: 3 "i386", 4 "i486", 5 "Pentium", 6 "Pentium Pro", any other or none "Not Known!".
ShortStr ProcessorTypeName(std::string_view cpuinfo);

// The renderer's two small stacks, 40 entries each; a push on a full stack is ignored and a pop
// from an empty one leaves the target unchanged.
struct SmallStacks {
  static constexpr int kDepth = 40;
  std::array<uint8_t, kDepth> bytes{};
  int byteCount = 0;
  std::array<uint16_t, kDepth> words{};
  int wordCount = 0;
};
void PushByte(uint8_t b);
void PopByte(uint8_t& b);
void PushWord(uint16_t w);
void PopWord(uint16_t& w);

// The two-letter state and province codes by state index 1..72 (entry 0 unused): the FIPS state
// numbers 1..56 (unassigned numbers empty), 57..59 empty, Canadian codes 60..72.
const std::array<ShortStr, 73>& StateCodeTable();
// 1-based index of a code in the state code table (the first equal entry), 0 when absent.
int StateCodeIndex(const ShortStr& code);

}  // namespace mapengine
