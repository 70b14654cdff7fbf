// Starting other programs: every path arrives as one argument whatever it holds, a configured
// program wins over xdg-open, nothing that could pass for an option is opened, a missing program
// is an error, the last program of a kind can be asked whether it still runs, and a program that
// gives up on its file soon after the start is told to a caller that asked to hear of it.
#include "platform/gui/app/launcher.h"
#include "platform/gui/app/watchedstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

using namespace platform;

namespace {

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "platform_launch_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

// A program that writes down its arguments, NUL after each, and what it stood in for.
const char* const kRecorder = R"(#!/bin/sh
out="$(dirname "$0")/$(basename "$0").calls"
{ printf '%s\0' "$@"; printf 'program=%s\0' "${PLATFORM_LAUNCH_PROGRAM:-}"; } > "$out.part"
mv "$out.part" "$out"
)";

class Launching : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    ASSERT_TRUE(dir.isValid());
    savedPath = qgetenv("PATH");
    bin = dir.filePath("bin");
    QDir().mkpath(bin);
    // A stand-in xdg-open early in PATH, and a configured program elsewhere.
    xdgOpen = writeScript(bin + "/xdg-open", kRecorder);
    editor = writeScript(dir.filePath("my editor"), kRecorder);
    qputenv("PATH", (bin + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
    for (ProgramKind k : {ProgramKind::GoogleEarth, ProgramKind::Browser, ProgramKind::TextEditor})
      Launcher::instance().setProgram(k, QString());
    Launcher::instance().setSubstitute(QString());
    QDir::setCurrent(dir.path());
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    Launcher::instance().setSubstitute(QString());
  }

  QString writeScript(const QString& path, const char* text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString touch(const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    return path;
  }
  // The arguments a recorder got, waiting for it to have written them.
  QStringList callsOf(const QString& script, int realMs = 20000) {
    const QString calls = script + ".calls";
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(calls) && t.elapsed() < realMs) QThread::msleep(10);
    QFile f(calls);
    if (!f.open(QIODevice::ReadOnly)) return {"(not called)"};
    QStringList out = QString::fromUtf8(f.readAll()).split(QChar(0));
    if (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
    f.close();
    QFile::remove(calls);
    return out;
  }

  QTemporaryDir dir;
  QByteArray savedPath;
  QString bin, xdgOpen, editor;
};

TEST_F(Launching, EveryPathArrivesAsOneArgumentAsItStands) {
  Launcher::instance().setProgram(ProgramKind::TextEditor, editor);
  const QString names[] = {"with blanks.txt", "quote\"s and 'single'.txt", "semi;colon & amp.txt",
                           "$(touch x).txt", "`touch y`.txt", "-leading dash.txt", "star*?.txt"};
  for (const QString& name : names) {
    const QString path = touch(name);
    const Status s = Launcher::instance().open(ProgramKind::TextEditor, path);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(callsOf(editor), QStringList({path, "program="})) << name.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("y")));
}

TEST_F(Launching, AConfiguredProgramWinsElseXdgOpenIsCalled) {
  const QString kml = touch("track one.kml");
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::GoogleEarth, kml).ok());
  EXPECT_EQ(callsOf(xdgOpen), QStringList({kml, "program="}));

  Launcher::instance().setProgram(ProgramKind::GoogleEarth, editor);
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::GoogleEarth, kml).ok());
  EXPECT_EQ(callsOf(editor), QStringList({kml, "program="}));
  EXPECT_FALSE(QFileInfo::exists(xdgOpen + ".calls")) << "xdg-open is not called as well";

  // A command name is looked up in PATH; a web address goes to the browser as it stands.
  writeScript(bin + "/webbrowse", kRecorder);
  Launcher::instance().setProgram(ProgramKind::Browser, "webbrowse");
  const QString url = "https://maps.example.org/?q=1 Main St&z=15";
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::Browser, url).ok());
  EXPECT_EQ(callsOf(bin + "/webbrowse"), QStringList({url, "program="}));
}

TEST_F(Launching, AMissingProgramIsAnErrorNotASuccess) {
  const QString kml = touch("a.kml");
  struct Case {
    QString program;
    const char* says;
  };
  QFile plain(dir.filePath("not executable"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const Case cases[] = {
      {"/nonexistent/googleearth", "does not exist"},
      {"no-such-program-anywhere", "was not found"},
      {dir.filePath("not executable"), "cannot be run"},
      {dir.path(), "cannot be run"},
  };
  for (const Case& c : cases) {
    Launcher::instance().setProgram(ProgramKind::GoogleEarth, c.program);
    const Status s = Launcher::instance().open(ProgramKind::GoogleEarth, kml);
    EXPECT_FALSE(s.ok()) << c.program.toStdString();
    EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
  }
  // Without xdg-open anywhere: the error names what provides it.
  Launcher::instance().setProgram(ProgramKind::GoogleEarth, QString());
  qputenv("PATH", dir.filePath("empty").toLocal8Bit());
  const Status s = Launcher::instance().open(ProgramKind::GoogleEarth, kml);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("xdg-utils"), std::string::npos) << s.message();
}

TEST_F(Launching, OnlyAbsolutePathsOfFilesAndWebAddressesAreOpened) {
  Launcher::instance().setProgram(ProgramKind::TextEditor, editor);
  touch("-x");
  const QString targets[] = {"", "-x", "relative.txt", dir.filePath("missing.txt"), dir.path(),
                             "ftp://example.org/file", "https://", "javascript:alert(1)"};
  for (const QString& t : targets) {
    EXPECT_FALSE(Launcher::instance().open(ProgramKind::TextEditor, t).ok()) << t.toStdString();
  }
  QThread::msleep(200);
  EXPECT_FALSE(QFileInfo::exists(editor + ".calls")) << "nothing was started";
}

TEST_F(Launching, ASubstituteStandsInForEveryProgram) {
  const QString stand = writeScript(dir.filePath("stand-in"), kRecorder);
  Launcher::instance().setSubstitute(stand);
  Launcher::instance().setProgram(ProgramKind::GoogleEarth, "/opt/google/earth/free/googleearth");
  const QString kml = touch("b c.kml");
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::GoogleEarth, kml).ok());
  EXPECT_EQ(callsOf(stand), QStringList({kml, "program=/opt/google/earth/free/googleearth"}));
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::Browser, kml).ok());
  EXPECT_EQ(callsOf(stand), QStringList({kml, "program=xdg-open"}));
}

TEST_F(Launching, TheLastProgramOfAKindCanBeAskedWhetherItStillRuns) {
  const QString stop = dir.filePath("stop");
  const QString waiter = writeScript(dir.filePath("waiter"), "#!/bin/sh\nwhile [ ! -e \"$(dirname \"$0\")/stop\" ]; do sleep 0.05; done\n");
  Launcher::instance().setProgram(ProgramKind::GoogleEarth, waiter);
  EXPECT_FALSE(Launcher::instance().isRunning(ProgramKind::GoogleEarth)) << "nothing started yet";
  ASSERT_TRUE(Launcher::instance().open(ProgramKind::GoogleEarth, touch("c.kml")).ok());
  EXPECT_GT(Launcher::instance().lastProcessId(ProgramKind::GoogleEarth), 0);
  EXPECT_TRUE(Launcher::instance().isRunning(ProgramKind::GoogleEarth));
  EXPECT_FALSE(Launcher::instance().isRunning(ProgramKind::Browser));
  touch("stop");
  QElapsedTimer t;
  t.start();
  while (Launcher::instance().isRunning(ProgramKind::GoogleEarth) && t.elapsed() < 30000) QThread::msleep(20);
  EXPECT_FALSE(Launcher::instance().isRunning(ProgramKind::GoogleEarth));
  (void)stop;
}

// A handed-over file that the program gives up on (xdg-open with no way to open it) is told with
// the program, its status and the last line it wrote; a program that ends well, or keeps running,
// is not; a program whose interpreter is missing cannot be started at all.
TEST_F(Launching, AProgramThatGivesUpSoonIsToldToTheCaller) {
  const QString report = touch("week.htm");
  struct Case {
    const char* name;
    const char* script;
    const char* told;  // null: nothing
  };
  const Case cases[] = {
      {"no method", "#!/bin/sh\necho 'warming up' >&2\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n",
       "ended with status 3: xdg-open: no method available for opening"},
      {"killed", "#!/bin/sh\nkill -9 $$\n", "was ended by signal 9"},
      {"ends well", "#!/bin/sh\necho 'Opening in existing browser session.' >&2\nexit 0\n", nullptr},
      {"keeps running", "#!/bin/sh\nsleep 3\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString program = writeScript(dir.filePath(QString("opener-%1").arg(c.name).replace(' ', '-')), c.script);
    Launcher::instance().setProgram(ProgramKind::Browser, program);
    std::vector<std::string> told;
    const Status s = Launcher::instance().open(ProgramKind::Browser, report,
                                               [&told](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_GT(Launcher::instance().lastProcessId(ProgramKind::Browser), 0);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < (c.told ? 20000 : 1500) && told.empty()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(10);
    }
    if (!c.told) {
      EXPECT_TRUE(told.empty()) << told.front();
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(program.toStdString()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("warming up"), std::string::npos) << "only the last line";
  }

  const QString broken = writeScript(dir.filePath("broken"), "#!/nonexistent/interpreter\n");
  Launcher::instance().setProgram(ProgramKind::Browser, broken);
  const Status s = Launcher::instance().open(ProgramKind::Browser, report, [](const std::string&) {});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("could not be started"), std::string::npos) << s.message();
}

// A failure after the hand-off's time is the program's own business; the watched program runs in a
// session of its own and can be asked whether it still runs.
TEST_F(Launching, AWatchedProgramIsDetachedAndLateFailuresAreNotTold) {
  const QString late = writeScript(dir.filePath("late"), "#!/bin/sh\nsleep 1\nexit 4\n");
  std::vector<std::string> told;
  auto pid = startWatched(late, "late", {}, QProcessEnvironment::systemEnvironment(),
                          [&told](const std::string& why) { told.push_back(why); }, 200);
  ASSERT_TRUE(pid) << pid.error().message;
  EXPECT_NE(::getsid(pid_t(*pid)), ::getsid(0)) << "a session of its own";
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  EXPECT_TRUE(told.empty());
  EXPECT_NE(::kill(pid_t(*pid), 0), 0) << "it has ended and was reaped by its watcher";
}

}  // namespace
