#include "companion/stopnavigation.h"

#include <cctype>
#include <cstdint>

#include "companion/companiontext.h"
#include "platform/core/numbers.h"

namespace companion {

using recorder::StopEntry;

std::string stopLengthText(const StopEntry& s, bool onPage) {
  if (s.days >= 1) {
    return (onPage ? "<" : "") + platform::cformat("%ddays %dh:%02dm:%02ds", s.days, s.hours, s.minutes, s.seconds);
  }
  if (s.hours >= 1) return platform::cformat("%dh:%02dm:%02ds", s.hours, s.minutes, s.seconds);
  return platform::cformat("%02dm:%02ds", s.minutes, s.seconds);
}

namespace {

std::string durationTail(const char* blanks, const StopEntry& s) {
  return std::string(blanks) + text::kStopDuration + ":  " + stopLengthText(s, true);
}

StopNavResult stopTarget(const std::vector<StopEntry>& stops, int k, const char* blanks) {
  StopNavResult r;
  r.target.index = stops[k - 1].firstIndex;
  r.target.editText = std::to_string(k);
  r.target.tail = durationTail(blanks, stops[k - 1]);
  return r;
}

StopNavResult startOfData() {
  StopNavResult r;
  r.target.index = 0;
  r.target.editText = "START";
  r.target.tail = std::string("    ") + text::kBeginningOfData;
  return r;
}

// A leading decimal number of at most `limit` characters, as the program reads its edits; 0
// when there is none. Values too large for an int saturate.
int leadingNumber(const std::string& textIn, size_t limit) {
  const std::string t = textIn.substr(0, limit);
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int64_t v = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
    v = v * 10 + (t[i] - '0');
    if (v > 1000000000) v = 1000000000;
  }
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

StopNavResult previousStop(const std::vector<StopEntry>& stops, int current) {
  if (stops.empty()) return {StopNavError::NoStops, {}};
  const int m = static_cast<int>(stops.size());
  int k = 1;
  while (k <= m && stops[k - 1].firstIndex < current) ++k;
  // k: the first stop not before the current record (m + 1 when there is none).
  if (k == 1) return startOfData();
  const int target = k - 1;
  if (stops[target - 1].firstIndex == 0) return startOfData();
  return stopTarget(stops, target, "    ");
}

StopNavResult nextStop(const std::vector<StopEntry>& stops, int current, int points) {
  if (stops.empty()) return {StopNavError::NoStops, {}};
  const int m = static_cast<int>(stops.size());
  for (int k = 1; k <= m; ++k) {
    if (stops[k - 1].firstIndex > current) return stopTarget(stops, k, "     ");
  }
  StopNavResult r;
  r.target.index = points > 0 ? points - 1 : 0;
  r.target.editText = "END";
  r.target.tail = std::string("    ") + text::kEndOfData;
  return r;
}

StopNavResult goToStop(const std::vector<StopEntry>& stops, const std::string& numberText) {
  if (stops.empty()) return {StopNavError::NoStops, {}};
  const int n = leadingNumber(numberText, 15);
  if (n < 1 || n > static_cast<int>(stops.size())) return {StopNavError::OutOfRange, {}};
  return stopTarget(stops, n, "    ");
}

std::optional<int> stopInterval(const std::string& minutesText, const std::string& secondsText) {
  const int64_t s = 60LL * leadingNumber(minutesText, 29) + leadingNumber(secondsText, 29);
  if (s < 10 || s > 1800) return std::nullopt;
  return static_cast<int>(s);
}

std::pair<std::string, std::string> stopIntervalTexts(int seconds) {
  if (seconds <= 60) return {"0", std::to_string(seconds)};
  return {std::to_string(seconds / 60), std::to_string(seconds % 60)};
}

}  // namespace companion
