/*
 * Names the state archives, lists the members of an archive, tests whether a member or state lies
 * near a point, and keeps a member loaded while a HeldMember lives. Member lists go through a
 * cache in ReadArchiveMembers, with readMembers doing the file work on a miss. HeldMember works on
 * the process-wide engine and file table, so it borrows the engine's DataDir for the load and
 * unloads only what it loaded itself.
 */
#include "mapcontrol/search/statearchives.h"

#include <sys/stat.h>

#include <array>
#include <unordered_map>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/vjkloader.h"
#include "mapcontrol/search/indexfile.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

bool readMembers(const std::string& path, std::vector<ShortStr>& members);

// An empty folder stays empty; adding a separator would turn a relative path into one from the
// root.
std::string withSep(std::string folder) {
  if (!folder.empty() && folder.back() != mapengine::kPathSep) folder += mapengine::kPathSep;
  return folder;
}

}  // namespace

bool ReadArchiveMembers(const std::string& path, std::vector<ShortStr>& members) {
  // The searches read the same few indexes over and over: they are kept by path and taken again
  // while the file's size and modification time stay the same.
  struct Cached {
    off_t size = 0;
    struct timespec mtime {};
    std::vector<ShortStr> members;
  };
  static std::unordered_map<std::string, Cached> cache;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    members.clear();
    return false;
  }
  if (auto it = cache.find(path); it != cache.end() && it->second.size == st.st_size &&
                                   it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
                                   it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    members = it->second.members;
    return true;
  }
  // A failed read is not cached, so the next call tries the file again.
  if (!readMembers(path, members)) return false;
  // The cache can reach 65 paths; the next store empties it whole and starts again with one.
  if (cache.size() > 64) cache.clear();
  cache[path] = Cached{st.st_size, st.st_mtim, members};
  return true;
}

namespace {

bool readMembers(const std::string& path, std::vector<ShortStr>& members) {
  members.clear();
  IndexFile f(path);
  uint8_t c[2];
  if (!f.isOpen() || !f.readAt(0, c, 2)) return false;
  const int count = les16(c);
  for (int i = 0; i < count; ++i) {
    uint8_t e[mapengine::kIndexEntrySize];
    // A file that ends early keeps the entries read so far and still counts as success.
    if (!f.readAt(2 + uint64_t(i) * mapengine::kIndexEntrySize, e, sizeof e)) break;
    members.push_back(ShortStr::fromBytes(e, 1u + std::min<uint8_t>(e[0], mapengine::kIndexNameCapacity)));
  }
  return true;
}

}  // namespace

std::string StateArchivePath(int fips) {
  return withSep(mapengine::mapSettings().Path_states) + platform::cformat("%02d", fips % 100) +
         mapengine::viewLoadState().DataFileExt.str();
}

void MemberBox(const ShortStr& member, mapengine::MapUnit& west, mapengine::MapUnit& south, mapengine::MapUnit& east,
               mapengine::MapUnit& north) {
  mapengine::DecodeTileBox(member, west, north, east, south);
  const char q = member.at1(6);
  // Names starting with Y whose sixth character is 1 to 4 cover only part of the decoded box: 1
  // pulls in the east and north edges, 2 west and north, 3 east and south, 4 west and south.
  if (member.at1(1) != 'Y' || q < '1' || q > '4') return;
  const mapengine::MapUnit half = mapengine::kCellY / 2;
  if (q == '1' || q == '3') east -= half;
  else west += half;
  if (q == '1' || q == '2') north -= half;
  else south += half;
}

// Tests box overlap, touching edges included: with an east edge at 200, x = 230 and dx = 30 still
// pass on that side.
bool MemberNear(const ShortStr& member, mapengine::MapUnit x, mapengine::MapUnit y, double dx, double dy) {
  mapengine::MapUnit w, s, e, n;
  MemberBox(member, w, s, e, n);
  return double(e) >= x - dx && double(w) <= x + dx && double(n) >= y - dy && double(s) <= y + dy;
}

bool StateNear(int fips, mapengine::MapUnit x, mapengine::MapUnit y, double dx, double dy) {
  struct Box {
    bool known = false;
    mapengine::MapUnit w = 0, s = 0, e = 0, n = 0;
  };
  static const std::array<Box, 100> boxes = [] {
    std::array<Box, 100> b{};
    for (int f = 0; f < 100; ++f) b[size_t(f)].known = mapengine::StateBox(f, b[size_t(f)].w, b[size_t(f)].s, b[size_t(f)].e, b[size_t(f)].n);
    return b;
  }();
  if (fips < 0 || fips >= 100 || !boxes[size_t(fips)].known) return false;
  const Box& b = boxes[size_t(fips)];
  const int64_t mx = mapengine::SafeRound(dx), my = mapengine::SafeRound(dy);
  return x >= b.w - mx && x <= b.e + mx && y >= b.s - my && y <= b.n + my;
}

std::string LayerArchivePath(const std::string& folder, const std::string& archive) { return withSep(folder) + archive; }

HeldMember::HeldMember(const std::string& folder, const std::string& archive, const ShortStr& member, bool trace)
    : name_(mapengine::StripExt(member)) {
  mapengine::MapFiles& files = mapengine::mapFiles();
  if (files.FindMapFile(name_.view())) {
    if (trace) mapengine::TraceLine("*Loaded.." + member.str());
    return;
  }
  if (trace) mapengine::TraceLine("Loading.." + member.str());
  mapengine::Engine& e = mapengine::engine();
  // The load call takes no folder, so the folder goes in through DataDir, which is put back
  // straight after for the engine's other users.
  const std::string saved = e.DataDir;
  e.DataDir = withSep(folder);
  e.IoError = false;
  mapengine::vjkLoader().LoadMapFile(9, archive, member.view());
  e.DataDir = saved;
  if (files.FindMapFile(member.view())) {
    files.LockMapFile(member.view(), true);
    loadedHere_ = true;
    // From here on the lookups use the name the file was locked under, not the stripped one.
    name_ = member;
  }
}

HeldMember::~HeldMember() { release(); }

int HeldMember::slot() const { return mapengine::mapFiles().FindMapFile(name_.view()); }

void HeldMember::release() {
  // A file that was already loaded before the constructor ran is left in place; released_ keeps an
  // explicit release followed by the destructor from unloading twice.
  if (released_ || !loadedHere_) return;
  released_ = true;
  mapengine::MapFiles& files = mapengine::mapFiles();
  // The slot is looked up afresh, and 0 means the file is no longer loaded.
  const int i = files.FindMapFile(name_.view());
  if (!i) return;
  files.LockMapFile(name_.view(), false);
  files.UnloadMapFile(i);
}

}  // namespace mapsearch
