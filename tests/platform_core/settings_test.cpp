#include "platform/core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {
const char* kKey = "Software\\Tervalume Systems, Inc.\\Quorix\\Settings";

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    Settings::currentUser("Software").deleteKey();
  }
};
}  // namespace

TEST_F(SettingsTest, ValuesRoundTripByTypeAndIgnoreCase) {
  Settings s = Settings::currentUser(kKey);
  EXPECT_FALSE(s.exists());
  ASSERT_TRUE(s.writeString("5820 PORT", "COM3"));
  ASSERT_TRUE(s.writeDword("NMEA BAUD", 9600));
  const std::vector<uint8_t> blob{0, 1, 0xff, '"', '\n'};
  ASSERT_TRUE(s.writeBinary("Blob", blob));
  ASSERT_TRUE(s.writeString("Quoted", "a \"b\"\\c\n\tend\x01"));

  Settings again = Settings::currentUser("SOFTWARE\\tervalume systems, inc.\\QUORIX\\settings");
  EXPECT_TRUE(again.exists());
  EXPECT_EQ(again.readString("5820 port"), "COM3");
  EXPECT_EQ(again.readDword("nmea baud"), 9600u);
  EXPECT_EQ(again.readBinary("BLOB"), blob);
  EXPECT_EQ(again.readString("Quoted"), "a \"b\"\\c\n\tend\x01");
  // A value of another type reads as missing.
  EXPECT_FALSE(again.readDword("5820 PORT"));
  EXPECT_FALSE(again.readString("NMEA BAUD"));
  EXPECT_EQ(again.valueNames().size(), 4u);

  ASSERT_TRUE(again.deleteValue("blob"));
  EXPECT_FALSE(s.readBinary("Blob"));
  ASSERT_TRUE(again.writeDword("NMEA BAUD", 4800));
  EXPECT_EQ(s.readDword("NMEA BAUD"), 4800u);
  EXPECT_EQ(Settings::currentUser("Software\\Tervalume Systems, Inc.").subKeyNames(),
            std::vector<std::string>{"quorix"});
}

TEST_F(SettingsTest, MachineHiveIsReadOnlyAndReadable) {
  Settings m = Settings::localMachine("SOFTWARE\\Tervalume Systems, Inc.\\Tracevane\\5.0");
  EXPECT_FALSE(m.writeString("Path", "x"));
  std::filesystem::create_directories(m.folder());
  std::ofstream(m.folder() / "values.reg") << "\"Path\"=\"/srv/maps\"\n\"Broken line\n\"N\"=dword:zz\n";
  EXPECT_EQ(m.readString("path"), "/srv/maps");
  EXPECT_FALSE(m.readDword("N"));
}

TEST_F(SettingsTest, ProfileBindingsApplyDefaultsAdjustmentsAndWriteBackOnlyMarkedRows) {
  Settings section = Settings::currentUser(kKey);
  ASSERT_TRUE(section.writeDword("NMEA BAUD", 38400));
  ASSERT_TRUE(section.writeString("MIN ALT", "0"));
  ASSERT_TRUE(section.writeDword("GOOGLE BREAKINTERVAL", 1000));

  int baud = 0, breakInterval = 0, erase = 0;
  double minAlt = 0, maxSpeed = 0;
  std::string port;
  ProfileBindings p(section);
  p.bindText("5820 PORT", &port, "UNASSIGNED");
  p.bindInt("NMEA BAUD", &baud, 9600, [](int v) { return v == 9600 ? 9600 : 4800; });
  p.bindInt("5820 ERASE", &erase, 1);
  p.bindFloat("MIN ALT", &minAlt, "-400", [](double v) { return v > -30 ? -30 : v; });
  p.bindFloat("MAX SPEED", &maxSpeed, "250");
  p.bindInt("GOOGLE BREAKINTERVAL", &breakInterval, 5, [](int v) { return clampInt(v, 5, 300); }, false);
  p.load();
  EXPECT_EQ(port, "UNASSIGNED");
  EXPECT_EQ(baud, 4800);
  EXPECT_EQ(erase, 1);
  EXPECT_EQ(minAlt, -30.0);
  EXPECT_EQ(maxSpeed, 250.0);
  EXPECT_EQ(breakInterval, 300);

  port = "COM7";
  breakInterval = 77;
  ASSERT_TRUE(p.save());
  EXPECT_EQ(section.readString("5820 PORT"), "COM7");
  EXPECT_EQ(section.readString("MAX SPEED"), "250.000000");
  EXPECT_EQ(section.readDword("NMEA BAUD"), 4800u);
  EXPECT_EQ(section.readDword("GOOGLE BREAKINTERVAL"), 1000u);  // not written back
}
