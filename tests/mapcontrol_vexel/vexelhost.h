#pragma once
// A host of the map control for tests, the way any host embeds it: the library registered from the
// build, the control created by class id (or program id) in a comlite::ControlContainer offscreen,
// a sink that records every event, and calls by DISPID or by name. It links no map library for
// the control; the engine it may link is its own, for comparing results with the engine called
// directly.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/control.h"
#include "platform/comlite/dispatch.h"
#include "platform/comlite/typeinfo.h"
#include "platform/gui/promptservice.h"
#include "platform/gui/window.h"

namespace vexeltest {

std::string libraryPath();
std::string syntheticDir();       // ends with "/"
std::string syntheticIndexDir();  // ends with "/"
std::string scratchDir(const std::string& name);

// Registers the library once per test program (and again after a test unregistered it).
void ensureRegistered();

// Records the events of one control; `onEvent` runs inside each (a host's handler).
class EventSink final : public comlite::ComObject<comlite::Dispatch> {
 public:
  struct Call {
    comlite::DispId id;
    std::vector<comlite::Variant> args;
  };
  std::vector<Call> calls;
  std::function<void(comlite::DispId, const std::vector<comlite::Variant>&)> onEvent;

  comlite::HResult getTypeInfo(const comlite::InterfaceDesc**) noexcept override { return comlite::hresult::notImplemented; }
  comlite::HResult getIdsOfNames(const std::vector<std::string>&, std::vector<comlite::DispId>&) noexcept override {
    return comlite::hresult::unknownName;
  }
  comlite::HResult invoke(comlite::DispId id, uint16_t, std::vector<comlite::Variant>& args, comlite::Variant*,
                          uint32_t*) noexcept override {
    calls.push_back({id, args});
    if (onEvent) onEvent(id, args);
    return comlite::hresult::ok;
  }
  std::vector<comlite::DispId> ids() const;
  // The ids without the mouse moves and status reports, which come and go with timing.
  std::vector<comlite::DispId> steadyIds() const;
  int count(comlite::DispId id) const;
  void clear() { calls.clear(); }

 protected:
  void* findInterface(const comlite::Guid& iid) override;
};

// One embedded control.
class HostedControl {
 public:
  // Creates by `classIdOrProgId`; the container's widget is `width` by `height`, shown offscreen.
  explicit HostedControl(std::string_view classIdOrProgId = vexel::kClassId, int width = 400, int height = 300,
                         bool userMode = true);
  ~HostedControl();

  comlite::HResult created() const { return created_; }
  comlite::Dispatch* dispatch() const { return container_->dispatch(); }
  comlite::ControlContainer& container() { return *container_; }
  QWidget* host() const { return host_.get(); }
  // The control's window (null before activation or after it went).
  platform::Window* window() const;
  EventSink& sink() { return *sink_; }

  // Sets the four data folders as the viewer does (synthetic map data and its search index).
  void setDataPaths();
  // Shows the control and waits for its first paint.
  void showAndPaint();

  comlite::HResult call(comlite::DispId id, uint16_t kind, std::vector<comlite::Variant> args,
                        comlite::Variant* result = nullptr, uint32_t* argError = nullptr);
  comlite::Variant get(comlite::DispId id);
  void put(comlite::DispId id, comlite::Variant value);
  comlite::Variant method(comlite::DispId id, std::vector<comlite::Variant> args = {});

 private:
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<comlite::ControlContainer> container_;
  comlite::ComPtr<EventSink> sink_;
  comlite::HResult created_ = comlite::hresult::fail;
};

// The type library as written down in typelibrary.tsv.
struct Transcription {
  struct Param {
    std::string name, type;
  };
  struct Member {
    std::string kind;  // method, property, readonly
    comlite::DispId id = 0;
    std::string name;
    std::vector<Param> params;
    std::string type;  // result (method, "-" for none) or property type
    bool hidden = false;
  };
  struct Event {
    comlite::DispId id = 0;
    std::string name;
    std::vector<Param> params;
  };
  std::string library, version, locale, help;
  std::vector<Member> members;
  std::vector<Event> events;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> enums;
  std::string coclass, defaultInterface, defaultSource;
  std::vector<comlite::DispId> unassigned;
};
const Transcription& transcription();

// "ExecZipcode" -> "eXECzIPCODE".
std::string swapCase(const std::string& name);
// The text of the thread's error information (empty when none).
std::string errorText();

class VexelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control on the synthetic city, shown and painted.
  std::unique_ptr<HostedControl> makeControl(int width = 400, int height = 300);
  void answerDialog(int button, std::function<void(platform::Window&)> before = {});
  void answerMessage(int button);

 private:
  std::unique_ptr<platform::ScopedTestPrompts> prompts_;
};

// Runs pending events until `done` or 10 s.
bool pumpUntil(const std::function<bool()>& done, int realMs = 10000);
void pumpEvents();

// Mouse events as the window system delivers them.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier);

}  // namespace vexeltest
