#include "viewer/openedfile.h"

#include <algorithm>
#include <array>

#include "recorder/dialogs/areafile.h"
#include "recorder/pointfile.h"
#include "viewer/tracksaveas.h"

namespace viewer {

namespace {

// Looks at the records from `from` towards `to` (inclusive, either direction) in blocks and gives
// the time of the first usable one.
bool firstUsable(const recorder::OpenPointFile& file, const recorder::CTrackApi& store, int64_t from, int64_t to,
                 int64_t* time) {
  constexpr int64_t kBlock = 1024;
  const int64_t step = from <= to ? 1 : -1;
  std::array<recorder::TrackPointRecord, kBlock> block;
  for (int64_t at = from; step > 0 ? at <= to : at >= to;) {
    const int64_t count = std::min<int64_t>(kBlock, (step > 0 ? to - at : at - to) + 1);
    const int64_t low = step > 0 ? at : at - count + 1;
    if (!file.readRecords(static_cast<uint64_t>(low), static_cast<uint64_t>(count), block.data())) return false;
    for (int64_t k = 0; k < count; ++k) {
      const recorder::TrackPointRecord& r = block[static_cast<size_t>(step > 0 ? k : count - 1 - k)];
      if (SaveAsRule::Placeable(r) && store.RecordToTime(r, time, 0)) return true;
    }
    at += step * count;
  }
  return false;
}

}  // namespace

OpenedFile OpenedFile::inspect(const std::string& path, const recorder::CTrackApi& store) {
  OpenedFile out;
  auto file = recorder::OpenPointFile::open(path);
  if (!file) {
    out.why = file.error().message;
    return out;
  }
  // An area file begins with its marker, as the document reads it.
  if (recorder::readAreaFile(path)) {
    out.kind = Kind::Area;
    return out;
  }
  const int64_t records = static_cast<int64_t>(file->recordCount());
  if (records == 0 || !firstUsable(*file, store, 0, records - 1, &out.start)) {
    out.kind = Kind::NoPoints;
    return out;
  }
  firstUsable(*file, store, records - 1, 0, &out.end);
  out.kind = Kind::Track;
  return out;
}

}  // namespace viewer
