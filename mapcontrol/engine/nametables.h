#pragma once
// The code tables behind stored map names: pair codes (bytes 128..255 stand for two
// characters) and word codes (bytes 0..31, and 129..200 for the long words). They are data of
// the map format: the map-data writer and the expansion routines must agree on them. A small
// built-in set is installed at engine start; a data set may install its own.
#include <array>
#include <string_view>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

struct NameTables {
  std::array<std::array<char, 2>, 128> NamePairTable{};  // byte - 128
  std::array<ShortStr, 32> NameWordTable{};              // byte 0..31, at most 7 characters
  std::array<ShortStr, 73> NameWordTable2{};             // byte - 128 (1..72), at most 16

  // The built-in tables (see nametables.cpp for the codes).
  static NameTables builtIn();

  void setPair(int byte, std::string_view two);
  void setWord(int code, std::string_view word);    // cut to 7
  void setWord2(int code, std::string_view word);   // 1..72, cut to 16
};

}  // namespace mapengine
