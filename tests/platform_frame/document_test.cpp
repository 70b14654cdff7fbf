// Documents and their frames: titles and menus as documents come and go, opening (once, from the
// command line, by dropping), failures that reach the view, closing and asking to save.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "frametest.h"

using namespace platform;
using namespace showcase;

namespace {

class Documents : public FrameTest {};

TEST_F(Documents, TitlesAndMenusFollowTwoDocuments) {
  EXPECT_EQ(frame->windowTitle(), "Showcase");
  EXPECT_EQ(menuTitles(), QStringList({"&File", "&View", "&Help"}));

  const QString a = makeFile("alpha.txt"), b = makeFile("beta track.txt");
  Document* docA = app->openDocumentFile(a);
  ASSERT_NE(docA, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Showcase - alpha.txt");
  EXPECT_EQ(menuTitles(), QStringList({"&File", "&View", "&Tools", "&Window", "&Help"}));
  EXPECT_EQ(popupTexts("&Window"), QStringList({"&Cascade", "&Tile", "-", "&1 alpha.txt"}));

  Document* docB = app->openDocumentFile(b);
  ASSERT_NE(docB, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Showcase - beta track.txt");
  EXPECT_EQ(popupTexts("&Window"), QStringList({"&Cascade", "&Tile", "-", "&1 alpha.txt", "&2 beta track.txt"}));
  ASSERT_NE(menuAction(cmd::kFirstChildWindow + 1), nullptr);
  EXPECT_TRUE(menuAction(cmd::kFirstChildWindow + 1)->isChecked());
  EXPECT_FALSE(menuAction(cmd::kFirstChildWindow)->isChecked());
  // Every child carries the document's title and the template's icon.
  for (ChildFrame* c : frame->childFrames()) {
    EXPECT_EQ(c->subWindow()->windowTitle(), c->document()->title());
    EXPECT_FALSE(c->subWindow()->windowIcon().isNull());
  }

  // Choosing the first window in the list brings its document forward.
  EXPECT_TRUE(frame->routeCommand(cmd::kFirstChildWindow));
  EXPECT_EQ(frame->activeDocument(), docA);
  EXPECT_EQ(frame->windowTitle(), "Showcase - alpha.txt");

  // File Close closes the active document; the other takes over; the last one brings back the
  // menu without documents.
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  EXPECT_EQ(frame->childFrames().size(), 1u);
  EXPECT_EQ(frame->activeDocument(), docB);
  EXPECT_EQ(frame->windowTitle(), "Showcase - beta track.txt");
  EXPECT_EQ(popupTexts("&Window"), QStringList({"&Cascade", "&Tile", "-", "&1 beta track.txt"}));
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  EXPECT_TRUE(frame->childFrames().empty());
  EXPECT_EQ(frame->windowTitle(), "Showcase");
  EXPECT_EQ(menuTitles(), QStringList({"&File", "&View", "&Help"}));
  EXPECT_TRUE(app->documents().empty());
}

TEST_F(Documents, AFileAlreadyOpenComesForwardInsteadOfOpeningTwice) {
  const QString a = makeFile("a.txt"), b = makeFile("b.txt");
  Document* docA = app->openDocumentFile(a);
  app->openDocumentFile(b);
  EXPECT_EQ(app->openDocumentFile(dir.path() + "/./a.txt"), docA);
  EXPECT_EQ(frame->childFrames().size(), 2u);
  EXPECT_EQ(frame->activeDocument(), docA);
}

TEST_F(Documents, TheDocumentKnowsItsFullPathAndTheRecentListGetsIt) {
  QDir::setCurrent(dir.path());
  makeFile("relative.txt");
  Document* d = app->openDocumentFile("relative.txt");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->pathName(), dir.filePath("relative.txt"));
  EXPECT_EQ(d->title(), "relative.txt");
  EXPECT_EQ(app->recentFiles()->entries(), QStringList({dir.filePath("relative.txt")}));
}

TEST_F(Documents, AFailedOpenReachesTheViewThenLeavesNothingBehind) {
  // A template of its own, so the test keeps a handle on the view made for the open.
  DocumentTemplate::Parts parts;
  parts.menu = documentMenu();
  QPointer<ShowcaseView> made;
  parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
  parts.makeView = [&made] { return made = new ShowcaseView(); };
  DocumentTemplate t(std::move(parts));

  prompts().queue(PromptAnswer::messageButton(kIdOk, "Cannot open the file"));
  EXPECT_EQ(t.openDocumentFile(dir.filePath("missing.txt")), nullptr);
  ASSERT_TRUE(made) << "the view goes later, after the failure was handled";
  EXPECT_EQ(made->failedOpensSeen(), 1);
  EXPECT_TRUE(frame->childFrames().empty());
  EXPECT_TRUE(t.documents().empty());
  EXPECT_EQ(app->recentFiles()->count(), 0);
  EXPECT_EQ(frame->windowTitle(), "Showcase");

  // Content the document refuses fails the same way, with its own message.
  QFile bin(dir.filePath("binary.txt"));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  bin.write(QByteArray("ab\0cd", 5));
  bin.close();
  prompts().queue(PromptAnswer::messageButton(kIdOk, "is not a text file"));
  EXPECT_EQ(t.openDocumentFile(bin.fileName()), nullptr);
  EXPECT_TRUE(frame->childFrames().empty());
  pumpEvents(5);
  EXPECT_FALSE(made);
}

TEST_F(Documents, AViewThatRefusesToBeMadeOpensNothingAndSaysNothing) {
  class Refusing : public ShowcaseView {
   public:
    bool onCreate() override { return false; }
  };
  DocumentTemplate::Parts parts;
  parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
  parts.makeView = [] { return new Refusing(); };
  DocumentTemplate t(std::move(parts));
  EXPECT_EQ(t.openDocumentFile(makeFile("x.txt")), nullptr);
  EXPECT_TRUE(frame->childFrames().empty());
  EXPECT_TRUE(t.documents().empty());
  EXPECT_EQ(app->recentFiles()->count(), 0);
}

TEST_F(Documents, TheCommandLineOpensItsFileUnlessTheNameIsTooShort) {
  QDir::setCurrent(dir.path());
  makeFile("ab");
  const QString good = makeFile("good.txt");
  struct Case {
    QStringList args;
    Application::CommandLine expected;
    size_t children;
  };
  const Case cases[] = {
      {{"showcase"}, Application::CommandLine::NoFile, 0},
      {{"showcase", "ab"}, Application::CommandLine::NoFile, 0},  // two characters: nothing, no empty document
      {{"showcase", "-geometry", good}, Application::CommandLine::Opened, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app->processCommandLine(c.args, 3), c.expected) << c.args.join(' ').toStdString();
    EXPECT_EQ(frame->childFrames().size(), c.children) << c.args.join(' ').toStdString();
  }
  prompts().queue(PromptAnswer::messageButton(kIdOk, "Cannot open the file"));
  EXPECT_EQ(app->processCommandLine({"showcase", dir.filePath("gone.txt")}, 3), Application::CommandLine::Failed);
}

TEST_F(Documents, AFileDroppedOnTheFrameOpens) {
  const QString a = makeFile("dropped file.txt");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(a)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &drop);
  ASSERT_EQ(frame->childFrames().size(), 1u);
  EXPECT_EQ(frame->activeDocument()->pathName(), a);
  // Something that is no local file is not taken.
  QMimeData web;
  web.setUrls({QUrl("https://example.org/track.txt")});
  QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QApplication::sendEvent(frame, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(Documents, ClosingAModifiedDocumentAsksAndCancelKeepsIt) {
  Document* d = app->openDocumentFile(makeFile("changed.txt"));
  ASSERT_NE(d, nullptr);
  d->setModifiedFlag(true);
  prompts().queue(PromptAnswer::messageButton(kIdCancel, "Save changes to changed.txt?"));
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  EXPECT_EQ(frame->childFrames().size(), 1u);
  // Exit asks too, and Cancel keeps the program running.
  prompts().queue(PromptAnswer::messageButton(kIdCancel, "Save changes"));
  EXPECT_TRUE(frame->routeCommand(cmd::kAppExit));
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->childFrames().size(), 1u);
  // No discards the changes and closes.
  prompts().queue(PromptAnswer::messageButton(kIdNo, "Save changes"));
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  EXPECT_TRUE(frame->childFrames().empty());
}

TEST_F(Documents, APostedCloseCommandClosesTheDocumentWindow) {
  app->openDocumentFile(makeFile("one.txt"));
  ChildFrame* child = frame->activeChild();
  ASSERT_NE(child, nullptr);
  // A view asks this of its frame before it hands a request to the main frame.
  EXPECT_TRUE(child->post(kSysCommandMessage, kScClose, 0));
  EXPECT_EQ(frame->childFrames().size(), 1u) << "posted, not yet handled";
  Window::dispatchPending();
  EXPECT_TRUE(frame->childFrames().empty());
  EXPECT_TRUE(app->documents().empty());
}

TEST_F(Documents, ChildrenOpenMaximisedWhenTheTemplateAsks) {
  DocumentTemplate::Parts parts;
  parts.maximized = true;
  parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
  parts.makeView = [] { return new ShowcaseView(); };
  DocumentTemplate t(std::move(parts));
  ASSERT_NE(t.openDocumentFile(makeFile("big.txt")), nullptr);
  ASSERT_EQ(frame->childFrames().size(), 1u);
  EXPECT_TRUE(frame->childFrames().front()->subWindow()->isMaximized());
  t.closeAllDocuments();
}

}  // namespace
