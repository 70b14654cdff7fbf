#include "mapcontrol/engine/textutil.h"

#include <sys/sysinfo.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "mapcontrol/engine/engine.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int base36Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

ShortStr hexText(uint32_t v, int digits) {
  ShortStr s;
  for (int i = digits - 1; i >= 0; --i) s += kHex[(v >> (4 * i)) & 0xF];
  return s;
}

}  // namespace

char UpperChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // The Western code page's accented small letters (the division sign excepted).
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);
  if (u == 0xFF) return static_cast<char>(0x9F);
  return c;
}

void UpperStr(ShortStr& s) {
  for (int i = 0; i < s.size(); ++i) s[i] = UpperChar(s[i]);
}

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void DeleteSpaces(ShortStr& s, int max) {
  s = WithoutSpaces(s);
  s.cut(max);
}

ShortStr WithoutSpaces(const ShortStr& s) {
  ShortStr out;
  for (char c : s.view())
    if (c != ' ') out += c;
  return out;
}

ShortStr PadStr(const ShortStr& s, int n) {
  ShortStr out = s;
  out.resize(n, ' ');
  return out;
}

ShortStr RepeatChar(char c, int n) {
  ShortStr out;
  out.resize(n, c);
  return out;
}

ShortStr StrTail(const ShortStr& s, int i) {
  if (i < 1) i = 1;
  if (i > s.size()) return {};
  return ShortStr(s.view().substr(static_cast<size_t>(i - 1)));
}

int NthCharPos(const ShortStr& s, char c, int n) {
  if (n < 1) return 0;
  for (int i = 0; i < s.size(); ++i)
    if (s[i] == c && --n == 0) return i + 1;
  return 0;
}

int NthTabPos(const ShortStr& s, int n) { return NthCharPos(s, '\t', n); }

int LastNotCharPos(const ShortStr& s, char c) {
  for (int i = s.size(); i >= 1; --i)
    if (s[i - 1] != c) return i;
  return 0;
}

ShortStr GetField(const ShortStr& s, char delim, int n) {
  constexpr int kMaxFields = 10;
  if (s.empty() || n < 1 || n > kMaxFields) return {};
  int field = 1;
  size_t start = 0;
  const std::string_view v = s.view();
  for (size_t i = 0; i <= v.size(); ++i) {
    if (i == v.size() || v[i] == delim) {
      if (field == n) return ShortStr(v.substr(start, i - start)).cutTo(100);
      ++field;
      start = i + 1;
    }
  }
  return {};
}

ShortStr Code3ToStr(int32_t v) {
  ShortStr s;
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 3; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

int PosOf(const ShortStr& s, std::string_view sub) {
  const size_t at = s.view().find(sub);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void ShowMsg(const ShortStr& s) {
  if (MapHost* h = engine().MapObject()) h->showMessage(s);
}

ShortStr AddBackslash(const ShortStr& s) {
  ShortStr out = s;
  if (s.size() > 1 && s[s.size() - 1] != kPathSep) out += kPathSep;
  return out;
}

ShortStr EnsureBackslash(const ShortStr& s) {
  ShortStr out = s;
  if (s.empty() || s[s.size() - 1] != kPathSep) out += kPathSep;
  return out;
}

ShortStr StripExt(const ShortStr& s) {
  const int dot = PosOf(s, ".");
  return dot == 0 ? s : ShortStr(s.view().substr(0, static_cast<size_t>(dot - 1)));
}

void AddDefaultExt(const ShortStr& ext, ShortStr& name, int max) {
  if (ext.empty() || PosOf(name, ".") != 0) return;
  name += ext;
  name.cut(max);
}

ShortStr IntToShortStr(int32_t v) { return ShortStr(std::to_string(v)).cutTo(20); }
ShortStr IntToShortStr2(int32_t v) { return IntToShortStr(v); }

ShortStr ZeroPad5(int32_t v) {
  std::string t = std::to_string(v);
  if (t.size() < 5) t.insert(0, 5 - t.size(), '0');
  if (t.size() > 5) t = t.substr(t.size() - 5);
  return ShortStr(t);
}

ShortStr ByteToHex(uint8_t v) { return hexText(v, 2); }
ShortStr WordToHex(uint16_t v) { return hexText(v, 4); }
ShortStr LongToHex(uint32_t v) { return hexText(v, 8); }

ShortStr HouseNumToStr(int32_t n) {
  if (n <= 400000) return IntToShortStr(n);
  const int32_t q = n / 400000;
  const int32_t r = n % 400000;
  // A grid address has q of at most 39 (four direction letters); a larger number is no grid
  // address and is shown as it is instead of reading past the letters.
  if (q > 39) return IntToShortStr(n);
  std::string t = std::to_string(r);
  const char letter = "NSEW"[q / 10];
  const int pos = q % 10;
  const size_t at = pos <= 1 ? 0 : std::min<size_t>(static_cast<size_t>(pos - 1), t.size());
  t.insert(at, 1, letter);
  return ShortStr(t);
}

ShortStr FormatReal(double r) {
  if (r == 0) return ShortStr("0");
  std::string rest;
  std::string suffix;
  if (std::fabs(r) > 1000000.0 || std::fabs(r) < 0.000001) {
    std::string s = platform::cformat("%16.9E", r);
    if (s.size() < 4) return ShortStr(s);
    suffix = s.substr(s.size() - 4);
    rest = s.substr(0, s.size() - 4);
  } else {
    rest = platform::cformat("%.11f", r);
  }
  const size_t last = rest.find_last_not_of('0');
  rest.erase(last == std::string::npos ? 0 : last + 1);
  if (!rest.empty() && rest.back() == '.') rest.pop_back();
  return ShortStr(rest + suffix).cutTo(120);
}

ShortStr RealToStr(double r) { return FormatReal(r).cutTo(120); }

ShortStr StrFixed(double v, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(v)) return ShortStr(platform::cformat("%*f", width, v));
  return ShortStr(platform::cformat("%*.*f", width, decimals, v));
}

ShortStr RealToDecStr(double r) {
  return WithoutSpaces(StrFixed(r, 7, engine().coord.CoordDecimals)).cutTo(120);
}

double TimeOfDaySeconds() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ms) * 0.001;
}

void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapInts2(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapInts3(int32_t& a, int32_t& b) { std::swap(a, b); }

int32_t Base36ToInt(const ShortStr& s) { return 36 * base36Digit(s.at1(1)) + base36Digit(s.at1(2)); }

ShortStr IntToBase36(int32_t v) {
  // Only 0..1295 has two digits; anything else is "??" instead of a read past the digits.
  if (v < 0 || v > 1295) return ShortStr("??");
  ShortStr s;
  s += kBase36[v / 36];
  s += kBase36[v % 36];
  return s;
}

int32_t TileColumn(int32_t cellSize, int32_t x) {
  int32_t col = 0;
  if (cellSize == 0 || !truncToInt32((static_cast<double>(x) + 2812500.0) / cellSize, &col)) return 0;
  return col;
}

ShortStr BlockCodeAt(int32_t x, int32_t y) {
  constexpr int32_t c = 5000;
  const int32_t col = TileColumn(c, x);
  const int32_t row = static_cast<int32_t>(std::trunc(static_cast<double>(y) / c));
  int q = 1;
  if (int64_t{x} - (int64_t{col} * c - 2812500) > c / 2) q += 1;
  if (int64_t{y} - int64_t{row} * c > c / 2) q += 2;
  ShortStr s = IntToBase36(col) + IntToBase36(row);
  s += static_cast<char>('0' + q);
  return s.cutTo(80);
}

ShortStr ProcessorTypeName(std::string_view cpuinfo) {
  size_t at = 0;
  while (at < cpuinfo.size()) {
    size_t end = cpuinfo.find('\n', at);
    if (end == std::string_view::npos) end = cpuinfo.size();
    const std::string_view line = cpuinfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, 10) != "cpu family") continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) break;
    const auto family = platform::parseInt(line.substr(colon + 1));
    switch (family ? *family : 0) {
      case 3: return "i386";
      case 4: return "i486";
      case 5: return "Pentium";
      case 6: return "Pentium Pro";
      default: return "Not Known!";
    }
  }
  return "Not Known!";
}

void SystemInfoText(int kind, ShortStr& s) {
  struct sysinfo si {};
  switch (kind) {
    case 0: {
#if defined(__i386__) || defined(__x86_64__)
      std::ifstream in("/proc/cpuinfo");
      std::stringstream text;
      text << in.rdbuf();
      s = ProcessorTypeName(text.str());
#else
      s = "Not an Intel CPU";
#endif
      return;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
      if (sysinfo(&si) != 0) return;
      const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
      uint64_t v = 0;
      if (kind == 1) v = uint64_t{si.totalram} * unit;
      if (kind == 2) v = (uint64_t{si.freeram} + si.bufferram) * unit;
      if (kind == 3) v = (uint64_t{si.totalram} + si.totalswap) * unit;
      if (kind == 4) v = (uint64_t{si.freeram} + si.bufferram + si.freeswap) * unit;
      s = ShortStr(std::to_string(v));
      return;
    }
    default:
      return;
  }
}

void PushByte(uint8_t b) {
  SmallStacks& st = engine().stacks;
  if (st.byteCount < SmallStacks::kDepth) st.bytes[static_cast<size_t>(st.byteCount++)] = b;
}

void PopByte(uint8_t& b) {
  SmallStacks& st = engine().stacks;
  if (st.byteCount > 0) b = st.bytes[static_cast<size_t>(--st.byteCount)];
}

void PushWord(uint16_t w) {
  SmallStacks& st = engine().stacks;
  if (st.wordCount < SmallStacks::kDepth) st.words[static_cast<size_t>(st.wordCount++)] = w;
}

void PopWord(uint16_t& w) {
  SmallStacks& st = engine().stacks;
  if (st.wordCount > 0) w = st.words[static_cast<size_t>(--st.wordCount)];
}

const std::array<ShortStr, 73>& StateCodeTable() {
  static const std::array<ShortStr, 73> table = [] {
    std::array<ShortStr, 73> t{};
    const std::pair<int, const char*> codes[] = {
        {1, "AL"},  {2, "AK"},  {4, "AZ"},  {5, "AR"},  {6, "CA"},  {8, "CO"},  {9, "CT"},  {10, "DE"},
        {11, "DC"}, {12, "FL"}, {13, "GA"}, {15, "HI"}, {16, "ID"}, {17, "IL"}, {18, "IN"}, {19, "IA"},
        {20, "KS"}, {21, "KY"}, {22, "LA"}, {23, "ME"}, {24, "MD"}, {25, "MA"}, {26, "MI"}, {27, "MN"},
        {28, "MS"}, {29, "MO"}, {30, "MT"}, {31, "NE"}, {32, "NV"}, {33, "NH"}, {34, "NJ"}, {35, "NM"},
        {36, "NY"}, {37, "NC"}, {38, "ND"}, {39, "OH"}, {40, "OK"}, {41, "OR"}, {42, "PA"}, {44, "RI"},
        {45, "SC"}, {46, "SD"}, {47, "TN"}, {48, "TX"}, {49, "UT"}, {50, "VT"}, {51, "VA"}, {53, "WA"},
        {54, "WV"}, {55, "WI"}, {56, "WY"}, {60, "AB"}, {61, "BC"}, {62, "MB"}, {63, "NB"}, {64, "NF"},
        {65, "NS"}, {66, "ON"}, {67, "PE"}, {68, "QC"}, {69, "SK"}, {70, "YK"}, {71, "NT"}, {72, "SA"},
    };
    for (const auto& [i, code] : codes) t[static_cast<size_t>(i)] = code;
    return t;
  }();
  return table;
}

int StateCodeIndex(const ShortStr& code) {
  const auto& t = StateCodeTable();
  for (int i = 1; i <= 72; ++i)
    if (t[static_cast<size_t>(i)] == code) return i;
  return 0;
}

}  // namespace mapengine
