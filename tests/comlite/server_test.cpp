// The whole path of a server library: registration by the registration command, creation by
// class id and program id, calls by DISPID and by name, events, embedding, the property frame
// and unregistration.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/comlite/control.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/host.h"
#include "platform/comlite/propertyframe.h"
#include "platform/comlite/registrykeys.h"
#include "platform/core/settings.h"
#include "platform/gui/promptservice.h"
#include "tests/comlite/recordingsink.h"
#include "tests/comlite/testapp.h"
#include "tests/comlite/testserver.h"

using namespace comlite;
namespace ts = testserver;

namespace {

struct CommandRun {
  int status = -1;
  std::string output;
};

CommandRun runCommand(const std::string& command) {
  CommandRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

CommandRun regserver(const std::string& args) { return runCommand(std::string(REGSERVER_PATH) + " " + args); }

std::string errorText() {
  auto info = takeErrorInfo();
  return info ? info->description : std::string();
}

class Server : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    const CommandRun r = regserver(TESTSERVER_PATH);
    ASSERT_EQ(r.status, 0) << r.output;
  }

  void SetUp() override {
    HResult h = 0;
    gadget = createInstance<Dispatch>(ts::kClassId, &h);
    ASSERT_TRUE(gadget) << describe(h) << ": " << errorText();
  }

  Variant get(DispId id) {
    Variant v;
    EXPECT_EQ(getProperty(gadget.get(), id, v), hresult::ok) << errorText();
    return v;
  }
  HResult call(DispId id, std::vector<Variant> args, Variant* result = nullptr, uint32_t* argError = nullptr) {
    return gadget->invoke(id, kInvokeMethod, args, result, argError);
  }

  ComPtr<Dispatch> gadget;
};

}  // namespace

TEST_F(Server, RegistrationWritesTheClassKeys) {
  const std::string path = std::filesystem::canonical(TESTSERVER_PATH).string();
  const Guid clsid = Guid::literal(ts::kClassId);
  auto read = [](const std::string& key, const std::string& name = "") {
    return platform::Settings::currentUser(key).readString(name).value_or("<missing>");
  };
  EXPECT_EQ(read(keys::classKey(clsid)), "Gadget Control");
  EXPECT_EQ(read(keys::serverKey(clsid)), path);
  EXPECT_EQ(read(keys::classKey(clsid) + "\\ProgID"), ts::kProgId);
  EXPECT_EQ(read(keys::classKey(clsid) + "\\Version"), "1.2");
  EXPECT_EQ(read(keys::classKey(clsid) + "\\TypeLib"), ts::kLibraryId);
  EXPECT_EQ(read(keys::classKey(clsid) + "\\MiscStatus"), "0");
  EXPECT_EQ(read(keys::classKey(clsid) + "\\MiscStatus\\1"), "205201");
  EXPECT_EQ(read(keys::classKey(clsid) + "\\ToolboxBitmap32"), path + ",401");
  EXPECT_TRUE(platform::Settings::currentUser(keys::classKey(clsid) + "\\Control").exists());
  EXPECT_EQ(read(keys::classKey(clsid) + "\\Verb\\0"), "Properties,0,2");
  EXPECT_EQ(read(keys::progIdKey(ts::kProgId)), "Gadget Control");
  EXPECT_EQ(read(keys::progIdKey(ts::kProgId) + "\\CLSID"), ts::kClassId);
  EXPECT_EQ(read(keys::classKey(Guid::literal(ts::kPageId))), "GeneralPage property page");
  EXPECT_EQ(read(keys::serverKey(Guid::literal(ts::kPageId))), path);
  EXPECT_EQ(read(keys::typeLibKey(Guid::literal(ts::kLibraryId)) + "\\1.2"), "Gadget Test Library");
  EXPECT_EQ(read(keys::typeLibKey(Guid::literal(ts::kLibraryId)) + "\\1.2\\0\\" + keys::typeLibPlatform), path);
  EXPECT_EQ(read(keys::interfaceKey(Guid::literal(ts::kInterfaceId))), "IGadget");
  EXPECT_EQ(read(keys::interfaceKey(Guid::literal(ts::kEventsId)) + "\\TypeLib"), ts::kLibraryId);
  EXPECT_EQ(read(keys::interfaceKey(Guid::literal(ts::kEventsId)) + "\\TypeLib", "Version"), "1.2");
}

TEST_F(Server, CreatesByClassIdAndByProgramIdAndLoadsTheLibraryOnce) {
  HResult h = 0;
  ComPtr<Dispatch> byProgId = createInstance<Dispatch>(ts::kProgId, &h);
  ASSERT_TRUE(byProgId) << errorText();
  ComPtr<Dispatch> lowerCase = createInstance<Dispatch>("comlitetest.gadget", &h);
  ASSERT_TRUE(lowerCase);
  // Each creation is a new object.
  Variant a, b;
  ASSERT_EQ(getProperty(gadget.get(), ts::kId, a), hresult::ok);
  ASSERT_EQ(getProperty(byProgId.get(), ts::kId, b), hresult::ok);
  EXPECT_NE(a.integer(), b.integer());
  const auto loaded = loadedServerLibraries();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), std::filesystem::canonical(TESTSERVER_PATH).string()), 1);

  // The interface id of the table answers with the same dispatch interface.
  ComPtr<Dispatch> typed;
  EXPECT_EQ(gadget->queryInterface(Guid::literal(ts::kInterfaceId), typed.putVoid()), hresult::ok);
  EXPECT_EQ(typed.get(), gadget.get());
  ComPtr<Unknown> none;
  EXPECT_EQ(gadget->queryInterface(Guid::literal("{00000000-1111-2222-3333-444444444444}"), none.putVoid()),
            hresult::noInterface);
}

TEST_F(Server, CountsLiveObjects) {
  void* lib = nullptr;
  ASSERT_EQ(loadServerLibrary(std::filesystem::canonical(TESTSERVER_PATH).string(), &lib), hresult::ok);
  auto canUnload = reinterpret_cast<CanUnloadNowEntry>(serverEntry(lib, "DllCanUnloadNow"));
  ASSERT_TRUE(canUnload);
  EXPECT_EQ(canUnload(), hresult::falseOk);
  gadget.reset();
  EXPECT_EQ(canUnload(), hresult::ok);

  // A lock on the factory keeps the server in use as well.
  auto getClassObject = reinterpret_cast<GetClassObjectEntry>(serverEntry(lib, "DllGetClassObject"));
  ComPtr<ClassFactory> factory;
  const Guid clsid = Guid::literal(ts::kClassId);
  ASSERT_EQ(getClassObject(&clsid, &ClassFactory::iid(), factory.putVoid()), hresult::ok);
  factory->lockServer(true);
  EXPECT_EQ(canUnload(), hresult::falseOk);
  factory->lockServer(false);
  EXPECT_EQ(canUnload(), hresult::ok);
  ComPtr<Unknown> object;
  Unknown* outer = factory.get();
  EXPECT_EQ(factory->createInstance(outer, Unknown::iid(), object.putVoid()), hresult::noAggregation);
  const Guid other = Guid::literal("{00000000-1111-2222-3333-444444444444}");
  EXPECT_EQ(getClassObject(&other, &ClassFactory::iid(), factory.putVoid()), hresult::classNotAvailable);
}

TEST_F(Server, CallsByDispIdAndByNameWithConversions) {
  Variant r;
  ASSERT_EQ(call(ts::kAdd, {Variant(2), Variant("40")}, &r), hresult::ok) << errorText();
  EXPECT_EQ(r, Variant::i4(42));
  ASSERT_EQ(invokeByName(gadget.get(), "aDD", kInvokeMethod, {Variant(2.5), Variant(true)}, &r), hresult::ok);
  EXPECT_EQ(r, Variant::i4(1));  // 2.5 rounds to 2, true is -1

  // Optional arguments may be left out or passed as "missing".
  ASSERT_EQ(call(ts::kDescribe, {Variant("ab")}, &r), hresult::ok);
  EXPECT_EQ(r, Variant("ab"));
  ASSERT_EQ(call(ts::kDescribe, {Variant("ab"), Variant("3")}, &r), hresult::ok);
  EXPECT_EQ(r, Variant("ababab"));
  ASSERT_EQ(call(ts::kDescribe, {Variant(12.5), Variant::error(hresult::paramNotFound)}, &r), hresult::ok);
  EXPECT_EQ(r, Variant("12.5"));

  // A by-reference double is written back; a referenced variant holding a double works too.
  double x = 1.5;
  ASSERT_EQ(call(ts::kScale, {Variant::ref(&x), Variant(4)}), hresult::ok) << errorText();
  EXPECT_EQ(x, 6.0);
  Variant holder = Variant::r8(2.0);
  ASSERT_EQ(call(ts::kScale, {Variant::ref(&holder), Variant("0.5")}), hresult::ok);
  EXPECT_EQ(holder, Variant::r8(1.0));
  ASSERT_EQ(call(ts::kScale, {Variant(3), Variant(2)}), hresult::ok);  // by value: nothing to write back
  int32_t notDouble = 1;
  uint32_t argError = 99;
  EXPECT_EQ(call(ts::kScale, {Variant::ref(&notDouble), Variant(2)}, nullptr, &argError), hresult::typeMismatch);
  EXPECT_EQ(argError, 0u);

  // Coordinates as variants of any numeric type, by reference too.
  double y2 = 4.0;
  Variant refY2 = Variant::ref(&y2);
  ASSERT_EQ(call(ts::kDistance, {Variant(1), Variant::currency(125000), Variant("3.5"), Variant::ref(&refY2)}, &r),
            hresult::ok)
      << errorText();
  EXPECT_EQ(r, Variant::r8(2.5 + 8.5));
  EXPECT_EQ(call(ts::kDistance, {Variant(1), Variant(2), Variant("east"), Variant(4)}, &r), hresult::typeMismatch);
  EXPECT_NE(errorText().find("coordinate 3"), std::string::npos);
}

TEST_F(Server, PropertiesOfEachType) {
  struct Row {
    DispId id;
    Variant written;
    Variant expected;
  };
  const std::vector<Row> rows = {
      {ts::kName, Variant(12), Variant("12")},
      {ts::kCount, Variant("  77 "), Variant::i4(77)},
      {ts::kRatio, Variant("0.125"), Variant::r8(0.125)},
      {ts::kSmall, Variant(-2.5), Variant::i2(-2)},
      {ts::kFlag, Variant(1), Variant(true)},
      {ts::kPrice, Variant("19.99"), Variant::currency(199900)},
      {ts::kWhen, Variant("2026-12-17 12:00"), Variant::date(46373.5)},
      {ts::kAnything, Variant::ui2(9), Variant::ui2(9)},
      {ts::kByte, Variant(200), Variant::ui1(200)},
      {ts::kBig, Variant("-9000000000"), Variant::i8(-9000000000LL)},
      {ts::kSingle, Variant(0.5), Variant::r4(0.5f)},
      {ts::kWord, Variant(65535), Variant::ui2(65535)},
      {ts::kUnsigned, Variant("4000000000"), Variant::ui4(4000000000u)},
      {ts::kHuge, Variant("18446744073709551615"), Variant::ui8(UINT64_MAX)},
      {ts::kTiny, Variant(-100), Variant::i1(-100)},
      {ts::kLevel, Variant(258), Variant::i4(2)},  // the low 8 bits
  };
  for (const auto& row : rows) {
    ASSERT_EQ(putProperty(gadget.get(), row.id, row.written), hresult::ok) << row.id << " " << errorText();
    EXPECT_EQ(get(row.id), row.expected) << "DISPID " << row.id;
  }
  // A property read by name, and a read by a method call as late-bound callers make it.
  Variant r;
  ASSERT_EQ(invokeByName(gadget.get(), "FLAG", kInvokePropGet | kInvokeMethod, {}, &r), hresult::ok);
  EXPECT_EQ(r, Variant(true));
  // Errors keep the old value.
  uint32_t argError = 7;
  std::vector<Variant> args{Variant(300)};
  EXPECT_EQ(gadget->invoke(ts::kByte, kInvokePropPut, args, nullptr, &argError), hresult::overflow);
  EXPECT_EQ(argError, 0u);
  EXPECT_EQ(get(ts::kByte), Variant::ui1(200));
  EXPECT_EQ(putProperty(gadget.get(), ts::kWhen, Variant("someday")), hresult::typeMismatch);
  EXPECT_EQ(putProperty(gadget.get(), ts::kCount, Variant::null()), hresult::typeMismatch);
}

TEST_F(Server, DispatchErrors) {
  Variant r;
  uint32_t argError = 99;
  struct Row {
    const char* label;
    DispId id;
    uint16_t kind;
    std::vector<Variant> args;
    HResult code;
    int argIndex;  // -1: not about one argument
  };
  const std::vector<Row> rows = {
      {"unknown DISPID", 999, kInvokeMethod, {}, hresult::memberNotFound, -1},
      {"DISPID not assigned", 9, kInvokeMethod, {}, hresult::memberNotFound, -1},
      {"too few arguments", ts::kAdd, kInvokeMethod, {Variant(1)}, hresult::badParamCount, -1},
      {"too many arguments", ts::kAdd, kInvokeMethod, {Variant(1), Variant(2), Variant(3)}, hresult::badParamCount, -1},
      {"missing required argument", ts::kAdd, kInvokeMethod, {Variant(1), Variant::error(hresult::paramNotFound)},
       hresult::paramNotOptional, 1},
      {"type mismatch in the second argument", ts::kAdd, kInvokeMethod, {Variant(1), Variant("x")},
       hresult::typeMismatch, 1},
      {"overflow in the first argument", ts::kAdd, kInvokeMethod, {Variant(1e12), Variant(1)}, hresult::overflow, 0},
      {"overflowing result", ts::kAdd, kInvokeMethod, {Variant(INT32_MAX), Variant(1)}, hresult::overflow, -1},
      {"write of a read-only property", ts::kId, kInvokePropPut, {Variant(5)}, hresult::memberNotFound, -1},
      {"property write of a method", ts::kAdd, kInvokePropPut, {Variant(5)}, hresult::memberNotFound, -1},
      {"property read with arguments", ts::kName, kInvokePropGet, {Variant(5)}, hresult::badParamCount, -1},
      {"member's own failure code", ts::kFail, kInvokeMethod, {Variant(2)}, hresult::accessDenied, -1},
      {"exception inside a member", ts::kFail, kInvokeMethod, {Variant(1)}, hresult::unexpected, -1},
      {"plain failure", ts::kFail, kInvokeMethod, {Variant(3)}, hresult::fail, -1},
  };
  for (auto row : rows) {
    argError = 99;
    EXPECT_EQ(gadget->invoke(row.id, row.kind, row.args, &r, &argError), row.code) << row.label;
    if (row.argIndex >= 0) {
      EXPECT_EQ(argError, static_cast<uint32_t>(row.argIndex)) << row.label;
    }
    EXPECT_FALSE(errorText().empty()) << row.label << ": every failure leaves a text";
  }
  // The texts say what failed.
  call(ts::kFail, {Variant(1)});
  EXPECT_EQ(errorText(), "the gadget broke");
  call(ts::kAdd, {Variant(1), Variant("x")});
  EXPECT_EQ(errorText(), "Type mismatch in argument 2 of Add");
  // Names.
  std::vector<DispId> ids;
  EXPECT_EQ(gadget->getIdsOfNames({"describe", "TIMES"}, ids), hresult::ok);
  EXPECT_EQ(ids, (std::vector<DispId>{ts::kDescribe, 1}));
  EXPECT_EQ(gadget->getIdsOfNames({"NoSuchMember"}, ids), hresult::unknownName);
  EXPECT_EQ(invokeByName(gadget.get(), "NoSuchMember", kInvokeMethod, {}, &r), hresult::unknownName);
  // A success clears what an earlier failure left.
  call(ts::kFail, {Variant(1)});
  EXPECT_EQ(call(ts::kAdd, {Variant(1), Variant(1)}, &r), hresult::ok);
  EXPECT_FALSE(takeErrorInfo());
}

TEST_F(Server, CallsFromAnotherThreadAreRefused) {
  HResult h = 0;
  std::string text;
  std::thread worker([&] {
    std::vector<Variant> args{Variant(1), Variant(2)};
    Variant r;
    h = gadget->invoke(ts::kAdd, kInvokeMethod, args, &r, nullptr);
    auto info = takeErrorInfo();
    text = info ? info->description : "";
  });
  worker.join();
  EXPECT_EQ(h, hresult::wrongThread);
  EXPECT_FALSE(text.empty());
  EXPECT_FALSE(takeErrorInfo()) << "error information belongs to the thread that failed";
}

TEST_F(Server, FiresEventsIntoTheSinkAndPropertyChangesToEveryListener) {
  auto cpc = gadget.as<ConnectionPointContainer>();
  ASSERT_TRUE(cpc);
  ConnectionPoint* events = nullptr;
  ASSERT_EQ(cpc->findConnectionPoint(Guid::literal(ts::kEventsId), &events), hresult::ok);
  auto sink = makeObject<RecordingSink>(Guid::literal(ts::kEventsId));
  auto intruder = makeObject<RecordingSink>(Guid::literal(ts::kEventsId));
  uint32_t cookie = 0, cookie2 = 0;
  ASSERT_EQ(events->advise(sink.get(), &cookie), hresult::ok);
  EXPECT_EQ(events->advise(intruder.get(), &cookie2), hresult::cannotConnect);

  Variant r;
  ASSERT_EQ(call(ts::kPing, {}, &r), hresult::ok);
  ASSERT_EQ(call(ts::kPing, {}, &r), hresult::ok);
  ASSERT_EQ(putProperty(gadget.get(), ts::kName, Variant("renamed")), hresult::ok);
  ASSERT_EQ(sink->calls.size(), 3u);
  EXPECT_EQ(sink->calls[0].id, ts::kEventTick);
  EXPECT_EQ(sink->calls[0].args, std::vector<Variant>{Variant::i4(1)});
  EXPECT_EQ(sink->calls[1].args, std::vector<Variant>{Variant::i4(2)});
  EXPECT_EQ(sink->calls[2].id, ts::kEventChanged);
  EXPECT_EQ(sink->calls[2].args, std::vector<Variant>{Variant("renamed")});
  EXPECT_TRUE(intruder->calls.empty());

  ConnectionPoint* notify = nullptr;
  ASSERT_EQ(cpc->findConnectionPoint(PropertyNotifySink::iid(), &notify), hresult::ok);
  struct Listener final : ComObject<PropertyNotifySink> {
    HResult onChanged(DispId id) noexcept override {
      seen.push_back(id);
      return hresult::ok;
    }
    HResult onRequestEdit(DispId) noexcept override { return allow ? hresult::ok : hresult::falseOk; }
    std::vector<DispId> seen;
    bool allow = true;
  };
  auto l1 = makeObject<Listener>();
  auto l2 = makeObject<Listener>();
  uint32_t c1 = 0, c2 = 0;
  ASSERT_EQ(notify->advise(l1.get(), &c1), hresult::ok);
  ASSERT_EQ(notify->advise(l2.get(), &c2), hresult::ok);
  putProperty(gadget.get(), ts::kCount, Variant(3));
  EXPECT_EQ(l1->seen, std::vector<DispId>{ts::kCount});
  EXPECT_EQ(l2->seen, std::vector<DispId>{ts::kCount});
  l2->allow = false;
  EXPECT_EQ(call(ts::kRename, {Variant("refused")}), hresult::falseOk);
  EXPECT_EQ(get(ts::kName), Variant("renamed"));

  EXPECT_EQ(events->unadvise(cookie), hresult::ok);
  call(ts::kPing, {}, &r);
  EXPECT_EQ(sink->calls.size(), 3u);
}

TEST_F(Server, EmbedsIntoAHostWidget) {
  QWidget host;
  host.resize(400, 300);
  host.show();
  ControlContainer container(&host);
  ASSERT_EQ(container.create(ts::kProgId), hresult::ok) << errorText();
  auto sink = makeObject<RecordingSink>(Guid::literal(ts::kEventsId));
  ASSERT_EQ(container.connectEvents(sink.get(), Guid::literal(ts::kEventsId)), hresult::ok);

  Variant userMode;
  ASSERT_EQ(getProperty(container.dispatch(), ts::kUserMode, userMode), hresult::ok);
  EXPECT_EQ(userMode, Variant(true));
  container.setAmbient(kAmbientUserMode, Variant(false));
  ASSERT_EQ(getProperty(container.dispatch(), ts::kUserMode, userMode), hresult::ok);
  EXPECT_EQ(userMode, Variant(false));

  // The window handle is refused until the control has a window.
  Variant handle;
  EXPECT_EQ(getProperty(container.dispatch(), ts::kHandle, handle), hresult::unexpected);

  ASSERT_EQ(container.activate(QRect(10, 20, 200, 100)), hresult::ok);
  QPointer<QWidget> widget = container.control()->widget();
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget->parentWidget(), &host);
  EXPECT_EQ(widget->geometry(), QRect(10, 20, 200, 100));
  EXPECT_TRUE(widget->isVisible());

  ASSERT_EQ(getProperty(container.dispatch(), ts::kHandle, handle), hresult::ok);
  auto looked = HandleTable::instance().get<QWidget>(static_cast<uint32_t>(handle.integer()), HandleKind::Window);
  ASSERT_TRUE(looked);
  EXPECT_EQ(*looked, widget.data());
  // A device-context argument that names nothing is an error, not a crash.
  Variant none;
  EXPECT_EQ(callMethod(container.dispatch(), ts::kDrawOn, {Variant(static_cast<int>(handle.integer()))}),
            hresult::invalidHandle);
  EXPECT_NE(errorText().find("device context"), std::string::npos);
  EXPECT_EQ(callMethod(container.dispatch(), ts::kDrawOn, {Variant(12345)}), hresult::invalidHandle);

  ASSERT_EQ(container.resize(QRect(0, 0, 320, 240)), hresult::ok);
  EXPECT_EQ(widget->geometry(), QRect(0, 0, 320, 240));
  ASSERT_EQ(container.deactivate(), hresult::ok);
  EXPECT_FALSE(widget->isVisible());
  ASSERT_EQ(container.activate(QRect(5, 5, 50, 50)), hresult::ok);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->geometry(), QRect(5, 5, 50, 50));

  ASSERT_EQ(callMethod(container.dispatch(), ts::kPing, {}), hresult::ok);
  EXPECT_EQ(sink->calls.size(), 1u);
  container.close();
  EXPECT_FALSE(widget) << "closing destroys the control's window";
  EXPECT_EQ(container.dispatch(), nullptr);
}

TEST_F(Server, PropertyFrameShowsThePagesAndAppliesThem) {
  using platform::kIdApply;
  using platform::kIdCancel;
  using platform::kIdOk;
  using platform::PromptAnswer;
  ASSERT_EQ(putProperty(gadget.get(), ts::kName, Variant("before")), hresult::ok);
  platform::ScopedTestPrompts scope([](const std::string& t) { ADD_FAILURE() << t; });
  platform::PromptService& prompts = platform::PromptService::instance();
  auto click = [](PropertyFrame& frame, int id) {
    auto* button = qobject_cast<QPushButton*>(frame.item(id).widget());
    ASSERT_TRUE(button);
    button->click();
  };
  int answered = 0;
  prompts.queue(PromptAnswer::dialogButton(kIdOk, [&](platform::Window& w) {
    auto& frame = static_cast<PropertyFrame&>(w);
    ++answered;
    EXPECT_TRUE(frame.pageErrors().empty());
    EXPECT_EQ(frame.pageCount(), 1);
    EXPECT_EQ(frame.tabText(0), "General");
    ASSERT_TRUE(frame.pageWidget(0));
    auto* name = frame.pageWidget(0)->findChild<QLineEdit*>("name");
    auto* flag = frame.pageWidget(0)->findChild<QCheckBox*>("flag");
    ASSERT_TRUE(name && flag);
    EXPECT_EQ(name->text(), "before");
    EXPECT_FALSE(frame.item(kIdApply).isEnabled());
    name->setText("applied");
    EXPECT_TRUE(frame.item(kIdApply).isEnabled());
    click(frame, kIdApply);
    EXPECT_FALSE(frame.item(kIdApply).isEnabled());
    EXPECT_EQ(get(ts::kName), Variant("applied"));
    flag->setChecked(true);
  }));
  EXPECT_EQ(PropertyFrame::run(gadget.get(), "Gadget Properties"), kIdOk);  // the queued answer presses OK
  EXPECT_EQ(get(ts::kFlag), Variant(true));

  // Cancel leaves the object as it was.
  prompts.queue(PromptAnswer::dialogButton(kIdCancel, [&](platform::Window& w) {
    ++answered;
    static_cast<PropertyFrame&>(w).pageWidget(0)->findChild<QLineEdit*>("name")->setText("discarded");
  }));
  EXPECT_EQ(PropertyFrame::run(gadget.get(), "Gadget Properties"), kIdCancel);
  EXPECT_EQ(get(ts::kName), Variant("applied"));

  // A value the object refuses is told in a message box; the frame stays open with the change
  // still to apply, and nothing of the page is written.
  const std::string tooLong(300, 'x');
  prompts.queue(PromptAnswer::dialogButton(kIdCancel, [&](platform::Window& w) {
    auto& frame = static_cast<PropertyFrame&>(w);
    ++answered;
    frame.pageWidget(0)->findChild<QLineEdit*>("name")->setText(QString::fromStdString(tooLong));
    frame.pageWidget(0)->findChild<QCheckBox*>("flag")->setChecked(false);
    prompts.queue(PromptAnswer::messageButton(kIdOk, "longer than 255"));
    click(frame, kIdOk);
    EXPECT_FALSE(frame.ended());
    EXPECT_TRUE(frame.item(kIdApply).isEnabled());
    prompts.queue(PromptAnswer::messageButton(kIdOk, "longer than 255"));
    EXPECT_EQ(frame.applyChanges(), hresult::invalidArgument);
  }));
  EXPECT_EQ(PropertyFrame::run(gadget.get(), "Gadget Properties"), kIdCancel);
  EXPECT_EQ(get(ts::kName), Variant("applied"));
  EXPECT_EQ(get(ts::kFlag), Variant(true));
  EXPECT_EQ(answered, 3);
  const auto history = prompts.history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().caption, "Gadget Properties");
}

TEST_F(Server, TypeInformationComesFromTheMemberTable) {
  const CommandRun r = regserver(std::string("-t ") + TESTSERVER_PATH);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string& out = r.output;
  for (const char* line : {
           "library GadgetLib {6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C13} version 1.2 locale 0x0409 control",
           "interface IGadget {6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C11} version 1.0 dual hidden",
           "entries 43: 8 methods, 19 property reads, 16 property writes",
           "      2 method  Describe(BSTR text, [optional] long times) -> BSTR",
           "      3 method  Scale(double* x, double factor)",
           "     18 propget Level -> GadgetLevel",
           "     18 propput Level(GadgetLevel)",
           "     31 propget Handle -> long [read-only] [hidden]",
           "     15 propget Price -> CURRENCY",
           "dispinterface IGadgetEvents {6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C12} version 1.0",
           "      1 method  Changed(BSTR s)",
           "coclass Gadget {6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10} control",
           "  default source IGadgetEvents",
           "enum GadgetLevel",
           "  LvHigh = 2",
       }) {
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
  }
  // The object reports the same description.
  const InterfaceDesc* desc = nullptr;
  ASSERT_EQ(gadget->getTypeInfo(&desc), hresult::ok);
  EXPECT_EQ(desc->name, "IGadget");
  EXPECT_EQ(desc->iid, Guid::literal(ts::kInterfaceId));
}

TEST_F(Server, UnregisteredClassIsNotCreated) {
  gadget.reset();
  CommandRun r = regserver(std::string("-u ") + TESTSERVER_PATH);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(platform::Settings::currentUser(keys::classKey(Guid::literal(ts::kClassId))).exists());
  EXPECT_FALSE(platform::Settings::currentUser(keys::progIdKey(ts::kProgId)).exists());
  EXPECT_FALSE(platform::Settings::currentUser(keys::typeLibKey(Guid::literal(ts::kLibraryId))).exists());
  for (const char* id : {ts::kClassId, ts::kProgId}) {
    HResult h = 0;
    EXPECT_FALSE(createInstance<Dispatch>(id, &h));
    EXPECT_EQ(h, hresult::classNotRegistered);
    EXPECT_EQ(describe(h), "Class not registered");
    EXPECT_NE(errorText().find("Class not registered"), std::string::npos);
  }
  r = regserver(TESTSERVER_PATH);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(createInstance<Dispatch>(ts::kClassId));
}

TEST(Host, RelativeOrMissingLibrariesAreNeverLoaded) {
  const Guid relative = Guid::literal("{0BADC0DE-0000-4000-8000-000000000001}");
  const Guid missing = Guid::literal("{0BADC0DE-0000-4000-8000-000000000002}");
  const Guid notAServer = Guid::literal("{0BADC0DE-0000-4000-8000-000000000003}");
  const std::string missingPath = std::string(PROJECT_BINARY_DIR) + "/no/such/libgone.so";
  const std::string plainFile = std::string(PROJECT_SOURCE_DIR) + "/tests/comlite/testserver.h";
  ASSERT_TRUE(platform::Settings::currentUser(keys::serverKey(relative)).writeString("", "libcomlite_testserver.so"));
  ASSERT_TRUE(platform::Settings::currentUser(keys::serverKey(missing)).writeString("", "\"" + missingPath + "\""));
  ASSERT_TRUE(platform::Settings::currentUser(keys::serverKey(notAServer)).writeString("", plainFile));
  const auto before = loadedServerLibraries();

  struct Row {
    Guid clsid;
    std::string mention;
  };
  for (const auto& row : {Row{relative, "not given by an absolute path"}, Row{missing, "does not exist"},
                          Row{notAServer, "cannot be loaded"}}) {
    HResult h = 0;
    EXPECT_FALSE(createInstance<Dispatch>(row.clsid.toString(), &h));
    EXPECT_EQ(h, hresult::libraryNotFound);
    EXPECT_NE(errorText().find(row.mention), std::string::npos) << row.mention;
  }
  EXPECT_EQ(loadedServerLibraries(), before);

  // The registration command refuses a relative path before loading anything.
  const CommandRun r = regserver("libcomlite_testserver.so");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("not an absolute path"), std::string::npos) << r.output;
  const CommandRun gone = regserver(missingPath);
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.output.find("does not exist"), std::string::npos) << gone.output;

  HResult h = 0;
  EXPECT_FALSE(createInstance<Dispatch>("{0BADC0DE-0000-4000-8000-0000000000FF}", &h));
  EXPECT_EQ(h, hresult::classNotRegistered);
  EXPECT_FALSE(createInstance<Dispatch>("No.Such.Program", &h));
  EXPECT_EQ(h, hresult::classNotRegistered);
  EXPECT_FALSE(createInstance<Dispatch>("{not a guid}", &h));
  EXPECT_EQ(h, hresult::invalidProgId);
}

TEST(Host, MachineRegistrationIsReadWhenTheUserHasNone) {
  // The machine hive is read-only to us; the test writes it as a user hive rooted where the
  // machine hive is read from.
  const Guid clsid = Guid::literal("{0BADC0DE-0000-4000-8000-000000000010}");
  ASSERT_TRUE(platform::Settings::currentUser(keys::classKey(clsid)).deleteKey());  // from an earlier run
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  ASSERT_TRUE(dirs && dirs[0] == '/');
  const std::string machineRoot = std::string(dirs).substr(0, std::string(dirs).find(':'));
  const std::string userRoot = std::getenv("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", machineRoot.c_str(), 1);
  const bool written = bool(platform::Settings::currentUser(keys::serverKey(clsid)).writeString("", "/machine/lib.so"));
  ::setenv("XDG_CONFIG_HOME", userRoot.c_str(), 1);
  ASSERT_TRUE(written);
  ClassRegistration reg;
  ASSERT_EQ(lookUpClass(clsid.toString(), reg), hresult::ok) << errorText();
  EXPECT_EQ(reg.libraryPath, "/machine/lib.so");
  // The user's own registration wins.
  ASSERT_TRUE(platform::Settings::currentUser(keys::serverKey(clsid)).writeString("", "/user/lib.so"));
  ASSERT_EQ(lookUpClass(clsid.toString(), reg), hresult::ok);
  EXPECT_EQ(reg.libraryPath, "/user/lib.so");
}

TEST(Registration, PathWithASpaceIsQuotedAndReadBackWhole) {
  const Guid clsid = Guid::literal("{0BADC0DE-0000-4000-8000-000000000020}");
  ClassEntry entry;
  entry.clsid = clsid;
  entry.name = "Spaced";
  entry.description = "Spaced Object";
  entry.progId = "ComliteTest.Spaced";
  ServerModule module(TypeLibraryDesc{}, {entry});

  EXPECT_EQ(module.registerServer("relative/libx.so"), hresult::registrationFailed);
  EXPECT_NE(errorText().find("not absolute"), std::string::npos);
  EXPECT_FALSE(platform::Settings::currentUser(keys::classKey(clsid)).exists());

  const std::string path = "/opt/t\xC3\xA4st libs/libspaced.so";
  ASSERT_EQ(module.registerServer(path), hresult::ok) << errorText();
  EXPECT_EQ(platform::Settings::currentUser(keys::serverKey(clsid)).readString(""), "\"" + path + "\"");
  ClassRegistration reg;
  ASSERT_EQ(lookUpClass("ComliteTest.Spaced", reg), hresult::ok);
  EXPECT_EQ(reg.clsid, clsid);
  EXPECT_EQ(reg.libraryPath, path);

  // Unregistering leaves a program id that another class has taken over.
  ASSERT_TRUE(platform::Settings::currentUser(keys::progIdKey("ComliteTest.Spaced") + "\\Clsid")
                  .writeString("", "{0BADC0DE-0000-4000-8000-000000000021}"));
  ASSERT_EQ(module.unregisterServer(), hresult::ok);
  EXPECT_FALSE(platform::Settings::currentUser(keys::classKey(clsid)).exists());
  EXPECT_TRUE(platform::Settings::currentUser(keys::progIdKey("ComliteTest.Spaced")).exists());
  ASSERT_TRUE(platform::Settings::currentUser(keys::progIdKey("ComliteTest.Spaced")).deleteKey());
}

TEST_F(Server, ObjectsInVariantsConvertByInterfaceOnly) {
  Variant out;
  EXPECT_EQ(convert(Variant::dispatch(gadget), VarType::Unknown, out), hresult::ok);
  EXPECT_EQ(out.type(), VarType::Unknown);
  EXPECT_EQ(convert(out, VarType::Dispatch, out), hresult::ok);
  EXPECT_EQ(out.dispatchValue().get(), gadget.get());
  // The gadget has no default (DISPID 0) property, so it is no number.
  EXPECT_EQ(convert(Variant::dispatch(gadget), VarType::I4, out), hresult::typeMismatch);
  // An object stored in a variant property comes back as the same object.
  ASSERT_EQ(putProperty(gadget.get(), ts::kAnything, Variant::dispatch(gadget)), hresult::ok);
  EXPECT_EQ(get(ts::kAnything).dispatchValue().get(), gadget.get());
  ASSERT_EQ(putProperty(gadget.get(), ts::kAnything, Variant()), hresult::ok);  // no cycle left behind
}
