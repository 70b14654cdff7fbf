#pragma once
// The engine's short strings print as quoted text in test failures.
#include <ostream>

#include "mapcontrol/engine/shortstr.h"

namespace mapengine {
inline void PrintTo(const ShortStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }
}  // namespace mapengine
