/*
 * Keeps the table of loaded map files and switches the page pool and the record store between
 * them. AddMapFile reserves a tag and an id table for a file, StoreMapFileResult copies the record
 * store's state into its entry after a load, and SelectMapFile copies it back. Selecting changes
 * the engine's shared state even when the answer is false, because the answer only tells whether
 * the file is wanted at the current scale. Indexes are 1-based, and an unload or a removal shifts
 * the later ones down, so they must be looked up again afterwards.
 */
#include "mapcontrol/engine/mapfiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "mapcontrol/engine/engine.h"

namespace mapengine {
namespace {

ShortStr upperCut(std::string_view name, int max) {
  ShortStr s(name.substr(0, size_t(max)));
  UpperStr(s);
  return s;
}

bool endsWith(const ShortStr& s, std::string_view tail) {
  const auto v = s.view();
  return v.size() >= tail.size() && v.substr(v.size() - tail.size()) == tail;
}

}  // namespace

MapFiles::MapFiles(Engine& engine) : engine_(engine) {}

// Only forgets the entries; their pool pages are not released here.
void MapFiles::reset() {
  entries_.fill(TMapFileRec{});
  count_ = 0;
  baseMap_ = false;
  expectBase_ = false;
  TigerMiles = 2;
  StreetDetailScale = 0.5;
  layers = LayerSwitches{};
  rotated = false;
  zoomWindow = nullptr;
}

MapFiles& mapFiles() { return engine().files(); }

void MapFilesUnitStart(Engine& e) { e.files().reset(); }
void MapFilesUnitStop(Engine& e) { e.files().reset(); }

int16_t MapFiles::FindMapFile(std::string_view name) const {
  const ShortStr wanted = upperCut(name, 80);
  for (int i = 1; i <= count_; ++i) {
    if (entry(i).name.view() == wanted.view()) return int16_t(i);
  }
  return 0;
}

void MapFiles::MapFileZoomWindow(const ShortStr& name, double& start, double& end) const {
  // The full range is set first, so without a hook, or with one that leaves the values alone, the
  // file is wanted at every scale.
  start = 0;
  end = std::numeric_limits<double>::max();
  if (zoomWindow) zoomWindow(name, start, end);
}

bool MapFiles::AddMapFile(std::string_view name) {
  // The lookup below needs the cut name: FindMapFile compares up to 80 characters, while the table
  // stores at most 12.
  const ShortStr n = upperCut(name, 12);
  if (FindMapFile(n.view())) return true;
  if (count_ >= kMaxFiles) return false;
  EmsPool& pool = engine_.pool;
  // Taking a new tag and seeking a free page move the pool's current position, so both values are
  // kept for the failure path.
  const int32_t previousTag = pool.CurrentTag;
  const uint16_t previousCursor = pool.PageCursor;
  const bool base = expectBase_ && count_ == 0;
  TMapFileRec& e = entries_[size_t(count_)];
  // The slot can still hold an old entry, since compaction lowers the count without clearing what
  // lies behind it.
  e = TMapFileRec{};
  e.name = n;
  e.tag = int16_t(pool.EmsNewTag());
  // Tag 1 is freed only with the whole pool: a file that may be unloaded must not hold it.
  if (!base && e.tag <= 1) e.tag = int16_t(pool.EmsNewTag());
  pool.EmsSeekFreePage();
  e.ids = pool.EmsAlloc(uint16_t(sizeof(RecordStore::IdTable)));
  if (!e.ids) {
    // No room for the file's id table: the file is not registered, and nothing of the pool or of
    // the file selected before changes, so that no record of another file is written over.
    if (e.tag > 1) pool.EmsFreeTag(e.tag);
    e = TMapFileRec{};
    pool.CurrentTag = previousTag;
    pool.PageCursor = previousCursor;
    pool.EmsReselect();
    return false;
  }
  // The entry is counted only once its id table exists, so a failed allocation never leaves a
  // visible entry.
  ++count_;
  baseMap_ = base || baseMap_;
  MapFileZoomWindow(n, e.windowStart, e.windowEnd);
  e.flags = 0;
  e.lastId = 0;
  e.blockCount = -1;
  const RecordStore::IdTable empty;
  std::memcpy(e.ids, &empty, sizeof empty);
  return true;
}

void MapFiles::StoreMapFileResult(std::string_view name, const std::array<MapUnit, 4>& extent) {
  const int i = FindMapFile(name);
  if (!i) return;
  TMapFileRec& e = entry(i);
  // Storing a result clears every flag, so a lock or an always-in-view mark has to be set after
  // the load.
  e.flags = 0;
  engine_.pool.CurrentTag = e.tag;
  e.extent = extent;
  const RecordStore& r = engine_.records;
  e.blockCount = int16_t(r.RecordBlockCount);
  e.lastId = r.RecordLastId;
  if (e.ids) {
    const RecordStore::IdTable t = r.saveIds();
    std::memcpy(e.ids, &t, sizeof t);
  }
}

bool MapFiles::SelectMapFile(int index) {
  if (index < 1 || index > count_) return false;
  const TMapFileRec& e = entry(index);
  // The file's own tag becomes current, so that what is allocated while it is selected goes
  // with its pages and never with those of the file selected before.
  engine_.pool.CurrentTag = e.tag;
  RecordStore& r = engine_.records;
  if (e.ids) {
    RecordStore::IdTable t;
    // The table is copied as bytes because its place in the pages may not be aligned for direct
    // access.
    std::memcpy(&t, e.ids, sizeof t);
    // The counts in the entry replace those inside the copied table.
    t.blockCount = e.blockCount;
    t.lastId = e.lastId;
    r.restoreIds(t);
  } else {
    // A file without its table has no records here: never those of the file selected before.
    RecordStore::IdTable t;
    t.blockCount = e.blockCount;
    t.lastId = e.lastId;
    r.restoreIds(t);
  }
  const double s = engine_.view.cur().ScaleX;
  const double t = ScaleForMiles(TigerMiles);
  // The file is already selected at this point; only the scale test is given up, since comparisons
  // with a NaN would give a meaningless answer.
  if (!std::isfinite(s) || !std::isfinite(t)) {
    NoteError();
    return false;
  }
  const char first = e.name.at1(1);
  const bool fromStart = s >= e.windowStart;
  // The first letter picks the rule. G and Q files meet at the scale t for TigerMiles: below t a G
  // file can show, from t on a Q file does, so the two never show together.
  switch (first) {
    case 'Z': return fromStart;
    case 'X':
    case 'Y': return s >= StreetDetailScale;
    case 'G': return fromStart && s < t && layers.highways;
    case 'Q': return s >= t;
    case 'U': return fromStart && layers.landmarks;
    case 'M':
      if (endsWith(e.name, "93")) return fromStart && s < t && layers.counties;
      if (endsWith(e.name, "94")) return fromStart && s < t && layers.hydrography;
      if (endsWith(e.name, "95")) return fromStart && layers.states;
      if (endsWith(e.name, "97")) return fromStart && layers.airports;
      if (endsWith(e.name, "98")) return fromStart && layers.cities;
      return fromStart && s < t && layers.highways;
    default: return true;
  }
}

bool MapFiles::SelectMapFileByName(std::string_view name) { return SelectMapFile(FindMapFile(name)); }

void MapFiles::ViewTestRect(MapUnit& x1, MapUnit& y1, MapUnit& x2, MapUnit& y2) const {
  const TViewRec& v = engine_.view.ViewSlots[0];
  x1 = v.Left;
  y1 = v.Bottom;
  x2 = v.Right;
  y2 = v.Top;
  if (!rotated) return;
  const int64_t cx = (int64_t(v.Left) + v.Right) / 2;
  const int64_t cy = (int64_t(v.Bottom) + v.Top) / 2;
  // The square is 1.6 times the longer side, more than the diagonal of a square view (about
  // 1.414), so it covers the view at any angle. A view of 0..1000 by 0..600 has its centre at 500,
  // 300 and half = 800, giving x -300..1300 and y -500..1100. The 64-bit sums keep views near the
  // limits of MapUnit from overflowing.
  const double side = double(std::max(int64_t(v.Right) - v.Left, int64_t(v.Top) - v.Bottom));
  const int64_t half = std::llround(side * 1.6 * 0.5);
  auto clamp = [](int64_t x) {
    return MapUnit(std::clamp<int64_t>(x, std::numeric_limits<MapUnit>::min(), std::numeric_limits<MapUnit>::max()));
  };
  x1 = clamp(cx - half);
  x2 = clamp(cx + half);
  y1 = clamp(cy - half);
  y2 = clamp(cy + half);
}

bool MapFiles::ExtentInView(const std::array<MapUnit, 4>& ext) const {
  // A file without a stored extent counts as in view, so it is not dropped for lack of data.
  if (ext[2] == 0 && ext[3] == 0) return true;
  MapUnit x1, y1, x2, y2;
  ViewTestRect(x1, y1, x2, y2);
  // Edges are inclusive: an extent that only touches the view is in view.
  return ext[2] >= x1 && x2 >= ext[0] && ext[3] >= y1 && y2 >= ext[1];
}

bool MapFiles::MapFileInView(int index) const {
  if (index < 1 || index > count_) return false;
  const TMapFileRec& e = entry(index);
  return (e.flags & MfAlwaysInView) || ExtentInView(e.extent);
}

void MapFiles::LockMapFile(std::string_view name, bool lock) {
  const int i = FindMapFile(name);
  if (!i) return;
  uint8_t& f = entry(i).flags;
  f = lock ? uint8_t(f | MfLocked) : uint8_t(f & MfUnload);
}

void MapFiles::SetMapFileAlwaysInView(std::string_view name, bool on) {
  const int i = FindMapFile(name);
  if (!i) return;
  uint8_t& f = entry(i).flags;
  f = on ? uint8_t(f | MfAlwaysInView) : uint8_t(f & ~MfAlwaysInView);
}

void MapFiles::FreeMapFilePages(int index) {
  if (index < 1 || index > count_) return;
  TMapFileRec& e = entry(index);
  // Tag 1 is skipped, so a file holding it keeps its pages and its id table.
  if (e.tag > 1) {
    // The record store must not keep pointers into the pages about to go.
    if (engine_.records.heldInTag(e.tag)) engine_.records.ResetRecordStore();
    engine_.pool.EmsFreeTag(e.tag);
    e.ids = nullptr;
  }
}

void MapFiles::MarkMapFileUnload(int index) {
  if (index < 1 || index > count_) return;
  uint8_t& f = entry(index).flags;
  // The mark replaces the other flags, so an always-in-view file (4) becomes 1; a locked file
  // stays unchanged.
  if (!(f & MfLocked)) f = MfUnload;
}

// Closes the gaps in place and keeps the order: with A, B, C and B marked, C moves to slot 2 and
// the count becomes 2. It frees no pages, so those of a dropped entry must be freed beforehand.
int16_t MapFiles::CompactMapFiles() {
  if (count_ == 0) return 0;
  const bool keepFirst = BaseMapProtected();
  int kept = 0;
  for (int i = 1; i <= count_; ++i) {
    const TMapFileRec& e = entry(i);
    if (!(i == 1 && keepFirst) && (e.flags & MfUnload) && !(e.flags & MfLocked)) continue;
    if (kept + 1 != i) entries_[size_t(kept)] = e;
    ++kept;
  }
  count_ = kept;
  return int16_t(count_);
}

void MapFiles::RemoveFailedMapFile(int index) {
  if (index < 1 || index > count_) return;
  FreeMapFilePages(index);
  // Unlike UnloadMapFile, this ignores locks and base map protection.
  for (int i = index; i < count_; ++i) entries_[size_t(i - 1)] = entries_[size_t(i)];
  --count_;
  if (index == 1) baseMap_ = false;
  engine_.records.ResetRecordStore();
  engine_.pool.EmsCompact();
}

void MapFiles::UnloadMapFile(int index) {
  if (index < 1 || index > count_) return;
  // A locked file is held by a search, and the base map is never removed: freeing their pages
  // would leave a registered file whose records are gone, so neither is unloaded.
  if ((entry(index).flags & MfLocked) || (index == 1 && BaseMapProtected())) {
    NoteError();
    return;
  }
  // Pages go first, while the index still names this file; after compaction it may name the next
  // one.
  FreeMapFilePages(index);
  MarkMapFileUnload(index);
  CompactMapFiles();
  engine_.pool.EmsCompact();
}

}  // namespace mapengine
