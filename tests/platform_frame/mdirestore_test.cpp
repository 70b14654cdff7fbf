// Document windows that are maximised and restored: each gets back the place and size it had
// before it was maximised, a window first shown maximised restores to the frame's default child
// rectangle, and every view fills its window's client area and is drawn there.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "frametest.h"

using namespace platform;
using namespace showcase;

namespace {

// A showcase view that notes the sizes it was drawn at.
class NotingView : public ShowcaseView {
 public:
  std::vector<QSize> drawn;
  void onDraw(platform::Dc& dc) override {
    drawn.push_back(size());
    ShowcaseView::onDraw(dc);
  }
};

class MdiRestore : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->resize(900, 700);
    pumpEvents(20);
  }
  void TearDown() override {
    if (maximised_) maximised_->closeAllDocuments();
    FrameTest::TearDown();
  }

  // A template whose windows open maximised, as the viewer's track windows do.
  DocumentTemplate& maximisedTemplate() {
    DocumentTemplate::Parts parts;
    parts.maximized = true;
    parts.makeDocument = [] { return std::make_unique<ShowcaseDocument>(); };
    parts.makeView = [] { return new NotingView(); };
    maximised_ = std::make_unique<DocumentTemplate>(std::move(parts));
    return *maximised_;
  }

  static void sysCommand(ChildFrame* c, unsigned command) {
    c->send(kSysCommandMessage, command, 0);
    pumpEvents(20);
  }

  // The view fills its window's client area and shows the showcase's drawing there: its red
  // track and the white page around it.
  static void expectViewDrawn(ChildFrame* c, const char* which) {
    SCOPED_TRACE(which);
    QMdiSubWindow* sub = c->subWindow();
    EXPECT_EQ(c->view()->size(), sub->contentsRect().size()) << "the view fills the client area";
    const QImage shot = c->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(shot.width(), 100);
    ASSERT_GT(shot.height(), 100);
    int track = 0, page = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y);
        if (p == qRgb(200, 40, 40)) ++track;
        if (p == qRgb(255, 255, 255)) ++page;
      }
    }
    EXPECT_GT(track, 100) << "the track is drawn";
    EXPECT_GT(page, shot.width() * shot.height() / 2) << "the page is drawn";
  }

  // The window is the active one and lies above the others.
  void expectOnTop(ChildFrame* c, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(frame->activeChild(), c);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), c->subWindow());
    EXPECT_EQ(frame->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), c->subWindow());
  }

  static NotingView* noting(ChildFrame* c) { return static_cast<NotingView*>(c->view()); }

  std::unique_ptr<DocumentTemplate> maximised_;
};

TEST_F(MdiRestore, TwoMaximisedWindowsRestoreToTheDefaultRectanglesAndThenToTheirOwn) {
  DocumentTemplate& t = maximisedTemplate();
  ASSERT_NE(t.openDocumentFile(makeFile("alpha.txt")), nullptr);
  ASSERT_NE(t.openDocumentFile(makeFile("beta.txt")), nullptr);
  pumpEvents(20);
  ASSERT_EQ(frame->childFrames().size(), 2u);
  ChildFrame* a = frame->childFrames()[0];
  ChildFrame* b = frame->childFrames()[1];
  const QSize area = frame->mdiArea()->viewport()->size();
  EXPECT_TRUE(b->subWindow()->isMaximized());
  EXPECT_EQ(b->subWindow()->size(), area);
  expectViewDrawn(b, "beta maximised");

  // Restoring: neither window has had a rectangle of its own, so both get the default one,
  // three quarters of the area, the second a step down and to the right of the first.
  sysCommand(b, kScRestore);
  expectOnTop(b, "beta restored");
  EXPECT_FALSE(a->subWindow()->isMaximized());
  EXPECT_FALSE(b->subWindow()->isMaximized());
  const QRect ra = a->subWindow()->geometry(), rb = b->subWindow()->geometry();
  for (const QRect& r : {ra, rb}) {
    EXPECT_EQ(r.size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4)) << "not a caption-only sliver";
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
  }
  EXPECT_NE(ra.topLeft(), rb.topLeft()) << "cascaded";
  EXPECT_EQ(rb.topLeft() - ra.topLeft(), QPoint(rb.left() - ra.left(), rb.left() - ra.left()));
  expectViewDrawn(a, "alpha restored");
  expectViewDrawn(b, "beta restored");

  // A window moved and sized by the user, maximised and restored, is back where it was; the other
  // keeps its own rectangle through all of it.
  const QRect mine(40, 30, 500, 320);
  a->subWindow()->setGeometry(mine);
  frame->activate(a);
  sysCommand(a, kScMaximize);
  EXPECT_TRUE(a->subWindow()->isMaximized());
  EXPECT_EQ(a->subWindow()->size(), area);
  expectViewDrawn(a, "alpha maximised");
  sysCommand(a, kScRestore);
  expectOnTop(a, "alpha restored");
  EXPECT_EQ(a->subWindow()->geometry(), mine);
  EXPECT_EQ(b->subWindow()->geometry(), rb);
  expectViewDrawn(a, "alpha restored to its own rectangle");
  expectViewDrawn(b, "beta untouched");

  // Choosing the other window while one is maximised shows it maximised; restoring it gives both
  // their rectangles back.
  sysCommand(a, kScMaximize);
  frame->activate(b);
  pumpEvents(20);
  EXPECT_TRUE(b->subWindow()->isMaximized());
  sysCommand(b, kScRestore);
  expectOnTop(b, "beta restored after the switch");
  EXPECT_EQ(a->subWindow()->geometry(), mine);
  EXPECT_EQ(b->subWindow()->geometry(), rb);
  expectViewDrawn(a, "alpha after the switch");
  expectViewDrawn(b, "beta after the switch");
}

TEST_F(MdiRestore, WindowsBehindAMaximisedOneNeitherPaintNorTakeSizes) {
  // A covered window does not paint, as a covered window would not: the views here stand for
  // the viewer's maps, which share one view of the map among all windows.
  DocumentTemplate& t = maximisedTemplate();
  ASSERT_NE(t.openDocumentFile(makeFile("one.txt")), nullptr);
  ASSERT_NE(t.openDocumentFile(makeFile("two.txt")), nullptr);
  ASSERT_NE(t.openDocumentFile(makeFile("three.txt")), nullptr);
  pumpEvents(20);
  std::vector<ChildFrame*> c = frame->childFrames();
  ASSERT_EQ(c.size(), 3u);
  auto expectOnlyOnTop = [&](ChildFrame* top, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(frame->activeChild(), top);
    for (ChildFrame* f : c) {
      EXPECT_EQ(f->subWindow()->isMaximized(), f == top);
      EXPECT_EQ(f->view()->isVisible(), f == top) << qPrintable(f->title());
    }
    expectViewDrawn(top, when);
  };
  expectOnlyOnTop(c[2], "opened");
  const QSize full = c[2]->view()->size();  // a maximised window's client area
  for (ChildFrame* f : c) noting(f)->drawn.clear();

  // Chosen from the window list, by Qt's own next-window step, and by closing the one on top.
  frame->routeCommand(cmd::kFirstChildWindow);
  pumpEvents(20);
  expectOnlyOnTop(c[0], "chosen from the list");
  frame->mdiArea()->activateNextSubWindow();
  pumpEvents(20);
  ChildFrame* next = frame->activeChild();
  ASSERT_NE(next, c[0]);
  expectOnlyOnTop(next, "the next window");
  for (ChildFrame* f : c) {
    for (const QSize& s : noting(f)->drawn) EXPECT_EQ(s, full) << qPrintable(f->title()) << " drew behind the top window";
  }
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  pumpEvents(20);
  c = frame->childFrames();
  ASSERT_EQ(c.size(), 2u);
  ASSERT_NE(frame->activeChild(), nullptr);
  expectOnlyOnTop(frame->activeChild(), "after closing the top window");

  // Restored, nothing is covered: every window shows its view, drawn at its own size.
  sysCommand(frame->activeChild(), kScRestore);
  for (ChildFrame* f : c) {
    EXPECT_FALSE(f->subWindow()->isMaximized());
    EXPECT_TRUE(f->view()->isVisible());
    expectViewDrawn(f, "restored");
  }
}

TEST_F(MdiRestore, AWindowMaximisedBeforeTheFrameIsShownRestoresToTheAreaItFinallyHas) {
  // The viewer opens a file named on its command line before it shows its frame.
  frame->hide();
  DocumentTemplate& t = maximisedTemplate();
  ASSERT_NE(t.openDocumentFile(makeFile("early.txt")), nullptr);
  frame->show();
  frame->resize(1000, 760);
  pumpEvents(20);
  ChildFrame* c = frame->activeChild();
  ASSERT_NE(c, nullptr);
  const QSize area = frame->mdiArea()->viewport()->size();
  EXPECT_EQ(c->subWindow()->size(), area);
  sysCommand(c, kScRestore);
  EXPECT_EQ(c->subWindow()->geometry(), QRect(QPoint(0, 0), QSize(area.width() * 3 / 4, area.height() * 3 / 4)));
  expectViewDrawn(c, "restored");
}

TEST_F(MdiRestore, WindowsShownRestoredTakeTheCascadedDefaultRectangle) {
  // The showcase's own template opens its windows restored.
  app->openDocumentFile(makeFile("one.txt"));
  app->openDocumentFile(makeFile("two.txt"));
  pumpEvents(20);
  ASSERT_EQ(frame->childFrames().size(), 2u);
  ChildFrame* one = frame->childFrames()[0];
  ChildFrame* two = frame->childFrames()[1];
  const QSize area = frame->mdiArea()->viewport()->size();
  const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
  EXPECT_EQ(one->subWindow()->geometry(), QRect(QPoint(0, 0), size));
  EXPECT_EQ(two->subWindow()->size(), size);
  EXPECT_GT(two->subWindow()->x(), 0);
  EXPECT_EQ(two->subWindow()->x(), two->subWindow()->y());
  expectViewDrawn(one, "first");
  expectViewDrawn(two, "second");
  EXPECT_EQ(frame->defaultChildRect().topLeft(), 2 * two->subWindow()->pos()) << "the next one steps on";
}

}  // namespace
