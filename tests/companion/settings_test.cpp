// The companion's settings on a private settings folder: defaults, the read rules, what is written
// back, the derived bauds, the computer's zone and the advanced-setup password.
#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "companion/advancepassword.h"
#include "companion/companionsettings.h"
#include "companion/computerzone.h"
#include "platform/core/calendar.h"
#include "platform/core/settings.h"

using namespace companion;

namespace {

platform::Settings profile() { return platform::Settings::currentUser(kProfileKey); }

void clearProfile() { profile().deleteKey(); }

// Everything stored under the user's settings folder, as one text.
std::string everythingStored() {
  std::string all;
  const char* home = std::getenv("XDG_CONFIG_HOME");
  for (const auto& e : std::filesystem::recursive_directory_iterator(home)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

}  // namespace

TEST(CompanionSettings, MissingValuesTakeTheirDefaults) {
  clearProfile();
  CompanionSettings s;
  s.mapPort = s.feedPort = s.devicePort = "x";
  s.timeZone = s.unit = s.twelveHour = s.usePcTime = s.erase = s.stopPeriod = s.feedBaud = -7;
  s.googleSampling = s.googleLineColour = s.googleBreakInterval = s.serial = s.nmeaBaud = s.downloadSpeed = -7;
  s.load();
  EXPECT_EQ(s.mapPort, "UNASSIGNED");
  EXPECT_EQ(s.feedPort, "COM2");
  EXPECT_EQ(s.devicePort, "UNASSIGNED");
  EXPECT_EQ(s.timeZone, 0);
  EXPECT_EQ(s.unit, 0);
  EXPECT_EQ(s.twelveHour, 1);
  EXPECT_EQ(s.usePcTime, 1);
  EXPECT_EQ(s.erase, 1);
  EXPECT_EQ(s.stopPeriod, 900);
  EXPECT_EQ(s.feedBaud, 4800);
  EXPECT_EQ(s.googleSampling, 1);
  EXPECT_EQ(s.googleLineColour, 13566052);
  EXPECT_EQ(s.googleBreakInterval, 5);
  EXPECT_EQ(s.serial, 0);
  EXPECT_EQ(s.nmeaBaud, 9600);
  EXPECT_EQ(s.downloadSpeed, 2);
}

// Each case: the stored value of one key and what the program reads from it.
TEST(CompanionSettings, ReadRules) {
  struct Case {
    const char* key;
    int stored;
    int CompanionSettings::*field;
    int read;
  };
  const std::vector<Case> cases = {
      {"ZOD BAUDRATE", 19200, &CompanionSettings::feedBaud, 9600},
      {"ZOD BAUDRATE", 4800, &CompanionSettings::feedBaud, 4800},
      {"ZOD BAUDRATE", 0, &CompanionSettings::feedBaud, 9600},
      {"BAUDRATE", 19200, &CompanionSettings::nmeaBaud, 4800},
      {"BAUDRATE", 9600, &CompanionSettings::nmeaBaud, 9600},
      {"GOOGLE", 0, &CompanionSettings::googleSampling, 1},
      {"GOOGLE", -5, &CompanionSettings::googleSampling, 100},
      {"GOOGLE", 250, &CompanionSettings::googleSampling, 100},
      {"GOOGLE", 37, &CompanionSettings::googleSampling, 37},
      {"GOOGLE BREAKINTERVAL", 2, &CompanionSettings::googleBreakInterval, 5},
      {"GOOGLE BREAKINTERVAL", 301, &CompanionSettings::googleBreakInterval, 300},
      {"GOOGLE BREAKINTERVAL", 60, &CompanionSettings::googleBreakInterval, 60},
      // No rule in the program's own table, but both end up in 16-bit fields.
      {"STOP PERIOD", 9, &CompanionSettings::stopPeriod, 10},
      {"STOP PERIOD", 70000, &CompanionSettings::stopPeriod, 1800},
      {"STOP PERIOD", -20, &CompanionSettings::stopPeriod, 10},
      {"STOP PERIOD", 600, &CompanionSettings::stopPeriod, 600},
      {"TIME ZONE", 13, &CompanionSettings::timeZone, 12},
      {"TIME ZONE", -70000, &CompanionSettings::timeZone, -12},
      {"TIME ZONE", -5, &CompanionSettings::timeZone, -5},
      {"UNIT", 3, &CompanionSettings::unit, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " stored as " + std::to_string(c.stored));
    clearProfile();
    ASSERT_TRUE(profile().writeDword(c.key, static_cast<uint32_t>(c.stored)).ok());
    CompanionSettings s;
    s.load();
    EXPECT_EQ(s.*c.field, c.read);
  }
}

TEST(CompanionSettings, DerivedBauds) {
  CompanionSettings s;
  s.nmeaBaud = 9600;
  s.serial = 0;
  EXPECT_EQ(s.deviceBaud(), 9600);
  s.serial = 1;
  EXPECT_EQ(s.deviceBaud(), 4800);  // the serial unit opens at 4800 whatever BAUDRATE holds
  const std::vector<std::pair<int, int>> speeds = {{0, 9600}, {1, 19200}, {2, 38400}, {3, 57600}, {7, 38400}};
  for (const auto& [speed, baud] : speeds) EXPECT_EQ(CompanionSettings::downloadBaud(speed), baud) << speed;
}

// Saving writes back every value but the three Google Earth values, which stay as stored.
TEST(CompanionSettings, SaveWritesBackAllButTheGoogleValues) {
  clearProfile();
  ASSERT_TRUE(profile().writeDword("GOOGLE", 0).ok());
  CompanionSettings s;
  s.load();
  s.feedPort = "COM7";
  s.mapPort = "COM8";
  s.timeZone = -5;
  s.unit = 2;
  s.stopPeriod = 61;
  s.googleSampling = 42;
  s.googleLineColour = 7;
  s.googleBreakInterval = 9;
  ASSERT_TRUE(s.save().ok());
  const platform::Settings p = profile();
  EXPECT_EQ(p.readString("ZOD PORT").value_or(""), "COM7");
  EXPECT_EQ(p.readString("MAP PORT").value_or(""), "COM8");
  EXPECT_EQ(static_cast<int>(p.readDword("TIME ZONE").value_or(0)), -5);
  EXPECT_EQ(p.readDword("UNIT").value_or(0), 2u);
  EXPECT_EQ(p.readDword("STOP PERIOD").value_or(0), 61u);
  EXPECT_EQ(p.readDword("BAUDRATE").value_or(0), 9600u);
  EXPECT_EQ(p.readDword("GOOGLE").value_or(99), 0u);
  EXPECT_FALSE(p.readDword("GOOGLE LINECOLOR"));
  EXPECT_FALSE(p.readDword("GOOGLE BREAKINTERVAL"));
  CompanionSettings again;
  again.load();
  EXPECT_EQ(again.timeZone, -5);
  EXPECT_EQ(again.stopPeriod, 61);
}

// The computer's zone is its UTC offset truncated to whole hours, so it does not change with the
// minute; the Setup page's slider keeps it within -12..12.
TEST(CompanionZone, ComputerTimeZoneUnderTz) {
  struct Case {
    const char* tz;
    platform::CivilTime utc;
    int zone;
  };
  const std::vector<Case> cases = {
      {"EST5", {{2008, 1, 10}, 3, 0, 0}, -5},                   // 22:00 local, 03:00 UTC
      {"AEST-10", {{2008, 1, 9}, 16, 0, 0}, 10},                // 02:00 local the next day
      {"America/St_Johns", {{2008, 1, 10}, 12, 0, 0}, -3},      // -3:30
      {"Pacific/Kiritimati", {{2008, 1, 10}, 12, 0, 0}, 12},    // +14, as far as the slider goes
      {"America/New_York", {{2008, 7, 10}, 12, 0, 0}, -4},      // daylight saving
  };
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(computerTimeZone(static_cast<std::time_t>(platform::secondsFromCivil(c.utc))), c.zone) << c.tz;
  }
  // India (+5:30) is +5 at every minute of an hour; the hour difference alone would say 6 for
  // half of them.
  setenv("TZ", "Asia/Kolkata", 1);
  tzset();
  const int64_t start = platform::secondsFromCivil({{2008, 1, 10}, 10, 0, 0});
  for (int64_t m = 0; m < 60; m += 5) {
    EXPECT_EQ(computerTimeZone(static_cast<std::time_t>(start + m * 60)), 5) << "minute " << m;
  }
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST(CompanionPassword, HashesAreSaltedAndMatchInAnyCase) {
  const std::string stored = hashPassword("Tr4ck-Pa55");
  EXPECT_EQ(stored.rfind("sha256$", 0), 0u);
  EXPECT_EQ(stored.find("Tr4ck"), std::string::npos);
  EXPECT_NE(hashPassword("Tr4ck-Pa55"), stored);  // a fresh salt each time
  const std::vector<std::pair<QString, bool>> entries = {
      {"Tr4ck-Pa55", true}, {"TR4CK-PA55", true}, {"tr4ck-pa55", true}, {"tR4cK-pA55", true},
      {"Tr4ck-Pa5", false}, {"Tr4ck-Pa55 ", false}, {"", false}};
  for (const auto& [entered, match] : entries) EXPECT_EQ(passwordMatches(stored, entered), match) << entered.toStdString();
  // No password set: only an empty entry passes.
  EXPECT_TRUE(passwordMatches("", ""));
  EXPECT_FALSE(passwordMatches("", "anything"));
  // A stored value that cannot be read lets nothing through.
  for (const std::string bad : {"Tr4ck-Pa55", "sha256$zz$00", "md5$00$00", "sha256$0011$0011"}) {
    EXPECT_FALSE(passwordMatches(bad, "Tr4ck-Pa55")) << bad;
    EXPECT_FALSE(passwordMatches(bad, "")) << bad;
  }
}

TEST(CompanionPassword, TheSettingHoldsNoClearText) {
  clearProfile();
  ASSERT_TRUE(setPassword("Unusual-Secret-Word", profile()).ok());
  EXPECT_TRUE(passwordMatches(storedPasswordHash(profile()), "unusual-secret-word"));
  EXPECT_EQ(everythingStored().find("Unusual-Secret-Word"), std::string::npos);
  EXPECT_EQ(everythingStored().find("unusual-secret-word"), std::string::npos);
  // An empty text removes it again.
  ASSERT_TRUE(setPassword("", profile()).ok());
  EXPECT_EQ(storedPasswordHash(profile()), "");
}
