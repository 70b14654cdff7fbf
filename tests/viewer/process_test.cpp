// The program itself: a second copy started while one runs is refused with its message and ends
// at once, the first one going on; a file named on the command line that opens no window leaves the
// program running.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <thread>

#include "platform/core/files.h"
#include "platform/core/settings.h"
#include "platform/gui/app/singleinstance.h"
#include "tests/viewer/viewertest.h"
#include "viewer/common/googleearth.h"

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

// "Quorix FILE" for a file that opens no window: the program says what it has to say and runs on
// with its empty frame. A file that cannot be read is said once, with its name and why, and asks
// for no period; a recording handed to Google Earth leaves Google Earth's file as it was written.
TEST(QuorixProgram, ACommandLineFileThatOpensNoWindowLeavesItRunning) {
  const std::filesystem::path data = vtest::freshFolder("QuorixProgramCommandLine");
  const std::filesystem::path sample = vtest::writeTrack(data / "trip.qrv", vtest::cityTrack(300));
  // Google Earth stands for a script that notes what it was given.
  const std::filesystem::path earth = data / "earth";
  ASSERT_TRUE(platform::writeFileAtomic(earth, std::string_view("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.calls\"\n")));
  std::filesystem::permissions(earth, std::filesystem::perms::owner_all);
  platform::Settings::currentUser(viewer::kViewerGoogleEarthKey).writeString(viewer::kGoogleEarthValue, earth.string());
  auto text = [](const std::filesystem::path& p) {
    auto t = platform::readFileText(p);
    return t ? *t : std::string();
  };

  struct Case {
    const char* name;
    std::filesystem::path file;
    int preset;                // DOWNLOAD ACTION, taken unattended; -1: the choice is cancelled
    std::string said;          // the one prompt line expected, or empty for none
  };
  const Case cases[] = {
      {"cannot be read", data / "nothere.qrv", -1, "cannot be opened"},
      {"Google Earth", sample, 0, ""},
      {"cancelled", sample, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PLATFORM_PROMPTS", "print");  // every prompt to standard error; a dialog is cancelled
    env.insert("QUORIX_DATA_DIR", QString::fromStdString(data.string()));
    platform::Settings profile = platform::Settings::currentUser("Software\\Tervalume Systems, Inc.\\Quorix\\Settings");
    if (c.preset >= 0) {
      env.insert("QUORIX_ACCEPT_ACTION", "1");
      profile.writeDword("DOWNLOAD ACTION", static_cast<uint32_t>(c.preset));
    }
    std::filesystem::remove(earth.string() + ".calls");
    QProcess quorix;
    quorix.setProcessEnvironment(env);
    quorix.start(QUORIX_PATH, {QString::fromStdString(c.file.string())});
    ASSERT_TRUE(quorix.waitForStarted(20000));
    struct End {
      QProcess& p;
      ~End() {
        p.terminate();
        p.waitForFinished(20000);
      }
    } end{quorix};
    if (c.preset >= 0) {
      for (int i = 0; i < 300 && !std::filesystem::exists(earth.string() + ".calls"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Long enough for a start that ends to have ended.
    EXPECT_FALSE(quorix.waitForFinished(3000)) << "exit code " << quorix.exitCode();
    EXPECT_EQ(quorix.state(), QProcess::Running);
    const QString err = QString::fromLocal8Bit(quorix.readAllStandardError());
    const QStringList prompts = err.split('\n').filter(QStringLiteral("prompt:"));
    if (c.said.empty()) {
      EXPECT_LE(prompts.size(), 1) << err.toStdString();  // at most the cancelled choice
    } else {
      ASSERT_EQ(prompts.size(), 1) << err.toStdString();
      EXPECT_TRUE(prompts[0].contains(QString::fromStdString(c.said))) << prompts[0].toStdString();
      EXPECT_TRUE(prompts[0].contains("nothere.qrv"));
    }
    if (c.preset >= 0) {
      const std::string calls = text(earth.string() + ".calls");
      ASSERT_FALSE(calls.empty()) << err.toStdString();
      const std::string kml = calls.substr(0, calls.find('\n'));
      EXPECT_NE(text(kml).find("Placemark"), std::string::npos) << kml;
      EXPECT_EQ(calls, kml + "\n") << "Google Earth started once";
    }
    profile.deleteValue("DOWNLOAD ACTION");
  }
}
