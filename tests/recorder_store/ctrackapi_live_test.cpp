// The live array: growth, ordering, tags and the live-start fields; the fixed plot area.
#include <gtest/gtest.h>

#include "recorder/ctrackapi.h"
#include "testrecords.h"

using namespace recorder;

namespace {

TrackPointRecord livePoint(int i, int day = 9) {
  TrackPointRecord r;
  r.time = 120000 + (i % 60) + (i / 60 % 60) * 100;
  r.latitude = 41.0 + i * 1e-6;
  r.longitude = -87.0;
  r.year = 7;
  r.month = 3;
  r.day = static_cast<int8_t>(day);
  return r;
}

}  // namespace

TEST(TrackStoreLive, GrowsByDoublingAndKeepsEveryPoint) {
  CTrackApi api;
  api.SetArea(1, -86, 40, -88, 42);
  EXPECT_EQ(api.GetLiveCapacity(), 4096);
  std::vector<int> capacities;
  for (int i = 0; i < 300000; ++i) {
    ASSERT_EQ(api.AddLivePoint(livePoint(i), i * 3, 0), i);
    if (capacities.empty() || capacities.back() != api.GetLiveCapacity()) capacities.push_back(api.GetLiveCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288}));
  EXPECT_EQ(api.GetPointCount(1), 300000);
  EXPECT_EQ(api.GetLiveTag(4096), 4096 * 3);
  EXPECT_EQ(api.GetLiveTag(-5), 299999 * 3);
  EXPECT_DOUBLE_EQ(api.GetLatitude(1, 4095), 41.0 + 4095 * 1e-6);
  EXPECT_DOUBLE_EQ(api.GetPlotY(1, 4096), (41.0 + 4096 * 1e-6 - 40) / 2);
  EXPECT_DOUBLE_EQ(api.GetPlotX(1, -1), 0.5);
  EXPECT_EQ(api.GetLiveTag(300000), -1);
}

TEST(TrackStoreLive, KeepOrderedInsertsByDateAndTime) {
  CTrackApi api;
  api.ResetLivePoints();
  api.AddLivePoint(livePoint(10), 1, 1);
  api.AddLivePoint(livePoint(20), 2, 1);
  EXPECT_EQ(api.AddLivePoint(livePoint(15), 3, 1), 1);
  EXPECT_EQ(api.AddLivePoint(livePoint(30), 4, 1), 3);
  EXPECT_EQ(api.AddLivePoint(livePoint(5, 8), 5, 1), 0);  // an earlier day goes first
  TrackPointRecord flagged = livePoint(1);
  flagged.status = 1;
  EXPECT_EQ(api.AddLivePoint(flagged, 6, 1), 5);  // a nonzero status keeps its place
  EXPECT_EQ(api.AddLivePoint(livePoint(1), 7, 0), 6);
  const int tags[] = {5, 1, 3, 2, 4, 6, 7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(api.GetLiveTag(i), tags[i]) << i;
  EXPECT_EQ(api.CompareWithLastLivePoint(0), 1);
  EXPECT_EQ(api.CompareWithLastLivePoint(4), -1);
  EXPECT_EQ(api.CompareWithLastLivePoint(6), 0);
  EXPECT_EQ(api.GetLivePointStatus(5), 1);
  EXPECT_EQ(api.GetLivePointStatus(2048), (2 << 16) | 0xFFFF);
}

TEST(TrackStoreLive, LiveStartFieldsAndNoneValues) {
  CTrackApi api;
  EXPECT_EQ(api.GetLiveStartDay(), 0xFFFF);
  EXPECT_EQ(api.GetLiveStartHour(), 0xFFFF);
  EXPECT_EQ(api.HasLivePoints(), 0);
  EXPECT_EQ(api.GetRecords(1), nullptr);
  // The first point after FreeAll makes the live array.
  TrackPointRecord r = livePoint(0);
  r.time = 134512;
  EXPECT_EQ(api.AddLivePoint(r, 0, 0), 0);
  EXPECT_EQ(api.GetLiveStartDay(), 9);
  EXPECT_EQ(api.GetLiveStartHour(), 13);
  EXPECT_EQ(api.GetLiveStartMinute(), 45);
  EXPECT_EQ(api.GetLiveStartSecond(), 12);
  TrackPointRecord copy;
  EXPECT_EQ(api.CopyRecord(&copy, 1, -1), 1);
  EXPECT_EQ(copy.time, 134512);
  EXPECT_EQ(api.GetHour(1, -1, 0), 13);
  api.FreeAll();
  EXPECT_EQ(api.GetLiveStartSecond(), 0xFFFF);
}

TEST(TrackStoreLive, AreaFixedFromOutside) {
  CTrackApi api;
  api.SetArea(1, -86, 40, -88, 42);
  int i = -1;
  EXPECT_EQ(api.GetEastBound(&i), -86);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(api.GetNorthBound(&i), 42);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(api.GetWestEdge(), -88);
  api.AddLivePoint(livePoint(0), 0, 0);
  api.SetAreaAndReplot(-86.5, 40.5, -87.5, 41.5);
  EXPECT_DOUBLE_EQ(api.GetPlotX(1, 0), 0.5);
  EXPECT_DOUBLE_EQ(api.GetPlotY(1, 0), 0.5);
  api.SetArea(0, 1, 1, 1, 1);  // flag 0: nothing else changes
  EXPECT_EQ(api.GetPointCount(1), 1);
  api.SetAreaAndReplot(-80, 30, -90, 50);  // no longer fixed: ignored
  EXPECT_EQ(api.GetEastBound(nullptr), -86.5);
}
