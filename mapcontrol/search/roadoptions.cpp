/*
 * Keeps the process-wide route settings, maps road class codes to seven table rows, and saves and
 * loads the "[Route]" keys. A speed or priority lookup goes from the class code through
 * ClassIndexOf to its row. RoadOption and the configuration reader clamp what they put into the
 * speed and priority tables. InstallRouteConfig registers a writer and a reader that work on this
 * same settings object.
 */
#include "mapcontrol/search/roadoptions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mapcontrol/engine/mapconfig.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

constexpr const char* kExtensionKeys[] = {"PRIOR=", "HTYPE=", "HCLR=", "TFACTOR="};

// Recognises this unit's own entry by its key count and its first and last keys. Installing and
// removing both depend on it, so a change to kExtensionKeys must keep this test matching.
bool isRouteExtension(const mapengine::ConfigExtension& x) {
  return x.keys.size() == 4 && x.keys[0] == kExtensionKeys[0] && x.keys[3] == kExtensionKeys[3];
}

// Reads a decimal number, or hexadecimal after a $, as in $1F for 31. Hex digits end at the first
// other character, and a lone $ gives 0.
int64_t intOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '$') {
    uint32_t v = 0;
    for (char c : text.substr(1)) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else break;
      v = v * 16 + uint32_t(d);
    }
    return v;
  }
  return platform::leadingInt(text);
}

// Clamps while still 64 bits wide, so a huge number in the file ends at the limit instead of
// wrapping when narrowed.
int32_t clampInt(int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

// Fills the class table at once, so a fresh or reset object works without InitClassIndexTable.
RouteSettings::RouteSettings() {
  for (int c = 1; c <= 100; ++c) ClassIndexOf[size_t(c)] = uint8_t(RoadClassIndex(c));
}

RouteSettings& routeSettings() {
  static RouteSettings s;
  return s;
}

void ResetRouteSettings() { routeSettings() = RouteSettings(); }

int32_t RoadClassIndex(int32_t code) {
  if (code == 8 || code == 9 || (code >= 50 && code <= 58)) return 1;
  if (code == 10 || (code >= 59 && code <= 67)) return 2;
  if (code == 11 || code == 12 || (code >= 68 && code <= 76)) return 3;
  if (code == 14 || (code >= 77 && code <= 85)) return 4;
  // The ramp range must be tested before 40..100, which contains it: 93 gives 6 here, while 96
  // falls through to 5.
  if (code >= 90 && code <= 95) return 6;
  if (code == 13 || (code >= 40 && code <= 100)) return 5;
  return 7;
}

void InitClassIndexTable() {
  RouteSettings& s = routeSettings();
  for (int c = 1; c <= 100; ++c) s.ClassIndexOf[size_t(c)] = uint8_t(RoadClassIndex(c));
}

// Codes outside 1..100 take row 7, which keeps the table reads in bounds.
static int32_t indexOf(int32_t code) {
  const RouteSettings& s = routeSettings();
  return code >= 1 && code <= 100 ? s.ClassIndexOf[size_t(code)] : kRoadClasses;
}

// Clamped again on reading, because RoadSpeed is a public field that can be set without
// RoadOption.
int32_t ClassSpeed(int32_t code) { return ClampSpeed(routeSettings().RoadSpeed[size_t(indexOf(code))]); }
int32_t ClassPriority(int32_t code) { return routeSettings().RoadPriority[size_t(indexOf(code))]; }
int32_t ClampSpeed(int32_t mph) { return std::clamp(mph, kMinSpeed, kMaxSpeed); }

void RoadOption(int32_t n, int32_t value) {
  RouteSettings& s = routeSettings();
  // The high hex digit picks the table and the low one the row: $13 is group 1, row 3, the
  // priority of secondary highways.
  const int32_t group = (n >> 4) & 0xFFFFFFF, low = n & 15;
  if (n < 0) return;
  switch (group) {
    case 0:
      // A speed of 0 or below would divide by zero in every time and cost: 1..100 like the dialog.
      if (low >= 1 && low <= 6) s.RoadSpeed[size_t(low)] = ClampSpeed(value);
      return;
    case 1:
      if (low >= 1 && low <= 6) s.RoadPriority[size_t(low)] = std::clamp(value, 0, 5);
      return;
    case 2:
      return;  // accepted, no effect on routing
    case 3:
      if (low == 0) s.HighlightColor = uint32_t(value);
      if (low == 1) s.HighlightType = value;
      return;
    default:
      return;
  }
}

void InstallRouteConfig() {
  auto& exts = mapengine::configState().extensions;
  if (std::any_of(exts.begin(), exts.end(), isRouteExtension)) return;
  mapengine::ConfigExtension x;
  x.keys.assign(std::begin(kExtensionKeys), std::end(kExtensionKeys));
  x.write = [](std::vector<std::string>& lines) {
    const RouteSettings& s = routeSettings();
    lines.push_back("[Route]");
    // Rows 1 to 5 are saved; with the initial values the first line is PRIOR=1,65,5.
    for (int i = 1; i <= 5; ++i)
      lines.push_back(platform::cformat("PRIOR=%d,%d,%d", i, int(s.RoadSpeed[size_t(i)]), int(s.RoadPriority[size_t(i)])));
    lines.push_back(platform::cformat("HTYPE=%d", int(s.HighlightType)));
    lines.push_back(platform::cformat("HCLR=%u", unsigned(s.HighlightColor)));
    lines.push_back(platform::cformat("TFACTOR=%d", int(s.TurnFactor)));
  };
  x.read = [](std::string_view key, std::string_view value) {
    RouteSettings& s = routeSettings();
    if (key == "PRIOR=") {
      std::vector<std::string_view> parts;
      size_t start = 0;
      // Takes at most three fields: index, speed, priority. A line that stops early, such as 2,60,
      // sets the speed and leaves the priority as it was.
      while (parts.size() < 3) {
        const size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      const int64_t i = intOf(parts[0]);
      // The tables hold seven classes: an index outside them is ignored, never written.
      if (i < 1 || i > kRoadClasses) return;
      if (parts.size() > 1) s.RoadSpeed[size_t(i)] = ClampSpeed(clampInt(intOf(parts[1]), -1000, 1000));
      if (parts.size() > 2) s.RoadPriority[size_t(i)] = clampInt(intOf(parts[2]), 0, 5);
    } else if (key == "HTYPE=") {
      s.HighlightType = clampInt(intOf(value), 0, 3);
    } else if (key == "HCLR=") {
      s.HighlightColor = uint32_t(intOf(value)) & 0x00FFFFFFu;
    } else if (key == "TFACTOR=") {
      s.TurnFactor = clampInt(intOf(value), 0, 10);
    }
  };
  exts.push_back(std::move(x));
}

void RemoveRouteConfig() { std::erase_if(mapengine::configState().extensions, isRouteExtension); }

}  // namespace mapsearch
