// One running copy of a program per user: a second start ends with its message, and the lock of
// a copy killed outright does not block the next start.
#include "platform/gui/app/singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "platform_instance_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

void privateRuntimeFolder() {
  // Qt insists on a runtime folder only its user can enter.
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) {
    QFile::setPermissions(QString::fromLocal8Bit(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

TEST(SingleInstance, TheSecondHolderOfANameIsRefusedUntilTheFirstLetsGo) {
  app();
  privateRuntimeFolder();
  SingleInstance first("Tracevane");
  SingleInstance second("Tracevane");
  SingleInstance other("Meridane");
  ASSERT_TRUE(first.acquire()) << first.error().toStdString();
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.acquire());
  EXPECT_TRUE(second.error().isEmpty()) << "refused, not broken: " << second.error().toStdString();
  EXPECT_TRUE(other.acquire()) << "another program's name is its own";
  EXPECT_TRUE(first.lockPath().startsWith(QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR"))))
      << first.lockPath().toStdString();
  first.release();
  EXPECT_TRUE(second.acquire());
}

// The showcase started as a person would start it, prompts written to standard error.
class Showcase {
 public:
  Showcase() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLATFORM_PROMPTS", "print");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p_.setProcessEnvironment(env);
    p_.start(SHOWCASE_PATH, {});
  }
  ~Showcase() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(30000);
    }
  }
  // True once it says it runs (its window is up).
  bool running() {
    while (!out_.contains("running")) {
      if (!p_.waitForReadyRead(60000)) return false;
      out_ += QString::fromUtf8(p_.readAllStandardOutput());
    }
    return true;
  }
  QProcess& process() { return p_; }

 private:
  QProcess p_;
  QString out_;
};

TEST(SingleInstance, ASecondProgramEndsWithItsMessageAndAKilledOneBlocksNothing) {
  app();
  privateRuntimeFolder();
  auto first = std::make_unique<Showcase>();
  ASSERT_TRUE(first->running()) << first->process().readAllStandardError().toStdString();

  Showcase second;
  ASSERT_TRUE(second.process().waitForFinished(60000));
  EXPECT_EQ(second.process().exitCode(), 1);
  const QString said = QString::fromUtf8(second.process().readAllStandardError());
  EXPECT_TRUE(said.contains("An instance of this program is already running.")) << said.toStdString();
  EXPECT_EQ(first->process().state(), QProcess::Running) << "the first copy is left alone";

  // Killed outright: no clean-up runs, yet the next start works.
  first->process().kill();
  ASSERT_TRUE(first->process().waitForFinished(30000));
  EXPECT_EQ(first->process().exitStatus(), QProcess::CrashExit);
  first.reset();
  Showcase third;
  EXPECT_TRUE(third.running()) << third.process().readAllStandardError().toStdString();
}

}  // namespace
