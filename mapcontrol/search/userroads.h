#pragma once
// The user road file "Xmap.rte": road segments that the map data lacks, added by the user with the
// line editor and read by every route calculation. Plain text, CR LF lines; an entry is a head
// line "Pline n" (the count in characters 6 to 9), n vertex lines "x,y" or "x y" in map units,
// and a name line "(name,class)". One file per user, in the user's data folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/search/roadgraph.h"
#include "platform/core/result.h"

namespace mapsearch {

inline constexpr int kMaxUserRoadVertices = 100;
inline constexpr const char* kUserRoadFile = "Xmap.rte";

// The user's road file: the per-user data folder's "Xmap.rte" (the editor writes where the
// calculation reads).
std::filesystem::path UserRoadsPath();

struct UserRoadReadStats {
  int32_t entries = 0;   // entries read whole
  int32_t rejected = 0;  // entries of more than 100 vertices
  int32_t skipped = 0;   // entries with a bad head count, vertex line or name line
  int32_t segments = 0;  // AddRouteEdge calls
  bool stoppedEarly = false;  // the end of the file inside an entry, or a graph that is full
};

// Adds the file's segments to the graph; nothing when the file does not exist. An entry with a bad
// line (a name with a comma in it, a vertex that is no pair of numbers) is skipped and the reading
// goes on at the next head line, so one bad entry costs no other road.
UserRoadReadStats ReadUserRoads(const std::filesystem::path& path, RoadGraph& graph);
UserRoadReadStats ReadUserRoadsText(std::string_view text, RoadGraph& graph);

// The editor's list: one item per entry, the entry's lines joined by TAB.
std::vector<std::string> ReadUserRoadEntries(const std::filesystem::path& path);
// The editor's entry for a segment: "Pline 2" TAB from TAB to TAB "(name,class)".
std::string UserRoadEntry(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, std::string_view name, int32_t classCode);

// Writes the entries (each field a line); an existing file is first renamed to the first free
// backup "Xmap000.rte" .. "Xmap999.rte", or, when all thousand exist, over the oldest of them.
platform::Status WriteUserRoads(const std::filesystem::path& path, const std::vector<std::string>& entries);
// The backup name the next save moves the current file to.
std::filesystem::path NextUserRoadBackup(const std::filesystem::path& path);

}  // namespace mapsearch
