/*
 * Unpacks and packs the coded bytes of map names and brings street and city names into common
 * spellings for display or comparison. The packing functions come in pairs: the short overload
 * passes on the tables in engine().names, while the other works on the tables it is given.
 * ParseCityState runs the first word of a query through NormalizeDirection; the other conversions
 * stand alone and need no order of calls. Some return a new text and others overwrite their
 * argument, and several cut the result to a fixed length.
 */
#include "mapcontrol/engine/streetnames.h"

#include <array>
#include <string_view>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/textutil.h"

namespace mapengine {
namespace {

// Last words that NormalizeStreetName leaves as they are. COURT is the full word here, unlike the
// abbreviations around it.
constexpr std::array<std::string_view, 13> kStreetTypes = {"RD", "LN",  "ST",  "PL",  "DR",    "TR", "AVE",
                                                           "PKWY", "CIR", "HWY", "TER", "COURT", "TPK"};

// Two-letter words whose second letter ProperCase leaves small; other two-letter words become all
// capitals.
constexpr std::array<std::string_view, 12> kMixedCaseWords = {"ON", "IN", "AT", "TO", "OF", "ST",
                                                               "TR", "RD", "CT", "LN", "DR", "MC"};

struct Replacement {
  std::string_view from, to;
};
// CT runs the other way from the rest: it is lengthened to COURT, the form kStreetTypes holds.
constexpr std::array<Replacement, 14> kTypeWords = {{{"ROAD", "RD"},
                                                     {"LANE", "LN"},
                                                     {"STREET", "ST"},
                                                     {"PLACE", "PL"},
                                                     {"DRIVE", "DR"},
                                                     {"TRAIL", "TR"},
                                                     {"AVENUE", "AVE"},
                                                     {"PARKWAY", "PKWY"},
                                                     {"CIRCLE", "CIR"},
                                                     {"HIGHWAY", "HWY"},
                                                     {"HIWAY", "HWY"},
                                                     {"TERRACE", "TER"},
                                                     {"CT", "COURT"},
                                                     {"TURNPIKE", "TPK"}}};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upperAZ(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool startsWith(const ShortStr& s, std::string_view p) { return s.view().substr(0, p.size()) == p; }

// Sound classes: -1 ignored, 0 vowel (marks a possible repeat), otherwise the code digit.
int soundClass(char c) {
  // Only capitals have a class, so the text must be upper-cased first. The digits are characters,
  // so '0' for B, F, P and V is not the 0 of a vowel.
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y': return 0;
    case 'B': case 'F': case 'P': case 'V': return '0';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '1';
    case 'D': case 'T': return '2';
    case 'L': return '3';
    case 'M': case 'N': return '4';
    case 'R': return '5';
    default: return -1;
  }
}

}  // namespace

ShortStr ExpandName(const ShortStr& s) { return ExpandName(s, engine().names); }

// Bytes below 127 stand for themselves, 127 makes the next byte literal, and 128 to 255 select
// pairs 0 to 127 of the table.
ShortStr ExpandName(const ShortStr& s, const NameTables& t) {
  constexpr int kMax = 128;
  ShortStr out;
  for (int i = 0; i < s.size() && out.size() < kMax; ++i) {
    const uint8_t b = s.byte(i);
    if (b < 127) {
      out += static_cast<char>(b);
    } else if (b == 127) {
      // An escape as the last byte has nothing to escape: it ends the name.
      if (i + 1 >= s.size()) break;
      out += s[++i];
    } else {
      const auto& pair = t.NamePairTable[b - 128];
      out += pair[0];
      out += pair[1];
    }
  }
  // A pair added at 127 characters makes 129, so the loop's limit alone is not enough.
  return out.cut(kMax);
}

std::string CompressName(std::string_view text) { return CompressName(text, engine().names); }

// Packs greedily from the left: a pair found in the table takes both characters, even if starting
// one character later would pack better. The result is a std::string and is not held to the 255
// characters of a ShortStr.
std::string CompressName(std::string_view text, const NameTables& t) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (i + 1 < text.size()) {
      int code = -1;
      // The lowest index wins when the table holds a pair twice.
      for (int k = 0; k < 128 && code < 0; ++k)
        if (t.NamePairTable[size_t(k)][0] == text[i] && t.NamePairTable[size_t(k)][1] == text[i + 1]) code = k;
      if (code >= 0) {
        out += static_cast<char>(128 + code);
        ++i;
        continue;
      }
    }
    // Unescaped, such a byte would be read back by ExpandName as an escape or a pair code.
    if (b >= 127) out += static_cast<char>(127);
    out += static_cast<char>(b);
  }
  return out;
}

void ExpandNameCodes(ShortStr& s) { ExpandNameCodes(s, engine().names); }

// Bytes below 32 are indexes into the word table, so no control character survives as itself. The
// text is replaced and cut to 80 characters.
void ExpandNameCodes(ShortStr& s, const NameTables& t) {
  ShortStr out;
  for (int i = 0; i < s.size(); ++i) {
    const uint8_t b = s.byte(i);
    if (b < 32)
      out += t.NameWordTable[b];
    else
      out += static_cast<char>(b);
  }
  s = out.cut(80);
}

ShortStr ExpandNameCodes2(const ShortStr& s) { return ExpandNameCodes2(s, engine().names); }

ShortStr ExpandNameCodes2(const ShortStr& s, const NameTables& t) {
  ShortStr out;
  for (int i = 0; i < s.size(); ++i) {
    const uint8_t b = s.byte(i);
    // Codes 129 to 200 become entries 1 to 72; byte 128 is copied unchanged.
    if (b >= 129 && b <= 200)
      out += t.NameWordTable2[static_cast<size_t>(b - 128)];
    else
      out += static_cast<char>(b);
  }
  return out;
}

// Replaces the character at the 1-based pos by the text: "XY" at 2 in "A#B" gives "AXYB". A pos
// past the end appends, and one below 1 counts as 1.
void InsertAt(const ShortStr& text, ShortStr& s, int max, int pos) {
  if (pos < 1) pos = 1;
  const std::string_view v = s.view();
  const size_t before = std::min<size_t>(static_cast<size_t>(pos - 1), v.size());
  ShortStr out(v.substr(0, before));
  out += text;
  if (static_cast<size_t>(pos) < v.size()) out += v.substr(static_cast<size_t>(pos));
  s = out.cut(max);
}

ShortStr ProperCase(const ShortStr& s) {
  if (PosOf(s, " SW") != 0) NoteError();
  // The added space ends the last word, so the two-letter rule below reaches it too.
  const ShortStr work = s + ' ';
  // The output with one virtual leading space, so that p1, p2, p3 are its last three characters.
  std::string out = " ";
  auto back = [&](size_t k) -> char { return out.size() > k ? out[out.size() - 1 - k] : '\0'; };
  for (int k = 0; k < work.size(); ++k) {
    char c = work[k];
    const char p1 = back(0), p2 = back(1), p3 = back(2);
    const bool sep = c == ' ' || c == '(' || c == '/';
    const bool wordBefore =
        p3 == ' ' || p3 == '\'' || p3 == '(' || p3 == ',' || p3 == '.' || p3 == '/';
    // A separator has just closed a two-letter word. "NW" was written as "Nw" and its second
    // letter is raised now, while "St" is in the list and stays.
    if (sep && wordBefore && p2 != '\0') {
      const char word[2] = {upperAZ(p2), upperAZ(p1)};
      bool mixed = false;
      for (auto w : kMixedCaseWords)
        if (w == std::string_view(word, 2)) mixed = true;
      if (!mixed) out.back() = upperAZ(p1);
    } else if (p1 == 'c' && p2 == 'M' && (p3 == ' ' || k == 2)) {
      // Raises the third letter of names such as "MCDONALD", which becomes "McDonald".
      c = upperAZ(c);
    } else if (p1 == '\'' || isDigit(p1) || isLetter(p1) || static_cast<unsigned char>(p1) == 233) {
      // An apostrophe counts as inside the word, so "O'BRIEN" becomes "O'brien".
      c = LowerChar(c);
    } else {
      c = upperAZ(c);
    }
    out += c;
  }
  // Drop the virtual leading space and the appended one.
  return ShortStr(std::string_view(out).substr(1, out.size() - 2));
}

// Upper-cases the name, shortens a leading direction and then the street type in the last word:
// "West Oak Street." becomes "WEST OAK STREET", "W OAK STREET" and finally "W OAK ST". A name
// without a space keeps its single word untouched by the type table.
ShortStr NormalizeStreetName(const ShortStr& in) {
  ShortStr s = in;
  UpperStr(s);
  if (!s.empty() && s[s.size() - 1] == '.') s.cut(s.size() - 1);
  if (s.size() >= 2 && s[1] == '.' && (s[0] == 'W' || s[0] == 'E' || s[0] == 'N' || s[0] == 'S')) s[1] = ' ';
  // The rest is taken from the blank after the direction, so that blank is kept.
  if (startsWith(s, "WEST ") || startsWith(s, "EAST "))
    s = ShortStr(s.view().substr(0, 1)) + s.view().substr(4);
  else if (startsWith(s, "SOUTH ") || startsWith(s, "NORTH "))
    s = ShortStr(s.view().substr(0, 1)) + s.view().substr(5);
  const size_t last = s.view().rfind(' ');
  if (last == std::string_view::npos || last < 1) return s;
  ShortStr w(s.view().substr(last + 1));
  ShortStr head(s.view().substr(0, last));
  bool canonical = false;
  for (auto t : kStreetTypes)
    if (w == t) canonical = true;
  if (!canonical)
    for (const auto& r : kTypeWords)
      if (w == r.from) {
        w = ShortStr(r.to);
        break;
      }
  // The last word is empty when the name ended in a blank; that blank is then dropped.
  if (!w.empty()) head = head + ' ' + w;
  return head;
}

ShortStr ExpandDirPrefix(const ShortStr& s) {
  if (startsWith(s, "W ")) return ShortStr("WEST ") + s.view().substr(2);
  if (startsWith(s, "E ")) return ShortStr("EAST ") + s.view().substr(2);
  if (startsWith(s, "S ")) return ShortStr("SOUTH ") + s.view().substr(2);
  if (startsWith(s, "N ")) return ShortStr("NORTH ") + s.view().substr(2);
  return s;
}

// Matches the whole text, not a prefix, and the forms include their trailing blank: "NORTH "
// becomes "N.", but "NORTH" comes back unchanged.
ShortStr NormalizeDirection(const ShortStr& s) {
  struct Dir {
    std::string_view a, b, c, to;
  };
  static constexpr Dir dirs[] = {{"N. ", "N ", "NORTH ", "N."},
                                 {"S. ", "S ", "SOUTH ", "S."},
                                 {"E. ", "E ", "EAST ", "E."},
                                 {"W. ", "W ", "WEST ", "W."}};
  for (const Dir& d : dirs)
    if (s == d.a || s == d.b || s == d.c) return ShortStr(d.to);
  return s;
}

// Makes a four-character key from the first letter and up to three class digits, padded with '0':
// "SCOTT" gives "S200", as C shares the class of S and the second T repeats the first. An empty
// text stays empty.
void SoundexKey(ShortStr& s) {
  s.cut(80);
  UpperStr(s);
  if (s.empty()) return;
  ShortStr key;
  key += s[0];
  // The first letter's class counts as already written, so a following letter of the same class
  // adds nothing.
  int last = soundClass(s[0]);
  bool vowelBetween = false;
  for (int i = 1; i < s.size() && key.size() < 4; ++i) {
    const int cls = soundClass(s[i]);
    // Ignored characters such as H and W leave the state alone, so equal classes on both sides
    // still merge; a vowel between them makes the second count again.
    if (cls < 0) continue;
    if (cls == 0) {
      vowelBetween = true;
      continue;
    }
    if (cls != last || vowelBetween) {
      key += static_cast<char>(cls);
      last = cls;
      vowelBetween = false;
    }
  }
  while (key.size() < 4) key += '0';
  s = key;
}

// Splits a "city, state" query: "NORTH PLATTE, NE" with useLetters gives "N.PLATTE" padded to 30
// characters, then ",NE". Without useLetters the state's index, zero-padded, takes the place of
// its letters. Without a comma the state part is empty.
void ParseCityState(const ShortStr& query, bool useLetters, ShortStr& name, int nameMax, ShortStr& state,
                    int stateMax) {
  ShortStr q = query;
  UpperStr(q);
  const int c = PosOf(q, ",");
  int p = PosOf(q, " ");
  // In "OMAHA, NE" the first space follows the comma, so there is no separate first word and the
  // whole query goes to rest.
  if (c > 0 && c < p) p = 0;
  // The space itself stays in head, as NormalizeDirection expects.
  ShortStr head(q.view().substr(0, static_cast<size_t>(p)));
  ShortStr rest(q.view().substr(static_cast<size_t>(p)));
  ShortStr statePart;
  const int rc = PosOf(rest, ",");
  if (c - p > 0 && rc > 0) {
    ShortStr st = WithoutSpaces(ShortStr(rest.view().substr(static_cast<size_t>(rc))));
    UpperStr(st);
    st.cut(stateMax);
    rest = ShortStr(rest.view().substr(0, static_cast<size_t>(rc - 1)));
    statePart = ShortStr(",") + (useLetters ? st : ZeroPad5(StateCodeIndex(st)));
  }
  head = NormalizeDirection(head);
  name = (PadStr(head + rest, 30) + statePart).cut(nameMax);
  state = statePart.cutTo(stateMax);
}

ShortStr MaskName(const ShortStr& name, const ShortStr& pattern) {
  ShortStr r = PadStr(name, 40);
  r.resize(pattern.size(), ' ');
  bool star = false;
  for (int i = 0; i < pattern.size(); ++i) {
    if (star) r[i] = ' ';
    if (pattern[i] == '?') r[i] = '?';
    if (pattern[i] == '*') {
      r[i] = '*';
      star = true;
    }
  }
  return r;
}

}  // namespace mapengine
