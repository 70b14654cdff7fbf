/*
 * Holds the process-wide print settings in a function-local static, built at the first call, and
 * converts the engine's Real6 margins to and from doubles.
 */
#include "mapcontrol/control/dialogs/printsettings.h"

#include "mapcontrol/engine/engine.h"

namespace mapcontrol {

PrintSettings& printSettings() {
  static PrintSettings settings;
  return settings;
}

std::array<double, 4> PrintMarginsInches() {
  std::array<double, 4> out{};
  const auto& m = mapengine::engine().PrintMargins;
  for (size_t i = 0; i < 4; ++i) out[i] = m[i].toDouble();
  return out;
}

void SetPrintMarginsInches(const std::array<double, 4>& margins) {
  // A margin that fromDouble rejects leaves the engine's old value in place.
  auto& m = mapengine::engine().PrintMargins;
  for (size_t i = 0; i < 4; ++i)
    if (auto r = mapengine::Real6::fromDouble(margins[i])) m[i] = *r;
}

}  // namespace mapcontrol
