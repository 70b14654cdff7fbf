// ZIP.BIN as outside input: look-ups on any bytes give rows or nothing, never a read past the file.
#include "indexfuzz.h"
#include "mapcontrol/search/zipindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& h = indexfuzz::host();
  indexfuzz::writeInput("ZIP.BIN", data, size);
  for (int32_t zip : {1, 60601, 99501, 99999}) mapsearch::FindZipCode(zip);
  mapsearch::ListZipCodes("6*");
  mapsearch::ListZipCodes("?????");
  int32_t x, y;
  uint8_t state;
  mapsearch::ZipCentre(60601, x, y, state);
  // The ZIP code dialog's walk of one block.
  for (int32_t zip : {1, 60601, 99998})
    mapsearch::WalkZipBlock(zip, [](const mapsearch::ZipIndexRecord&, int) { return true; });
  (void)h;
  return 0;
}
