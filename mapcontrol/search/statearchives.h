#pragma once
// What the street-level searches share to reach the map data: the member index of a state street
// archive or a layer archive (read directly: int16 count, 17-byte entries whose first 13 bytes are
// the member name as a short string), the archive names, and holding a member loaded and locked for
// the time of one scan. A member that the search loaded is unloaded again afterwards; one that was
// loaded before stays as it was.
#include <string>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::ShortStr;

// The member names of an archive; false when the file is missing or unreadable. A count or entry
// that runs past the end of the file ends the list.
bool ReadArchiveMembers(const std::string& path, std::vector<ShortStr>& members);

// The state street archive of a FIPS number: Path_states, the separator, two digits and the data
// file extension.
std::string StateArchivePath(int fips);

// The box of a street member in map units: its tile's cell (DecodeTileBox), narrowed to the
// quarter that the quarter digit (1 SW, 2 SE, 3 NW, 4 NE) names; the main member (0) and members
// of other grids keep the whole cell.
void MemberBox(const ShortStr& member, mapengine::MapUnit& west, mapengine::MapUnit& south, mapengine::MapUnit& east,
               mapengine::MapUnit& north);
// Whether a member's box meets the box of a centre plus and minus the spans.
bool MemberNear(const ShortStr& member, mapengine::MapUnit x, mapengine::MapUnit y, double dx, double dy);
// StateBoxNear through a table of the state boxes made once.
bool StateNear(int fips, mapengine::MapUnit x, mapengine::MapUnit y, double dx, double dy);
std::string LayerArchivePath(const std::string& folder, const std::string& archive);

class HeldMember {
 public:
  // Finds `member` among the loaded map files, or loads it from `archive` in `folder` and locks it.
  // `trace` writes the "*Loaded.." and "Loading.." trace lines.
  HeldMember(const std::string& folder, const std::string& archive, const ShortStr& member, bool trace);
  ~HeldMember();
  HeldMember(const HeldMember&) = delete;
  HeldMember& operator=(const HeldMember&) = delete;

  // The member's slot in the table of loaded map files, 0 when it could not be had.
  int slot() const;
  bool loadedHere() const { return loadedHere_; }
  // Unlocks and unloads a member loaded here (once; the destructor calls it too).
  void release();

 private:
  ShortStr name_;
  bool loadedHere_ = false;
  bool released_ = false;
};

}  // namespace mapsearch
