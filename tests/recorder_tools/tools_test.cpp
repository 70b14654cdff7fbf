// The recorder's tools as a user meets them: each answers --help, refuses a bad value with a
// message, and does its job without surprises (recsim leaves other files alone, downloadrun
// sleeps while it waits, a default download keeps every point under the default filters).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recorder/ctrackapi.h"
#include "tests/platform_serial/pty.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ran {
  std::string out;  // standard output and standard error together
  int status = -1;
};

// Runs a shell command line, with its standard error joined to its output.
Ran run(const std::string& command) {
  Ran r;
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int w = ::pclose(p);
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return r;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / "recorder_tools";
  fs::create_directories(dir);
  return dir / (std::to_string(::getpid()) + "_" + name);
}

TEST(RecorderTools, EveryToolAnswersHelpWithItsUsage) {
  for (const char* tool : {RECSIM_PATH, DOWNLOADRUN_PATH, TRACKDUMP_PATH, NMEADUMP_PATH, POINTGEN_PATH}) {
    SCOPED_TRACE(tool);
    const Ran r = run(quoted(tool) + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: " + fs::path(tool).filename().string() + " ", 0), 0u) << r.out;
  }
}

TEST(RecorderTools, BadNumbersAreRefusedWithAMessage) {
  const std::string out = quoted(scratch("refused.qrv").string());
  const std::string file = scratch("refused-input.qrv").string();
  std::ofstream(file) << std::string(128, '\0');
  struct Case {
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      {quoted(RECSIM_PATH) + " --fixes abc", "recsim: --fixes: not a whole number: abc\n"},
      {quoted(RECSIM_PATH) + " --fixes 0", "recsim: --fixes: out of range: 0\n"},
      {quoted(RECSIM_PATH) + " --nmea-baud 1200", "recsim: --nmea-baud: not 4800 or 9600: 1200\n"},
      {quoted(RECSIM_PATH) + " --seconds soon", "recsim: --seconds: not a number: soon\n"},
      {quoted(RECSIM_PATH) + " --fault drop=x", "recsim: --fault drop: not a whole number: x\n"},
      {quoted(DOWNLOADRUN_PATH) + " --fixes abc", "downloadrun: --fixes: not a whole number: abc\n"},
      {quoted(DOWNLOADRUN_PATH) + " --scale 0", "downloadrun: --scale: out of range: 0\n"},
      {quoted(DOWNLOADRUN_PATH) + " --speed 9", "downloadrun: --speed: out of range: 9\n"},
      {quoted(POINTGEN_PATH) + " " + out + " --points -5", "pointgen: --points: out of range: -5\n"},
      {quoted(POINTGEN_PATH) + " " + out + " --points 12x", "pointgen: --points: not a whole number: 12x\n"},
      {quoted(POINTGEN_PATH) + " " + out + " --lat 95", "pointgen: --lat: out of range: 95\n"},
      {quoted(TRACKDUMP_PATH) + " " + quoted(file) + " --unit 7", "trackdump: --unit: out of range: 7\n"},
      {quoted(TRACKDUMP_PATH) + " " + quoted(file) + " --max-speed fast", "trackdump: --max-speed: not a number: fast\n"},
      {quoted(NMEADUMP_PATH) + " --baud abc -", "nmeadump: --baud: not a valid value: abc\n"},
  };
  for (const Case& c : cases) {
    const Ran r = run(c.command);
    EXPECT_EQ(r.status, 2) << c.command;
    EXPECT_EQ(r.out, c.message) << c.command;
  }
  EXPECT_FALSE(fs::exists(scratch("refused.qrv")));
}

// recsim --link replaces nothing but a link of its own making.
TEST(RecorderTools, RecsimLinkNeverDeletesSomeoneElsesFile) {
  const fs::path taken = scratch("taken-link");
  std::ofstream(taken) << "precious";
  Ran r = run(quoted(RECSIM_PATH) + " --link " + quoted(taken.string()) + " --seconds 0.2");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "recsim: will not replace " + taken.string() + ": it is not a link that recsim made\n");
  std::ifstream in(taken);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "precious");

  // A link to something else stays too; a folder as well.
  const fs::path other = scratch("other-link");
  fs::remove(other);
  fs::create_symlink(taken, other);
  EXPECT_EQ(run(quoted(RECSIM_PATH) + " --link " + quoted(other.string()) + " --seconds 0.2").status, 1);
  EXPECT_EQ(fs::read_symlink(other), taken);
  EXPECT_EQ(run(quoted(RECSIM_PATH) + " --link " + quoted(scratch("").parent_path().string()) + " --seconds 0.2").status, 1);

  // Where nothing is, the link is made for the run and goes with it; a stale one of ours is replaced.
  const fs::path fresh = scratch("fresh-link");
  fs::remove(fresh);
  r = run(quoted(RECSIM_PATH) + " --link " + quoted(fresh.string()) + " --seconds 0.3");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("/dev/pts/", 0), 0u) << r.out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(fresh)));
  fs::create_symlink("/dev/pts/999999", fresh);
  EXPECT_EQ(run(quoted(RECSIM_PATH) + " --link " + quoted(fresh.string()) + " --seconds 0.3").status, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(fresh)));
}

// utime + stime of a process in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// A unit that never answers: downloadrun waits 4.5 s (program time) for its first NMEA line, and
// sleeps meanwhile instead of spinning.
TEST(RecorderTools, DownloadrunSleepsWhileItWaits) {
  serialtest::Pty silent;
  ASSERT_TRUE(silent.ok());
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::setenv("TMPDIR", scratch("").parent_path().c_str(), 1);  // its settings folder stays with the test's
    // Time scale 2: the wait for the first line lasts about 11 s of real time.
    ::execl(DOWNLOADRUN_PATH, DOWNLOADRUN_PATH, "--port", silent.path().c_str(), "--scale", "2", "--seconds", "60",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The window leaves out the start (Qt, the port) and the end.
  std::this_thread::sleep_for(3s);
  const long before = cpuTicks(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(5s);
  const long after = cpuTicks(pid);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const bool stillWaiting = ::waitpid(pid, nullptr, WNOHANG) == 0;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(stillWaiting) << "downloadrun ended before the measurement did";
  ASSERT_GE(before, 0);
  const double share = (after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
  EXPECT_LT(share, 0.10) << "downloadrun used " << share * 100 << "% of a core while waiting";
  std::printf("downloadrun while waiting: %.1f%% of a core\n", share * 100);
}

// A download of the simulated unit's default track keeps every point under the viewer's default
// filters; only --fast adds the legs those filters drop.
TEST(RecorderTools, DefaultDownloadKeepsEveryPointUnderTheDefaultFilters) {
  for (const char* kind : {"sirf", "ubx"}) {
    SCOPED_TRACE(kind);
    const fs::path saved = scratch(std::string(kind) + "-default.qrv");
    const fs::path savedFast = scratch(std::string(kind) + "-fast.qrv");
    const std::string common = " --kind " + std::string(kind) + " --fixes 300 --scale 0.1 --seconds 120 --save ";
    Ran r = run(quoted(DOWNLOADRUN_PATH) + common + quoted(saved.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("(300 points)"), std::string::npos) << r.out;
    recorder::ConsoleRecorderServices services(true);
    recorder::CTrackApi store(recorder::TrackApiVariant::Viewer, &services);
    EXPECT_EQ(store.LoadFile(saved.string(), recorder::LoadFilterArgs{}), 300);
    EXPECT_LE(store.GetMaxSpeed(0), 250);

    r = run(quoted(DOWNLOADRUN_PATH) + common + quoted(savedFast.string()) + " --fast");
    ASSERT_EQ(r.status, 0) << r.out;
    const int kept = store.LoadFile(savedFast.string(), recorder::LoadFilterArgs{});
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 300);
  }
}

}  // namespace
