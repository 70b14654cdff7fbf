/*
 * Feeds literal sentences to the recorder::nmea functions and pins both the return value and what
 * is left in a TrackPointRecord. The tests go from the field and hex helpers through the checksum
 * check to the parsers built for one sentence kind each. In the tables each row gets a fresh
 * record, so an expected 0 also stands for a field the parser did not write. The GGA and ZDA
 * parsers take a last time owned by the caller and compare new times with it, so their table loops
 * reset it for each row. Changing a parser's order of writes can break rows that expect a refusal,
 * because many refusals leave the fields read so far.
 */
#include "recorder/nmea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace recorder::nmea {
namespace {

// The sentence with its "$" and "*hh" added.
std::string sealed(const std::string& body) {
  // The checksum is the XOR of the characters between the dollar sign and the star. For "GPZDA"
  // the running value is 47, 17, 4D, 09, 48 in hex, so the result is "$GPZDA*48".
  unsigned sum = 0;
  // The cast keeps the sum within one byte. A negative char would be sign-extended and print more
  // than the two digits that a checksum has.
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

// Serves as the known good sentence, with its checksum written out and not computed by sealed, so
// the checksum test does not rest on this file's own arithmetic.
constexpr const char* kGga = "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7A";

TEST(NmeaFields, NextFieldCutsAndShiftsTheBuffer) {
  std::string buffer = "GPGGA,,081522*7A\r";
  std::string field;
  // The return value is the length of the field. The field and its delimiter are both removed from
  // the buffer, so repeated calls walk through the sentence.
  EXPECT_EQ(nextField(buffer, field, ','), 5u);
  EXPECT_EQ(field, "GPGGA");
  EXPECT_EQ(nextField(buffer, field, ','), 0u);  // empty field: consumed, length 0
  EXPECT_EQ(buffer, "081522*7A\r");
  EXPECT_EQ(nextField(buffer, field, '*'), 6u);
  EXPECT_EQ(field, "081522");
  // The carriage return acts as a delimiter here, which leaves just the checksum digits in the
  // field.
  EXPECT_EQ(nextField(buffer, field, '\r'), 2u);
  EXPECT_EQ(field, "7A");
  EXPECT_EQ(buffer, "");

  std::string noDelimiter = "ABC";
  // A missing delimiter also returns 0, as an empty field does. The two differ in the buffer: it
  // is shortened for an empty field and unchanged here, while the old content of field is cleared.
  EXPECT_EQ(nextField(noDelimiter, field, ','), 0u);
  EXPECT_EQ(noDelimiter, "ABC");
  EXPECT_EQ(field, "");
  // A delimiter beyond the first 128 characters is not found.
  std::string longText = std::string(130, 'x') + ",";
  // The comma is at index 130, so the search gives up and all 131 characters stay in the buffer.
  EXPECT_EQ(nextField(longText, field, ','), 0u);
  EXPECT_EQ(longText.size(), 131u);
}

TEST(NmeaFields, HexDigitsAndHexNumbers) {
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('A'), 10);
  EXPECT_EQ(hexDigitValue('f'), 15);
  // A character that is no hex digit counts as 0, so the result alone cannot tell 'G' from '0'.
  EXPECT_EQ(hexDigitValue('G'), 0);
  EXPECT_EQ(hexToInt("1"), 1);
  EXPECT_EQ(hexToInt("ff"), 255);
  EXPECT_EQ(hexToInt("FFFF"), 65535);
  EXPECT_EQ(hexToInt("0123"), 0x123);
  // More than four digits give 0; the number is not cut to its first or last four digits.
  EXPECT_EQ(hexToInt("12345"), 0);  // five digits
  EXPECT_EQ(hexToInt(""), 0);
}

TEST(NmeaChecksum, StatesAndNames) {
  EXPECT_EQ(checkChecksum(kGga), ChecksumState::Valid);
  // A line end after the two digits does not matter, so lines can be passed on as they were
  // received.
  EXPECT_EQ(checkChecksum(std::string(kGga) + "\r\n"), ChecksumState::Valid);
  EXPECT_EQ(checkChecksum("$GPRMC,081522.250,A,0507.407,S,08739.259,W,6.80,54.70,050324,,*35"),
            ChecksumState::Valid);
  // The hex digits may be lower case.
  EXPECT_EQ(checkChecksum("$GPVTG,54.700,T,0,M,6.803,N,12.600,K*5e"), ChecksumState::Valid);
  // No star at all is Missing, which the parsers below still accept. A star that is not followed
  // by exactly two matching hex digits is Invalid, and they refuse it.
  EXPECT_EQ(checkChecksum("$GPGGA,081522,4152.500,N"), ChecksumState::Missing);
  EXPECT_EQ(checkChecksum("$GPGGA,081522,4152.500,N*7B"), ChecksumState::Invalid);
  EXPECT_EQ(checkChecksum("$GPGGA,081522*"), ChecksumState::Invalid);
  EXPECT_EQ(checkChecksum("$GPGGA,081522*7"), ChecksumState::Invalid);
  EXPECT_EQ(checkChecksum("$GPGGA,081522*7AB"), ChecksumState::Invalid);
  EXPECT_EQ(checkChecksum("$GPGGA,081522*G1"), ChecksumState::Invalid);
  EXPECT_EQ(sentenceName(kGga), "GPGGA");
  // The dollar sign is optional, and the name ends at a comma or, as in the next row, at the star.
  EXPECT_EQ(sentenceName("ADA2D,1,2"), "ADA2D");
  EXPECT_EQ(sentenceName("$GPZDA*00"), "GPZDA");
}

TEST(NmeaGga, ReadsPositionTimeAltitudeAndRejectsARepeatedTime) {
  TrackPointRecord fix;
  double last = 0;
  // The result is the number of satellites, so 0 can stand for a refused sentence.
  EXPECT_EQ(parseGga(kGga, fix, last), 5);
  EXPECT_DOUBLE_EQ(fix.time, 81522);
  // Positions stay in the sentence's degrees and minutes: 4152.5 is 41 degrees 52.5 minutes, not
  // decimal degrees. South and west are negative.
  EXPECT_DOUBLE_EQ(fix.latitude, 4152.5);
  EXPECT_DOUBLE_EQ(fix.longitude, -8737.25);
  // Altitude is stored as whole metres plus 2000, with the fraction dropped: 180.6 becomes 180,
  // then 2180.
  EXPECT_EQ(fix.altitude, 2180);
  EXPECT_DOUBLE_EQ(last, 81522);
  TrackPointRecord again;
  // The first call stored 81522 in last, so the same time is now refused.
  EXPECT_EQ(parseGga(kGga, again, last), 0);
  // A ZDA with that time is a repeat too: the two kinds share the last time.
  EXPECT_EQ(parseZda(sealed("GPZDA,081522,05,03,2024,00,00"), again, last), 0);
}

TEST(NmeaGga, Cases) {
  // One sentence with the satellite count it returns and the fields it leaves. For a refused
  // sentence the fields still matter, as they show how far parsing went.
  struct Case {
    const char* name;
    std::string sentence;
    int result;
    double time, latitude, longitude;
    uint16_t altitude;
  };
  // Fields are stored as they are read: an empty latitude leaves only the time, while an empty
  // satellite count leaves time and position. The fraction of an altitude is cut toward zero, so
  // -33.9 gives -33 and is stored as 1967. An altitude of 0 means none, which is why -2000.5 is
  // raised to 1 and not stored as 0. The truncated row fails because no comma ends its satellite
  // field.
  const Case cases[] = {
      {"hundredths of seconds", sealed("GPGGA,235959.25,4152.500,N,08737.250,W,2,12,0.8,10.9,M,,M,,"), 12,
       235959.25, 4152.5, -8737.25, 2010},
      {"southern and eastern", sealed("GPGGA,120000,3352.1234,S,15112.5678,E,1,08,1.0,-33.9,M,,M,,"), 8,
       120000, -3352.1234, 15112.5678, 1967},
      {"below ten degrees", sealed("GNGGA,000001,0507.407,S,00012.500,W,1,04,1.0,5,M,,M,,"), 4, 1, -507.407,
       -12.5, 2005},
      {"empty altitude is no altitude", sealed("GPGGA,081523,4152.500,N,08737.250,W,1,05,1.2,,M,,M,,"), 5,
       81523, 4152.5, -8737.25, 0},
      {"altitude below the lowest storable", sealed("GPGGA,081524,4152.500,N,08737.250,W,1,05,1.2,-2000.5,M,,M,,"),
       5, 81524, 4152.5, -8737.25, 1},
      {"missing checksum", "$GPGGA,081525,4152.500,N,08737.250,W,1,06,1.2,100,M,,M,,", 6, 81525, 4152.5,
       -8737.25, 2100},
      {"without dollar and with line end", "GPGGA,081526,4152.500,N,08737.250,W,1,07,1.2,1,M,,M,,\r\n", 7,
       81526, 4152.5, -8737.25, 2001},
      {"fix quality 0 keeps time and position", sealed("GPGGA,081527,4152.500,N,08737.250,W,0,05,,,,,,,"), 0,
       81527, 4152.5, -8737.25, 0},
      {"empty latitude", sealed("GPGGA,081528,,N,08737.250,W,1,05,1.2,1,M,,M,,"), 0, 81528, 0, 0, 0},
      {"empty satellites", sealed("GPGGA,081529,4152.500,N,08737.250,W,1,,1.2,1,M,,M,,"), 0, 81529, 4152.5,
       -8737.25, 0},
      {"empty time", sealed("GPGGA,,4152.500,N,08737.250,W,1,05,1.2,1,M,,M,,"), 0, 0, 0, 0, 0},
      {"truncated after satellites", "$GPGGA,081530,4152.500,N,08737.250,W,1,05", 0, 81530, 4152.5, -8737.25,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackPointRecord fix;
    // No row has the time -1, so none can be refused as a repeat. With 0 here, the row with the
    // empty time could be mistaken for one.
    double last = -1;
    EXPECT_EQ(parseGga(c.sentence, fix, last), c.result);
    EXPECT_DOUBLE_EQ(fix.time, c.time);
    EXPECT_DOUBLE_EQ(fix.latitude, c.latitude);
    EXPECT_DOUBLE_EQ(fix.longitude, c.longitude);
    EXPECT_EQ(fix.altitude, c.altitude);
  }
}

// The checksum has to be checked before the first write. If a damaged sentence changed last, the
// next good sentence with that time would be refused as a repeat.
TEST(NmeaGga, DamagedSentencesAreRejectedAndTouchNothing) {
  const std::string good = kGga;
  const std::string damaged[] = {
      "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7B",  // wrong checksum
      "$GPGGA,081522,4152.900,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7A",  // a changed digit
      "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*",    // no digits
  };
  for (const std::string& s : damaged) {
    SCOPED_TRACE(s);
    TrackPointRecord fix;
    double last = 0;
    EXPECT_EQ(parseGga(s, fix, last), 0);
    EXPECT_DOUBLE_EQ(fix.time, 0);
    EXPECT_DOUBLE_EQ(last, 0);
  }
}

// A motion parser's cases: the result and the four motion fields a sentence leaves in a record.
struct MotionCase {
  const char* name;
  std::string sentence;
  int result;
  // Order matters in the braces of the tables: true course, magnetic course, knots, then km/h.
  float trueCourse, magneticCourse, knots, kmh;
};

// Takes the parser as a function pointer, so VTG and RMC motion share one loop. Both must
// therefore keep the same signature, without a last time.
void checkMotion(int (*parse)(std::string_view, TrackPointRecord&), const std::vector<MotionCase>& cases) {
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each row keeps motion from an earlier row out of the comparison.
    TrackPointRecord fix;
    EXPECT_EQ(parse(c.sentence, fix), c.result);
    EXPECT_FLOAT_EQ(fix.trueCourse, c.trueCourse);
    EXPECT_FLOAT_EQ(fix.magneticCourse, c.magneticCourse);
    EXPECT_FLOAT_EQ(fix.speedKnots, c.knots);
    EXPECT_FLOAT_EQ(fix.speedKmh, c.kmh);
  }
}

TEST(NmeaVtg, Cases) {
  // Expected knots where the sentence lacks the number or its N. In the row without N the 005.5 is
  // present but ignored, and the knots come from 10.2 km/h.
  const float fromKmh = float(double(10.2f) * kKnotsPerKmh);
  // 1 means complete, 2 that the magnetic course or its M is absent, and 3 that the knots were
  // computed. An empty magnetic course takes the true one, 54.7, but with only the M gone 34.4 is
  // kept. kVtgNoCourse wins over 3 when course and knots are both absent. The km/h value is
  // required: without it the result is 0, although courses already read remain.
  checkMotion(parseVtg, {
      {"every field", sealed("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"), 1, 54.7f, 34.4f, 5.5f, 10.2f},
      {"no magnetic course", sealed("GPVTG,054.7,T,,M,005.5,N,010.2,K"), 2, 54.7f, 54.7f, 5.5f, 10.2f},
      {"no M", sealed("GPVTG,054.7,T,034.4,,005.5,N,010.2,K"), 2, 54.7f, 34.4f, 5.5f, 10.2f},
      {"no knots", sealed("GPVTG,054.7,T,034.4,M,,N,010.2,K"), 3, 54.7f, 34.4f, fromKmh, 10.2f},
      {"no N", sealed("GPVTG,054.7,T,034.4,M,005.5,,010.2,K"), 3, 54.7f, 34.4f, fromKmh, 10.2f},
      {"missing checksum", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", 1, 54.7f, 34.4f, 5.5f, 10.2f},
      {"with mode indicator", sealed("GPVTG,054.7,T,,M,005.5,N,010.2,K,A"), 2, 54.7f, 54.7f, 5.5f, 10.2f},
      // A receiver standing still leaves the course empty: the speeds count, the course stays unknown.
      {"no true course", sealed("GPVTG,,T,034.4,M,005.5,N,010.2,K"), kVtgNoCourse, 0, 0, 5.5f, 10.2f},
      {"standing still", sealed("GPVTG,,T,,M,0.0,N,0.0,K,A"), kVtgNoCourse, 0, 0, 0, 0},
      {"standing still, no T", sealed("GPVTG,,,,,0.1,N,0.2,K,A"), kVtgNoCourse, 0, 0, 0.1f, 0.2f},
      {"no course, no knots", sealed("GPVTG,,T,,M,,N,010.2,K"), kVtgNoCourse, 0, 0, fromKmh, 10.2f},
      {"no T", sealed("GPVTG,054.7,,034.4,M,005.5,N,010.2,K"), 0, 54.7f, 0, 0, 0},
      {"no km/h", sealed("GPVTG,054.7,T,034.4,M,005.5,N,"), 0, 54.7f, 34.4f, 0, 0},
      {"no km/h before its K", sealed("GPVTG,054.7,T,034.4,M,005.5,N,,K"), 0, 54.7f, 34.4f, 0, 0},
      // A receiver without a fix: every value empty, which is no speed and no course (not 0 km/h).
      {"empty, with letters", "$GPVTG,,T,,M,,N,,K,N*2C", 0, 0, 0, 0, 0},
      {"empty, without letters", sealed("GNVTG,,,,,,,,,N"), 0, 0, 0, 0, 0},
      {"wrong checksum", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*00", 0, 0, 0, 0, 0},
  });
}

TEST(NmeaZda, Cases) {
  struct Case {
    const char* name;
    std::string sentence;
    int result;
    double time;
    int day, month, year;
  };
  // The year is kept as two digits: 2024 gives 24, 1999 gives 99 and 2000 gives 0. A year of 0 is
  // thus also what the row without a year leaves, and only the result separates them. A missing
  // day stops the parser before the month, but the time has been stored by then.
  const Case cases[] = {
      {"full", sealed("GPZDA,201530.00,04,07,2024,00,00"), 1, 201530, 4, 7, 24},
      {"hundredths", sealed("GPZDA,201530.25,31,12,1999,,"), 1, 201530.25, 31, 12, 99},
      {"missing checksum", "$GPZDA,201531,01,01,2000,,", 1, 201531, 1, 1, 0},
      {"no year", sealed("GPZDA,201532,04,07,,00,00"), 0, 201532, 4, 7, 0},
      {"no day", sealed("GPZDA,201533,,07,2024,00,00"), 0, 201533, 0, 0, 0},
      {"wrong checksum", "$GPZDA,201534,04,07,2024,00,00*00", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackPointRecord fix;
    // None of the rows has the time 0, so this start value refuses nothing.
    double last = 0;
    EXPECT_EQ(parseZda(c.sentence, fix, last), c.result);
    EXPECT_DOUBLE_EQ(fix.time, c.time);
    EXPECT_EQ(fix.day, c.day);
    EXPECT_EQ(fix.month, c.month);
    EXPECT_EQ(fix.year, c.year);
  }
}

TEST(NmeaRmc, DateCases) {
  struct Case {
    const char* name;
    std::string sentence;
    int result;
    int day, month, year;
  };
  // The date field is day, month, year with two digits each. A day or month out of range returns 0
  // but stays in the record, with the year unset: 320607 leaves 32, 6, 0. In a void sentence the
  // date counts only in the row where every field is filled; the void rows with empty fields leave
  // the record untouched.
  const Case cases[] = {
      {"gpsbabel output", "$GPRMC,081522.250,A,0507.407,S,08739.259,W,6.80,54.70,050324,,*35", 1, 5, 3, 24},
      {"day 32", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,5.5,54.7,320607,,"), 0, 32, 6, 0},
      {"month 13", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,5.5,54.7,011307,,"), 0, 1, 13, 0},
      {"day 0", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,5.5,54.7,000607,,"), 0, 0, 6, 0},
      {"last day of the century", sealed("GPRMC,235959,A,4152.500,N,08737.250,W,0.0,0.0,311299,,"), 1, 31,
       12, 99},
      // With a valid fix the date counts even when the receiver stands still and sends no course.
      {"empty course", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,5.5,,050324,,"), 1, 5, 3, 24},
      {"standing still", sealed("GPRMC,081522.00,A,4152.500,N,08737.250,W,,,050324,,,A"), 1, 5, 3, 24},
      {"void, every field", sealed("GPRMC,081522,V,4152.500,N,08737.250,W,0.0,0.0,050324,,"), 1, 5, 3, 24},
      {"void, empty course", sealed("GPRMC,081522,V,4152.500,N,08737.250,W,0.0,,050324,,"), 0, 0, 0, 0},
      {"void, no position", sealed("GPRMC,081522,V,,,,,,,050324,,,N"), 0, 0, 0, 0},
      {"valid, day 32", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,,,320324,,"), 0, 32, 3, 0},
      {"empty date", sealed("GPRMC,081522,A,4152.500,N,08737.250,W,5.5,54.7,,,"), 0, 0, 0, 0},
      {"missing checksum", "$GPRMC,081522,A,4152.500,N,08737.250,W,5.5,54.7,050324,,", 1, 5, 3, 24},
      {"wrong checksum", "$GPRMC,081522.250,A,0507.407,S,08739.259,W,6.80,54.70,050324,,*36", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackPointRecord fix;
    EXPECT_EQ(parseRmcDate(c.sentence, fix), c.result);
    EXPECT_EQ(fix.day, c.day);
    EXPECT_EQ(fix.month, c.month);
    EXPECT_EQ(fix.year, c.year);
  }
}

// The motion of an RMC: knots (km/h from them), the true course, and the magnetic course from the
// variation; only with a fix.
TEST(NmeaRmc, MotionCases) {
  // The result is a set of bits, because speed and course can each be absent without the other.
  const int both = kRmcSpeed | kRmcCourse;
  const float kmh55 = float(5.5 * 1.852);
  // An easterly variation is subtracted and a westerly one added, then the result is wrapped into
  // the circle: 84.4 - 3.1 = 81.3, 359 + 3 = 362 becomes 2, and 1 - 3 = -2 becomes 358. Without a
  // variation the magnetic course equals the true one. The standing still row returns kRmcSpeed,
  // which marks its 0 as a measured speed and not a missing one.
  checkMotion(parseRmcMotion, {
      {"speed and course", "$GPRMC,120000.00,A,3748.0000,N,12143.0000,W,5.5,265.0,200818,,,A*40", both, 265.0f,
       265.0f, 5.5f, kmh55},
      {"easterly variation", sealed("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,E"), both, 84.4f,
       81.3f, 22.4f, float(22.4 * 1.852)},
      {"westerly variation, with mode", sealed("GPRMC,123519,A,4807.038,N,01131.000,E,5.5,359.0,230394,3.0,W,A"),
       both, 359.0f, 2.0f, 5.5f, kmh55},
      {"variation past north", sealed("GPRMC,123519,A,4807.038,N,01131.000,E,5.5,1.0,230394,3.0,E,A"), both, 1.0f,
       358.0f, 5.5f, kmh55},
      {"standing still: no course", sealed("GPRMC,081522.00,A,4152.500,N,08737.250,W,0.0,,050324,,,A"), kRmcSpeed, 0,
       0, 0, 0},
      {"no speed", sealed("GPRMC,081522.00,A,4152.500,N,08737.250,W,,54.7,050324,,,A"), kRmcCourse, 54.7f, 54.7f, 0,
       0},
      {"void: no motion", sealed("GPRMC,081522,V,4152.500,N,08737.250,W,5.5,54.7,050324,,"), 0, 0, 0, 0, 0},
      {"no fix at all", "$GPRMC,,V,,,,,,,,,,N*53", 0, 0, 0, 0, 0},
      {"cut short", "$GPRMC,081522,A,4152.500,N,08737.250,W,5.5", 0, 0, 0, 0, 0},
      {"wrong checksum", "$GPRMC,120000.00,A,3748.0000,N,12143.0000,W,5.5,265.0,200818,,,A*41", 0, 0, 0, 0, 0},
  });
}

// A position sentence is known by its name whichever talker made it.
TEST(NmeaNames, KindsByTalkerAndName) {
  // A match needs two capital letters for the talker and then exactly the three-letter name. So
  // GGA and PGGA are too short, GPGGAX is too long, and lower case or a digit in the talker gives
  // Other.
  const std::pair<const char*, SentenceKind> table[] = {
      {"$GPGGA,081522,", SentenceKind::Gga},  {"$GNGGA,081522,", SentenceKind::Gga},
      {"$GLRMC,081522,", SentenceKind::Rmc},  {"$GARMC*00", SentenceKind::Rmc},
      {"$GBVTG,,T", SentenceKind::Vtg},       {"GNVTG,054.7,T", SentenceKind::Vtg},
      {"$BDGGA,1", SentenceKind::Gga},        {"$GPZDA,1", SentenceKind::Zda},
      {"$GPGSA,A,3", SentenceKind::Other},    {"$GGA,081522", SentenceKind::Other},
      {"$PGGA,081522", SentenceKind::Other},  {"$GPGGAX,081522", SentenceKind::Other},
      {"$gpgga,081522", SentenceKind::Other}, {"$G1GGA,081522", SentenceKind::Other},
      {"$ADA2D,1,2", SentenceKind::Other},    {"", SentenceKind::Other},
  };
  for (const auto& [text, kind] : table) EXPECT_EQ(sentenceKind(text), kind) << text;
}

TEST(NmeaAda2d, ChannelsAndFlagBits) {
  TrackPointRecord fix;
  // The channels and flags are hex numbers. The sixth channel has five digits, which hexToInt
  // turns into 0 without the sentence being refused.
  EXPECT_EQ(parseAda2d(sealed("ADA2D,0001,00FF,1,ABCD,FFFF,12345,8000,7fff,A5,0"), fix), 1);
  // Channels are signed 16-bit values, so FFFF is -1, 8000 is -32768 and ABCD is -21555.
  const int16_t expected[8] = {1, 255, 1, int16_t(0xABCD), -1, 0, int16_t(-32768), 32767};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(fix.analog[i], expected[i]) << "channel " << i;
  EXPECT_EQ(fix.flags, 0xA5);
  // A5 is 1010 0101 in binary: bits 0 and 7 are set and bit 1 is clear.
  EXPECT_TRUE(fix.flags & 0x01);
  EXPECT_FALSE(fix.flags & 0x02);
  EXPECT_TRUE(fix.flags & 0x80);

  struct Bad {
    const char* name;
    std::string sentence;
  };
  // An empty channel is refused, unlike one that is too long. The flags must be followed by
  // another field. With seven channels, A5 moves into the eighth place and 0 into that of the
  // flags, and nothing follows.
  const Bad bad[] = {
      {"empty channel", sealed("ADA2D,0001,,1,2,3,4,5,6,A5,0")},
      {"no field after the flags", sealed("ADA2D,1,2,3,4,5,6,7,8,A5")},
      {"seven channels", sealed("ADA2D,1,2,3,4,5,6,7,A5,0")},
      {"wrong checksum", "$ADA2D,1,2,3,4,5,6,7,8,A5,0*00"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    TrackPointRecord other;
    EXPECT_EQ(parseAda2d(b.sentence, other), 0);
  }
  TrackPointRecord noChecksum;
  EXPECT_EQ(parseAda2d("ADA2D,1,2,3,4,5,6,7,8,3,0", noChecksum), 1);
  EXPECT_EQ(noChecksum.analog[7], 8);
  EXPECT_EQ(noChecksum.flags, 3);
}

TEST(NmeaCheck, SentenceFields) {
  // The two fields after the name must be filled and each end at a comma; later fields may be
  // empty.
  EXPECT_EQ(checkSentenceFields(sealed("GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0")), 1);
  EXPECT_EQ(checkSentenceFields(sealed("PSRF,1,2,")), 1);
  EXPECT_EQ(checkSentenceFields(sealed("PSRF,1,2")), 0);  // the second field ends at a comma
  EXPECT_EQ(checkSentenceFields(sealed("GPGSA,,3,")), 0);
  EXPECT_EQ(checkSentenceFields(sealed("GPGSA,A")), 0);
  // The fields would pass, but the checksum of this text is 1C, not 00.
  EXPECT_EQ(checkSentenceFields("$GPGSA,A,3,*00"), 0);
}

TEST(NmeaCut, TextBeyond128CharactersIsNotRead) {
  // The altitude field starts past the 128th character and is cut away.
  std::string body = "GPGGA,081522,4152.500,N,08737.250,W,1,05," + std::string(90, '1') + ",180.6,M,,M,,";
  TrackPointRecord fix;
  double last = 0;
  // The satellite count ends within the first 41 characters, so it is still read. The 90 digits
  // after it run to character 131, past the limit, and the altitude counts as absent.
  EXPECT_EQ(parseGga(body, fix, last), 5);
  EXPECT_EQ(fix.altitude, 0);
}

}  // namespace
}  // namespace recorder::nmea
