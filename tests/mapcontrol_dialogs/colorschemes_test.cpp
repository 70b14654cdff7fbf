// The colour-scheme table and "Cscm.bin": fixtures written by an independent struct script,
// malformed files, the built-in scheme, the table's operations and what several controls share.
#include "mapcontrol/control/dialogs/colorschemes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <filesystem>

#include "dialogtest.h"
#include "mapcontrol/engine/mapconfig.h"

using namespace mapcontrol;
using namespace dialogtest;

namespace {

// Each test starts with an empty configuration folder, so a scheme file is there only once
// install() or a save has put it there. writeFixtures() has to run before install(), which copies
// out of the folder it fills.
class SchemeTest : public DialogTest {
 protected:
  // Writes the fixtures into a folder of the test and returns what each should load.
  QJsonObject writeFixtures() {
    fixtures = temp.path().toStdString() + "/fixtures";
    // No exit code is asked for, so a script that fails also fails the test instead of leaving
    // fixtures half written.
    runProgram("python3", {CSCM_SCRIPT, "write", fixtures});
    QFile f(QString::fromStdString(fixtures + "/expect.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
  }
  void install(const std::string& fixture) {
    std::filesystem::copy_file(fixtures + "/" + fixture, schemeFile(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A new engine start: the next load reads the file again.
  void restartEngine() {
    // The folder is copied out before the stop and put back after the start, so schemeFile() names
    // the same file on both sides of a restart.
    const std::string dir = configDir();
    mapengine::engine().stop();
    mapengine::engine().start();
    mapengine::configState().ConfigDir = dir;
  }
  std::string fixtures;
};

// The built-in scheme as the Part lists it: shade numbers of state codes 1..71 and shades 1..24.
constexpr int kDefaultShadeOfState[72] = {
    0,  14, 1, 0, 2, 3, 3, 0, 7, 6, 2, 3, 2, 3, 0, 2, 3,  18, 2, 2, 15, 3, 2, 18, 5, 3, 6, 6, 7, 5, 10, 3, 4, 3, 6, 16,
    12, 3,  3, 14, 2, 2, 17, 6, 4, 6, 4, 2, 3, 6, 5, 4, 2, 4, 6, 3, 2, 18, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
// Counted from 0, so shade s is at [s - 1]. The state table above has a filler in slot 0 instead,
// and state code c indexes it directly.
constexpr uint32_t kDefaultShades[24] = {
    0xDADADA, 0xDCF1EC, 0xD6D6CB, 0xE2DEEF, 0xC5E9F1, 0xF5E9F4, 0xD1DAD5, 0xC0DCD6,
    0xE8E1DB, 0xD2D7DF, 0xE2E6DF, 0xC8D2DF, 0xCFCAD7, 0xDBE1E3, 0xD8CFCF, 0xC9E2E2,
    0xF1EEE7, 0xD5EAF4, 0xD8D2CF, 0xC78583, 0xC0B7B7, 0xF7BAFF, 0x000000, 0x000000};

TEST_F(SchemeTest, FixturesLoadOnlyTheWholeRecordsAtMostSixteen) {
  const QJsonObject expect = writeFixtures();
  // An unreadable expect.json gives an empty object, and the loop below would then pass without
  // checking a thing.
  ASSERT_GE(expect.size(), 10);
  for (auto it = expect.begin(); it != expect.end(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    // Without the restart the load would keep the table of the previous fixture, since a file is
    // read once per engine start.
    restartEngine();
    install(it.key().toStdString());
    LoadColorSchemes();
    const QJsonArray wanted = it.value().toObject()["schemes"].toArray();
    const ColorSchemeTable& t = colorSchemes();
    ASSERT_EQ(t.count, wanted.size());
    for (int i = 0; i < wanted.size(); ++i) {
      const QJsonObject w = wanted[i].toObject();
      // Entry 0 is the built-in scheme, so the first record of the file lands in entry 1.
      const ColorScheme& s = t.entries[size_t(i + 1)];
      EXPECT_EQ(s.name, w["name"].toString().toStdString());
      // Read as a double because a JSON int stops at 0x7FFFFFFF, while a double holds every 32-bit
      // unsigned value exactly.
      EXPECT_EQ(s.states[0], uint32_t(w["state1"].toDouble()));
      EXPECT_EQ(s.states[47], uint32_t(w["state48"].toDouble()));
      EXPECT_EQ(s.shades[0], uint32_t(w["shade1"].toDouble()));
      EXPECT_EQ(s.shades[23], uint32_t(w["shade24"].toDouble()));
      for (int r = 0; r < 5; ++r) EXPECT_EQ(s.reserved[size_t(r)], uint32_t(w["reserved"].toArray()[r].toDouble()));
    }
    // Nothing beyond the table: what is written back is what was read, in whole records.
    ASSERT_TRUE(SaveColorSchemes());
    const QJsonObject written = dumpSchemeFile(schemeFile());
    EXPECT_EQ(written["count"].toInt(), wanted.size());
    // A four-byte count and 421 bytes a record: two schemes make 4 + 842 = 846. A partial record
    // or a seventeenth one carried along would show here.
    EXPECT_EQ(written["size"].toInt(), 4 + 421 * wanted.size());
  }
}

TEST_F(SchemeTest, AFileOfTwoSchemesComesBackByteForByte) {
  writeFixtures();
  install("two.bin");
  const std::vector<uint8_t> original = fileBytes(schemeFile());
  ASSERT_EQ(original.size(), 846u);
  LoadColorSchemes();
  ASSERT_EQ(SchemeCount(), 2);
  EXPECT_EQ(colorSchemes().entries[2].reserved[3], 0xFFFFFFFFu) << "reserved words are carried";
  // With the installed copy gone, the bytes compared below can only come from the save.
  std::filesystem::remove(schemeFile());
  ASSERT_TRUE(SaveColorSchemes());
  EXPECT_EQ(fileBytes(schemeFile()), original);
}

TEST_F(SchemeTest, WithoutAFileTheFirstSaveWritesTheFourByteCount) {
  LoadColorSchemes();
  EXPECT_EQ(SchemeCount(), 0);
  ASSERT_TRUE(SaveColorSchemes());
  EXPECT_EQ(fileBytes(schemeFile()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(SchemeTest, TheBuiltInSchemeIsThePartsListAndChoosingItRestoresIt) {
  LoadColorSchemes();
  const ColorScheme& d = colorSchemes().entries[0];
  EXPECT_EQ(d.name, "");
  // States hold references to shades, not colours: code 1 is in states[0] and must read kShadeRef
  // | 14.
  for (int c = 1; c <= 71; ++c) EXPECT_EQ(d.states[size_t(c - 1)], kShadeRef | uint32_t(kDefaultShadeOfState[c])) << c;
  for (int s = 1; s <= 24; ++s) EXPECT_EQ(d.shades[size_t(s - 1)], kDefaultShades[s - 1]) << s;
  auto& live = mapengine::mapSettings();
  // Two palette entries come before the shades, so shade s lives in Palette[s + 1] and shade 1 in
  // Palette[2].
  EXPECT_EQ(live.Palette[0], 0x00CC99u);
  EXPECT_EQ(live.Palette[1], 0xE0BA96u);
  EXPECT_EQ(live.StateColors[71], 0u) << "code 72 is a plain black COLORREF";

  // Colours changed, a user scheme applied, then the default again.
  ASSERT_TRUE(AddScheme("MINE"));
  // StateColors[47] is state code 48, whose built-in shade is 3, so 5 is a visible change.
  live.StateColors[47] = kShadeRef | 5;
  // The index is a palette entry, not a shade number: entry 2 is shade 1.
  SetShadeColor(2, 0x123456);
  // The changed live colours must be captured before the default is applied, which overwrites
  // them; ApplyScheme(1) below brings them back from the table.
  CaptureScheme(1);
  ApplyScheme(-1);
  for (int c = 1; c <= 71; ++c)
    EXPECT_EQ(live.StateColors[size_t(c - 1)], kShadeRef | uint32_t(kDefaultShadeOfState[c]));
  for (int s = 1; s <= 24; ++s) EXPECT_EQ(live.Palette[size_t(s + 1)], kDefaultShades[s - 1]);
  ApplyScheme(1);
  EXPECT_EQ(live.StateColors[47], kShadeRef | 5);
  EXPECT_EQ(live.Palette[2], 0x123456u);
}

TEST_F(SchemeTest, TableOperationsKeepNamesOrderAndTheSixteenLimit) {
  LoadColorSchemes();
  ASSERT_TRUE(AddScheme("ABCDEFGHIJKLMNOPQRSTUVWXY"));
  // The name has 25 letters, and the first 20 are kept.
  EXPECT_EQ(colorSchemes().entries[1].name, "ABCDEFGHIJKLMNOPQRST");
  ASSERT_TRUE(AddScheme("SECOND"));
  ASSERT_TRUE(AddScheme("THIRD"));
  // Deleting from the middle closes the gap: THIRD moves from entry 3 to entry 2.
  DeleteScheme(2);
  ASSERT_EQ(SchemeCount(), 2);
  EXPECT_EQ(colorSchemes().entries[1].name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(colorSchemes().entries[2].name, "THIRD");
  // 0 is the built-in scheme and 3 is one past the last of the two user schemes.
  DeleteScheme(0);
  DeleteScheme(3);
  EXPECT_EQ(SchemeCount(), 2) << "only user schemes 1..count are deleted";
  while (SchemeCount() < 16) ASSERT_TRUE(AddScheme("X"));
  EXPECT_FALSE(AddScheme("SEVENTEEN"));
  EXPECT_EQ(SchemeCount(), 16);
  CaptureScheme(17);
  ApplyScheme(17);  // out of the table: nothing happens (and nothing is touched, under ASan)
}

TEST_F(SchemeTest, ShadeReferencesResolvePaletteRelativeAndOutOfRangeDrawsBlack) {
  LoadColorSchemes();
  SetShadeColor(6, 0x00ABCDEF);
  // The top byte 0x02 marks a palette-relative colour; the lower three bytes are those of the
  // palette entry.
  EXPECT_EQ(ResolveColorValue(kShadeRef | 5).value(), 0x02ABCDEFu) << "shade 5 is entry 6";
  EXPECT_EQ(ResolveColorValue(0x00112233).value(), 0x00112233u) << "a COLORREF draws as it is";
  EXPECT_EQ(ResolveColorValue(kShadeRef | 24).value(), 0x02000000u);
  // 25 is the first number past the last shade, and 0x07FFFFFF would index far outside the palette
  // if it were not checked.
  for (uint32_t bad : {25u, 99u, 0x07FFFFFFu}) {
    const platform::ColorRef c = ResolveColorValue(kShadeRef | bad);
    // Just the three channels are compared, so the top byte may be anything.
    EXPECT_EQ(c.red() + c.green() + c.blue(), 0) << bad;
  }
}

TEST_F(SchemeTest, TheFileIsReadOncePerEngineStartSoASecondControlKeepsUnsavedSchemes) {
  writeFixtures();
  install("two.bin");
  LoadColorSchemes();  // the first control's start-up load
  ASSERT_EQ(SchemeCount(), 2);
  ASSERT_TRUE(AddScheme("UNSAVED"));
  LoadColorSchemes();  // a second control (the viewer's hidden report control)
  // Reading the file again here would bring the count back to 2 and lose UNSAVED.
  EXPECT_EQ(SchemeCount(), 3);
  EXPECT_EQ(colorSchemes().entries[3].name, "UNSAVED");
  // A new engine start reads the file again.
  restartEngine();
  EXPECT_EQ(SchemeCount(), 0) << "the table goes with its engine";
  LoadColorSchemes();
  // UNSAVED was never written, so the file still gives its two schemes.
  EXPECT_EQ(SchemeCount(), 2);
}

TEST_F(SchemeTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  writeFixtures();
  install("two.bin");
  LoadColorSchemes();
  // A folder where the file should be cannot be replaced by the rename.
  const std::string blocked = temp.path().toStdString() + "/blocked/";
  std::filesystem::create_directories(blocked + "Cscm.bin/inside");
  // Switched after the load, so there are two schemes in the table to save when the target is
  // blocked.
  mapengine::configState().ConfigDir = blocked;
  EXPECT_FALSE(SaveColorSchemes());
  EXPECT_TRUE(std::filesystem::is_directory(blocked + "Cscm.bin/inside"));
}

}  // namespace
