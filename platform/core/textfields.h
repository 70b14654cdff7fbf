#pragma once
// Rows of separated fields (the search lists' tab-separated rows, the map files' colon-separated
// rows): one splitter, so every list cuts a row the same way.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The fields of a row between `sep` characters. Every separator starts a field, so an empty text
// is one empty field and a separator at the end gives an empty last field.
inline std::vector<std::string> splitFields(std::string_view s, char sep = '\t') {
  std::vector<std::string> fields(1);
  for (char c : s) {
    if (c == sep) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

}  // namespace platform
