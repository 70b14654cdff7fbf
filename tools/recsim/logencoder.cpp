#include "tools/recsim/logencoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace recsim {

namespace {
void word(Bytes& b, uint32_t w) { appendBe16(b, w & 0xFFFF); }
}  // namespace

SirfEncoded encodeSirfLog(const std::vector<TruthFix>& fixes, const SirfEncodeOptions& options) {
  SirfEncoded out;
  bool have = false;
  int64_t px = 0, py = 0, pz = 0;
  uint32_t ptow = 0;
  int64_t pweek = 0;
  int cycle = 0;
  const uint32_t fixBits = static_cast<uint32_t>(options.fixField & 3) << 11;
  for (const TruthFix& f : fixes) {
    const Ecef e = toEcef(f.latitude, f.longitude, f.height);
    const int64_t x = std::llround(e.x), y = std::llround(e.y), z = std::llround(e.z);
    const GpsStamp g = toGps(f.utcSeconds);
    const uint32_t speed = std::min(f.speedKmh, 1023u);
    const int64_t dx = x - px, dy = y - py, dz = z - pz;
    const int64_t dt = have ? (g.week - pweek) * 604800 + int64_t{g.timeOfWeek} - int64_t{ptow} : -1;
    auto fits = [&](SirfGroup grp) {
      auto in = [&](int64_t lo, int64_t hi) {
        return dx >= lo && dx <= hi && dy >= lo && dy <= hi && dz >= lo && dz <= hi;
      };
      switch (grp) {
        case SirfGroup::Delta5: return in(-16, 15);
        case SirfGroup::Delta10: return in(-512, 511);
        case SirfGroup::Delta16: return in(-32768, 32767);
        default: return true;
      }
    };
    SirfGroup grp = SirfGroup::Full;
    if (have && dt >= 0 && dt <= 65535 && pweek == g.week) {
      static constexpr SirfGroup order[] = {SirfGroup::Delta5, SirfGroup::Delta10, SirfGroup::Delta16};
      const int startAt = options.cycleGroups ? cycle++ % 3 : 0;
      for (int k = startAt; k < 3; ++k) {
        if (fits(order[k])) {
          grp = order[k];
          break;
        }
      }
    }
    switch (grp) {
      case SirfGroup::Full:
        word(out.bytes, 0x8000 | fixBits | speed);
        word(out.bytes, (static_cast<uint32_t>(g.week & 1023) << 6) | ((g.timeOfWeek >> 16) & 0xF));
        word(out.bytes, g.timeOfWeek & 0xFFFF);
        for (int64_t v : {x, y, z}) {
          const uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v));
          word(out.bytes, u >> 16);
          word(out.bytes, u & 0xFFFF);
        }
        break;
      case SirfGroup::Delta5:
        word(out.bytes, 0xC000 | fixBits | speed);
        word(out.bytes, static_cast<uint32_t>(dt));
        word(out.bytes, (dx & 0x1F) | ((dy & 0x1F) << 5) | ((dz & 0x1F) << 10));
        break;
      case SirfGroup::Delta10: {
        const uint32_t ux = dx & 0x3FF, uy = dy & 0x3FF, uz = dz & 0x3FF;
        word(out.bytes, 0x0000 | fixBits | speed);
        word(out.bytes, static_cast<uint32_t>(dt));
        word(out.bytes, ux | ((uz & 0x3F) << 10));
        word(out.bytes, uy | ((uz >> 6) << 10));
        break;
      }
      case SirfGroup::Delta16:
        word(out.bytes, 0x4000 | fixBits | speed);
        word(out.bytes, static_cast<uint32_t>(dt));
        word(out.bytes, static_cast<uint32_t>(dx));
        word(out.bytes, static_cast<uint32_t>(dy));
        word(out.bytes, static_cast<uint32_t>(dz));
        break;
    }
    out.groups.push_back(grp);
    if (options.skipGroups) {
      // 0x2000 with two following words, then the fixed-size skip groups.
      word(out.bytes, 0x2002);
      word(out.bytes, 0xFFFF);
      word(out.bytes, 0x1234);
      word(out.bytes, 0x6000);
      word(out.bytes, 0xFFFF);
      word(out.bytes, 0xA000);
      word(out.bytes, 0);
      word(out.bytes, 0);
      word(out.bytes, 0xE000);
    }
    have = true;
    px = x;
    py = y;
    pz = z;
    ptow = g.timeOfWeek;
    pweek = g.week;
  }
  return out;
}

Bytes encodeUbxRecord(const TruthFix& f, bool weekBits10) {
  const Ecef e = toEcef(f.latitude, f.longitude, f.height);
  const GpsStamp g = toGps(f.utcSeconds);
  Bytes r;
  appendLe16(r, 0);
  r.push_back(0);
  r.push_back(0);
  appendLe16(r, std::min(f.speedKmh, 2047u));
  appendLe16(r, static_cast<uint32_t>(weekBits10 ? (g.week & 1023) : g.week));
  appendLe32(r, g.timeOfWeek);
  for (double v : {e.x, e.y, e.z}) appendLe32(r, static_cast<uint32_t>(static_cast<int32_t>(std::llround(v))));
  return r;
}

std::vector<Bytes> encodeUbxLog(const std::vector<TruthFix>& fixes, bool weekBits10) {
  std::vector<Bytes> out;
  for (const TruthFix& f : fixes) out.push_back(encodeUbxRecord(f, weekBits10));
  return out;
}

}  // namespace recsim
