// Saved routes ("*.hst") as outside input: any bytes give lines, every line gives its fields or no
// points, and the lines written back read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mapcontrol/search/dialogs/routehistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = mapsearch::ParseRouteHistory(bytes);
  for (const std::string& l : lines) {
    if (l.find('\r') != std::string::npos || l.find('\n') != std::string::npos) std::abort();
    const mapsearch::HistoryLine h = mapsearch::ParseHistoryLine(l);
    (void)mapsearch::EditedHistoryLine("x", l);
  }
  if (mapsearch::ParseRouteHistory(mapsearch::RouteHistoryText(lines)) != lines) std::abort();
  return 0;
}
