#include "recorder/nmea.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/core/numbers.h"

namespace recorder::nmea {
namespace {

// Cuts one sentence into fields, front to back, the way nextField() does on a copy of the text,
// without moving characters. The text is at most kMaxSentence characters long.
class FieldCutter {
 public:
  FieldCutter() = default;
  FieldCutter(std::string_view text, bool hasChecksum) : rest_(text), hasChecksum_(hasChecksum) {}

  // The field up to `delimiter`; false when it is empty or when no delimiter follows (found()
  // tells the two apart).
  bool next(char delimiter, std::string_view& field) {
    field = {};
    found_ = false;
    const size_t pos = rest_.find(delimiter);
    if (pos == std::string_view::npos) {
      // A sentence sent without checksum ends its last field at the end of the line.
      if (delimiter != '*' || hasChecksum_ || rest_.empty()) return false;
      field = rest_;
      rest_ = {};
      found_ = true;
      return true;
    }
    found_ = true;
    field = rest_.substr(0, pos);
    rest_.remove_prefix(pos + 1);
    return !field.empty();
  }
  // Whether the last next() found its field (empty or not) rather than the end of the text.
  bool found() const { return found_; }
  bool next(char delimiter) {
    std::string_view ignored;
    return next(delimiter, ignored);
  }

 private:
  std::string_view rest_;
  bool hasChecksum_ = false;
  bool found_ = false;
};

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::string_view withoutLineEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// A number into a record's float field; a text too large for a float saturates.
float toFloat(double v) {
  if (!(v >= -double(FLT_MAX))) return -FLT_MAX;
  if (!(v <= double(FLT_MAX))) return FLT_MAX;
  return float(v);
}

int toInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}

// Sets `cut` to the fields of a sentence after its name: the line end removed, the text cut at
// kMaxSentence, its checksum checked. False when a checksum is present and does not match.
bool fieldsAfterName(std::string_view sentence, FieldCutter& cut) {
  const ChecksumState state = checkChecksum(sentence);
  if (state == ChecksumState::Invalid) return false;
  cut = FieldCutter(withoutLineEnd(sentence.substr(0, kMaxSentence)), state == ChecksumState::Valid);
  cut.next(',');  // sentence name
  return true;
}

// Reads the time field into `fix`; false when it is empty or repeats the time of the last
// sentence taken, which is then not taken a second time.
bool readNewTime(FieldCutter& cut, TrackPointRecord& fix, double& lastSentenceTime) {
  std::string_view f;
  if (!cut.next(',', f)) return false;
  fix.time = platform::leadingDouble(f);
  if (fix.time == lastSentenceTime) return false;
  lastSentenceTime = fix.time;
  return true;
}

}  // namespace

size_t nextField(std::string& buffer, std::string& field, char delimiter) {
  field.clear();
  const size_t limit = buffer.size() < kMaxSentence ? buffer.size() : kMaxSentence;
  const size_t pos = std::string_view(buffer).substr(0, limit).find(delimiter);
  if (pos == std::string_view::npos) return 0;
  field.assign(buffer, 0, pos);
  buffer.erase(0, pos + 1);
  return pos;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int hexToInt(std::string_view text) {
  if (text.empty() || text.size() > 4) return 0;
  int v = 0;
  for (char c : text) v = v * 16 + hexDigitValue(c);
  return v;
}

uint8_t checksumOf(std::string_view sentence) {
  if (!sentence.empty() && sentence.front() == '$') sentence.remove_prefix(1);
  const size_t star = sentence.find('*');
  if (star != std::string_view::npos) sentence = sentence.substr(0, star);
  uint8_t sum = 0;
  for (char c : sentence) sum ^= uint8_t(c);
  return sum;
}

ChecksumState checkChecksum(std::string_view sentence) {
  const size_t star = sentence.find('*');
  if (star == std::string_view::npos) return ChecksumState::Missing;
  const std::string_view digits = withoutLineEnd(sentence.substr(star + 1));
  if (digits.size() != 2 || !isHex(digits[0]) || !isHex(digits[1])) return ChecksumState::Invalid;
  const int stated = hexDigitValue(digits[0]) * 16 + hexDigitValue(digits[1]);
  return stated == checksumOf(sentence) ? ChecksumState::Valid : ChecksumState::Invalid;
}

std::string_view sentenceName(std::string_view sentence) {
  if (!sentence.empty() && sentence.front() == '$') sentence.remove_prefix(1);
  const size_t end = sentence.find_first_of(",*\r\n");
  return end == std::string_view::npos ? sentence : sentence.substr(0, end);
}

SentenceKind sentenceKind(std::string_view sentence) {
  const std::string_view name = sentenceName(sentence);
  if (name.size() != 5) return SentenceKind::Other;
  for (char c : name.substr(0, 2)) {
    if (c < 'A' || c > 'Z') return SentenceKind::Other;
  }
  const std::string_view what = name.substr(2);
  if (what == "GGA") return SentenceKind::Gga;
  if (what == "RMC") return SentenceKind::Rmc;
  if (what == "VTG") return SentenceKind::Vtg;
  if (what == "ZDA") return SentenceKind::Zda;
  return SentenceKind::Other;
}

int parseGga(std::string_view sentence, TrackPointRecord& fix, double& lastSentenceTime) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  if (!readNewTime(cut, fix, lastSentenceTime)) return 0;

  if (!cut.next(',', f)) return 0;
  fix.latitude = platform::leadingDouble(f);
  if (!cut.next(',', f)) return 0;
  if (f == "S") fix.latitude = -fix.latitude;
  if (!cut.next(',', f)) return 0;
  fix.longitude = platform::leadingDouble(f);
  if (!cut.next(',', f)) return 0;
  if (f == "W") fix.longitude = -fix.longitude;

  if (!cut.next(',', f)) return 0;
  if (platform::leadingInt(f) <= 0) return 0;  // no fix
  if (!cut.next(',', f)) return 0;
  const int satellites = toInt(platform::leadingInt(f));

  cut.next(',');  // HDOP
  // An empty altitude field means that the receiver has none; it is not sea level.
  fix.altitude = cut.next(',', f) ? altitudeField(platform::leadingDouble(f)) : 0;
  return satellites;
}

int parseVtg(std::string_view sentence, TrackPointRecord& fix) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  // A receiver standing still leaves the course (and often its "T") empty; its speed still counts.
  int result = 1;
  const bool haveCourse = cut.next(',', f);
  if (!cut.found()) return 0;  // no fields at all
  if (haveCourse) fix.trueCourse = toFloat(platform::leadingDouble(f));
  const bool haveT = cut.next(',');
  if (!cut.found() || (haveCourse && !haveT)) return 0;  // cut short, or a course without its "T"

  std::string_view magnetic;
  const bool haveMagnetic = cut.next(',', magnetic);
  if (!cut.next(',')) result = 2;  // "M"
  if (haveCourse) {
    if (haveMagnetic) {
      fix.magneticCourse = toFloat(platform::leadingDouble(magnetic));
    } else {
      fix.magneticCourse = fix.trueCourse;
      result = 2;
    }
  }

  std::string_view knots;
  const bool haveKnots = cut.next(',', knots);
  const bool haveN = cut.next(',');
  if (!cut.next('*', f)) return 0;  // km/h, read as far as it is a number ("010.2,K")
  // The text up to "*" also holds the "K" and a mode letter: ",K,N" is an empty km/h field.
  if (f.substr(0, f.find(',')).empty()) return 0;
  fix.speedKmh = toFloat(platform::leadingDouble(f));
  if (haveKnots && haveN) {
    fix.speedKnots = toFloat(platform::leadingDouble(knots));
  } else {
    fix.speedKnots = toFloat(double(fix.speedKmh) * kKnotsPerKmh);
    result = 3;
  }
  return haveCourse ? result : kVtgNoCourse;
}

int parseZda(std::string_view sentence, TrackPointRecord& fix, double& lastSentenceTime) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  if (!readNewTime(cut, fix, lastSentenceTime)) return 0;

  if (!cut.next(',', f)) return 0;
  fix.day = int8_t(platform::leadingInt(f));
  if (!cut.next(',', f)) return 0;
  fix.month = int8_t(platform::leadingInt(f));
  if (!cut.next(',', f)) return 0;
  fix.year = int8_t(platform::leadingInt(f) % 100);
  return 1;
}

int parseRmcDate(std::string_view sentence, TrackPointRecord& fix) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  // With a valid fix (status "A") the date counts whatever else is empty: a receiver standing
  // still sends no course. Otherwise every field up to the date must be there.
  bool allPresent = true;
  bool valid = false;
  for (int i = 0; i < 8; ++i) {  // time, status, position, speed, course
    const bool present = cut.next(',', f);
    allPresent = allPresent && present;
    if (i == 1) valid = present && f == "A";
  }
  if (!valid && !allPresent) return 0;
  if (!cut.next(',', f)) return 0;
  const int64_t date = platform::leadingInt(f);
  const int64_t day = date / 10000;
  const int64_t month = (date / 100) % 100;
  fix.day = int8_t(day);
  fix.month = int8_t(month);
  if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
  fix.year = int8_t(date % 100);
  return 1;
}

int parseRmcMotion(std::string_view sentence, TrackPointRecord& fix) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  cut.next(',');  // time
  if (!cut.next(',', f) || f != "A") return 0;
  for (int i = 0; i < 4; ++i) cut.next(',');  // position
  std::string_view speed, course;
  const bool haveSpeed = cut.next(',', speed);
  const bool haveCourse = cut.next(',', course);
  if (!cut.found()) return 0;  // cut short before the course's comma: the fields cannot be trusted
  int result = 0;
  if (haveSpeed) {
    const double knots = platform::leadingDouble(speed);
    fix.speedKnots = toFloat(knots);
    fix.speedKmh = toFloat(knots * kKmhPerKnot);
    result |= kRmcSpeed;
  }
  if (haveCourse) {
    const double trueCourse = platform::leadingDouble(course);
    double magnetic = trueCourse;
    cut.next(',');  // date
    std::string_view variation, side;
    const bool haveVariation = cut.next(',', variation);
    // The side ends at the mode field's comma, or at "*" when the receiver sends no mode.
    if (!cut.next(',', side) && !cut.found()) cut.next('*', side);
    if (haveVariation && (side == "E" || side == "W")) {
      const double v = platform::leadingDouble(variation);
      magnetic = std::fmod(side == "E" ? trueCourse - v : trueCourse + v, 360.0);
      if (magnetic < 0) magnetic += 360.0;
    }
    fix.trueCourse = toFloat(trueCourse);
    fix.magneticCourse = toFloat(magnetic);
    result |= kRmcCourse;
  }
  return result;
}

int parseAda2d(std::string_view sentence, TrackPointRecord& fix) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  std::string_view f;

  for (int16_t& channel : fix.analog) {
    if (!cut.next(',', f)) return 0;
    channel = int16_t(uint16_t(hexToInt(f)));
  }
  if (!cut.next(',', f)) return 0;
  fix.flags = uint8_t(hexToInt(f));
  return 1;
}

int checkSentenceFields(std::string_view sentence) {
  FieldCutter cut;
  if (!fieldsAfterName(sentence, cut)) return 0;
  if (!cut.next(',')) return 0;
  if (!cut.next(',')) return 0;
  return 1;
}

}  // namespace recorder::nmea
