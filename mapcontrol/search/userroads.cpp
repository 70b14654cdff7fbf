/*
 * Reads the user's own roads from a text file into the route graph, and lists, builds and saves
 * the entries for the editor. The calculation goes through ReadUserRoads to ReadUserRoadsText,
 * which checks each entry and adds its edges. The editor's side treats an entry as one string with
 * TABs between its lines: ReadUserRoadEntries joins them and WriteUserRoads splits them again,
 * after moving the existing file to a backup name.
 */
#include "mapcontrol/search/userroads.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "mapcontrol/engine/real6.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text must be a number: "12a" and an empty string give none. from_chars accepts no
// leading plus, so that is taken off first.
std::optional<int64_t> integer(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<ShapePoint> vertex(std::string_view line) {
  line = trim(line);
  // A space is preferred to a comma as the separator. Further spaces do no harm, as integer trims
  // its part: "10   20" gives 10 and 20.
  const size_t sep = line.find(' ') != std::string_view::npos ? line.find(' ') : line.find(',');
  if (sep == std::string_view::npos) return std::nullopt;
  const auto x = integer(line.substr(0, sep)), y = integer(line.substr(sep + 1));
  if (!x || !y || *x < INT32_MIN || *x > INT32_MAX || *y < INT32_MIN || *y > INT32_MAX) return std::nullopt;
  return ShapePoint{MapUnit(*x), MapUnit(*y)};
}

}  // namespace

std::filesystem::path UserRoadsPath() {
  auto folder = platform::userFolder(platform::UserFolder::Data, "Geodrel40");
  return (folder ? *folder : std::filesystem::temp_directory_path()) / kUserRoadFile;
}

UserRoadReadStats ReadUserRoadsText(std::string_view text, RoadGraph& graph) {
  UserRoadReadStats st;
  platform::TextLines lines(text);
  std::string_view line;
  std::string name;
  int32_t classCode = 0;
  std::vector<ShapePoint> pts;
  // `line` is the line to look at next: a bad line inside an entry drops that entry only, and the
  // reading goes on from that line (which may already be the next entry's head line).
  bool have = lines.next(line);
  while (have) {
    if (line.find("Pline") == std::string_view::npos) {  // lines before a head line
      have = lines.next(line);
      continue;
    }
    // "Pline 12" gives " 12", which is trimmed to 12. The length test keeps substr from throwing
    // on a line shorter than its start position.
    const auto n = integer(line.size() > 5 ? line.substr(5, 4) : std::string_view());
    if (!n || *n < 0) {
      ++st.skipped;
      have = lines.next(line);
      continue;
    }
    // More than 100 vertices: the entry is passed over whole, so the reading stays in step.
    const bool reject = *n > kMaxUserRoadVertices;
    bool bad = false;
    pts.clear();
    // Stops at the first bad vertex with `line` still on it, and the name line is then not read
    // either, so the outer loop can look at that same line again.
    for (int64_t i = 0; i < *n && !bad; ++i) {
      if (!lines.next(line)) {
        st.stoppedEarly = true;
        return st;
      }
      if (reject) continue;
      const auto p = vertex(line);
      if (p) pts.push_back(*p);
      else bad = true;
    }
    if (!bad && !lines.next(line)) {
      st.stoppedEarly = true;
      return st;
    }
    // A head line where the name line belongs: this entry has none, and the next one begins there.
    if (!bad && line.find("Pline") != std::string_view::npos) bad = true;
    if (!bad) {
      const std::string_view nameLine = trim(line);
      const size_t open = nameLine.find('(');
      const size_t comma = nameLine.find(',');
      if (comma != std::string_view::npos) {
        // "(Oak Lane,3)" has its parenthesis at 0 and its comma at 9, so the name is "Oak Lane"
        // and the rest "3)" loses its parenthesis to give class 3. A parenthesis after the comma
        // does not open the name.
        const size_t from = open == std::string_view::npos || open > comma ? 0 : open + 1;
        std::string_view rest = nameLine.substr(comma + 1);
        if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
        // A comma inside the name leaves no number after the first comma.
        if (const auto code = integer(rest)) {
          name = std::string(nameLine.substr(from, comma - from));
          classCode = int32_t(std::clamp<int64_t>(*code, -1, 1000));
        } else {
          bad = true;
        }
      }
    }
    // No new line is read here: if the current one is a head line, the next pass starts an entry
    // with it, otherwise it is passed over.
    if (bad) {
      ++st.skipped;
      continue;
    }
    have = lines.next(line);
    if (reject) {
      ++st.rejected;
      continue;
    }
    ShortStr full(name);
    full += '\t';
    const int32_t nameIndex = graph.RoadNameIndex(full);
    // Each pair of neighbouring vertices is one edge: three vertices give two, and an entry with
    // fewer than two gives none but still counts as read.
    for (size_t i = 1; i < pts.size(); ++i) {
      const ShapePoint a = pts[i - 1], b = pts[i];
      ++st.segments;
      if (!graph.AddRouteEdge(a.x, a.y, b.x, b.y, classCode, nameIndex,
                              mapengine::SafeRound(graph.PlanarDistance(a.x, a.y, b.x, b.y) * 100))) {
        // The edges added before the graph refused one stay in it, though their entry is not
        // counted in `entries`.
        st.stoppedEarly = true;
        return st;
      }
    }
    ++st.entries;
  }
  return st;
}

// A missing file gives empty statistics, since having no user roads is normal; a file that exists
// but cannot be read sets stoppedEarly.
UserRoadReadStats ReadUserRoads(const std::filesystem::path& path, RoadGraph& graph) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  auto text = platform::readFileText(path);
  if (!text) {
    UserRoadReadStats st;
    st.stoppedEarly = true;
    return st;
  }
  return ReadUserRoadsText(*text, graph);
}

// Groups lines by head line without checking them, so an entry that the calculation would skip
// still appears in the list.
std::vector<std::string> ReadUserRoadEntries(const std::filesystem::path& path) {
  std::vector<std::string> entries;
  auto text = platform::readFileText(path);
  if (!text) return entries;
  platform::TextLines lines(*text);
  std::string_view line;
  std::string current;
  while (lines.next(line)) {
    if (line.substr(0, 5) == "Pline") {
      if (!current.empty()) entries.push_back(current);
      current = std::string(line);
    } else {
      current += '\t';
      current += line;
    }
  }
  if (!current.empty()) entries.push_back(current);
  return entries;
}

// Gives, for example, "Pline 2" TAB "10,20" TAB "30,40" TAB "(Oak Lane,3)". The name must hold no
// TAB, which would become a line break on saving, and no comma.
std::string UserRoadEntry(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, std::string_view name, int32_t classCode) {
  return platform::cformat("Pline 2\t%d,%d\t%d,%d\t(", x1, y1, x2, y2) + std::string(name) + "," +
         std::to_string(classCode) + ")";
}

std::filesystem::path NextUserRoadBackup(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  const std::string stem = path.stem().string(), ext = path.extension().string();
  std::filesystem::path oldest;
  std::filesystem::file_time_type oldestTime;
  for (int i = 0; i <= 999; ++i) {
    const std::filesystem::path candidate = folder / (stem + platform::cformat("%03d", i) + ext);
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
    const auto t = std::filesystem::last_write_time(candidate, ec);
    if (oldest.empty() || (!ec && t < oldestTime)) {
      oldest = candidate;
      oldestTime = t;
    }
  }
  // All thousand names are taken: the oldest backup makes room for the newest.
  return oldest;
}

platform::Status WriteUserRoads(const std::filesystem::path& path, const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) {
    size_t start = 0;
    for (;;) {
      const size_t tab = e.find('\t', start);
      text += e.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      text += "\r\n";
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    const std::filesystem::path backup = NextUserRoadBackup(path);
    // Done before the new file is written, so a failed write leaves the old roads in the backup.
    // If the rename itself fails, nothing is written and the current file stays.
    std::filesystem::rename(path, backup, ec);
    if (ec)
      return platform::Status::failure("The user road file \"" + path.string() + "\" could not be renamed to \"" +
                                       backup.string() + "\": " + ec.message(), ec.value());
  }
  return platform::writeFileAtomic(path, text);
}

}  // namespace mapsearch
