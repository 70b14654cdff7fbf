#pragma once
// Saved routes ("*.hst"): the routing window's history of calculated routes, one line a route,
// TAB-separated: the description (at first start label " to " finish label), the start and the
// finish as longitude "," latitude in decimal degrees, and after an edit of the description an
// empty fourth field. A file is these lines as plain text with CR LF line ends, read and written
// whole. Reading is outside input: any bytes give lines (a CR LF, a lone LF or a lone CR ends a
// line, a last empty line is dropped); a line whose positions do not parse is kept as it is and
// sets no point.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "platform/core/result.h"

namespace mapsearch {

std::vector<std::string> ParseRouteHistory(std::string_view bytes);
std::string RouteHistoryText(const std::vector<std::string>& lines);

platform::Result<std::vector<std::string>> ReadRouteHistory(const std::filesystem::path& path);
// Writes under a temporary name and renames it into place: a failed save leaves the old file.
platform::Status WriteRouteHistory(const std::filesystem::path& path, const std::vector<std::string>& lines);

struct HistoryLine {
  std::string description, start, finish;
  mapengine::MapUnit startX = 0, startY = 0, finishX = 0, finishY = 0;
  bool positions = false;  // both positions parse
};
HistoryLine ParseHistoryLine(std::string_view line);
// The line as the description field rewrites it: text TAB start TAB finish TAB.
std::string EditedHistoryLine(std::string_view description, std::string_view line);

// A file name of the Load and Save dialogs: without a "." it gets ".hst".
std::string WithHistoryExtension(const std::string& path);

}  // namespace mapsearch
