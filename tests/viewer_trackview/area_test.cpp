// Area files: what the reader takes and what it ignores, the exact bytes Set Area writes, a Set
// Area that cannot write saying so, and area and point files that hold nothing usable opening the
// map as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gui/frame/childframe.h"
#include "recorder/dialogs/areafile.h"
#include "tests/viewer_trackview/trackviewapp.h"
#include "viewer/viewerresources.h"

using namespace tvtest;
using namespace tvfix;
using platform::PromptAnswer;

namespace {

// An area file laid out by hand: int32 -1 (or `first`), four letters, four little-endian doubles.
std::vector<uint8_t> areaBytes(double west, double north, double east, double south, int32_t first = -1,
                               const char* letters = "AREA") {
  std::vector<uint8_t> out(40);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(static_cast<uint32_t>(first) >> (8 * i));
  std::memcpy(out.data() + 4, letters, 4);
  const double v[4] = {west, north, east, south};
  for (int k = 0; k < 4; ++k) {
    uint64_t bits;
    std::memcpy(&bits, &v[k], 8);
    for (int i = 0; i < 8; ++i) out[8 + 8 * k + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  return out;
}

}  // namespace

TEST(AreaFiles, TheReaderTakesOnlyAnExtentAMapCanShow) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
  };
  std::vector<uint8_t> longer = areaBytes(-122.5, 38.25, -121.5, 37.75);
  longer.insert(longer.end(), {1, 2, 3});
  std::vector<uint8_t> shortFile = areaBytes(-122.5, 38.25, -121.5, 37.75);
  shortFile.pop_back();
  const Case cases[] = {
      {"valid", areaBytes(-122.5, 38.25, -121.5, 37.75), true},
      {"the whole globe", areaBytes(-180, 90, 180, -90), true},
      {"bytes after the 40th", longer, true},
      {"first int 0", areaBytes(-122.5, 38.25, -121.5, 37.75, 0), false},
      {"wrong magic", areaBytes(-122.5, 38.25, -121.5, 37.75, -1, "AREB"), false},
      {"lower-case magic", areaBytes(-122.5, 38.25, -121.5, 37.75, -1, "area"), false},
      {"short", shortFile, false},
      {"empty", {}, false},
      {"NaN west", areaBytes(nan, 38.25, -121.5, 37.75), false},
      {"infinite south", areaBytes(-122.5, 38.25, -121.5, -inf), false},
      {"west beyond 180", areaBytes(-181, 38.25, -121.5, 37.75), false},
      {"north beyond 90", areaBytes(-122.5, 90.5, -121.5, 37.75), false},
      {"east of west inverted", areaBytes(-121.5, 38.25, -122.5, 37.75), false},
      {"south above north", areaBytes(-122.5, 37.75, -121.5, 38.25), false},
      {"empty extent", areaBytes(-122.5, 38.25, -122.5, 37.75), false},
  };
  for (const Case& c : cases) {
    const auto got = recorder::parseAreaFile(c.bytes);
    EXPECT_EQ(got.has_value(), c.taken) << c.what;
    if (got && c.taken) {
      const auto back = recorder::areaFileBytes(*got);
      EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()),
                std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + 40))
          << c.what;
    }
  }
  const auto valid = recorder::parseAreaFile(areaBytes(-122.5, 38.25, -121.5, 37.75));
  ASSERT_TRUE(valid);
  EXPECT_EQ(valid->west, -122.5);
  EXPECT_EQ(valid->north, 38.25);
  EXPECT_EQ(valid->east, -121.5);
  EXPECT_EQ(valid->south, 37.75);

  // The reader reads only the first 40 bytes of a file; a missing file is no area.
  const auto dir = scratch("area-reader");
  writeBytes(dir / "long.are", longer);
  EXPECT_TRUE(recorder::readAreaFile(dir / "long.are"));
  EXPECT_FALSE(recorder::readAreaFile(dir / "missing.are"));
}

namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[3];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02x", v);
    out += b;
  }
  return out;
}

class AreaView : public TrackViewApp {};

}  // namespace

// Set Area stores the map's extent as it stands, byte for byte; a place it cannot write is told
// and leaves nothing behind.
TEST_F(AreaView, SetAreaWritesTheExtentAndSaysWhenItCannot) {
  ASSERT_TRUE(start());
  const auto path = data / "trip.qrv";
  writeRecords(path, records(everyBubbleTrip()));
  viewer::CNimbrelView* view = open(path);
  ASSERT_NE(view, nullptr);
  // Corners that are exact in binary, so the bytes below are known without the code.
  ASSERT_TRUE(view->vexel().ZoomWindow(-122.5, 38.25, -121.5, 37.75));
  settle();

  const auto area = data / "Area" / "home.are";
  queue(PromptAnswer::file(QString::fromStdString(area.string())));
  frame().routeCommand(viewer::cmd::kSetArea);
  EXPECT_EQ(platform::PromptService::instance().history().back().text, "Save As");
  EXPECT_EQ(hex(readBytes(area)),
            "ffffffff41524541"
            "0000000000a05ec0"    // -122.5
            "0000000000204340"    // 38.25
            "0000000000605ec0"    // -121.5
            "0000000000e04240");  // 37.75

  // A place no file can be made (its folder is a file): said, and nothing written.
  queue(PromptAnswer::file(QString::fromStdString((path / "x.are").string())));
  queue(PromptAnswer::messageButton(platform::kIdOk, "could not be stored"));
  frame().routeCommand(viewer::cmd::kSetArea);
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
  EXPECT_EQ(readBytes(path), [] {
    std::vector<uint8_t> b;
    for (const auto& r : records(everyBubbleTrip())) {
      const auto* p = reinterpret_cast<const uint8_t*>(&r);
      b.insert(b.end(), p, p + sizeof r);
    }
    return b;
  }());
}

// An area document shows its extent; area files the reader ignores and a point file without a
// usable point open the map as it was, without a track.
TEST_F(AreaView, UnusableFilesLeaveTheMapAsItWas) {
  ASSERT_TRUE(start());
  const auto good = data / "good.are";
  writeBytes(good, areaBytes(-121.75, 37.875, -121.625, 37.75));
  viewer::CNimbrelView* first = open(good);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetDocument()->store().GetPointCount(0), 0);
  EXPECT_EQ(*first->vexel().GetLonLeft(), -121.75);
  EXPECT_EQ(*first->vexel().GetLatTop(), 37.875);
  EXPECT_EQ(*first->vexel().GetLonRight(), -121.625);
  EXPECT_EQ(*first->vexel().GetLatBottom(), 37.75);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> garbage(64 * 3);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  const Case cases[] = {
      {"nan.are", areaBytes(std::nan(""), 37.875, -121.625, 37.75), "holds neither track points nor a map area"},
      {"inverted.are", areaBytes(-121.625, 37.875, -121.75, 37.75), "holds neither track points nor a map area"},
      {"zero.are", areaBytes(-121.7, 37.8, -121.6, 37.7, 0), "holds neither track points nor a map area"},
      {"garbage.qrv", garbage, "passes the filters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each from the map of the good area.
    frame().activate(first->frame());
    ASSERT_TRUE(vtest::pumpUntil([&] { return first->extentApplied() && *first->vexel().GetLonLeft() == -121.75; }));
    writeBytes(data / c.name, c.bytes);
    queue(PromptAnswer::messageButton(platform::kIdOk, c.message));
    viewer::CNimbrelView* view = open(data / c.name);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
    EXPECT_FALSE(view->GetDocument()->area());
    EXPECT_FALSE(view->GetDocument()->store().HasStoredPoints());
    EXPECT_EQ(*view->vexel().GetLonLeft(), -121.75);
    EXPECT_EQ(*view->vexel().GetLatBottom(), 37.75);
    EXPECT_EQ(*view->vexel().GetLonRight(), -121.625);
  }
}

// Closing a window that is not the one the map shows (the map's view is shared by the windows)
// stores that window's own area in "Last.are", not the other window's.
TEST_F(AreaView, ClosingAWindowBehindAnotherStoresItsOwnArea) {
  ASSERT_TRUE(start());
  const auto a = data / "a.are", b = data / "b.are";
  writeBytes(a, areaBytes(-122.5, 38.25, -121.5, 37.75));
  writeBytes(b, areaBytes(-100.5, 40.25, -99.5, 39.75));
  viewer::CNimbrelView* va = open(a);
  ASSERT_NE(va, nullptr);
  viewer::CNimbrelView* vb = open(b);
  ASSERT_NE(vb, nullptr);
  settle();
  ASSERT_DOUBLE_EQ(*vb->vexel().GetLonLeft(), -100.5) << "the map shows the second window's area";
  const auto last = app->realTimeAreaPath();
  std::filesystem::remove(last);
  ASSERT_TRUE(va->frame()->requestClose());
  settle();
  EXPECT_EQ(hex(readBytes(last)), hex(areaBytes(-122.5, 38.25, -121.5, 37.75)));
}
