// The live epoch assembler on arbitrary lines (the input cut at line feeds): whatever comes, it
// gives at most one point per epoch, the current one or the one before it, and every point it
// gives is in range (a time of day, a date, latitude and longitude on the globe).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "recorder/liveepoch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  recorder::CTrackApi store;
  // The zone comes from the input too, so the shift over midnight and the year is exercised.
  store.SetTimeZone(0, static_cast<int16_t>(size > 0 ? int(data[0] % 27) - 13 : 0));
  recorder::LiveEpochAssembler assembler(store);
  std::set<uint64_t> epochsWithPoints;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const recorder::LiveEpochAssembler::Outcome out = assembler.feed(text.substr(from, end - from));
    from = end;
    if (!out.point) continue;
    // A point of an epoch not begun yet or long gone, or two points of one epoch.
    if (out.pointEpoch == 0 || out.pointEpoch > assembler.epochSerial() || out.pointEpoch + 1 < assembler.epochSerial())
      std::abort();
    if (!epochsWithPoints.insert(out.pointEpoch).second) std::abort();
    const recorder::TrackPointRecord& p = *out.point;
    if (!recorder::isValidTimeOfDay(p.time)) std::abort();
    if (!(p.latitude >= -90 && p.latitude <= 90) || !(p.longitude >= -180 && p.longitude <= 180)) std::abort();
    if (p.day < 1 || p.day > 31 || p.month < 1 || p.month > 12) std::abort();
    // A GGA without enough satellites makes no point of its own epoch (it may end the one before).
    if (out.satellites && *out.satellites < recorder::LiveEpochAssembler::kMinSatellites &&
        out.pointEpoch == assembler.epochSerial())
      std::abort();
  }
  return 0;
}
