// The Play page: a file chosen with "..." is loaded at once, a typed name only at Play; the
// Google Earth button follows the name's length and hands Google Earth the recording.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "companion/ccontrolpage1.h"
#include "companion/ctrackingsheet.h"
#include "companionharness.h"
#include "companion/companionsettings.h"
#include "platform/core/clock.h"
#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"

using namespace companion;
using platform::PromptAnswer;
using platform::PromptService;

namespace {

// ADD_FAILURE is non-fatal: the text handed over by the prompts object marks the test as failed
// and the test runs on.
auto failTest = [](const std::string& t) { ADD_FAILURE() << t; };

// Both recordings are written anew before each test. Their point counts differ, 90 and 40, so
// GetPointCount alone tells which of the two the store holds.
class PlayPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comptest::guiApp();
    comptest::clearSettings();
    PromptService::instance().clearHistory();
    file = comptest::writeDrive("play.dat", "2007-06-15T12:00:00", 90, 3600);
    other = comptest::writeDrive("other.dat", "2007-06-16T08:00:00", 40, 3600);
  }
  std::string file, other;
  // No replay timer fires while a test looks.
  platform::ScopedTimeScale slow{100.0};
};

}  // namespace

TEST_F(PlayPageTest, BrowseLoadsAtOnceATypedNameAtPlay) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  // The fixture maps no serial port, so the replay started by OnPlay below has to do without a
  // feed.
  sheet.settings.feedPort = "UNASSIGNED";
  comptest::runSheet(
      sheet,
      [this](CTrackingSheet& s) {
        CControlPage1& page = s.playPage;
        // The lambda returns by value, yet setText through its result reaches the page: what it
        // returns acts as a handle to the control, not as a detached copy.
        auto item = [&page](int id) { return page.item(id); };
        EXPECT_FALSE(item(CControlPage1::kIdSpeed).isEnabled());
        EXPECT_FALSE(s.button(kIdPlay).isEnabled());

        // The answers given at the end of runSheet are used in order: this Browse takes the file,
        // the next one the cancellation. Another prompt in between would shift them.
        page.command(CControlPage1::kIdBrowse);
        EXPECT_EQ(page.fileName(), file);
        EXPECT_EQ(s.store().GetPointCount(0), 90);
        EXPECT_EQ(s.store().GetFilePath(), file);
        EXPECT_EQ(page.loadedFlag, 1);
        // Positions count from 0, so 90 points give 0 to 89, and the 40 points loaded later give 0
        // to 39.
        EXPECT_EQ(item(CControlPage1::kIdPosition).rangeHigh(), 89);
        EXPECT_EQ(item(CControlPage1::kIdSpeed).rangeLow(), 1);
        EXPECT_EQ(item(CControlPage1::kIdSpeed).rangeHigh(), 24);
        EXPECT_EQ(item(CControlPage1::kIdPositionText).text(), "0");
        for (int id : {CControlPage1::kIdSpeed, CControlPage1::kIdPosition, CControlPage1::kIdGoogleEarth})
          EXPECT_TRUE(item(id).isEnabled()) << id;
        EXPECT_TRUE(s.button(kIdPlay).isEnabled());
        const auto history = PromptService::instance().history();
        // back() on an empty history is undefined, hence the fatal check. It leaves only the
        // lambda, not the whole test.
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().kind, platform::PromptKind::File);

        // A cancelled choice changes nothing but the loaded flag.
        page.command(CControlPage1::kIdBrowse);
        EXPECT_EQ(page.fileName(), file);
        // loadedFlag falls to 0 while the store still holds its 90 points, so the flag can't be
        // read as "the store is empty".
        EXPECT_EQ(page.loadedFlag, 0);
        EXPECT_EQ(s.store().GetPointCount(0), 90);

        // A typed name waits for Play.
        item(CControlPage1::kIdFileName).setText(QString::fromStdString(other));
        // Changing the text only raises reloadFlag. OnPlay then loads the named file, clears this
        // flag and sets loadedFlag.
        EXPECT_EQ(page.reloadFlag, 1);
        EXPECT_EQ(page.loadedFlag, 0);
        EXPECT_EQ(s.store().GetPointCount(0), 90);
        s.OnPlay();
        EXPECT_EQ(s.store().GetPointCount(0), 40);
        EXPECT_EQ(page.loadedFlag, 1);
        EXPECT_EQ(page.reloadFlag, 0);
        EXPECT_EQ(item(CControlPage1::kIdPosition).rangeHigh(), 39);
        s.StopPlayback();
      },
      {PromptAnswer::file(QString::fromStdString(file)), PromptAnswer::fileCancelled()});
}

TEST_F(PlayPageTest, GoogleEarthButtonFollowsTheNameLength) {
  platform::ScopedTestPrompts prompts(failTest);
  CTrackingSheet sheet("Meridane");
  comptest::runSheet(sheet, [](CTrackingSheet& s) {
    auto ge = s.playPage.item(CControlPage1::kIdGoogleEarth);
    // Leaving the page and coming back runs its check on being shown, here with no name typed yet.
    s.setActivePage(1);
    s.setActivePage(0);
    EXPECT_FALSE(ge.isEnabled());
    s.playPage.item(CControlPage1::kIdFileName).setText("ab");
    EXPECT_FALSE(ge.isEnabled());
    EXPECT_FALSE(s.button(kIdPlay).isEnabled());
    s.playPage.item(CControlPage1::kIdFileName).setText("abc");  // more than 2 characters
    EXPECT_TRUE(ge.isEnabled());
    EXPECT_TRUE(s.button(kIdPlay).isEnabled());
    s.playPage.item(CControlPage1::kIdFileName).setText("");  // shortening greys nothing
    EXPECT_TRUE(ge.isEnabled());
    // Puts three characters back, so that the last check tests the limit itself and not an empty
    // name. "abc" passes the typing rule (3 is more than 2) but fails the one applied when the
    // page is shown.
    s.playPage.item(CControlPage1::kIdFileName).setText("abc");
    s.setActivePage(1);
    s.setActivePage(0);  // shown again: 3 or fewer characters grey it
    EXPECT_FALSE(ge.isEnabled());
  });
}

// The Google Earth button writes the recording into the program's private KML folder and starts
// the stored Google Earth with that file's path; the page's end deletes that file and nothing
// else, neither a stranger's file beside it nor any "*.kml" in the temporary folder.
TEST_F(PlayPageTest, GoogleEarthGetsTheTrackAndOnlyOurFilesGo) {
  platform::ScopedTestPrompts prompts(failTest);
  comptest::LaunchRecorder launches(true);
  const std::filesystem::path earth = comptest::scratch("google-earth");
  std::ofstream(earth) << "#!/bin/sh\n";
  // A file made by ofstream has no execute permission, which a program to be started needs.
  std::filesystem::permissions(earth, std::filesystem::perms::owner_all);
  platform::Settings::currentUser(kProfileKey).writeString("GOOGLEEARTH.EXE", earth.string());
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. The process id keeps parallel runs from sharing
  // the file.
  const std::filesystem::path foreignTmp =
      std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("foreign-" + std::to_string(::getpid()) + ".kml");
  std::ofstream(foreignTmp) << "<kml/>";
  // Declared outside the block because the paths are checked after the sheet, and its page with
  // it, has been destroyed at the closing brace.
  std::filesystem::path written, stranger;
  {
    CTrackingSheet sheet("Meridane");
    comptest::runSheet(sheet, [&](CTrackingSheet& s) {
      s.playPage.command(CControlPage1::kIdBrowse);
      s.playPage.command(CControlPage1::kIdGoogleEarth);
      // Events are pumped until a launch is recorded; front() below needs at least one line.
      ASSERT_TRUE(comptest::pumpUntil([&] { return !launches.lines().empty(); }, 20000));
      const std::string line = launches.lines().front();
      const std::string head = "google-earth " + earth.string() + " ";
      // The line must begin with the whole head before its length is cut off, which leaves just
      // the KML path.
      ASSERT_EQ(line.substr(0, head.size()), head) << line;
      written = line.substr(head.size());
      EXPECT_EQ(written.extension(), ".kml");
      EXPECT_EQ(written.filename().string().substr(0, 3), "QRV");
      // The content is read here, while the page still exists, since the file is gone afterwards.
      std::ifstream in(written);
      std::string first;
      std::getline(in, first);
      EXPECT_EQ(first.substr(0, 5), "<?xml");
      // Same folder and extension, but no "QRV" at the start: a cleanup that went by folder or by
      // extension would take this file too.
      stranger = written.parent_path() / "stranger.kml";
      std::ofstream(stranger) << "<kml/>";
    }, {PromptAnswer::file(QString::fromStdString(file))});
  }
  // If a fatal check left the lambda early, the path would be empty and the next line would pass
  // without proving a deletion.
  EXPECT_FALSE(written.empty());
  EXPECT_FALSE(std::filesystem::exists(written)) << "our temporary file goes with the page";
  EXPECT_TRUE(std::filesystem::exists(stranger));
  EXPECT_TRUE(std::filesystem::exists(foreignTmp));
  std::filesystem::remove(stranger);
  std::filesystem::remove(foreignTmp);
}
