// Google Earth from the viewer and the companion: the program found (the stored one, the
// desktop's handler, or the user's choice, stored under the owner's key), started with exactly
// one argument whatever the folder's name, the private folder that keeps other people's files
// and planted links as they are, failures told without starting anything, and the frame's
// refresh of a Google Earth that still runs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/core/settings.h"
#include "platform/gui/app/launcher.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "reportfixture.h"
#include "viewer/common/googleearth.h"

using namespace reporttest;
using namespace viewer;
using recorder::BrowseAndStoreGoogleEarth;
using platform::PromptAnswer;
namespace fs = std::filesystem;

namespace {

// A program that writes down each call: the argument count on the first line, then each
// argument followed by NUL. With HOLD set in its folder it then stays running.
const char* const kRecorder = R"SH(#!/bin/sh
dir="$(dirname "$0")"
{ printf '%s\n' "$#"; for a in "$@"; do printf '%s\0' "$a"; done; } > "$dir/part.$$"
mv "$dir/part.$$" "$dir/call.$$"
if [ -e "$dir/HOLD" ]; then exec sleep 60; fi
)SH";

struct Call {
  int argc = 0;
  std::vector<std::string> args;
};

class GoogleEarth : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch();
    fs::remove_all(root);
    // Folder names with blanks and a command substitution: they must arrive as they stand.
    programDir = root / "google earth $(touch PWNED)";
    cache = root / "cache dir $(touch PWNED) ; x";
    fs::create_directories(programDir);
    fs::create_directories(cache);
    program = writeScript(programDir / "google-earth", kRecorder);
    browserDir = root / "bin";
    fs::create_directories(browserDir);
    writeScript(browserDir / "xdg-open", kRecorder);
    savedPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(browserDir.string()) + ":" + savedPath);
    qputenv("QUORIX_CACHE_DIR", QByteArray::fromStdString(cache.string()));
    qputenv("MERIDANE_CACHE_DIR", QByteArray::fromStdString(cache.string()));
    platform::Launcher::instance().setSubstitute(QString());
    for (auto k : {platform::ProgramKind::GoogleEarth, platform::ProgramKind::Browser})
      platform::Launcher::instance().setProgram(k, QString());
    platform::Settings::currentUser(kViewerGoogleEarthKey).deleteValue(kGoogleEarthValue);
    platform::Settings::currentUser(kCompanionGoogleEarthKey).deleteValue(kGoogleEarthValue);
    SetKmlHandlerProbe([] { return false; });
    prompts = std::make_unique<platform::ScopedTestPrompts>([](const std::string& f) { ADD_FAILURE() << f; });
    TrackBuilder t(2007, 12, 31, 22, 0, 0, 41.8, -87.6);
    t.drive(30, 5).wait(1200).drive(30, 5);
    track = load("ge", t.fixes);
  }
  void TearDown() override {
    prompts.reset();
    SetKmlHandlerProbe({});
    qputenv("PATH", savedPath);
    qunsetenv("QUORIX_CACHE_DIR");
    qunsetenv("MERIDANE_CACHE_DIR");
    EXPECT_FALSE(fs::exists(programDir / "PWNED") || fs::exists(root / "PWNED") || fs::exists("PWNED"));
  }

  fs::path writeScript(const fs::path& path, const char* text) {
    writeText(path, text);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  void storeProgram(const char* key = kViewerGoogleEarthKey) {
    ASSERT_TRUE(platform::Settings::currentUser(key).writeString(kGoogleEarthValue, program.string()).ok());
  }
  // The calls a recorder in `dir` has written, once there are `count` of them.
  std::vector<Call> calls(const fs::path& dir, size_t count) {
    QElapsedTimer timer;
    timer.start();
    std::vector<Call> out;
    for (;;) {
      out.clear();
      for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("call.", 0) != 0) continue;
        const std::string text = readText(e.path());
        Call c;
        const size_t nl = text.find('\n');
        c.argc = std::stoi(text.substr(0, nl));
        std::string rest = text.substr(nl + 1);
        for (size_t at = 0; at < rest.size();) {
          const size_t end = rest.find('\0', at);
          c.args.push_back(rest.substr(at, end - at));
          at = end + 1;
        }
        out.push_back(c);
      }
      if (out.size() >= count || timer.elapsed() > 30000) return out;
      QThread::msleep(20);
    }
  }
  void waitUntilEnded() {
    QElapsedTimer timer;
    timer.start();
    while (platform::Launcher::instance().isRunning(platform::ProgramKind::GoogleEarth) && timer.elapsed() < 30000)
      QThread::msleep(20);
  }
  std::vector<std::string> kmlFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".kml") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string expectedKml(const KmlForm& form, const std::string& logo) {
    std::ostringstream out;
    EXPECT_TRUE(WriteKml(out, track->store, KmlSettings{}, form, logo).ok());
    return out.str();
  }

  fs::path root, programDir, cache, program, browserDir;
  QByteArray savedPath;
  std::unique_ptr<platform::ScopedTestPrompts> prompts;
  std::unique_ptr<Loaded> track;
};

}  // namespace

TEST_F(GoogleEarth, TheStoredProgramGetsExactlyTheKmlPath) {
  storeProgram();
  KmlFolder folder("Quorix");
  {
    GoogleEarthExport frame(GoogleEarthSetup::frame(), &folder);
    ASSERT_EQ(frame.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened) << frame.lastError();
    const fs::path kml = frame.lastPath();
    EXPECT_EQ(kml.filename(), "QRVE0E3.kml");
    EXPECT_EQ(frame.keptPath(), kml.string());
    EXPECT_EQ(kml.parent_path().parent_path(), cache) << "a private folder inside the cache folder";
    struct stat st {};
    ASSERT_EQ(::stat(kml.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const auto got = calls(programDir, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].argc, 1);
    EXPECT_EQ(got[0].args, std::vector<std::string>({kml.string()}));
    waitUntilEnded();

    // The document is the writer's, with our own logo beside it linked by its file address.
    const fs::path logo = kml.parent_path() / "logo.png";
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(logo.string()), "PNG"));
    EXPECT_EQ(picture.size(), QSize(72, 72));
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(logo.string())).toString(QUrl::FullyEncoded).toStdString();
    EXPECT_NE(url.find("cache%20dir%20$(touch%20PWNED)%20;%20x"), std::string::npos) << url;
    EXPECT_EQ(readText(kml), expectedKml(KmlForm::frame(), url));
  }
  // The frame's end deleted its file (Google Earth had ended: nothing to empty).
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
  EXPECT_TRUE(kmlFilesIn(fs::directory_iterator(cache)->path()).empty());
}

TEST_F(GoogleEarth, TheDesktopHandlerThroughXdgOpen) {
  SetKmlHandlerProbe([] { return true; });
  GoogleEarthExport view(GoogleEarthSetup::view());
  ASSERT_EQ(view.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened) << view.lastError();
  EXPECT_TRUE(view.keptPath().empty()) << "only the frame keeps its path";
  const auto got = calls(browserDir, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, std::vector<std::string>({view.lastPath()}));
  EXPECT_NE(readText(view.lastPath()).find("<width>5</width>"), std::string::npos);
}

// Not found: Yes leads to the browse, whose choice is stored under the owner's own key.
TEST_F(GoogleEarth, BrowseAndStoreUnderTheOwnersKey) {
  auto& p = platform::PromptService::instance();
  p.queue(PromptAnswer::messageButton(platform::kIdYes, "Could not locate Google Earth!"));
  p.queue(PromptAnswer::file(QString::fromStdString(program.string())));
  GoogleEarthExport companion(GoogleEarthSetup::companion());
  ASSERT_EQ(companion.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened) << companion.lastError();
  EXPECT_EQ(platform::Settings::currentUser(kCompanionGoogleEarthKey).readString(kGoogleEarthValue), program.string());
  EXPECT_FALSE(platform::Settings::currentUser(kViewerGoogleEarthKey).readString(kGoogleEarthValue).has_value());
  EXPECT_EQ(calls(programDir, 1).size(), 1u);
  EXPECT_EQ(readText(companion.lastPath()), expectedKml(KmlForm::companion(), {}));

  // The advanced set-up's browse: a file that is not a program is refused and nothing stored.
  const fs::path text = root / "notes.txt";
  writeText(text, "x");
  p.queue(PromptAnswer::file(QString::fromStdString(text.string())));
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "is not a program"));
  EXPECT_FALSE(BrowseAndStoreGoogleEarth(nullptr, kViewerGoogleEarthKey).has_value());
  p.queue(PromptAnswer::fileCancelled());
  EXPECT_FALSE(BrowseAndStoreGoogleEarth(nullptr, kViewerGoogleEarthKey).has_value());
  EXPECT_FALSE(platform::Settings::currentUser(kViewerGoogleEarthKey).readString(kGoogleEarthValue).has_value());
  p.queue(PromptAnswer::file(QString::fromStdString(program.string())));
  EXPECT_EQ(BrowseAndStoreGoogleEarth(nullptr, kViewerGoogleEarthKey), QString::fromStdString(program.string()));
  EXPECT_EQ(platform::Settings::currentUser(kViewerGoogleEarthKey).readString(kGoogleEarthValue), program.string());
}

// Not found: No, then Yes opens the download page (https) in the browser. The file is written
// first all the same, and the user is told where it is, to open it by other means.
TEST_F(GoogleEarth, DeclinedLeadsToTheDownloadPageOrNothing) {
  auto& p = platform::PromptService::instance();
  p.queue(PromptAnswer::messageButton(platform::kIdNo));
  p.queue(PromptAnswer::messageButton(platform::kIdYes, "download Google Earth now"));
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "but no program to show it was found"));
  GoogleEarthExport frame(GoogleEarthSetup::frame());
  EXPECT_EQ(frame.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::NotFound);
  const auto got = calls(browserDir, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].args, std::vector<std::string>({kGoogleEarthDownloadPage}));
  EXPECT_EQ(std::string(kGoogleEarthDownloadPage).rfind("https://", 0), 0u);
  EXPECT_FALSE(frame.keptPath().empty()) << "the frame names its file before it looks for the program";
  ASSERT_TRUE(fs::exists(frame.keptPath()));
  const std::string written = readText(frame.keptPath());
  EXPECT_NE(written.find("<name>Route2</name>"), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 8), "</kml>\r\n") << "the whole document";
  EXPECT_NE(p.history().back().text.toStdString().find(frame.keptPath()), std::string::npos) << "told where";

  p.queue(PromptAnswer::messageButton(platform::kIdNo));
  p.queue(PromptAnswer::messageButton(platform::kIdNo));
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "but no program to show it was found"));
  EXPECT_EQ(frame.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::NotFound);
  EXPECT_EQ(calls(browserDir, 1).size(), 1u);
  EXPECT_EQ(calls(programDir, 0).size(), 0u);
}

// A Google Earth that starts and gives up on the file (as a desktop handler with no way to show
// it does) is told with the file's path and what the program said; the file stays.
TEST_F(GoogleEarth, AProgramThatGivesUpOnTheFileIsTold) {
  auto& p = platform::PromptService::instance();
  writeScript(program, "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
  storeProgram();
  GoogleEarthExport view(GoogleEarthSetup::view());
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "but Google Earth could not show it"));
  EXPECT_EQ(view.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened);
  QElapsedTimer waited;
  waited.start();
  while (p.history().empty() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(p.history().size(), 1u);
  EXPECT_NE(p.history()[0].text.toStdString().find(view.lastPath()), std::string::npos) << p.history()[0].text.toStdString();
  EXPECT_NE(p.history()[0].text.toStdString().find("no method available"), std::string::npos);
  EXPECT_TRUE(fs::exists(view.lastPath()));
}

// The private folder: only what this program wrote is deleted, and a name that holds anything
// else (a planted link above all) is neither followed nor replaced.
TEST_F(GoogleEarth, ForeignFilesAndPlantedLinksSurvive) {
  storeProgram();
  KmlFolder folder("Quorix");
  GoogleEarthExport view(GoogleEarthSetup::view(), &folder);
  ASSERT_EQ(view.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened);
  const fs::path dir = fs::path(view.lastPath()).parent_path();
  writeText(cache / "someone.kml", "theirs");
  writeText(dir / "someone.kml", "theirs");
  const fs::path victim = root / "victim.txt";
  writeText(victim, "keep me");
  fs::create_symlink(victim, dir / "QRV1234.kml");
  view.DeleteTempKmlFiles();
  EXPECT_FALSE(fs::exists(view.lastPath()));
  EXPECT_EQ(kmlFilesIn(dir), std::vector<std::string>({"QRV1234.kml", "someone.kml"}));
  EXPECT_EQ(readText(cache / "someone.kml"), "theirs");
  EXPECT_TRUE(fs::is_symlink(dir / "QRV1234.kml"));

  // A link planted at the name of the next file: refused, told, nothing started.
  fs::create_symlink(victim, dir / "QRVE0E3.kml");
  platform::PromptService::instance().queue(PromptAnswer::messageButton(platform::kIdOk, "could not be written"));
  EXPECT_EQ(view.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::WriteFailed);
  EXPECT_NE(view.lastError().find("in the way"), std::string::npos) << view.lastError();
  EXPECT_EQ(readText(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(dir / "QRVE0E3.kml"));
  EXPECT_EQ(calls(programDir, 1).size(), 1u) << "only the first write started the program";
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "no partial file is left";
}

TEST_F(GoogleEarth, AnEmptyPeriodOrAnUnwritableFolderIsToldAndStartsNothing) {
  storeProgram();
  auto& p = platform::PromptService::instance();
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi empty(recorder::TrackApiVariant::Viewer, &services);
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "no track points"));
  GoogleEarthExport frame(GoogleEarthSetup::frame());
  EXPECT_EQ(frame.WriteKml(nullptr, empty, KmlSettings{}), KmlOutcome::NoPoints);
  EXPECT_TRUE(frame.keptPath().empty());

  // The cache folder cannot be made: below a plain file.
  writeText(root / "plain", "x");
  qputenv("QUORIX_CACHE_DIR", QByteArray::fromStdString((root / "plain" / "cache").string()));
  KmlFolder folder("Quorix");
  GoogleEarthExport view(GoogleEarthSetup::view(), &folder);
  p.queue(PromptAnswer::messageButton(platform::kIdOk, "could not be written"));
  EXPECT_EQ(view.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::WriteFailed);
  EXPECT_EQ(calls(programDir, 0).size(), 0u);
  QThread::msleep(200);
  EXPECT_EQ(calls(programDir, 0).size(), 0u);
}

// Same date, same name (overwritten); another date, another name. The frame's refresh empties
// what a Google Earth it started still shows, and only then.
TEST_F(GoogleEarth, NamesAndTheFramesRefresh) {
  storeProgram();
  writeText(programDir / "HOLD", "");
  KmlFolder folder("Quorix");
  auto frame = std::make_unique<GoogleEarthExport>(GoogleEarthSetup::frame(), &folder);
  ASSERT_EQ(frame->WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened);
  const std::string first = frame->lastPath();
  ASSERT_EQ(calls(programDir, 1).size(), 1u);
  ASSERT_TRUE(platform::Launcher::instance().isRunning(platform::ProgramKind::GoogleEarth));

  // Another date: the old file goes, Google Earth first gets the emptied old name, then the new file.
  TrackBuilder t(2008, 1, 1, 10, 0, 0, 41.8, -87.6);
  t.drive(5, 1);
  auto other = load("other", t.fixes);
  ASSERT_EQ(frame->WriteKml(nullptr, other->store, KmlSettings{}), KmlOutcome::Opened);
  EXPECT_EQ(fs::path(frame->lastPath()).filename(), "QRV277C.kml");
  auto got = calls(programDir, 3);
  ASSERT_EQ(got.size(), 3u);
  std::multiset<std::string> opened;
  for (const Call& c : got) {
    EXPECT_EQ(c.argc, 1);
    opened.insert(c.args.at(0));
  }
  EXPECT_EQ(opened, (std::multiset<std::string>{first, first, frame->lastPath()}));
  const std::string emptied = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n</kml>\r\n";
  EXPECT_EQ(readText(first), emptied);

  // The frame goes: its files are deleted and the running Google Earth gets the emptied document.
  const std::string last = frame->lastPath();
  frame.reset();
  EXPECT_EQ(readText(last), emptied);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(calls(programDir, 4).size(), 4u);

  // Google Earth has ended: nothing to refresh. (Each held recorder is ended by its own id, which
  // its call file carries.)
  fs::remove(programDir / "HOLD");
  for (const auto& e : fs::directory_iterator(programDir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("call.", 0) != 0) continue;
    ::kill(static_cast<pid_t>(std::stol(name.substr(5))), SIGTERM);
    fs::remove(e.path());
  }
  waitUntilEnded();
  {
    GoogleEarthExport again(GoogleEarthSetup::frame(), &folder);
    ASSERT_EQ(again.WriteKml(nullptr, track->store, KmlSettings{}), KmlOutcome::Opened);
    ASSERT_EQ(calls(programDir, 1).size(), 1u);
    waitUntilEnded();
  }
  EXPECT_TRUE(kmlFilesIn(fs::path(first).parent_path()).empty()) << "deleted, and no emptied document written";
  QThread::msleep(200);
  EXPECT_EQ(calls(programDir, 1).size(), 1u);
}
