#include "demostream.h"

namespace mapbuild {

using mapengine::VjkAddress;

mapengine::VjkWriter demoStream(bool scaled) {
  mapengine::VjkWriter w(0, 200);
  w.fileHeader(scaled ? 1 : 0);
  w.blockMarker('M', {1, 2, 3, 4, 0x31, 0x32, 0x33, 0x34});
  const int32_t bx = -3850000, by = 1950000;
  w.blockExtent(bx, bx + 20000, by, by + 15000);
  w.featureCode(41);
  w.text("OAK");
  w.text("");
  w.text("MAIN\x01");  // a word code stays a byte of the name
  w.nameRef(1);
  w.nameRef16(3);
  w.blockMarker('T', {});
  w.text("ELM");
  w.nameRef(1);
  w.box(7, 10, 20, 30, 40, 5);
  w.box(7, 0, 20, 30, 40, 5);  // a zero value: a separator
  w.box(7, 10, 20, 30, 40, 0); // nothing
  w.values({1, -2, 300000, -400000});
  w.values({});
  w.separator();
  w.nop();
  w.unsignedLabel(bx + 100, by + 60000, "Riverside");
  w.unsignedLabel(bx + 1, by + 1, "");
  w.featureCode(3);
  w.place(bx + 500, by + 700, 12345, -54321, -7, "Springfield");
  w.place(bx + 5, by + 7, 1, 2, 3, "");
  w.label(87, bx + 900, by - 900, "Lake View");
  w.label(88, bx - 5, by + 5, std::string(130, 'N'));  // kept to 120 characters
  w.featureCode(42);
  const VjkAddress encodings[] = {
      {VjkAddress::None, 0, 0, 0},
      {VjkAddress::Short16, 100, 198, 3},
      {VjkAddress::Long32, 1000001, 1000399, 0x81},
      {VjkAddress::Compact, 500, 520, 2},
  };
  int k = 0;
  for (const VjkAddress& a : encodings) {
    for (bool absolute : {false, true}) {
      ++k;
      w.point(a, absolute, bx + 10 * k, by - 10 * k, {uint8_t(k), 2, 3, 4, 5, 6, 7, 0xFF});
      w.shortSegment(a, absolute, bx + 20 * k, by + 20 * k, int16_t(-300 * k), int16_t(17 * k));
      w.segment(a, absolute, bx - 30 * k, by + 30 * k, -127 + k, 128 - k);
      for (int kind = 12; kind <= 15; ++kind) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int i = 0; i < 3 + k; ++i) {
          if (kind == 12) pairs.push_back({100000 * i - 7, -70000 * i});
          if (kind == 13) pairs.push_back({-1000 * i, 999 * i});
          if (kind >= 14) pairs.push_back({(37 * i + k) & 0xFF, (91 * i + kind) & 0xFF});
        }
        w.polyline(kind, a, absolute, bx + 40 * k + kind, by - 40 * k, pairs);
      }
    }
  }
  w.featureCode(8);  // address start takes the block tag's first three bytes
  w.polyline(13, {VjkAddress::Long32, 0x7A000000, 0x7A000010, 1}, true, bx, by, {{1, 1}, {2, 2}});
  w.blockExtent(bx - 50000, bx - 60000, by - 5000, by + 90000);
  w.featureCode(4);
  w.point({}, false, bx - 50000 + 3, by - 5000 + 4, {});
  w.end();
  w.text("after the end");
  return w;
}

}  // namespace mapbuild
