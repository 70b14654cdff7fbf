// Cities.bin as outside input: the binary search, the offset window and the range scans on any
// bytes give rows or nothing, never a read past the file.
#include "indexfuzz.h"
#include "mapcontrol/search/cityindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  indexfuzz::host();
  indexfuzz::writeInput("Cities.bin", data, size);
  // Each input is a new file: the window is read afresh.
  mapsearch::ResetCityWindow();
  mapsearch::FindCityEntry("SPRINGFIELD,IL");
  mapsearch::FindCityEntry("A");
  mapsearch::ListCities("S*");
  mapsearch::ListCities("*,IL");
  return 0;
}
