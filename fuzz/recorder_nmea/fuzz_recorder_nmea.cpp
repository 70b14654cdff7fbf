// Every NMEA sentence parser and the field cutter on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "recorder/nmea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  recorder::TrackPointRecord fix;
  double last = 0;
  recorder::nmea::parseGga(text, fix, last);
  recorder::nmea::parseVtg(text, fix);
  recorder::nmea::parseZda(text, fix, last);
  if (recorder::nmea::parseRmcDate(text, fix) == 1 && (fix.day < 1 || fix.day > 31 || fix.month < 1 || fix.month > 12))
    __builtin_trap();
  recorder::nmea::parseRmcMotion(text, fix);
  recorder::nmea::sentenceKind(text);
  recorder::nmea::parseAda2d(text, fix);
  recorder::nmea::checkSentenceFields(text);
  recorder::nmea::checkChecksum(text);
  recorder::nmea::sentenceName(text);
  recorder::ddmmToDegrees(fix.latitude);
  recorder::nmea::hexToInt(text.substr(0, 6));

  std::string buffer(text);
  std::string field;
  const char delimiters[] = {',', '*', '\r'};
  for (int i = 0; i < 40 && !buffer.empty(); ++i) {
    const size_t before = buffer.size();
    const size_t n = recorder::nmea::nextField(buffer, field, delimiters[i % 3]);
    if (n != field.size() || (n > 0 && buffer.size() != before - n - 1)) __builtin_trap();
  }
  return 0;
}
