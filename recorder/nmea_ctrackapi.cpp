// The track store's sentence operations and record log: thin members over recorder/nmea.h and
// RecordLog.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "platform/core/numbers.h"
#include "recorder/nmea.h"

namespace recorder {
namespace {

std::string_view sentenceText(const char* text, int length) {
  if (!text || length <= 0) return {};
  return std::string_view(text, strnlen(text, static_cast<size_t>(length)));
}

}  // namespace

int CTrackApi::ParseGga(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseGga(sentenceText(text, length), *record, lastSentenceTime_);
}

int CTrackApi::ParseVtg(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseVtg(sentenceText(text, length), *record);
}

int CTrackApi::ParseZda(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseZda(sentenceText(text, length), *record, lastSentenceTime_);
}

int CTrackApi::CheckSentenceFields(const char* text, int length) {
  return nmea::checkSentenceFields(sentenceText(text, length));
}

int CTrackApi::ParseRmcDate(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseRmcDate(sentenceText(text, length), *record);
}

int CTrackApi::ParseAda2d(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseAda2d(sentenceText(text, length), *record);
}

int CTrackApi::HexToInt(const char* text) const { return text ? nmea::hexToInt(text) : 0; }

int CTrackApi::HexDigitValue(char c) const { return nmea::hexDigitValue(c); }

int CTrackApi::NextField(std::string& sentence, std::string& field, char delimiter) const {
  return static_cast<int>(nmea::nextField(sentence, field, delimiter));
}

int CTrackApi::CreateRecordFile(const std::string& path) { return recordLog_.create(path).ok() ? 1 : 0; }

int CTrackApi::OpenRecordFile(const std::string& path) { return recordLog_.open(path).ok() ? 1 : 0; }

int CTrackApi::AppendRecord(const TrackPointRecord& record) { return recordLog_.append(record).ok() ? 1 : 0; }

void CTrackApi::CloseRecordFile() { recordLog_.close(); }

}  // namespace recorder

// ---- XML samples ----

namespace recorder {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Where "<tag" (then ">", a blank or "/") occurs at or after `from`, letter case ignored.
size_t findOpening(std::string_view text, std::string_view tag, size_t from) {
  for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (at + 1 + tag.size() >= text.size()) return std::string_view::npos;
    bool same = true;
    for (size_t i = 0; i < tag.size() && same; ++i) same = lower(text[at + 1 + i]) == lower(tag[i]);
    if (!same) continue;
    const char next = text[at + 1 + tag.size()];
    if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return at;
  }
  return std::string_view::npos;
}

size_t findClosing(std::string_view text, std::string_view tag, size_t from) {
  std::string closing(1, '/');  // built by appending: gcc 12 misreads "/" + string as overlapping
  closing.append(tag);
  return findOpening(text, closing, from);
}

// The text between <tag ...> and </tag> of the first `tag` element in `text`.
std::optional<std::string_view> elementText(std::string_view text, std::string_view tag) {
  const size_t open = findOpening(text, tag, 0);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t end = text.find('>', open);
  if (end == std::string_view::npos) return std::nullopt;
  if (text[end - 1] == '/') return std::string_view();  // <tag/>
  const size_t close = findClosing(text, tag, end + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(end + 1, close - end - 1);
}

// The content of the n-th (from 0) `parent` element.
std::optional<std::string_view> nthElement(std::string_view text, std::string_view parent, int n) {
  if (n < 0) return std::nullopt;
  size_t from = 0;
  for (int i = 0;; ++i) {
    const size_t open = findOpening(text, parent, from);
    if (open == std::string_view::npos) return std::nullopt;
    if (i == n) return elementText(text.substr(open), parent);
    from = open + 1;
  }
}

std::optional<double> numberIn(std::string_view sample, std::string_view tag) {
  const auto text = elementText(sample, tag);
  if (!text) return std::nullopt;
  return platform::parseDouble(*text);
}

// "a-b-c" or "a:b:c" as three whole numbers.
bool threeNumbers(std::string_view text, char separator, int out[3]) {
  for (int i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return false;
    const auto v = platform::parseInt(text.substr(0, end));
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return false;
    out[i] = int(*v);
    text.remove_prefix(i < 2 ? end + 1 : end);
  }
  return true;
}

}  // namespace

int CTrackApi::GetXmlElementText(const std::string& text, const std::string& parent, int n, const std::string& child,
                                 char* out, int size) const {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  const auto element = nthElement(text, parent, n);
  if (!element) return 0;
  const auto value = elementText(*element, child);
  if (!value) return 0;
  const size_t length = std::min(value->size(), size_t(size) - 1);
  if (length > 0) std::memcpy(out, value->data(), length);
  out[length] = '\0';
  return 1;
}

int CTrackApi::FindXmlTag(const std::string& text, const std::string& tag) const {
  int count = 0;
  for (size_t at = findOpening(text, tag, 0); at != std::string_view::npos; at = findOpening(text, tag, at + 1))
    ++count;
  return count;
}

int CTrackApi::ImportSampleXml(const std::string& text, TrackPointRecord* record) const {
  if (!record) return 0;
  const auto sample = nthElement(text, "sample", 0);
  if (!sample) return 0;
  bool ok = true;
  int v[3];
  if (const auto date = elementText(*sample, "u_date"); date && threeNumbers(*date, '-', v) && v[0] >= 1 &&
                                                         v[0] <= 12 && v[1] >= 1 && v[1] <= 31) {
    record->month = int8_t(v[0]);
    record->day = int8_t(v[1]);
    record->year = int8_t(uint8_t(unsigned(v[2] + 48) & 0xFF));  // 2006 + 48 = 2054, kept as a byte: 6
  } else {
    ok = false;
  }
  if (const auto time = elementText(*sample, "u_time"); time && threeNumbers(*time, ':', v) && v[0] >= 0 &&
                                                         v[0] <= 23 && v[1] >= 0 && v[1] <= 59 && v[2] >= 0 &&
                                                         v[2] <= 59) {
    record->time = v[0] * 10000.0 + v[1] * 100.0 + v[2];
  } else {
    ok = false;
  }
  const auto lat = numberIn(*sample, "latitude");
  if (lat && *lat >= -90 && *lat <= 90) record->latitude = *lat; else ok = false;
  const auto lon = numberIn(*sample, "longitude");
  if (lon && *lon >= -180 && *lon <= 180) record->longitude = *lon; else ok = false;
  const auto kmh = numberIn(*sample, "kmh");
  if (kmh && std::fabs(*kmh) < 1e6) record->speedKmh = float(*kmh); else ok = false;
  const auto knots = numberIn(*sample, "knot");
  record->speedKnots = knots && std::fabs(*knots) < 1e6 ? float(*knots) : float(double(record->speedKmh) * nmea::kKnotsPerKmh);
  const auto heading = numberIn(*sample, "t_heading");
  if (heading && *heading >= 0 && *heading <= 360) record->trueCourse = float(*heading); else ok = false;
  const auto magnetic = numberIn(*sample, "m_heading");
  record->magneticCourse = magnetic && *magnetic >= 0 && *magnetic <= 360 ? float(*magnetic) : record->trueCourse;
  elementText(*sample, "user");  // read, not used
  const auto elevation = numberIn(*sample, "GPS_elev");
  if (elevation) record->altitude = altitudeField(*elevation); else ok = false;
  return ok ? 1 : 0;
}

}  // namespace recorder
