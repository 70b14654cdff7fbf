#pragma once
// NMEA 0183 sentences of a live receiver: the field cutter, the checksum, and the parsers of GGA,
// VTG, ZDA, RMC (date), the proprietary ADA2D sentence with its analog channels and flag bits, and
// the plain field check. (ddmm.mmmm to degrees is ddmmToDegrees of the track point record.)
//
// A parser takes the sentence text (with or without its "$", with or without the line end) and
// fills the fields of a track point it finds, in the record's own encodings (ddmm.mmmm
// coordinates, hhmmss.ss time, altitude in metres + 2000 with 0 for "no altitude"). Fields read
// before a failure stay filled, so callers start every group from a cleared record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recorder/trackpointrecord.h"

namespace recorder {

namespace nmea {

// A sentence text is cut at this many characters before it is parsed.
constexpr size_t kMaxSentence = 128;
// Knots per km/h, and km/h per knot.
constexpr double kKnotsPerKmh = 0.5399568034557235;
constexpr double kKmhPerKnot = 1.852;

// Moves the text up to `delimiter` from the front of `buffer` into `field` and drops it and the
// delimiter from `buffer`; returns the field's length. Returns 0 for an empty field, and when no
// delimiter occurs within 128 characters (both buffers are then left as they were, the field
// cleared).
size_t nextField(std::string& buffer, std::string& field, char delimiter);

// 0..15 for a hexadecimal digit, 0 for any other character.
int hexDigitValue(char c);
// The value of 1 to 4 hexadecimal digits; any other length gives 0.
int hexToInt(std::string_view text);

// XOR of the characters between the leading "$" (when there is one) and the "*".
uint8_t checksumOf(std::string_view sentence);

enum class ChecksumState { Missing, Valid, Invalid };
// Missing when there is no "*"; Invalid when the two hexadecimal digits after it are absent,
// malformed or do not match.
ChecksumState checkChecksum(std::string_view sentence);

// The sentence name after an optional "$" ("GPGGA", "ADA2D"), up to the first comma.
std::string_view sentenceName(std::string_view sentence);

// What a position sentence holds, by its name: a two-letter talker and three letters. The talker
// says which satellites made the fix ("GP" GPS, "GL" GLONASS, "GA" Galileo, "GB" BeiDou, "GN"
// several systems at once); a GGA is a GGA whichever it is. Other for any other name.
enum class SentenceKind { Other, Gga, Rmc, Vtg, Zda };
SentenceKind sentenceKind(std::string_view sentence);

// Each parser returns 0 when the sentence cannot be used (a required field missing or empty,
// a checksum that does not match); see each for its other results.

// GGA: time, position, altitude. Result: the satellite count; 0 also when the time equals
// `lastSentenceTime` (which GGA and ZDA share and which the time otherwise becomes) or when the
// fix quality is 0. An empty or unusable altitude field leaves the record without altitude.
int parseGga(std::string_view sentence, TrackPointRecord& fix, double& lastSentenceTime);
// VTG: courses and speeds. 1 when every field was there, 2 when the magnetic course was empty
// (it repeats the true course), 3 when knots were empty (computed from km/h), kVtgNoCourse when
// the true course was empty (a receiver standing still): the speeds are taken and the courses
// left as they were. An empty km/h field is no speed: 0 (a receiver without a fix sends
// "$GPVTG,,T,,M,,N,,K,N", which says nothing about its motion).
inline constexpr int kVtgNoCourse = 4;
int parseVtg(std::string_view sentence, TrackPointRecord& fix);
// ZDA: time and date. 1, or 0 as GGA for a repeated time.
int parseZda(std::string_view sentence, TrackPointRecord& fix, double& lastSentenceTime);
// RMC: only its date (ddmmyy) is taken. With the status "A" only the date is required; with any
// other status every field up to it is. 1, or 0 for a day outside 1..31 or a month outside 1..12.
int parseRmcDate(std::string_view sentence, TrackPointRecord& fix);
// RMC: its motion, for a second that brings no usable VTG. Only a fix (status "A") has one. The
// result holds kRmcSpeed and kRmcCourse for what was there (0: neither, or a damaged sentence):
// the speed (knots) fills speedKnots and speedKmh, the true course trueCourse and magneticCourse
// (less an easterly magnetic variation, plus a westerly one; the true course without one).
inline constexpr int kRmcSpeed = 1;
inline constexpr int kRmcCourse = 2;
int parseRmcMotion(std::string_view sentence, TrackPointRecord& fix);
// ADA2D: eight analog channels and the flag byte, hexadecimal. A channel field of more than four
// digits stores 0. 1 on success.
int parseAda2d(std::string_view sentence, TrackPointRecord& fix);
// Two required fields and the expected shape of a short sentence; 1 on success.
int checkSentenceFields(std::string_view sentence);

}  // namespace nmea
}  // namespace recorder
