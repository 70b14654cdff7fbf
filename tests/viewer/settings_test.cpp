// The viewer's settings: the profile with its defaults and clamps, the frame's list with its empty
// values and the machine's map data path, numbers under a comma-decimal locale, and a restart.
#include "viewer/viewersettings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <filesystem>

#include "recorder/computerzone.h"
#include "recorder/ctrackapi.h"
#include "tests/viewer/viewertest.h"

using namespace viewer;
using platform::Settings;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { data = vtest::resetViewerState(vtest::testName()); }
  Settings profile() const { return Settings::currentUser(kProfileKey); }
  Settings frameList() const { return Settings::currentUser(kFrameListKey); }
  Settings machine() const { return Settings::localMachine(kMachineKey); }
  ViewerSettings loaded() const {
    ViewerSettings s;
    s.loadProfile(profile(), "/home/u/My Tracking Data");
    s.loadFrameList(frameList(), machine());
    return s;
  }
  std::filesystem::path data;
};

}  // namespace

TEST_F(SettingsTest, NothingStoredGivesTheDefaults) {
  const ViewerSettings s = loaded();
  EXPECT_EQ(s.port, "UNASSIGNED");
  EXPECT_EQ(s.nmeaBaud, 9600);
  EXPECT_EQ(s.exportSpeedLimit, 100.0);
  EXPECT_EQ(s.google, 1);
  EXPECT_EQ(s.googleLineColor, 13566052);
  EXPECT_EQ(s.googleBreakInterval, 5);
  EXPECT_EQ(s.minAlt, -400);
  EXPECT_EQ(s.minDistChange, 0.08);
  EXPECT_EQ(s.downloadAction, 1);
  EXPECT_EQ(s.dataFilePath, "/home/u/My Tracking Data");
  EXPECT_EQ(s.isFrameMaximized, 1);
  EXPECT_EQ(s.frameWidth, 640);
  EXPECT_EQ(s.activityReportPrefix, "Report");
  EXPECT_EQ(s.trackColor, 5);
  EXPECT_EQ(s.lowTrackColor, 3);
  EXPECT_EQ(s.hiTrackColor, 6);
  EXPECT_EQ(s.stopDuration, 600);
  EXPECT_EQ(s.playbackSpeed, 100);
  EXPECT_EQ(s.ifDisplayClock, 1);
  EXPECT_EQ(s.ifDisplayCompass, 0);
  EXPECT_EQ(s.wirelessSys, 2);
  EXPECT_EQ(s.openActionFlag, 1);
  EXPECT_EQ(s.openMode, 1);
  EXPECT_EQ(s.viewByDate, 1);
}

// Stored values as they are read: the adjustments of the profile's rows.
TEST_F(SettingsTest, ProfileValuesAreClampedAsTheyAreRead) {
  struct Case {
    const char* name;
    uint32_t stored;
    int ViewerSettings::*field;
    int expected;
  };
  const Case ints[] = {
      {"NMEA BAUD", 38400, &ViewerSettings::nmeaBaud, 4800},
      {"NMEA BAUD", 9600, &ViewerSettings::nmeaBaud, 9600},
      {"NMEA BAUD", 4800, &ViewerSettings::nmeaBaud, 4800},
      {"GOOGLE BREAKINTERVAL", 1, &ViewerSettings::googleBreakInterval, 5},
      {"GOOGLE BREAKINTERVAL", 1000, &ViewerSettings::googleBreakInterval, 300},
      {"GOOGLE BREAKINTERVAL", 60, &ViewerSettings::googleBreakInterval, 60},
      {"GOOGLE", 0, &ViewerSettings::google, 1},
      {"GOOGLE", 500, &ViewerSettings::google, 100},
      {"GOOGLE", static_cast<uint32_t>(-3), &ViewerSettings::google, 1},  // the KML step must advance
      {"GOOGLE", 7, &ViewerSettings::google, 7},
      {"DOWNLOAD ACTION", 2, &ViewerSettings::downloadAction, 2},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
    ASSERT_TRUE(profile().writeDword(c.name, c.stored));
    EXPECT_EQ(loaded().*c.field, c.expected);
  }
  const std::pair<const char*, double> minAlt[] = {{"0", -30}, {"-29.5", -30}, {"-1000", -1000}, {"abc", -30}};
  for (const auto& [text, expected] : minAlt) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(profile().writeString("MIN ALT", text));
    EXPECT_EQ(loaded().minAlt, expected);
  }
}

// A stored file name is cut back to its folder; a folder whose name has a dot stays; an empty
// value takes the data folder.
TEST_F(SettingsTest, TheDataFolderIsAFolder) {
  std::filesystem::create_directories(data / "v1.2");
  const std::pair<std::string, std::string> cases[] = {
      {"/data/Tracks/today.qrv", "/data/Tracks"},
      {"/data/Tracks.old/x", "/data/Tracks.old/x"},
      {"/data/Tracks", "/data/Tracks"},
      {(data / "v1.2").string(), (data / "v1.2").string()},
      {"", "/home/u/My Tracking Data"},
  };
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(profile().writeString("Data File Path", stored));
    EXPECT_EQ(loaded().dataFilePath, expected);
  }
}

// The recorder's port name is kept whole, however long (no 15-character field to cut it).
TEST_F(SettingsTest, ALongPortNameIsKeptWhole) {
  ViewerSettings s = loaded();
  s.port = "/dev/serial/by-id/usb-Quorix_Recorder-if00";
  ASSERT_TRUE(s.saveProfile(profile()));
  EXPECT_EQ(loaded().port, "/dev/serial/by-id/usb-Quorix_Recorder-if00");
}

// Only the rows marked for it are written back; floats as "%f", in the C locale whatever the
// user's locale, and read back the same under it.
TEST_F(SettingsTest, TheProfileWritesItsMarkedRowsWithPointDecimalsUnderAGermanLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_TRUE(profile().writeString("MAX SPEED", "120.5"));
  ASSERT_TRUE(profile().writeDword("DATA CUTTING", 1));
  ViewerSettings s = loaded();
  EXPECT_EQ(s.maxSpeed, 120.5);
  EXPECT_EQ(s.dataCutting, 1);
  s.minDistChange = 0.125;
  s.google = 9;
  ASSERT_TRUE(s.saveProfile(profile()));
  std::setlocale(LC_ALL, previous.c_str());
  QLocale::setDefault(QLocale::c());

  EXPECT_EQ(profile().readString("MAX SPEED"), "120.500000");
  EXPECT_EQ(profile().readString("MIN DIST CHANGE"), "0.125000");
  EXPECT_EQ(profile().readString("EXPORT SPEEDLIMIT"), "100.000000");
  EXPECT_EQ(profile().readDword("NMEA BAUD"), 9600u);
  EXPECT_EQ(profile().readString("5820 PORT"), "UNASSIGNED");
  // Read at start, never written: their stored values stay what the user put there.
  EXPECT_FALSE(profile().readDword("GOOGLE"));
  EXPECT_FALSE(profile().readDword("ETC"));
  EXPECT_EQ(profile().readDword("DATA CUTTING"), 1u);
}

// The frame's list: a value counts only when it is there and not empty; numbers keep their sign.
TEST_F(SettingsTest, EmptyFrameValuesKeepTheirDefaults) {
  ASSERT_TRUE(frameList().writeString("Activity Report Prefix", ""));
  ASSERT_TRUE(frameList().writeString("Memory Card Drive", ""));
  ASSERT_TRUE(frameList().writeDword("GMTOffset", static_cast<uint32_t>(-5)));
  ASSERT_TRUE(frameList().writeDword("DisplayUnit", 2));
  ASSERT_TRUE(frameList().writeString("DisplayUnit2", "not a value of the list"));
  const ViewerSettings s = loaded();
  EXPECT_EQ(s.activityReportPrefix, "Report");
  EXPECT_EQ(s.memoryCardDrive, "/media");
  EXPECT_EQ(s.gmtOffset, -5);
  EXPECT_EQ(s.displayUnit, 2);
}

// The map data path comes from the machine when the user has none, also on a first start (no user
// key at all), and is written to the user's list at exit; the user's own value wins.
TEST_F(SettingsTest, TheMachinesMapPathStandsInAndIsWrittenBack) {
  vtest::writeMachineText(kMachineKey, kMapDataPathValue, "/opt/maps/");
  ASSERT_FALSE(frameList().exists());
  ViewerSettings s = loaded();
  EXPECT_EQ(s.mapDataFilePath, "/opt/maps/");
  ASSERT_TRUE(s.saveFrameList(frameList()));
  EXPECT_EQ(frameList().readString(kMapDataPathValue), "/opt/maps/");

  ASSERT_TRUE(frameList().writeString(kMapDataPathValue, "/home/u/maps"));
  EXPECT_EQ(loaded().mapDataFilePath, "/home/u/maps");
  ASSERT_TRUE(frameList().writeString(kMapDataPathValue, ""));
  EXPECT_EQ(loaded().mapDataFilePath, "/opt/maps/");
}

// Every stored setting survives a restart.
TEST_F(SettingsTest, ARestartReadsBackWhatWasWritten) {
  ViewerSettings s = loaded();
  s.port = "COM7";
  s.nmeaBaud = 4800;
  s.erase = 0;
  s.exportAll = 0;
  s.exportSpeedLimit = 88.25;
  s.exportTimezone = 0;
  s.serial = 1;
  s.downloadSpeed = 3;
  s.disableFilter = 1;
  s.maxSpeed = 180;
  s.maxAlt = 3000;
  s.minAlt = -200;
  s.minSegment = 20;
  s.minAltChange = 30;
  s.minDistChange = 0.5;
  s.wholeDay = 0;
  s.downloadAction = 0;
  s.dataFilePath = "/srv/tracks";
  s.reportLink = 1;
  s.isFrameMaximized = 0;
  s.frameLeft = 12, s.frameTop = 34, s.frameWidth = 800, s.frameHeight = 600;
  s.mapDataFilePath = "/maps";
  s.activityReportPrefix = "Trip";
  s.gmtOffset = -7;
  s.ifUseComputerTime = 0;
  s.stopDuration = 1200;
  s.trackColor = 2;
  s.dataViewDlgX = 300;
  s.wirelessModemNumber = "555";
  s.ifStopBubble = 1;
  ASSERT_TRUE(s.saveProfile(profile()));
  ASSERT_TRUE(s.saveFrameList(frameList()));

  const ViewerSettings r = loaded();
  EXPECT_EQ(r.port, "COM7");
  EXPECT_EQ(r.nmeaBaud, 4800);
  EXPECT_EQ(r.erase, 0);
  EXPECT_EQ(r.exportAll, 0);
  EXPECT_EQ(r.exportSpeedLimit, 88.25);
  EXPECT_EQ(r.exportTimezone, 0);
  EXPECT_EQ(r.serial, 1);
  EXPECT_EQ(r.downloadSpeed, 3);
  EXPECT_EQ(r.disableFilter, 1);
  EXPECT_EQ(r.maxSpeed, 180);
  EXPECT_EQ(r.maxAlt, 3000);
  EXPECT_EQ(r.minAlt, -200);
  EXPECT_EQ(r.minSegment, 20);
  EXPECT_EQ(r.minAltChange, 30);
  EXPECT_EQ(r.minDistChange, 0.5);
  EXPECT_EQ(r.wholeDay, 0);
  EXPECT_EQ(r.downloadAction, 0);
  EXPECT_EQ(r.dataFilePath, "/srv/tracks");
  EXPECT_EQ(r.reportLink, 1);
  EXPECT_EQ(r.isFrameMaximized, 0);
  EXPECT_EQ(r.frameLeft, 12);
  EXPECT_EQ(r.frameTop, 34);
  EXPECT_EQ(r.frameWidth, 800);
  EXPECT_EQ(r.frameHeight, 600);
  EXPECT_EQ(r.mapDataFilePath, "/maps");
  EXPECT_EQ(r.activityReportPrefix, "Trip");
  EXPECT_EQ(r.gmtOffset, -7);
  EXPECT_EQ(r.ifUseComputerTime, 0);
  EXPECT_EQ(r.stopDuration, 1200);
  EXPECT_EQ(r.trackColor, 2);
  EXPECT_EQ(r.dataViewDlgX, 300);
  EXPECT_EQ(r.wirelessModemNumber, "555");
  EXPECT_EQ(r.ifStopBubble, 1);
}

// The recorder's views of the settings are the settings: what a dialog writes through its part is
// what the application holds, and the store's load settings are read from the same fields.
TEST_F(SettingsTest, TheRecordersViewsAreTheSameFields) {
  ViewerSettings s;
  recorder::RecorderSettings& recorderPart = s;
  recorderPart.port = "COM2";
  recorderPart.maxSpeed = 99;
  EXPECT_EQ(s.port, "COM2");
  recorder::ViewerStoreSettings store = s.storeSettings();
  EXPECT_EQ(store.maxSpeed, 99);
  store.stopDuration = 1500;
  store.gmtOffset = 3;
  s.setStoreSettings(store);
  EXPECT_EQ(s.stopDuration, 1500);
  EXPECT_EQ(s.gmtOffset, 3);
  recorder::GuiRecorderServices services(s);
  EXPECT_EQ(services.readStoreSettings().stopDuration, 1500);
  store.displayUnit = 0;
  services.writeStoreSettings(store);
  EXPECT_EQ(s.displayUnit, 0);
}

// A load takes the low-speed limit in the display unit it was typed in (10 typed in km/h is
// 10 km/h, not 10 mph), the zone it settles on goes back into "GMTOffset", and the stop duration.
TEST_F(SettingsTest, ALoadTakesTheLowSpeedLimitInTheDisplayUnit) {
  struct Case {
    int unit;
    double kmh;
  };
  for (const Case c : {Case{0, 10.0}, Case{1, 16.09344}, Case{2, 18.52}}) {
    SCOPED_TRACE(c.unit);
    ViewerSettings s;
    s.displayUnit = c.unit;
    s.ifDisplayLowSpeed = 0;
    s.speedDisplayLimit = 10;
    s.ifUseComputerTime = 0;
    s.gmtOffset = -6;
    s.stopDuration = 1200;
    recorder::CTrackApi store;
    recorder::applyLoadSettings(store, s);
    EXPECT_NEAR(store.LowSpeedLimitKmh(), c.kmh, 1e-4);
    EXPECT_EQ(store.ShowsLowSpeedPoints(), 0);
    EXPECT_EQ(store.GetTimeZone(), -6);
  }
  ViewerSettings s;
  s.ifUseComputerTime = 1;
  s.gmtOffset = 99;
  recorder::CTrackApi store;
  recorder::applyLoadSettings(store, s);
  EXPECT_EQ(s.gmtOffset, recorder::computerZoneHours());
}
