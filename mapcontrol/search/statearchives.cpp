#include "mapcontrol/search/statearchives.h"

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

std::string withSep(std::string folder) {
  if (!folder.empty() && folder.back() != mapengine::kPathSep) folder += mapengine::kPathSep;
  return folder;
}

}  // namespace

bool ReadArchiveMembers(const std::string& path, std::vector<ShortStr>& members) {
  members.clear();
  IndexFile f(path);
  uint8_t c[2];
  if (!f.isOpen() || !f.readAt(0, c, 2)) return false;
  const int count = les16(c);
  for (int i = 0; i < count; ++i) {
    uint8_t e[mapengine::kIndexEntrySize];
    if (!f.readAt(2 + uint64_t(i) * mapengine::kIndexEntrySize, e, sizeof e)) break;
    members.push_back(ShortStr::fromBytes(e, 1u + std::min<uint8_t>(e[0], mapengine::kIndexNameCapacity)));
  }
  return true;
}

std::string StateArchivePath(int fips) {
  return withSep(mapengine::mapSettings().Path_states) + platform::cformat("%02d", fips % 100) +
         mapengine::viewLoadState().DataFileExt.str();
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
  const std::string saved = e.DataDir;
  e.DataDir = withSep(folder);
  e.IoError = false;
  mapengine::vjkLoader().LoadMapFile(9, archive, member.view());
  e.DataDir = saved;
  if (files.FindMapFile(member.view())) {
    files.LockMapFile(member.view(), true);
    loadedHere_ = true;
    name_ = member;
  }
}

HeldMember::~HeldMember() { release(); }

int HeldMember::slot() const { return mapengine::mapFiles().FindMapFile(name_.view()); }

void HeldMember::release() {
  if (released_ || !loadedHere_) return;
  released_ = true;
  mapengine::MapFiles& files = mapengine::mapFiles();
  const int i = files.FindMapFile(name_.view());
  if (!i) return;
  files.LockMapFile(name_.view(), false);
  files.UnloadMapFile(i);
}

}  // namespace mapsearch
