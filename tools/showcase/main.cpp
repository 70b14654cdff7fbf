// The showcase program: an MDI frame on the platform layer.
//   showcase [file]          the program, one copy per user; a file name of 3 or more characters opens
//   showcase --selftest DIR  offscreen: opens two documents, prints DIR/print.pdf, launches a
//                            stand-in editor, and ends with 0 when all of it held
//   showcase --demo DIR      opens two documents tiled, floats the tool bar after 2 s and docks it
//                            again after 5 s (for screenshots)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTimer>

#include <cstdio>

#include "platform/gui/app/singleinstance.h"
#include "platform/gui/promptservice.h"
#include "tools/showcase/showcaseapp.h"

using namespace platform;
using namespace showcase;

namespace {

int demo(const QString& folder) {
  QDir().mkpath(folder);
  ShowcaseApp app;
  ShowcaseFrame& frame = app.createMainFrame();
  frame.setGeometry(40, 40, 1100, 800);
  frame.show();
  const QString a = folder + "/morning ride.txt", b = folder + "/evening walk.txt";
  for (const QString& p : {a, b}) {
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) {
      for (int i = 1; i <= 30; ++i) f.write(QStringLiteral("%1: fix %2, 52.%3 N 13.%4 E\n").arg(QFileInfo(p).baseName()).arg(i).arg(1000 + i * 37).arg(4000 + i * 53).toUtf8());
    }
  }
  app.openDocumentFile(a);
  app.openDocumentFile(b);
  frame.mdiArea()->tileSubWindows();
  QTimer::singleShot(2000, &frame, [&frame] {
    frame.toolBar()->pane().floatAt(frame.mapToGlobal(QPoint(420, 260)));
    std::printf("floated\n");
    std::fflush(stdout);
  });
  QTimer::singleShot(5000, &frame, [&frame] {
    frame.toolBar()->pane().dock(frame.dockArea(DockSide::Top));
    std::printf("redocked\n");
    std::fflush(stdout);
  });
  QTimer::singleShot(8000, &frame, [&frame] { frame.close(); });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (recordLaunchIfAsked(argc, argv)) return 0;
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Showcase");
  const QStringList args = QApplication::arguments();
  if (const qsizetype i = args.indexOf("--selftest"); i >= 0) {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "usage: showcase --selftest DIR\n");
      return 2;
    }
    return selfTest(args[i + 1]);
  }
  if (const qsizetype i = args.indexOf("--demo"); i >= 0 && i + 1 < args.size()) return demo(args[i + 1]);

  SingleInstance instance(QStringLiteral("Showcase"));
  if (!instance.acquire()) {
    PromptService::instance().messageBox(
        instance.error().isEmpty() ? QStringLiteral("An instance of this program is already running.") : instance.error(),
        QStringLiteral("Showcase"), MessageIcon::None, MessageButtons::Ok);
    return 1;
  }
  ShowcaseApp app;
  ShowcaseFrame& frame = app.createMainFrame();
  frame.show();
  if (app.processCommandLine(args, 3) == Application::CommandLine::Failed) return 1;
  std::printf("running\n");
  std::fflush(stdout);
  return QApplication::exec();
}
