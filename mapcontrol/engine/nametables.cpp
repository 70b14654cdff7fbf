#include "mapcontrol/engine/nametables.h"

namespace mapengine {

void NameTables::setPair(int byte, std::string_view two) {
  if (byte < 128 || byte > 255) return;
  auto& e = NamePairTable[static_cast<size_t>(byte - 128)];
  e[0] = two.size() > 0 ? two[0] : ' ';
  e[1] = two.size() > 1 ? two[1] : ' ';
}

void NameTables::setWord(int code, std::string_view word) {
  if (code < 0 || code > 31) return;
  NameWordTable[static_cast<size_t>(code)] = ShortStr(word).cutTo(7);
}

void NameTables::setWord2(int code, std::string_view word) {
  if (code < 1 || code > 72) return;
  NameWordTable2[static_cast<size_t>(code)] = ShortStr(word).cutTo(16);
}

// The built-in code set of our own map data:
// - pair codes 128..255: the 128 letter pairs first + second, first from "EAORINST" and second
//   from "EAORINSTLDCHUMGB", in that order (128 = "EE", 129 = "EA", ..., 255 = "TB");
// - word codes 1..14 street types and directions, 15..20 and 27 route-type words (the map
//   loader takes a name part with one of these before its last character for a route number),
//   0 and the rest empty;
// - long word codes 1..24 common place words.
NameTables NameTables::builtIn() {
  NameTables t;
  const std::string_view first = "EAORINST";
  const std::string_view second = "EAORINSTLDCHUMGB";
  int b = 128;
  for (char f : first)
    for (char s : second) {
      const char two[2] = {f, s};
      t.setPair(b++, std::string_view(two, 2));
    }
  const char* words[32] = {"",      "ST",   "AVE",  "RD",  "DR",  "LN",   "BLVD", "CT",
                           "PL",    "WAY",  "PKWY", "CIR", "TER", "HWY",  "TRL",  "I-",
                           "US ",   "SR ",  "CR ",  "FM ", "RT ", "N ",   "S ",   "E ",
                           "W ",    "NE ",  "NW ",  "CARR ", "SE ", "SW ",  "OLD ", "MT "};
  for (int i = 0; i < 32; ++i) t.setWord(i, words[i]);
  const char* longWords[] = {"CREEK",    "RIVER",     "LAKE",      "MOUNTAIN",  "SPRINGS",   "HEIGHTS",
                             "VALLEY",   "COUNTY",    "NATIONAL",  "FOREST",    "PARK",      "BRANCH",
                             "CEMETERY", "CHURCH",    "SCHOOL",    "HOSPITAL",  "AIRPORT",   "RESERVOIR",
                             "JUNCTION", "MEMORIAL",  "EXPRESSWAY", "FREEWAY",  "INTERSTATE", "COMMUNITY"};
  int code = 1;
  for (const char* w : longWords) t.setWord2(code++, w);
  return t;
}

}  // namespace mapengine
