// FON.BIN as outside input: telephone look-ups on any bytes give rows or nothing, never a read
// past the file. Two input bytes also pick the area code looked up, and eight more make a
// telephone text of their own.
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
  // A telephone text of eight input bytes: digits, blanks, a partial exchange or anything else.
  if (size >= 14) mapsearch::FindAreaCodeExchange(mapengine::ShortStr(std::string_view(reinterpret_cast<const char*>(data + 6), 8)));
  // The area code dialog's walk runs on into the following areas.
  int rows = 0;
  mapsearch::WalkAreaRecords(area, [&](const mapsearch::FonRecord&) { return ++rows < 100000; });
  return 0;
}
