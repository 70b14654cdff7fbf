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
  // The place dialog's own reader, record by record from both ends.
  mapsearch::CityFile f(indexfuzz::folder() + "Cities.bin");
  for (int i : {1, 2, f.count() / 2, f.count() - 1, f.count(), f.count() + 1}) {
    int state = 0;
    mapengine::MapUnit x = 0, y = 0;
    mapengine::ShortStr name;
    f.read(i, state, x, y, name);
  }
  return 0;
}
