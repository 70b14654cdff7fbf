// The leak checker's suppressions (tests/lsan.supp) name Qt's own leaks, not Qt's libraries: a
// leak of our code made under the event loop, whose stack runs through Qt and GLib, is reported.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace {

// Allocates and drops the pointer; the asm keeps the allocation from being optimised away.
[[gnu::noinline]] void leakUnderTheEventLoop() {
  void* p = std::malloc(64);
  asm volatile("" : : "r"(p) : "memory");
}

// Run only as the child of the test below.
TEST(LeakCheckChild, LeaksFromATimerOfTheEventLoop) {
  if (!std::getenv("LEAKCHECK_CHILD")) GTEST_SKIP() << "run by LsanSuppressions only";
  int argc = 1;
  char name[] = "leakcheck";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTimer::singleShot(0, &app, [] {
    leakUnderTheEventLoop();
    QCoreApplication::quit();
  });
  app.exec();
}

TEST(LsanSuppressions, ALeakUnderTheEventLoopIsReported) {
#if !__has_feature(address_sanitizer)
  GTEST_SKIP() << "needs the sanitizer build";
#endif
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
  const std::string supp = std::string(PROJECT_SOURCE_DIR) + "/tests/lsan.supp";
  const std::string cmd = "LEAKCHECK_CHILD=1 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 "
                          "LSAN_OPTIONS=suppressions='" + supp + "':print_suppressions=0 '" + self +
                          "' --gtest_filter=LeakCheckChild.* 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("detected memory leaks"), std::string::npos) << out;
  EXPECT_NE(out.find("leakUnderTheEventLoop"), std::string::npos) << out;
}

}  // namespace
