// The program itself: a second copy started while one runs is refused with its message and ends
// at once; the first one goes on.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <thread>

#include "platform/gui/app/singleinstance.h"
#include "tests/viewer/viewertest.h"

TEST(QuorixProgram, ASecondCopyIsRefused) {
  const std::filesystem::path data = vtest::freshFolder("QuorixProgram");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("PLATFORM_PROMPTS", "print");  // every prompt to standard error, none waits
  env.insert("QUORIX_DATA_DIR", QString::fromStdString(data.string()));
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(QUORIX_PATH, {});
  ASSERT_TRUE(first.waitForStarted(20000));
  // Running once it holds the lock: while it does, no one else can take it.
  bool running = false;
  for (int i = 0; i < 600 && !running; ++i) {
    platform::SingleInstance probe("Tracevane");
    if (probe.acquire()) {
      probe.release();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      running = true;
    }
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
  }
  ASSERT_TRUE(running);

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QUORIX_PATH, {});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_NE(second.readAllStandardError().indexOf("An instance of this program is already running."), -1);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  first.waitForFinished(20000);
}
