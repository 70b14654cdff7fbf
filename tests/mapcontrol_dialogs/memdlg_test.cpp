// The memory warning with machines of any size, the host's 32-bit answer, and the map-blocks
// diagnostics: its row and FAT formatters, Purge, and the dialog over a small table.
#include "mapcontrol/control/dialogs/tmemdlg.h"

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/tgendlg.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/widgets/tbmpavi.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::kIdOk;

namespace {

// Checks the memory warning with invented machine sizes and the map-block diagnostics with a small
// file table. A memory test installs a size with machine(), then compares the full 64-bit result
// of CheckMemory with the capped 32-bit one of MemoryForHost. The map-block tests add three files,
// read the text rows built for them, and then look for the same values in the dialog. The size
// source, the settings and the file table are shared state, so they are set up before the call or
// dialog that reads them.
constexpr int64_t kMiB = 1048576;

// Replaces the source of the machine's memory size, so that a test does not depend on the computer
// it runs on.
class MemoryTest : public DialogTest {
 protected:
  // Clearing the source brings back the real reading; otherwise a later test would see the last
  // invented size.
  void TearDown() override {
    PhysicalMemorySource() = nullptr;
    DialogTest::TearDown();
  }
  // The size is captured by value, because the function is called long after this one has
  // returned.
  void machine(int64_t bytes) {
    PhysicalMemorySource() = [bytes] { return bytes; };
  }
};

TEST_F(MemoryTest, MemTotalIsReadInBytesAndAnythingElseIsZero) {
  // A "kB" figure is multiplied by 1024, and one without a unit is taken as bytes. The two huge
  // figures fail differently: the first does not fit in 64 bits at all, while the second does, but
  // overflows when multiplied by 1024. Both give 0, as do a missing line and a figure that is not
  // a number.
  struct Case {
    const char* text;
    int64_t bytes;
  } cases[] = {
      {"MemTotal:       16314720 kB\nMemFree:  1 kB\n", 16314720LL * 1024},
      {"MemFree: 5 kB\nMemTotal: 24576 kB", 24576LL * 1024},
      {"MemTotal: 2048\n", 2048},
      {"MemFree: 5 kB\n", 0},
      {"MemTotal: lots kB\n", 0},
      {"MemTotal: 99999999999999999999 kB\n", 0},
      {"MemTotal: 9223372036854775807 kB\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MemTotalOf(c.text), c.bytes) << c.text;
  EXPECT_GT(PhysicalMemorySize(), 16 * kMiB) << "this machine";
}

// Walks through the return values of CheckMemory: the machine's size, whether or not a warning was
// shown, and 0 once the user has chosen to ignore the matter. A caller therefore can't read 0 as a
// machine without memory.
TEST_F(MemoryTest, SmallMachinesAreWarnedOnceUnlessIgnored) {
  mapengine::MapSettings& s = mapengine::mapSettings();
  machine(16 * kMiB);
  EXPECT_EQ(CheckMemory(0), 16 * kMiB) << "a minimum of 0 never warns";
  answer<TMemdlg>(TMemdlg::IdAcknowledge, [](TMemdlg& d) {
    EXPECT_EQ(d.windowTitle(), "Warning!");
    EXPECT_EQ(d.size(), QSize(TMemdlg::kWidth, TMemdlg::kHeight));
    EXPECT_EQ(d.item(TMemdlg::IdValue).text(), "16 Mbytes");
    EXPECT_EQ(d.item(TMemdlg::IdIgnore).check(), 0);
    ASSERT_NE(d.animation(), nullptr);
    EXPECT_EQ(d.animation()->Curframe(), 50);
    EXPECT_FALSE(d.animation()->Enabled());
    widgettest::press(d.animation(), QPoint(5, 5));
    // animated() is shared by the whole class and names the animation now playing. It must be
    // empty again after the dialog, or it would point to a control that no longer exists.
    EXPECT_EQ(TBmpAVI::animated(), nullptr) << "only a press with Shift plays it";
    widgettest::press(d.animation(), QPoint(5, 5), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(TBmpAVI::animated(), d.animation());
  });
  // 16 MiB is below the minimum of 24 MiB, so the warning appears, but the result is still the
  // measured size.
  EXPECT_EQ(CheckMemory(24 * kMiB), 16 * kMiB);
  EXPECT_EQ(TBmpAVI::animated(), nullptr) << "the playback ends with the warning";
  EXPECT_FALSE(s.IgnoreMemory);

  answer<TMemdlg>(TMemdlg::IdAcknowledge, [](TMemdlg& d) {
    d.item(TMemdlg::IdIgnore).setCheck(1);
    // Ticking the box in code is followed by its command, as a real click would send it; the
    // choice is then kept in the settings beyond this dialog.
    d.command(TMemdlg::IdIgnore);
  });
  EXPECT_EQ(CheckMemory(24 * kMiB), 16 * kMiB);
  EXPECT_TRUE(s.IgnoreMemory);
  EXPECT_EQ(CheckMemory(24 * kMiB), 0) << "ignored: nothing shown";
  // The ignore flag is decided before the minimum: with 0 this call gave 16 MiB at the start of
  // the test and gives 0 now.
  EXPECT_EQ(CheckMemory(0), 0);
}

TEST_F(MemoryTest, LargeMachinesCompareInSixtyFourBitsAndTheHostGetsAtMostTwoGiB) {
  struct Case {
    int64_t machine;
    int32_t minimum;
    int32_t answer;
  } cases[] = {
      {5 * 1024 * kMiB, INT32_MAX, INT32_MAX},   // 5 GiB: 1 GiB in 32 bits, which warned
      {4 * 1024 * kMiB, 25165824, INT32_MAX},     // 4 GiB: 0 in 32 bits
      {3 * 1024 * kMiB, 0, INT32_MAX},
      {1536 * kMiB, 25165824, int32_t(1536 * kMiB)},
  };
  // The same machine is asked for twice. 3 GiB is 3221225472 bytes, above the 32-bit limit of
  // 2147483647, so the host gets the limit while CheckMemory returns the full number. 1536 MiB is
  // 1610612736 and passes unchanged.
  for (const Case& c : cases) {
    machine(c.machine);
    EXPECT_EQ(MemoryForHost(c.minimum), c.answer) << c.machine;
    EXPECT_EQ(CheckMemory(c.minimum), c.machine);
  }
  EXPECT_EQ(prompts->service().history().size(), 0u) << "no warning was shown";
}

// A leading Y decides on its own, even in "YA". For names beginning with M the type comes from the
// sixth and seventh characters: "M0A0B93" gives 93, a county file. "M0A0B9" ends one character too
// early, and 96 is not in the list, so both are "Other".
TEST(MapBlocks, TheFileTypeComesFromTheNameAndShortNamesAreOther) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"Y06001.AEF", "ST"}, {"YA", "ST"},          {"M0A0B93.AEF", "Cnty"}, {"M0A0B94", "Hydro"},
               {"M0A0B95", "State"}, {"M0A0B97", "Airpt"}, {"M0A0B98", "City"},     {"M0A0B99", "HwyNt"},
               {"M0A0B96", "Other"}, {"M0A0B9", "Other"},  {"AB", "Other"},         {"", "Other"}};
  for (const Case& c : cases) EXPECT_EQ(MapFileType(c.name), c.type) << c.name;
}

// A table of three files that differ in their flags: the first keeps those it was added with, the
// second is locked and always in view, the third is locked and marked for unload. Entries count
// from 1.
class MapBlocksTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    mapengine::MapFiles& files = mapengine::mapFiles();
    files.AddMapFile("Y06001.AEF");
    files.AddMapFile("M0A0B93.AEF");
    files.AddMapFile("HW");
    // Stops here if the table was not empty before, since the entry numbers below would then mean
    // other files.
    ASSERT_EQ(files.count(), 3);
    files.entry(2).flags = mapengine::MfLocked | mapengine::MfAlwaysInView;
    files.entry(3).flags = mapengine::MfUnload | mapengine::MfLocked;
    files.entry(3).extent = {100, 100, 200, 200};  // far from the view
  }
  // Splits a row at each colon and keeps empty fields, so n colons give n + 1 fields. A row
  // without a colon comes back whole as one field.
  static std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = row.find(':', start)) != std::string::npos; start = at + 1)
      out.push_back(row.substr(start, at - start));
    out.push_back(row.substr(start));
    return out;
  }
};

// Reads the rows, clears the flags and reads them again. The fifth field is "T" for a file that is
// locked, always in view or marked for unload, and the purge turns it to "F" only where no unload
// mark remains. The third file, placed far from the view, has no "+" after its name.
TEST_F(MapBlocksTest, FilesRowsAndPurgeKeepOnlyTheUnloadMark) {
  mapengine::MapFiles& files = mapengine::mapFiles();
  // Taken before the rows are built, to show that reading the diagnostics leaves the pool's
  // current tag as it was.
  const int32_t tag = mapengine::engine().pool.CurrentTag;
  struct Expect {
    std::string type, name, stat;
  } rows[] = {{"ST", "Y06001.AEF+", "F"}, {"Cnty", "M0A0B93.AEF+", "T"}, {"Other", "HW", "T"}};
  for (int i = 1; i <= 3; ++i) {
    const std::vector<std::string> f = fields(FilesRow(i));
    ASSERT_EQ(f.size(), 6u) << FilesRow(i);
    EXPECT_EQ(f[0], std::to_string(files.entry(i).tag));
    EXPECT_EQ(f[1], rows[i - 1].type);
    EXPECT_EQ(f[2], rows[i - 1].name);
    EXPECT_EQ(f[3], "1") << "its id table's page";
    EXPECT_EQ(f[4], rows[i - 1].stat);
    EXPECT_TRUE(f[5] == "Y" || f[5] == "N");
  }
  EXPECT_EQ(mapengine::engine().pool.CurrentTag, tag) << "looking moves no allocation";
  // Valid entries are 1 to 3, so the numbers just outside on either side give an empty row.
  EXPECT_EQ(FilesRow(0), "");
  EXPECT_EQ(FilesRow(4), "");
  // Every flag except the unload mark is dropped. Entry 2 goes to 0; entry 3 loses its lock but
  // keeps MfUnload, so a pending unload is not forgotten.
  PurgeMapFileFlags();
  EXPECT_EQ(files.entry(2).flags, 0) << "locked and always in view: cleared";
  EXPECT_EQ(fields(FilesRow(2))[4], "F");
  EXPECT_EQ(files.entry(3).flags, mapengine::MfUnload);
  EXPECT_EQ(fields(FilesRow(3))[4], "T") << "still marked for unload";
}

// highest() is the number of the last page and pages count from 0, so 2 means three pages, which
// just fill one row.
TEST_F(MapBlocksTest, FatLineAndRowsListEveryPageThreeToARow) {
  const mapengine::EmsPool& pool = mapengine::engine().pool;
  ASSERT_EQ(pool.highest(), 2) << "three files, a page each";
  const std::string line = FatLine();
  EXPECT_EQ(line.substr(0, 8), "Current:");
  EXPECT_NE(line.find(" LOG:"), std::string::npos);
  EXPECT_NE(line.find(" HIGH:2   "), std::string::npos) << line;
  EXPECT_NE(line.find(" Free Memory:" + std::to_string(pool.freeBytes())), std::string::npos);
  const std::vector<std::string> rows = FatRows();
  ASSERT_EQ(rows.size(), 1u);
  std::string expect;
  // Each cell is the page number, its tag and its fill in brackets, separated by tabs; the tab
  // after the last cell is part of the row as well.
  for (int n = 0; n < 3; ++n)
    expect += std::to_string(n) + ":\t" + std::to_string(pool.slot(n).tag) + "\t(" + std::to_string(pool.slot(n).fill) +
              ")\t";
  EXPECT_EQ(rows[0], expect);
  // A fourth page starts a second row.
  mapengine::mapFiles().AddMapFile("FOURTH");
  EXPECT_EQ(FatRows().size(), 2u);
}

// The paths and flags are set before the dialog opens, because it fills its controls from them.
// List rows count from 0 and table entries from 1, so row 1 is the second file. Columns 2 and 4
// match the name and status fields of FilesRow.
TEST_F(MapBlocksTest, TheDialogShowsTheTablesAndPurgesOnRequest) {
  mapengine::mapSettings().Path_data3 = "/maps/search/";
  mapengine::mapSettings().Shadows = true;
  answer<TGendlg>(kIdOk, [](TGendlg& d) {
    EXPECT_EQ(d.windowTitle(), "Map Blocks");
    EXPECT_EQ(d.item(TGendlg::IdFolder).text(), "/maps/search");
    platform::DialogItem list = d.item(TGendlg::IdFiles);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(1, 2), "M0A0B93.AEF+");
    EXPECT_EQ(list.itemText(1, 4), "T");
    // The status in row 1 goes from "T" to "F" while the dialog is open, so the purge also
    // refreshes the list.
    d.command(TGendlg::IdPurge);
    EXPECT_EQ(d.item(TGendlg::IdFiles).itemText(1, 4), "F");
    EXPECT_EQ(d.item(TGendlg::IdFat).count(), 1);
    EXPECT_TRUE(d.item(TGendlg::IdTotalMem).text().startsWith("Total Mem:"));
    EXPECT_EQ(d.item(TGendlg::IdShadow).check(), 1);
    d.item(TGendlg::IdShadow).setCheck(0);
    d.command(TGendlg::IdShadow);
    EXPECT_EQ(d.item(TGendlg::IdUpper).text(), "Upper:4.000");
    EXPECT_EQ(d.item(TGendlg::IdLower).text(), "Lower:0.100");
    EXPECT_EQ(d.item(TGendlg::IdRatio).text(), "Ratio:12");
    EXPECT_EQ(d.item(TGendlg::IdShields).check(), 1);
    EXPECT_EQ(d.item(TGendlg::IdAllVisible).check(), 0);
    d.item(TGendlg::IdAllVisible).setCheck(1);
    d.command(TGendlg::IdAllVisible);
    // Pending paints are let through before the picture is taken. Otherwise a late first paint
    // could pass for the change that the slider is meant to cause.
    widgettest::pumpFor(20);
    const QImage before = d.compass()->surfaceImage().copy();
    d.item(TGendlg::IdAngle).setPos(90);
    d.command(TGendlg::IdAngle, platform::Notify::Scrolled);
    EXPECT_EQ(d.compass()->angle(), 90);
    EXPECT_TRUE(widgettest::pumpUntil([&] { return d.compass()->surfaceImage() != before; }, 3000))
        << "the strip shows the new heading";
  });
  EXPECT_EQ(ShowMapBlocksDialog(host), kIdOk);
  EXPECT_FALSE(mapengine::mapSettings().Shadows);
  EXPECT_TRUE(mapengine::renderer().settings.AllClasses);
}

// The strip spreads the full circle over its width, so 320 pixels give 40 for each 45 degrees: NE
// stands at x = 40 and E at x = 80. The grey samples keep clear of both lines. In a height of 40
// the halves meet at 20, so y = 5 lies on the upper line at E and y = 35 on the lower one at NE.
TEST(MapBlocks, TheCompassStripRunsDarkLightDarkWithTheLettersOnTop) {
  const platform::Bitmap strip = CompassStrip(320, 40);
  EXPECT_EQ(strip.pixel(20, 30), platform::ColorRef(0x000000)) << "first eighth";
  EXPECT_EQ(strip.pixel(140, 30), platform::ColorRef(0xB8B8B8));
  EXPECT_EQ(strip.pixel(165, 30), platform::ColorRef(0xC0C0C0));
  EXPECT_EQ(strip.pixel(300, 30), platform::ColorRef(0x3F3F3F));
  EXPECT_EQ(strip.pixel(80, 5), platform::colors::white) << "the line from half height to the top at E";
  EXPECT_EQ(strip.pixel(40, 35), platform::colors::white) << "the line from half height down at NE";
}

}  // namespace
