#pragma once
// The layer dialog's name tables: the states, provinces and territories by state code 1..72
// ("AB:NAME", or empty where the code has no area) and the landmark classes 1..72 (a name that
// begins with "*" is a class the dialog does not list).
#include <array>
#include <string_view>

namespace mapcontrol {

// Entry c for state code c; entry 0 is empty.
const std::array<std::string_view, 73>& StateNames();
// Entry k for landmark class k; entry 0 is empty.
const std::array<std::string_view, 73>& LandmarkNames();

}  // namespace mapcontrol
