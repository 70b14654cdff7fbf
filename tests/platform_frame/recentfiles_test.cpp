// The recent-file list: order, duplicates, exclusions, the limit, a restart, and the File menu's
// entries that open (or drop) a file.
#include "platform/gui/app/recentfiles.h"

#include "frametest.h"

using namespace platform;
using namespace showcase;

namespace {

Settings listKey() { return Settings::currentUser("Software\\Tests\\Recent\\Recent File List"); }

TEST(RecentFiles, NewestFirstDuplicatesMoveUpExclusionsStayOffAndTheLimitHolds) {
  listKey().deleteKey();
  RecentFileList list(listKey(), 4);
  list.setExclusion([](const QString& p) { return p.endsWith("/Last.are", Qt::CaseInsensitive); });
  struct Step {
    QString add;
    bool listed;
    QStringList after;
  };
  const Step steps[] = {
      {"/t/a.qrv", true, {"/t/a.qrv"}},
      {"/t/b.qrv", true, {"/t/b.qrv", "/t/a.qrv"}},
      {"/t/c.qrv", true, {"/t/c.qrv", "/t/b.qrv", "/t/a.qrv"}},
      {"/t/a.qrv", true, {"/t/a.qrv", "/t/c.qrv", "/t/b.qrv"}},  // moves up, not twice
      {"/t/./d/../b.qrv", true, {"/t/b.qrv", "/t/a.qrv", "/t/c.qrv"}},  // the same file, spelt otherwise
      {"/t/LAST.ARE", false, {"/t/b.qrv", "/t/a.qrv", "/t/c.qrv"}},
      {"/t/d.qrv", true, {"/t/d.qrv", "/t/b.qrv", "/t/a.qrv", "/t/c.qrv"}},
      {"/t/e.qrv", true, {"/t/e.qrv", "/t/d.qrv", "/t/b.qrv", "/t/a.qrv"}},  // the oldest drops off
      {"", false, {"/t/e.qrv", "/t/d.qrv", "/t/b.qrv", "/t/a.qrv"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(list.add(s.add), s.listed) << s.add.toStdString();
    EXPECT_EQ(list.entries(), s.after) << "after adding " << s.add.toStdString();
  }

  // A restart reads the same list back, in the same order.
  ASSERT_TRUE(list.save().ok());
  RecentFileList again(listKey(), 4);
  again.load();
  EXPECT_EQ(again.entries(), list.entries());
  EXPECT_EQ(listKey().readString("File1").value_or(""), "/t/e.qrv");
  // A shorter list saved later leaves no stale entries behind.
  again.removeAt(0);
  again.remove("/t/a.qrv");
  ASSERT_TRUE(again.save().ok());
  RecentFileList third(listKey(), 4);
  third.load();
  EXPECT_EQ(third.entries(), QStringList({"/t/d.qrv", "/t/b.qrv"}));
  EXPECT_FALSE(listKey().readString("File3").has_value());
}

TEST(RecentFiles, MenuTextsNumberTheEntriesAndShowAmpersandsAsThemselves) {
  RecentFileList list(Settings::currentUser("Software\\Tests\\RecentMenu"), 4);
  list.add("/data/Fish & Chips.qrv");
  list.add("/data/plain.qrv");
  EXPECT_EQ(list.menuText(0), "&1 /data/plain.qrv");
  EXPECT_EQ(list.menuText(1), "&2 /data/Fish && Chips.qrv");
  EXPECT_EQ(list.menuText(2), "");
}

TEST(RecentFiles, AnExclusionSetLaterTakesListedEntriesOff) {
  RecentFileList list(Settings::currentUser("Software\\Tests\\RecentLater"), 4);
  list.add("/x/Last.are");
  list.add("/x/track.qrv");
  list.setExclusion([](const QString& p) { return p.endsWith("Last.are"); });
  EXPECT_EQ(list.entries(), QStringList({"/x/track.qrv"}));
}

class RecentMenu : public FrameTest {};

TEST_F(RecentMenu, TheFileMenuListsTheRecentFilesAndTheirCommandsOpenThem) {
  EXPECT_TRUE(popupTexts("&File").contains("Recent File")) << "a grey placeholder while the list is empty";
  const QString a = makeFile("a.txt"), b = makeFile("b.txt");
  app->openDocumentFile(a);
  app->openDocumentFile(b);
  app->closeAllDocuments();
  const QStringList file = popupTexts("&File");
  EXPECT_TRUE(file.contains("&1 " + b));
  EXPECT_TRUE(file.contains("&2 " + a));
  EXPECT_FALSE(file.contains("Recent File"));

  EXPECT_TRUE(frame->routeCommand(cmd::kFileRecentFirst + 1));
  ASSERT_NE(frame->activeDocument(), nullptr);
  EXPECT_EQ(frame->activeDocument()->pathName(), a);
  EXPECT_EQ(app->recentFiles()->entries(), QStringList({a, b}));
  // An entry past the end of the list is grey.
  ASSERT_NE(menuAction(cmd::kFileRecentFirst + 1), nullptr);
  EXPECT_FALSE(frame->commandState(cmd::kFileRecentFirst + 3).enabled);
}

// A file that goes on the list while no window comes or goes (the viewer's Google Earth and report
// choices) is in the File menu the next time it opens.
TEST_F(RecentMenu, AnEntryAddedWithoutAWindowShowsTheNextTimeTheMenuOpens) {
  EXPECT_TRUE(popupTexts("&File").contains("Recent File"));
  const QString a = makeFile("a.txt");
  app->addToRecentFileList(a);
  const QStringList file = popupTexts("&File");
  EXPECT_TRUE(file.contains("&1 " + a)) << file.join(", ").toStdString();
  EXPECT_FALSE(file.contains("Recent File"));
  EXPECT_TRUE(frame->commandState(cmd::kFileRecentFirst).enabled);
}

TEST_F(RecentMenu, AnEntryWhoseFileIsGoneIsDroppedWhenItFailsToOpen) {
  const QString a = makeFile("a.txt"), gone = makeFile("gone.txt");
  app->addToRecentFileList(a);
  app->addToRecentFileList(gone);
  QFile::remove(gone);
  prompts().queue(PromptAnswer::messageButton(kIdOk, "Cannot open the file"));
  EXPECT_TRUE(frame->routeCommand(cmd::kFileRecentFirst));
  EXPECT_EQ(app->recentFiles()->entries(), QStringList({a}));
}

// A program whose open may choose to show no document (the viewer's Google Earth action): the
// entry it opened stays on the list.
class NoDocumentApp : public ShowcaseApp {
 public:
  Document* openDocumentFile(const QString& path) override {
    addToRecentFileList(path);
    return nullptr;
  }
};

TEST(RecentMenuOfAnOpenWithoutDocument, KeepsTheEntryItOpened) {
  frameTestApp();
  ScopedTestPrompts prompts([](const std::string& f) { ADD_FAILURE() << f; });
  QTemporaryDir dir;
  const QString a = dir.filePath("a.qrv"), b = dir.filePath("b.qrv");
  for (const QString& p : {a, b}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  NoDocumentApp app;
  app.recentFiles()->clear();
  ShowcaseFrame& frame = app.createMainFrame();
  app.addToRecentFileList(a);
  app.addToRecentFileList(b);
  EXPECT_TRUE(frame.routeCommand(cmd::kFileRecentFirst + 1));  // a, the older one
  EXPECT_TRUE(frame.childFrames().empty());
  EXPECT_EQ(app.recentFiles()->entries(), QStringList({a, b}));
}

}  // namespace
