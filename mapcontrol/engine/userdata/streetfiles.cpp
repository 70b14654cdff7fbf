#include "mapcontrol/engine/userdata/streetfiles.h"

#include <algorithm>
#include <filesystem>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blank-separated tokens; a token that starts with a double quote runs to the next one (or the
// end of the line) and loses its quotes.
class Tokens {
 public:
  explicit Tokens(std::string_view line) : rest_(line) {}
  bool next(std::string_view& token) {
    while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
    if (rest_.empty()) return false;
    if (rest_.front() == '"') {
      rest_.remove_prefix(1);
      const size_t q = rest_.find('"');
      token = rest_.substr(0, q);
      rest_.remove_prefix(q == std::string_view::npos ? rest_.size() : q + 1);
      return true;
    }
    size_t n = 0;
    while (n < rest_.size() && !isBlank(rest_[n])) ++n;
    token = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  // The n-th token from here (1-based), empty when there are fewer.
  std::string_view nth(int n) {
    std::string_view t;
    for (int i = 0; i < n; ++i)
      if (!next(t)) return {};
    return t;
  }

 private:
  std::string_view rest_;
};

double number(std::string_view token) { return platform::parseDouble(token).value_or(0.0); }

int32_t integer(std::string_view token) {
  const int64_t v = platform::parseInt(token).value_or(0);
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A line beginning (after blanks) with the keyword and a blank.
bool keyed(std::string_view line, std::string_view key) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  return line.size() > key.size() && line.substr(0, key.size()) == key && isBlank(line[key.size()]);
}

// round(|mantissa| / 10^decimals x scale) with the mantissa's sign, halves to the even neighbour,
// saturated like SafeRound.
MapUnit scaledDecimal(int64_t mantissa, int decimals, int64_t scale) {
  static constexpr uint64_t kTen[19] = {1,           10,           100,           1000,           10000,
                                        100000,      1000000,      10000000,      100000000,      1000000000,
                                        10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                        1000000000000000, 10000000000000000, 100000000000000000,
                                        1000000000000000000};
  static constexpr uint64_t kFive[7] = {1, 5, 25, 125, 625, 3125, 15625};
  const uint64_t magnitude = uint64_t(mantissa < 0 ? -mantissa : mantissa);
  uint64_t q, r, den;
  if (scale == 15625 && decimals <= 6) {
    // 15625 / 10^d is 5^(6 - d) / 2^d: degrees of up to six decimals need only a shift.
    const unsigned __int128 num = (unsigned __int128)magnitude * kFive[6 - decimals];
    den = uint64_t(1) << decimals;
    const unsigned __int128 quotient = num >> decimals;
    q = quotient > UINT64_MAX ? UINT64_MAX : uint64_t(quotient);
    r = uint64_t(num) & (den - 1);
  } else {
    const unsigned __int128 num = (unsigned __int128)magnitude * uint64_t(scale);
    den = kTen[decimals];
    const unsigned __int128 quotient = num / den;
    q = quotient > UINT64_MAX ? UINT64_MAX : uint64_t(quotient);
    r = uint64_t(num % den);
  }
  if (r > den - r || (r == den - r && (q & 1))) ++q;
  if (q >= 2147483647) q = 2147483647;
  return MapUnit(mantissa < 0 ? -int64_t(q) : int64_t(q));
}

// The common point line, two plain decimals "[-]digits[.digits]" (at most 18 digits each)
// between blanks, read in one pass; false for anything else, which the general reader takes.
bool plainPoint(std::string_view line, int64_t scale, MapPoint& p) {
  const char* c = line.data();
  const char* const end = c + line.size();
  auto digit = [&] { return c != end && unsigned(*c - '0') < 10u; };
  MapUnit out[2];
  for (MapUnit& v : out) {
    while (c != end && isBlank(*c)) ++c;
    const bool negative = c != end && *c == '-';
    if (negative) ++c;
    uint64_t m = 0;
    const char* const first = c;
    for (; digit(); ++c) m = m * 10 + unsigned(*c - '0');
    int digits = int(c - first), decimals = 0;
    if (c != end && *c == '.') {
      const char* const point = ++c;
      for (; digit(); ++c) m = m * 10 + unsigned(*c - '0');
      decimals = int(c - point);
      digits += decimals;
    }
    if (digits == 0 || digits > 18 || (c != end && !isBlank(*c))) return false;
    v = scaledDecimal(negative ? -int64_t(m) : int64_t(m), decimals, scale);
  }
  p = {out[0], out[1]};
  return true;
}

// "x y": degrees (stored as round(value x 15625)) or map units (rounded).
MapPoint pointOf(std::string_view line, bool degrees) {
  const int64_t k = degrees ? 15625 : 1;
  MapPoint p;
  if (plainPoint(line, k, p)) return p;
  Tokens t(line);
  std::string_view a, b;
  t.next(a);
  t.next(b);
  return {SafeRound(number(a) * double(k)), SafeRound(number(b) * double(k))};
}

// A text for the inside of a quoted token: no double quote, no line break.
std::string quotable(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '"') c = '\'';
    else if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

}  // namespace

void LoadStreetText(std::string_view text) {
  UserStreetState& st = userStreetState();
  StreetEditBuffer& b = st.edit;
  const bool wasModified = st.UserStreetsModified;
  platform::TextLines lines(text);
  std::string_view line;
  if (!lines.next(line)) return;
  const size_t colon = line.find(':');
  const bool degrees = colon != std::string_view::npos && line.substr(0, colon) == "STREET FILE";
  bool have = !degrees;  // without the header the first line is already data
  while (have || lines.next(line)) {
    have = false;
    if (keyed(line, "STR")) {
      Tokens t(line);
      std::string_view keyword, name, type, count;
      t.next(keyword);
      t.next(name);
      t.next(type);
      t.next(count);
      b.name = ShortStr(name).cut(UserStreetState::kNameMax);
      b.NewStreetType = integer(type);
      b.count = 0;
      const int64_t n = platform::parseInt(count).value_or(0);
      int64_t read = 0;
      std::string_view pointLine;
      // Point lines past the 50th are read and dropped; a file that ends early keeps the
      // points it had.
      for (; read < n && lines.next(pointLine); ++read)
        if (read < StreetEditBuffer::kMaxPoints) b.points[size_t(read)] = pointOf(pointLine, degrees);
      b.count = int(std::min<int64_t>(read, StreetEditBuffer::kMaxPoints));
      AddUserStreet();
    } else if (keyed(line, "CTY")) {
      b.name = ShortStr(Tokens(line).nth(2)).cut(UserStreetState::kNameMax);
      b.NewStreetType = kLabelRoadType;
      b.count = 0;
      std::string_view pointLine;
      if (!lines.next(pointLine)) break;
      b.points[0] = pointOf(pointLine, degrees);
      b.count = 1;
      AddUserStreet();
    }
  }
  b.count = 0;
  // What was read is saved in its file; changes made before the load still are not.
  st.UserStreetsModified = wasModified;
}

void LoadStreetFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  const platform::Result<std::string> text = platform::readFileText(path);
  if (!text) {
    TraceLine("User streets " + path + ": cannot be read");
    return;
  }
  LoadStreetText(*text);
}

void LoadCityText(std::string_view text) {
  UserStreetState& st = userStreetState();
  const bool wasModified = st.UserStreetsModified;
  platform::TextLines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (!keyed(line, "CTY")) continue;
    Tokens t(line);
    const std::string_view name = t.nth(2);
    std::string_view state, population, second;
    t.next(state);
    t.next(population);
    t.next(second);
    st.edit.NewStreetType = kLabelRoadType;
    std::string_view pointLine;
    if (!lines.next(pointLine)) break;
    // A point line that does not hold two numbers puts the label at 0, 0.
    Tokens p(pointLine);
    std::string_view xs, ys;
    p.next(xs);
    p.next(ys);
    const auto x = platform::parseDouble(xs), y = platform::parseDouble(ys);
    const MapPoint at = x && y ? MapPoint{SafeRound(*x * kUnitsPerDeg), SafeRound(*y * kUnitsPerDeg)} : MapPoint{};
    if (!AddUserCity(ShortStr(name), ShortStr(state), integer(population), integer(second), at.x, at.y)) break;
  }
  st.UserStreetsModified = wasModified;
}

void LoadCityFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  const platform::Result<std::string> text = platform::readFileText(path);
  if (!text) {
    TraceLine("City labels " + path + ": cannot be read");
    return;
  }
  LoadCityText(*text);
}

std::string StreetFileText() {
  std::string out(kStreetFileHeader);
  out += "\r\n";
  for (const TUserStreet& s : userStreetState().streets) {
    if (s.points.empty()) continue;
    out += "STR \"" + quotable(s.name.view()) + "\" " + std::to_string(s.roadType) + " " +
           std::to_string(s.points.size()) + "\r\n";
    for (const MapPoint& p : s.points) out += platform::cformat("%10.6f %10.6f\r\n", p.x * kDegPerUnit, p.y * kDegPerUnit);
  }
  return out;
}

platform::Status SaveStreetFile(const std::string& path) {
  std::filesystem::path target(path);
  if (target.filename().string().find('.') == std::string::npos) target += ".str";
  const platform::Status written = platform::writeFileAtomic(target, StreetFileText());
  if (!written) {
    engine().EngineError = true;
    TraceLine("User streets not saved: " + written.message());
    return written;
  }
  userStreetState().UserStreetsModified = false;
  return written;
}

}  // namespace mapengine
