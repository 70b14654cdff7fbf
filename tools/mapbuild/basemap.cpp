#include "basemap.h"

#include <cmath>
#include <string>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/viewload.h"
#include "platform/core/numbers.h"

namespace mapbuild {
namespace {

// Feature codes of the base map's shapes (renderer classes).
enum Code : int {
  kStateBoundary = 1,  // "State Bdry"
  kStateInterior = 2,  // "State Interior"
  kWater = 25,         // "Ocean Blocks"
  kLand = 29,          // "Major Islands"
};

// The words of a line, cut at blanks.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  std::string_view next() {
    const size_t start = rest_.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    rest_.remove_prefix(start);
    const size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  std::string_view rest() const {
    const size_t start = rest_.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : rest_.substr(start);
  }

 private:
  std::string_view rest_;
};

std::optional<int32_t> mapUnits(std::string_view word, double limit) {
  const auto v = platform::parseDouble(word);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return std::nullopt;
  return int32_t(std::lround(*v * mapengine::kUnitsPerDeg));
}

// The state table's code of a FIPS number, 0 for a territory the table does not hold.
int stateCode(int fips) {
  if (fips >= 1 && fips <= 56) return fips;
  if (fips == 72) return 43;  // Puerto Rico
  if (fips == 78) return 52;  // Virgin Islands
  return 0;
}

std::string stateAbbreviation(int code) {
  if (code == 43) return "PR";
  if (code == 52) return "VI";
  return mapengine::StateAbbrOfFips(mapengine::ShortStr(platform::cformat("%02d", code))).str();
}

}  // namespace

platform::Result<BaseMap> readBaseMap(std::string_view text) {
  BaseMap out;
  int lineNo = 0;
  while (!text.empty()) {
    const size_t eol = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(std::min(eol + 1, text.size()));
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto bad = [&](const std::string& why) {
      return platform::Error{"base map line " + std::to_string(lineNo) + ": " + why};
    };
    Words w(line);
    const std::string_view kind = w.next();
    if (kind.empty() || kind.front() == '#') continue;
    const auto fips = platform::parseInt(w.next());
    if (!fips || *fips < 0 || *fips > 99) return bad("the state number is missing or not 0 to 99");
    const int code = stateCode(int(*fips));
    if (kind == "label") {
      const auto x = mapUnits(w.next(), 180), y = mapUnits(w.next(), 90);
      const std::string name(w.rest());
      if (!x || !y || name.empty()) return bad("a label needs a longitude, a latitude and a name");
      if (code == 0) continue;
      out.names.push_back({kStateInterior, stateAbbreviation(code) + "\\" + name, {*x, *y}});
      continue;
    }
    const bool area = kind == "water" || kind == "land" || kind == "state";
    if (!area && kind != "border" && kind != "coast") return bad("unknown shape \"" + std::string(kind) + "\"");
    const auto count = platform::parseInt(w.next());
    if (!count || *count < 2 || *count > 100000) return bad("the point count is missing or not 2 to 100000");
    MapFeature f;
    f.code = kind == "water" ? kWater : kind == "land" ? kLand : kind == "state" ? kStateInterior : kStateBoundary;
    for (int64_t i = 0; i < *count; ++i) {
      const auto x = mapUnits(w.next(), 180), y = mapUnits(w.next(), 90);
      if (!x || !y) return bad("point " + std::to_string(i + 1) + " is missing or not a longitude and latitude");
      f.points.push_back({*x, *y});
    }
    if (!w.next().empty()) return bad("more points than its count");
    if (!area) {
      out.lines.push_back(std::move(f));
      continue;
    }
    if (f.points.size() < 4 || !(f.points.front() == f.points.back())) return bad("an area is a closed ring");
    if (kind == "state") {
      if (code == 0) continue;
      // The state's code rides in the address field, where the renderer reads an area's code.
      f.fromAddr = code;
    }
    out.areas.push_back(std::move(f));
  }
  if (out.areas.empty()) return platform::Error{"the base map holds no areas"};
  return out;
}

}  // namespace mapbuild
