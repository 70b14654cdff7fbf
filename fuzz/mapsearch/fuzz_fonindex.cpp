// FON.BIN as outside input: telephone look-ups on any bytes give rows or nothing, never a read
// past the file. The first two input bytes also pick the area code looked up.
#include <cstdio>

#include "indexfuzz.h"
#include "mapcontrol/search/fonindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  indexfuzz::host();
  indexfuzz::writeInput("FON.BIN", data, size);
  const int area = size >= 6 ? (data[4] | data[5] << 8) % 1000 : 217;
  char query[16];
  std::snprintf(query, sizeof query, "%03d200", area);
  mapsearch::FindAreaCodeExchange(query);
  mapsearch::FindAreaCodeExchange("217000");
  // The area code dialog's walk runs on into the following areas.
  int rows = 0;
  mapsearch::WalkAreaRecords(area, [&](const mapsearch::FonRecord&) { return ++rows < 100000; });
  return 0;
}
