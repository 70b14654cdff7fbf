/*
 * Sets up the surroundings a viewer test runs in: the application object, the fake control's
 * registration, settings, data folders and recordings. Settings are isolated through process-wide
 * environment variables, so resetting the viewer state has to come before a test writes machine
 * values or starts the viewer. Machine values go through the ordinary user settings path while its
 * root is briefly redirected.
 */
#include "tests/viewer/viewertest.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/host.h"
#include "platform/core/files.h"
#include "platform/core/settings.h"
#include "viewer/viewersettings.h"
#include "tests/support/testfiles.h"

namespace vtest {

void guiApp() {
  // QApplication keeps references to argc and argv, so both are static and outlive this call. A
  // second call finds qApp set and creates nothing.
  static int argc = 1;
  static char name[] = "viewer_tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

bool pumpUntil(const std::function<bool()>& done, int realMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    // The deadline is looked at only after done() has failed, so a condition that already holds
    // succeeds even with realMs of 0.
    if (std::chrono::steady_clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void pump(int realMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (std::chrono::steady_clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void registerFakeControl() {
  const comlite::HResult h = comlite::registerServerLibrary(FAKEVEXEL_PATH, false);
  ASSERT_TRUE(comlite::succeeded(h)) << comlite::describe(h);
}

void unregisterFakeControl() { comlite::registerServerLibrary(FAKEVEXEL_PATH, true); }

std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  // Parameterised tests have slashes in their names, which would split a path: "Inst/Suite.Case/0"
  // becomes "Inst_Suite.Case_0".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::filesystem::path freshFolder(const std::string& name) { return testsupport::scratchDir("viewer_tests", name); }

std::filesystem::path makeMapFolder(const std::filesystem::path& base, const std::string& stateFileName) {
  const std::filesystem::path map = base / "map";
  std::filesystem::create_directories(map / "data");
  platform::writeFileAtomic(map / "data" / stateFileName, std::string_view("stand-in state archive"));
  return map;
}

namespace {
std::filesystem::path machineRoot() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string first = dirs ? dirs : "";
  // Only the first entry of the colon-separated list counts: "/a:/b" gives "/a". Without a colon,
  // find returns npos and substr keeps the whole text.
  first = first.substr(0, first.find(':'));
  return first;
}
}  // namespace

void writeMachineText(const std::string& key, const std::string& name, const std::string& value) {
  // The machine hive has the user hive's layout under another root: written as a user's would be.
  const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("XDG_CONFIG_HOME", machineRoot().c_str(), 1);
  platform::Settings::currentUser(key).writeString(name, value);
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

std::filesystem::path resetViewerState(const std::string& name) {
  platform::Settings::currentUser("Software\\Tervalume Systems, Inc.").deleteKey();
  std::error_code ec;
  // The error code overload keeps a filesystem error from throwing out of the reset.
  std::filesystem::remove_all(machineRoot() / "registry" / "software" / "tervalume systems, inc.", ec);
  const std::filesystem::path data = freshFolder(name + "-data");
  ::setenv("QUORIX_DATA_DIR", data.c_str(), 1);
  ::unsetenv(viewer::CNimbrelApp::kUnattendedVariable);
  return data;
}

pointgen::Generated generateTrack(const pointgen::Options& options) { return pointgen::generate(options); }

std::filesystem::path writeTrack(const std::filesystem::path& path, const pointgen::Options& options) {
  const pointgen::Generated g = pointgen::generate(options);
  // EXPECT rather than ASSERT, since this function returns a value; after a failed write the test
  // is marked failed but still gets the path.
  EXPECT_TRUE(pointgen::writeFile(path.string(), g));
  return path;
}

}  // namespace vtest
