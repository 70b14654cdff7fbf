/*
 * Wraps the map control in typed C++ calls and hands its events to a VexelEvents host. Create
 * builds a container, connects an event sink and shows the control; after that the public methods
 * go through call, put or get, which turn a failed result code into a readable message. Without a
 * control these return a failure instead of reaching for the container. The container and the sink
 * live and go together, and Destroy cuts the host off before it closes the control.
 */
#include "viewer/cvexel.h"

#include <QWidget>

#include <cmath>
#include <limits>

#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/handletable.h"
#include "platform/draw/dc.h"

namespace viewer {

using comlite::HResult;
using comlite::Variant;
using comlite::VarType;

// Takes the pending error info, so it can be used once per failure. The control's own description
// is preferred; if there is none or it is empty, the general text for the code stands in. The
// result reads like "Zooming in failed (code): reason".
std::string describeControlFailure(const char* what, HResult code) {
  const auto info = comlite::takeErrorInfo();
  std::string text = std::string(what) + " failed (" + comlite::hexCode(code) + "): ";
  text += info && !info->description.empty() ? info->description : comlite::describe(code);
  return text;
}

// The sink of the control's events: each arrives on the user-interface thread, nested in the
// control's operation that raised it, and goes on to the host.
class CVexel::EventSink final : public comlite::ComObject<comlite::Dispatch> {
 public:
  // The host is borrowed: it must outlive the sink or be cut off with detach().
  explicit EventSink(VexelEvents* events) : events_(events), iid_(comlite::Guid::literal(vexel::kEventsId)) {}
  // The sink is reference counted and the control may hold it longer than CVexel does. After this,
  // known events are still answered with ok but go nowhere.
  void detach() { events_ = nullptr; }

  HResult getTypeInfo(const comlite::InterfaceDesc**) noexcept override { return comlite::hresult::notImplemented; }
  HResult getIdsOfNames(const std::vector<std::string>&, std::vector<comlite::DispId>&) noexcept override {
    return comlite::hresult::unknownName;
  }
  // Works in two passes: the first switch decides whether the event is known, the second delivers
  // it. An unknown id therefore gets the same answer whether or not a host is attached.
  HResult invoke(comlite::DispId id, uint16_t, std::vector<Variant>& args, Variant*, uint32_t*) noexcept override {
    // Reads an argument as a 32-bit integer; one that is absent or cannot be converted counts as
    // 0, so a short argument list does not stop the event.
    auto integer = [&args](size_t i) -> int32_t {
      if (i >= args.size()) return 0;
      Variant v;
      return comlite::succeeded(comlite::convert(args[i], VarType::I4, v)) ? static_cast<int32_t>(v.integer()) : 0;
    };
    // A new event must be listed here as well as below, or it is turned away before it reaches the
    // host.
    switch (id) {
      case vexel::event::Click:
      case vexel::event::DblClick:
      case vexel::event::MouseUp:
      case vexel::event::PaintAfter:
      case vexel::event::FindRte:
      case vexel::event::PaintBefore:
      case vexel::event::FindDir:
      case vexel::event::Find:
      case vexel::event::FindPlace:
      case vexel::event::Status:
      case vexel::event::Direct:
      case vexel::event::DirectBefore:
      case vexel::event::Resize:
      case vexel::event::MouseDown:
      case vexel::event::MouseMove:
        break;
      default:
        return comlite::hresult::memberNotFound;
    }
    if (!events_) return comlite::hresult::ok;
    try {
      switch (id) {
        case vexel::event::Click: events_->OnClick(); break;
        case vexel::event::DblClick: events_->OnDblClick(); break;
        case vexel::event::MouseUp: events_->OnMouseUp(integer(0), integer(1), integer(2), integer(3)); break;
        case vexel::event::MouseDown: events_->OnMouseDown(integer(0), integer(1), integer(2), integer(3)); break;
        case vexel::event::MouseMove: events_->OnMouseMove(integer(0), integer(1), integer(2), integer(3)); break;
        case vexel::event::PaintAfter: events_->OnPaintAfter(static_cast<uint32_t>(integer(0))); break;
        // Takes the listed events that have no handler of their own, such as Status or Resize;
        // their arguments are not passed on.
        default: events_->OnOtherEvent(id); break;
      }
    } catch (const std::exception& e) {
      // An exception must not leave this noexcept function, which would end the program, so it
      // goes back to the control as a failure with its text.
      return comlite::fail(comlite::hresult::unexpected, e.what());
    }
    return comlite::hresult::ok;
  }

 protected:
  // The control asks for its events interface by that interface's own id, which the base class
  // does not know; the answer is this same dispatch object.
  void* findInterface(const comlite::Guid& iid) override {
    if (iid == iid_) return static_cast<comlite::Dispatch*>(this);
    return ComObject::findInterface(iid);
  }

 private:
  VexelEvents* events_;
  comlite::Guid iid_;
};

CVexel::CVexel() = default;

CVexel::~CVexel() { Destroy(); }

// Can be called at any time, also twice or before Create. The order matters: the sink is detached
// first, so that events raised while the control closes do not reach a host that may itself be
// going away.
void CVexel::Destroy() {
  if (sink_) sink_->detach();
  if (container_) container_->close();
  container_.reset();
  sink_.reset();
}

// A control created with visible false still counts, since only the container and its dispatch
// interface are asked for.
bool CVexel::IsCreated() const { return container_ && container_->dispatch(); }

QWidget* CVexel::ControlWidget() const {
  return container_ && container_->control() ? container_->control()->widget() : nullptr;
}

// An earlier control is destroyed first, so after a failure there is none at all. The new one is
// built in local variables and moved into the members only when each step has succeeded.
platform::Status CVexel::Create(const std::string& windowName, bool visible, const QRect& rect, QWidget* parent,
                                int id, VexelEvents* events) {
  Destroy();
  if (!parent) return platform::Status::failure("The map control needs a window to live in");
  auto container = std::make_unique<comlite::ControlContainer>(parent);
  if (HResult h = container->create(vexel::kClassId); comlite::failed(h)) {
    // Composed before the code is looked at, which also takes the pending error info when the
    // other message is used.
    const std::string reason = describeControlFailure("Creating the map control Geodrel40", h);
    return platform::Status::failure(h == comlite::hresult::classNotRegistered
                                         ? "The map control Geodrel40 is not registered on this computer (class " +
                                               std::string(vexel::kProgId) + ")."
                                         : reason,
                                     h);
  }
  auto sink = comlite::makeObject<EventSink>(events);
  // Events are connected before the control is activated, so those raised by its first showing
  // reach the host. IsCreated() is still false at that point, and calls the host makes from such
  // an event fail.
  if (HResult h = container->connectEvents(sink.get(), comlite::Guid::literal(vexel::kEventsId)); comlite::failed(h)) {
    // The control may still hold the sink while the local container is torn down, so the host is
    // cut off before returning.
    sink->detach();
    return platform::Status::failure(describeControlFailure("Listening to the map control's events", h), h);
  }
  if (HResult h = container->activate(rect); comlite::failed(h)) {
    sink->detach();
    return platform::Status::failure(describeControlFailure("Showing the map control", h), h);
  }
  // A hidden control is activated all the same and then deactivated, so the steps before this are
  // the same for both cases.
  if (!visible) container->deactivate();
  if (QWidget* w = container->control()->widget()) w->setObjectName(QString::fromStdString(windowName));
  container_ = std::move(container);
  sink_ = std::move(sink);
  name_ = windowName;
  id_ = id;
  return {};
}

platform::Status CVexel::Move(const QRect& rect) {
  if (!IsCreated()) return platform::Status::failure("There is no map control");
  if (HResult h = container_->resize(rect); comlite::failed(h))
    return platform::Status::failure(describeControlFailure("Placing the map control", h), h);
  return {};
}

// The common path of the methods. The text in what names the action and begins the error message,
// so it should read well before "failed".
platform::Status CVexel::call(int32_t dispid, std::vector<Variant> args, const char* what) {
  if (!IsCreated()) return platform::Status::failure(std::string(what) + ": there is no map control");
  // Drops error info left by an earlier operation, which would otherwise be reported as the reason
  // for this failure.
  comlite::clearErrorInfo();
  if (HResult h = comlite::callMethod(container_->dispatch(), dispid, std::move(args)); comlite::failed(h))
    return platform::Status::failure(describeControlFailure(what, h), h);
  return {};
}

platform::Status CVexel::put(int32_t dispid, Variant value, const char* what) {
  if (!IsCreated()) return platform::Status::failure(std::string(what) + ": there is no map control");
  comlite::clearErrorInfo();
  if (HResult h = comlite::putProperty(container_->dispatch(), dispid, std::move(value)); comlite::failed(h))
    return platform::Status::failure(describeControlFailure(what, h), h);
  return {};
}

// Reads a property and converts it to the type the caller asks for, so callers can use the
// matching accessor without a check of their own. A failed read and a value of the wrong kind give
// different messages.
platform::Result<Variant> CVexel::get(int32_t dispid, VarType type, const char* what) {
  if (!IsCreated()) return platform::Error{std::string(what) + ": there is no map control", 0};
  comlite::clearErrorInfo();
  Variant raw;
  if (HResult h = comlite::getProperty(container_->dispatch(), dispid, raw); comlite::failed(h))
    return platform::Error{describeControlFailure(what, h), h};
  // Converted into a second variant, so that raw still has its original type for the message.
  Variant out;
  if (HResult h = comlite::convert(raw, type, out); comlite::failed(h))
    return platform::Error{std::string(what) + " gave a " + raw.typeText() + " value, not a " + comlite::typeName(type), h};
  return out;
}

platform::Result<double> CVexel::getDouble(int32_t dispid, const char* what) {
  auto v = get(dispid, VarType::R8, what);
  if (!v) return v.error();
  return v->real();
}

platform::Status CVexel::ExecZipcode() { return call(vexel::dispid::ExecZipcode, {}, "The ZIP code search"); }

platform::Status CVexel::FindClosest(double longitude, double latitude, double radius) {
  // Variants by reference to doubles the caller owns, as the control expects its coordinates.
  double x = longitude, y = latitude, r = radius;
  // The variants hold the addresses of the local copies, which live until the call returns.
  // Anything the control writes back lands in those copies and is dropped.
  return call(vexel::dispid::FindClosest, {Variant::ref(&x), Variant::ref(&y), Variant::ref(&r)},
              "The closest-street search");
}

platform::Result<double> CVexel::GetLonLeft() { return getDouble(vexel::dispid::LonLeft, "Reading the map's west edge"); }
platform::Result<double> CVexel::GetLonRight() { return getDouble(vexel::dispid::LonRight, "Reading the map's east edge"); }
platform::Result<double> CVexel::GetLatBottom() {
  return getDouble(vexel::dispid::LatBottom, "Reading the map's south edge");
}
platform::Result<double> CVexel::GetLatTop() { return getDouble(vexel::dispid::LatTop, "Reading the map's north edge"); }

platform::Result<std::string> CVexel::GetResult() {
  auto v = get(vexel::dispid::Result, VarType::String, "Reading the map's search result");
  if (!v) return v.error();
  return v->str();
}

platform::Result<double> CVexel::GetScale() { return getDouble(vexel::dispid::Scale, "Reading the map's scale"); }

platform::Result<int> CVexel::GetMagnitude() {
  auto v = get(vexel::dispid::Magnitude, VarType::I4, "Reading the map's width class");
  if (!v) return v.error();
  return static_cast<int>(v->integer());
}

platform::Status CVexel::SetEdgePan(bool on) { return put(vexel::dispid::EdgePan, Variant::boolean(on), "Setting edge panning"); }
platform::Status CVexel::SetMapmode(int mode) { return put(vexel::dispid::Mapmode, Variant::i4(mode), "Setting the mouse mode"); }
platform::Status CVexel::SetPath_states(const std::string& path) {
  return put(vexel::dispid::Path_states, Variant(path), "Setting the map's state data folder");
}
platform::Status CVexel::SetPath_data1(const std::string& path) {
  return put(vexel::dispid::Path_data1, Variant(path), "Setting the map's first data folder");
}
platform::Status CVexel::SetPath_data2(const std::string& path) {
  return put(vexel::dispid::Path_data2, Variant(path), "Setting the map's second data folder");
}
platform::Status CVexel::SetPath_data3(const std::string& path) {
  return put(vexel::dispid::Path_data3, Variant(path), "Setting the map's third data folder");
}

platform::Status CVexel::Redraw() { return call(vexel::dispid::Redraw, {}, "Redrawing the map"); }

platform::Status CVexel::DrawScalebar(platform::Dc& dc, int x, int y) {
  // The control takes a device context as a 32-bit number, so the Dc is entered under a handle.
  // The handle must stay in scope until the call has returned.
  comlite::ScopedHandle handle(comlite::HandleKind::DeviceContext, &dc);
  return call(vexel::dispid::DrawScalebar, {Variant::i4(static_cast<int32_t>(handle.value())), Variant::i4(x), Variant::i4(y)},
              "Drawing the scale bar");
}

platform::Status CVexel::ExecStreet() { return call(vexel::dispid::ExecStreet, {}, "The street search"); }
platform::Status CVexel::ExecPlace() { return call(vexel::dispid::ExecPlace, {}, "The place search"); }
platform::Status CVexel::ExecPhone() { return call(vexel::dispid::ExecPhone, {}, "The area code search"); }

platform::Status CVexel::DirectDraw(platform::Dc& dc, int x, int y, int width, int height, bool keepAspect,
                                    bool clearWhite, bool monochrome) {
  // Lives through the call below, as in DrawScalebar; the number means nothing to the control once
  // this function has returned.
  comlite::ScopedHandle handle(comlite::HandleKind::DeviceContext, &dc);
  return call(vexel::dispid::DirectDraw,
              {Variant::i4(static_cast<int32_t>(handle.value())), Variant::i4(x), Variant::i4(y), Variant::i4(width),
               Variant::i4(height), Variant::boolean(keepAspect), Variant::boolean(clearWhite), Variant::boolean(monochrome)},
              "Drawing the map into a device context");
}

platform::Status CVexel::ZoomAll() { return call(vexel::dispid::ZoomAll, {}, "Zooming all out"); }
platform::Status CVexel::ZoomIn() { return call(vexel::dispid::ZoomIn, {}, "Zooming in"); }
platform::Status CVexel::ZoomOut() { return call(vexel::dispid::ZoomOut, {}, "Zooming out"); }
platform::Status CVexel::ZoomPan(int direction) { return call(vexel::dispid::ZoomPan, {Variant::i4(direction)}, "Panning the map"); }

platform::Status CVexel::ZoomWindow(double x1, double y1, double x2, double y2) {
  // Copies whose addresses go to the control, in the order x1, y1, x2, y2; the caller's values
  // stay as they were.
  double a = x1, b = y1, c = x2, d = y2;
  return call(vexel::dispid::ZoomWindow, {Variant::ref(&a), Variant::ref(&b), Variant::ref(&c), Variant::ref(&d)},
              "Zooming the map to an area");
}

// For commands without arguments that have no method here. Its error message cannot name the
// command, so a method with its own text is more helpful where one exists.
platform::Status CVexel::InvokeMethod(int32_t dispid) { return call(dispid, {}, "A map command"); }

namespace {
// Turns a failed read into NaN and drops the reason. Comparisons such as < or == with NaN are
// false, so callers must test for it with std::isnan rather than compare.
double orNan(const platform::Result<double>& r) { return r ? *r : std::numeric_limits<double>::quiet_NaN(); }
}  // namespace

// The short forms of the edge getters, for calculations that can carry NaN through; use the Get
// forms where the error text is needed.
double CVexel::LonLeft() { return orNan(GetLonLeft()); }
double CVexel::LonRight() { return orNan(GetLonRight()); }
double CVexel::LatBottom() { return orNan(GetLatBottom()); }
double CVexel::LatTop() { return orNan(GetLatTop()); }

}  // namespace viewer
