// City label files from any text.
#include <string_view>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/userstreets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapengine;
  static bool started = [] {
    engine().start();
    return true;
  }();
  (void)started;
  userStreetState().cities.clear();
  LoadCityText(std::string_view(reinterpret_cast<const char*>(data), size));
  ListUserCities("*");
  ShortStr row;
  double miles = 0;
  NearestUserCity(0, 0, 1e9, 0, 0, row, miles);
  return 0;
}
