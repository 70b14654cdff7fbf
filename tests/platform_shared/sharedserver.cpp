// A control whose members reach the platform from inside the library: a prompt, messages posted
// to its own window, a timer on program time.
#include "tests/platform_shared/sharedserver.h"

#include "platform/comlite/control.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/server.h"
#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"

using namespace comlite;
using namespace sharedserver;

namespace {

// Serves one COM control whose window keeps two counts, and lets a host change and read them
// through dispatch calls. A call that needs the window works only after makeWidget has run; before
// that, windowOf throws. Posted messages and timer ticks reach the counts when the thread's events
// are dispatched, so a caller posts or starts the timer, lets the loop run, then reads the count.
// The same dispatch table also describes the interface in the type library.
class ProbeWindow : public platform::Window {
 public:
  explicit ProbeWindow(QWidget* parent) : Window(parent) {
    // Sent and posted messages both land here, so the count covers the two together; a sender gets
    // 0 back.
    setHandler(kProbeMessage, [this](platform::Window&, platform::WParam, platform::LParam) {
      ++received;
      return platform::LResult(0);
    });
  }
  int received = 0;
  int ticks = 0;

 protected:
  void onTimer(int) override { ++ticks; }
};

class Probe final : public ControlObject<Probe> {
 public:
  static const Guid& eventInterface() {
    static const Guid g = Guid::literal(kEventsId);
    return g;
  }
  static const DispatchTable<Probe>& table();
  QWidget* makeWidget(QWidget* parent) {
    window = new ProbeWindow(parent);
    window->setObjectName("ProbeWindow");
    return window;
  }
  std::vector<Guid> pageIds() const { return {}; }

  // Qt may destroy the widget before the control goes; QPointer then turns null, where a raw
  // pointer would dangle.
  QPointer<ProbeWindow> window;
};

ProbeWindow& windowOf(Probe& p) {
  if (!p.window) throw ComError(hresult::unexpected, "The probe has no window");
  return *p.window;
}

const DispatchTable<Probe>& Probe::table() {
  static const DispatchTable<Probe> t = [] {
    DispatchTable<Probe> t("IProbe", Guid::literal(kInterfaceId));
    t.method(kAsk, "Ask", {}, VarType::I4, [](Probe&, Args&, Variant& r) {
      r = Variant::i4(platform::PromptService::instance().messageBox(
          "Keep the probe's readings?", "Probe", platform::MessageIcon::Question, platform::MessageButtons::YesNo));
      return hresult::ok;
    });
    t.method(kPost, "Post", {param("count", VarType::I4)}, [](Probe& p, Args& a, Variant&) {
      // A count of 3 posts wParam 0, 1 and 2. Zero or a negative count posts nothing and succeeds
      // even without a window.
      for (int i = 0; i < a.i4(0); ++i) windowOf(p).post(kProbeMessage, platform::WParam(i), 0);
      return hresult::ok;
    });
    t.readOnly(kReceived, "Received", VarType::I4, [](Probe& p, Variant& out) {
      out = Variant::i4(windowOf(p).received);
      return hresult::ok;
    });
    t.method(kStartTimer, "StartTimer", {param("ms", VarType::I4)}, [](Probe& p, Args& a, Variant&) {
      // The timer id asked for is 1, and any other return value counts as failure.
      if (windowOf(p).setTimer(1, a.i4(0)) != 1) throw ComError(hresult::fail, "The timer did not start");
      return hresult::ok;
    });
    t.readOnly(kTicks, "Ticks", VarType::I4, [](Probe& p, Variant& out) {
      out = Variant::i4(windowOf(p).ticks);
      return hresult::ok;
    });
    t.readOnly(kTimeScale, "TimeScale", VarType::R8, [](Probe&, Variant& out) {
      out = Variant::r8(platform::Clock::timeScale());
      return hresult::ok;
    });
    return t;
  }();
  return t;
}

ServerModule& module() {
  static ServerModule m(
      [] {
        TypeLibraryDesc lib;
        lib.name = "PlatformSharedProbe";
        lib.libid = Guid::literal(kLibraryId);
        // Calling table() here finishes that static before the module's own, so it is also
        // destroyed after it.
        lib.interfaces.push_back(Probe::table().desc());
        return lib;
      }(),
      {ClassEntry{Guid::literal(kClassId), "Probe", "Platform one-copy probe", "", true, false, 0, 0, {},
                  creatorOf<Probe>()}});
  return m;
}

}  // namespace

COMLITE_SERVER_ENTRY_POINTS(module)
