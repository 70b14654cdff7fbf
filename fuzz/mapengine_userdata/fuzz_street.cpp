// User street files from any text: read, written back and read again, which must give the same
// streets.
#include <cstdlib>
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
  ClearUserStreets();
  LoadStreetText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<TUserStreet> first = userStreetState().streets;
  const std::string written = StreetFileText();
  ClearUserStreets();
  LoadStreetText(written);
  const auto& again = userStreetState().streets;
  if (again.size() != first.size()) std::abort();
  for (size_t i = 0; i < first.size(); ++i)
    if (again[i].points != first[i].points || again[i].roadType != first[i].roadType) std::abort();
  ClearUserStreets();
  return 0;
}
