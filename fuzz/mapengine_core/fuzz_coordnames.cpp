// Typed coordinates, georeference lines and stored or typed names from arbitrary bytes. The
// first byte picks a split point so that two texts (a name and a pattern, a query and its
// limits) come from one input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"

using namespace mapengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    engine().start();
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  const uint8_t split = data[0];
  std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = all.empty() ? 0 : split % (all.size() + 1);
  const ShortStr a(all.substr(0, cut));
  const ShortStr b(all.substr(cut));
  const ShortStr whole(all);

  MapUnit x = 7, y = 9;
  if (ParseCoordPair(whole, x, y)) {
    // What was read writes out and reads back in the decimal notation.
    const ShortStr text = CoordToText(CmDecimal, x);
    (void)text;
  }
  (void)ParseDMSText(whole);
  MapUnit x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ParseExtentText(whole, x1, y1, x2, y2);

  ShortStr e = ExpandName(whole);
  ExpandNameCodes(e);
  (void)ExpandNameCodes2(whole);
  (void)ProperCase(whole);
  (void)NormalizeStreetName(whole);
  (void)ExpandDirPrefix(whole);
  (void)NormalizeDirection(whole);
  ShortStr key = whole;
  SoundexKey(key);
  ShortStr name, state;
  ParseCityState(a, split & 1, name, split % 90, state, split % 7);
  (void)MaskName(a, b);
  ShortStr ins = b;
  InsertAt(a, ins, split, split % 40);
  for (int n = 0; n <= 11; ++n) (void)GetField(whole, ',', n);
  for (int mode = -1; mode <= 4; ++mode) (void)CoordToText(mode, static_cast<int32_t>(x) * 1.0 + y1);
  if (size >= 5) {
    int32_t v;
    __builtin_memcpy(&v, data + 1, 4);
    (void)HouseNumToStr(v);
    (void)IntToBase36(v);
    (void)BlockCodeAt(v, v ^ 0x5555);
    (void)CompassDir(0, 0, v, v >> 3, split % 3);
  }
  (void)Base36ToInt(whole);
  return 0;
}
