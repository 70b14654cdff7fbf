// One copy of the platform per process: a library loaded by absolute path at run time sees the
// host's prompt service, window queues, meta-objects and clock, and neither it nor the COM layer
// carries a copy of its own.
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/comlite/control.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"
#include "platform/comlite/server.h"
#include "platform/core/clock.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"
#include "tests/platform_shared/sharedserver.h"
#include "tests/support/programapp.h"

using namespace comlite;
namespace ss = sharedserver;

namespace {

QApplication& app() { return testsupport::programApp(); }

std::string errorText() {
  auto info = takeErrorInfo();
  return info ? info->description : std::string();
}

// Creates the probe straight from the library's class factory: no registration involved.
ComPtr<Dispatch> loadProbe() {
  const std::string path = std::filesystem::canonical(SHARED_SERVER_PATH).string();
  void* lib = nullptr;
  EXPECT_EQ(loadServerLibrary(path, &lib), hresult::ok) << errorText();
  auto getClassObject = reinterpret_cast<GetClassObjectEntry>(serverEntry(lib, "DllGetClassObject"));
  if (!getClassObject) return {};
  const Guid clsid = Guid::literal(ss::kClassId);
  ComPtr<ClassFactory> factory;
  EXPECT_EQ(getClassObject(&clsid, &ClassFactory::iid(), factory.putVoid()), hresult::ok);
  ComPtr<Dispatch> probe;
  if (factory) EXPECT_EQ(factory->createInstance(nullptr, Dispatch::iid(), probe.putVoid()), hresult::ok);
  return probe;
}

int readInt(Dispatch* d, DispId id) {
  Variant v;
  EXPECT_EQ(getProperty(d, id, v), hresult::ok) << errorText();
  return int(v.integer());
}

class SharedPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    probe = loadProbe();
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->queryInterface(OleControl::iid(), control.putVoid()), hresult::ok);
    host = std::make_unique<QWidget>();
    host->resize(300, 200);
    host->show();
    ASSERT_EQ(control->activate(host.get(), QRect(0, 0, 200, 100)), hresult::ok) << errorText();
  }
  void TearDown() override {
    if (control) control->close();
  }

  std::unique_ptr<QWidget> host;
  ComPtr<Dispatch> probe;
  ComPtr<OleControl> control;
};

}  // namespace

TEST_F(SharedPlatform, TheHostsPromptAnswersTheLibrarysQuestion) {
  std::vector<std::string> failures;
  platform::ScopedTestPrompts prompts([&](const std::string& f) { failures.push_back(f); });
  platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(platform::kIdYes, "Keep the probe"));
  Variant answer;
  ASSERT_EQ(callMethod(probe.get(), ss::kAsk, {}, &answer), hresult::ok) << errorText();
  EXPECT_EQ(answer.integer(), platform::kIdYes);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(platform::PromptService::instance().pendingAnswers(), 0u);
}

TEST_F(SharedPlatform, TheLibrarysWindowIsAPlatformWindowToTheHost) {
  QWidget* w = control->widget();
  ASSERT_NE(w, nullptr);
  // One meta-object: the host's cast finds the class the library derived from.
  auto* window = qobject_cast<platform::Window*>(w);
  ASSERT_NE(window, nullptr) << "qobject_cast failed across the library boundary";
  EXPECT_TRUE(w->inherits("platform::Window"));
  EXPECT_EQ(w->objectName(), "ProbeWindow");
  // And the host can talk to it by message, as to any window of its own.
  EXPECT_EQ(window->send(ss::kProbeMessage, 0, 0).value_or(-1), 0);
  EXPECT_EQ(readInt(probe.get(), ss::kReceived), 1);
}

TEST_F(SharedPlatform, TheHostsDispatchDeliversTheLibrarysPosts) {
  ASSERT_EQ(callMethod(probe.get(), ss::kPost, {Variant::i4(3)}), hresult::ok) << errorText();
  EXPECT_EQ(readInt(probe.get(), ss::kReceived), 0) << "posted, not sent";
  platform::Window::dispatchPending();
  EXPECT_EQ(readInt(probe.get(), ss::kReceived), 3);
}

TEST_F(SharedPlatform, TheHostsTimeScaleDrivesTheLibrarysTimers) {
  platform::ScopedTimeScale fast(0.001);
  Variant scale;
  ASSERT_EQ(getProperty(probe.get(), ss::kTimeScale, scale), hresult::ok);
  EXPECT_DOUBLE_EQ(scale.real(), 0.001);
  // Ten minutes of program time: 0.6 s at the host's scale, ten real minutes with a copy of its own.
  ASSERT_EQ(callMethod(probe.get(), ss::kStartTimer, {Variant::i4(600000)}), hresult::ok) << errorText();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readInt(probe.get(), ss::kTicks) < 2 && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_GE(readInt(probe.get(), ss::kTicks), 2);
}

namespace {

// Names of the platform's definitions a library exports: "0000000000012345 T
// platform::Clock::nowMs()", or a vtable, type information or guard variable of the platform; a
// function of another namespace that merely takes a platform type does not count.
QStringList platformDefinitions(const char* lib) {
  QProcess nm;
  nm.start("nm", {"-D", "-C", "--defined-only", QString::fromUtf8(lib)});
  EXPECT_TRUE(nm.waitForFinished(60000));
  EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QStringList found;
  for (const QString& l : QString::fromUtf8(nm.readAllStandardOutput()).split('\n')) {
    QString name = l.section(' ', 2);
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                               "guard variable for ", "construction vtable for "}) {
      if (name.startsWith(prefix)) name = name.mid(qsizetype(strlen(prefix)));
    }
    if (name.startsWith("platform::")) found << l;
  }
  return found;
}

}  // namespace

// Neither the COM layer nor a server library defines anything of the platform: they use the
// one copy in the platform's shared libraries (where the same reading does find them).
TEST(SharedLibraries, DefineNoPlatformSymbols) {
  EXPECT_GT(platformDefinitions(PLATFORM_GUI_PATH).size(), 100) << "the reading of nm's output is broken";
  for (const char* lib : {COMLITE_PATH, SHARED_SERVER_PATH}) {
    const QStringList found = platformDefinitions(lib);
    EXPECT_TRUE(found.isEmpty()) << lib << " defines:\n" << found.join('\n').toStdString();
  }
}
