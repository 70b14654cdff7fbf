// What the viewer relies on of the track store: its none values for missing points and an empty
// store, its messages, and the area's sides, which the store takes east, south, west, north while
// the viewer thinks west, north, east, south.
#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/cutility.h"
#include "tests/viewer/viewertest.h"

using namespace recorder;

TEST(StoreContract, AnEmptyStoreAnswersWithItsNoneValues) {
  ConsoleRecorderServices services(true);
  CTrackApi store(TrackApiVariant::Viewer, &services);
  EXPECT_EQ(store.GetPointCount(0), 0);
  EXPECT_EQ(store.GetPointCount(1), 0);
  EXPECT_FALSE(store.HasStoredPoints());
  EXPECT_FALSE(store.HasLivePoints());
  EXPECT_EQ(store.GetRecords(0), nullptr);
  EXPECT_NE(store.IsValid(), 0);
  TrackPointRecord r;
  EXPECT_EQ(store.CopyRecord(&r, 0, 0), 0);
  for (int live : {0, 1}) {
    for (int index : {0, 5, -1}) {
      SCOPED_TRACE(std::to_string(live) + "/" + std::to_string(index));
      EXPECT_EQ(store.GetLatitude(live, index), -1000);
      EXPECT_EQ(store.GetLongitude(live, index), -1000);
      EXPECT_EQ(store.GetSpeed(live, index, 0), -1);
      EXPECT_EQ(store.GetCourse(live, index, 0), -1);
      EXPECT_EQ(store.GetAltitude(live, index, 1), -5000);
      EXPECT_EQ(store.GetAnalogValue(live, index, 0), -1);
      int64_t t = 77;
      EXPECT_EQ(store.GetPointTime(live, index, &t, 0), 0);
      EXPECT_EQ(store.GetYear(live, index, 0), 0);
      EXPECT_EQ(store.GetHour(live, index, 0), 0);
      std::string text = "kept";
      EXPECT_EQ(store.FormatTime(live, index, text, 1, 0), 0);
      EXPECT_EQ(text, "kept");  // untouched
      EXPECT_EQ(store.FormatDate(live, index, text, 0), 0);
      EXPECT_EQ(text, "");
      EXPECT_EQ(store.FormatLatitude(live, index, text, 0), 0);
      EXPECT_EQ(text, "");
    }
  }
  EXPECT_EQ(store.GetPlotX(1, -1), -1);
  EXPECT_EQ(store.GetPlotY(1, 3), -1);
  // The live start fields are 16-bit values in an int: "no day" is the pattern of -1, read as such.
  EXPECT_EQ(static_cast<int16_t>(store.GetLiveStartDay()), -1);
  EXPECT_EQ(static_cast<int16_t>(store.GetLiveStartHour()), -1);
  EXPECT_TRUE(store.GetDayList().empty());
  EXPECT_EQ(store.GetStopCount(), 0);
}

TEST(StoreContract, OutOfRangeChannelsAndAFileThatCannotBeOpened) {
  const std::filesystem::path dir = vtest::freshFolder("StoreContract");
  ConsoleRecorderServices services(true);
  CTrackApi store(TrackApiVariant::Viewer, &services);
  const std::filesystem::path file = vtest::writeTrack(dir / "t.qrv", vtest::cityTrack(50));
  ASSERT_GT(store.LoadFile(file.string(), 1), 0);
  EXPECT_EQ(store.GetAnalogValue(0, 0, 8), -1);
  EXPECT_EQ(store.GetAnalogValue(0, 0, -1), -1);
  EXPECT_EQ(store.GetSpeed(0, 0, 3), -1);

  EXPECT_EQ(store.LoadFile((dir / "missing.qrv").string()), -1);
  ASSERT_FALSE(services.messages().empty());
  EXPECT_EQ(services.messages().back(), "Having problem open file " + (dir / "missing.qrv").string());
  EXPECT_EQ(store.GetPointCount(0), 0);

  // The file's first and last times: nothing for a file shorter than two records, the time untouched.
  ASSERT_TRUE(platform::writeFileAtomic(dir / "short.qrv", std::string(127, '\0')));
  int64_t t = 42;
  EXPECT_EQ(store.GetFileStartTime((dir / "short.qrv").string(), &t, 0), 0);
  EXPECT_EQ(store.GetFileEndTime((dir / "short.qrv").string(), &t, 0), 0);
  EXPECT_EQ(t, 42);
  EXPECT_NE(store.GetFileStartTime(file.string(), &t, 0), 0);
}

// With its sides named, an area lands where it belongs: its west is the store's west bound.
TEST(StoreContract, AnAreaIsGivenWithItsSidesNamed) {
  CTrackApi store;
  store.SetArea(1, GeoArea{.west = -122.5, .north = 38.25, .east = -121.5, .south = 37.75});
  int i = 0;
  EXPECT_EQ(store.GetWestBound(&i), -122.5);
  EXPECT_EQ(store.GetNorthBound(&i), 38.25);
  EXPECT_EQ(store.GetEastBound(&i), -121.5);
  EXPECT_EQ(store.GetSouthBound(&i), 37.75);
  store.SetAreaAndReplot(GeoArea{.west = -100, .north = 45, .east = -90, .south = 40});
  EXPECT_EQ(store.GetWestBound(&i), -100);
  EXPECT_EQ(store.GetSouthBound(&i), 40);
  // The track colours the viewer draws with (0x00BBGGRR).
  EXPECT_EQ(CUtility::ColorFromIndex(1), 0xFF0000u);
}
