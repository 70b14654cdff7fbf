/*
 * Converts saved routes between file bytes, lines and fields. The read and write functions add
 * file access to the text functions and hand file errors back to the caller. Routes stay raw lines
 * between loading and saving, and ParseHistoryLine splits one when its fields are needed, so a
 * line without readable positions still goes back to the file.
 */
#include "mapcontrol/search/dialogs/routehistory.h"

#include "platform/core/textfields.h"
#include "mapcontrol/engine/coords.h"
#include "platform/core/files.h"

namespace mapsearch {

std::vector<std::string> ParseRouteHistory(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string cur;
  // Tells an unfinished last line from the end after a line break: "a", CR LF, CR LF, "b" gives
  // "a", "" and "b", and a final break adds nothing.
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
      continue;
    }
    cur += c;
    open = true;
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

std::string RouteHistoryText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    // A line is one route: line breaks inside it would split it on the next reading.
    for (char c : l) out += c == '\r' || c == '\n' ? ' ' : c;
    out += "\r\n";
  }
  return out;
}

platform::Result<std::vector<std::string>> ReadRouteHistory(const std::filesystem::path& path) {
  auto text = platform::readFileText(path);
  if (!text) return text.error();
  return ParseRouteHistory(*text);
}

platform::Status WriteRouteHistory(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  return platform::writeFileAtomic(path, std::string_view(RouteHistoryText(lines)));
}

HistoryLine ParseHistoryLine(std::string_view line) {
  const std::vector<std::string> f = platform::splitFields(line);
  HistoryLine h;
  h.description = f[0];
  if (f.size() > 1) h.start = f[1];
  if (f.size() > 2) h.finish = f[2];
  mapengine::MapUnit sx = 0, sy = 0, fx = 0, fy = 0;
  // Both ends must parse, or neither position is set. A field over 255 characters counts as
  // unreadable even when ParseCoordPair accepts its ShortStr form.
  if (mapengine::ParseCoordPair(mapengine::ShortStr(h.start), sx, sy) &&
      mapengine::ParseCoordPair(mapengine::ShortStr(h.finish), fx, fy) && h.start.size() <= 255 &&
      h.finish.size() <= 255) {
    h.positions = true;
    h.startX = sx, h.startY = sy, h.finishX = fx, h.finishY = fy;
  }
  return h;
}

// Start and finish are copied as text, not reformatted from map units, so editing a description
// leaves the coordinates exactly as saved.
std::string EditedHistoryLine(std::string_view description, std::string_view line) {
  const HistoryLine h = ParseHistoryLine(line);
  return std::string(description) + "\t" + h.start + "\t" + h.finish + "\t";
}

// Looks for the dot in the file name alone: "a.b/trip" becomes "a.b/trip.hst", while "trip.txt"
// stays as it is.
std::string WithHistoryExtension(const std::string& path) {
  const std::filesystem::path p(path);
  return p.filename().string().find('.') == std::string::npos ? path + ".hst" : path;
}

}  // namespace mapsearch
