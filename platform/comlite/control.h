#pragma once
// Embedding a control: the host's client site with its ambient properties, the control's side
// (activation into a host widget at a rectangle, resizing, deactivation, closing, its property
// pages) and the property page interface the property frame drives.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/comlite/connectionpoint.h"
#include "platform/comlite/dispatch.h"
#include "platform/comlite/membertable.h"
#include "platform/comlite/unknown.h"

namespace comlite {

// Ambient properties a site answers.
constexpr DispId kAmbientUserMode = -709;
constexpr DispId kAmbientBackColor = -701;
constexpr DispId kAmbientDisplayName = -702;

class ClientSite : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{4E3E1A10-5C2B-4F0A-9D3B-2A6C1F8E7B01}");
    return g;
  }
  // memberNotFound for an ambient the site does not offer.
  virtual HResult ambientProperty(DispId id, Variant* out) noexcept = 0;

 protected:
  ~ClientSite() = default;
};

class OleControl : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{4E3E1A10-5C2B-4F0A-9D3B-2A6C1F8E7B02}");
    return g;
  }
  virtual HResult setClientSite(ClientSite* site) noexcept = 0;
  // Shows the control's widget as a child of `parent` at `rect` (parent coordinates).
  virtual HResult activate(QWidget* parent, const QRect& rect) noexcept = 0;
  virtual HResult setRect(const QRect& rect) noexcept = 0;
  // Hides the widget; activate may show it again.
  virtual HResult deactivate() noexcept = 0;
  // Destroys the widget and lets go of the site; the control stays usable by its interface.
  virtual HResult close() noexcept = 0;
  virtual HResult propertyPages(std::vector<Guid>* pages) noexcept = 0;
  // The active widget, or null.
  virtual QWidget* widget() noexcept = 0;

 protected:
  ~OleControl() = default;
};

class PropertyPage : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{4E3E1A10-5C2B-4F0A-9D3B-2A6C1F8E7B03}");
    return g;
  }
  virtual std::string title() noexcept = 0;
  // Builds the page's widget as a child of `parent`; the frame owns the widget.
  virtual QWidget* createWidget(QWidget* parent) noexcept = 0;
  // Gives the page its object and fills the page's controls from it.
  virtual HResult setObject(Dispatch* object) noexcept = 0;
  // Writes the page's controls into the object.
  virtual HResult apply() noexcept = 0;
  virtual bool isDirty() noexcept = 0;
  // Called whenever the user changes a control of the page.
  virtual void setChangeHandler(std::function<void()> changed) noexcept = 0;

 protected:
  ~PropertyPage() = default;
};

// The control side, shared by every control: a dispatch object with an event connection point
// (one sink), a property-change point (many sinks) and activation into a host widget. Derived
// supplies table(), eventInterface(), makeWidget(parent) and pageIds().
template <typename Derived>
class ControlObject : public DispatchObject<Derived, OleControl, ConnectionPointContainer> {
 public:
  ControlObject()
      : events_(Derived::eventInterface(), ConnectionPoint::Kind::SingleEventSink),
        propertyNotify_(PropertyNotifySink::iid(), ConnectionPoint::Kind::PropertyNotify) {}
  ~ControlObject() override { delete widget_.data(); }

  HResult findConnectionPoint(const Guid& sinkIid, ConnectionPoint** out) noexcept override {
    if (!out) return hresult::badPointer;
    if (!this->onOwnerThread()) return fail(hresult::wrongThread, "The object was called from a thread other than its own");
    *out = sinkIid == events_.sinkInterface()          ? &events_
           : sinkIid == propertyNotify_.sinkInterface() ? &propertyNotify_
                                                        : nullptr;
    return *out ? hresult::ok : hresult::noInterface;
  }

  HResult setClientSite(ClientSite* site) noexcept override {
    site_ = ComPtr<ClientSite>(site);
    return hresult::ok;
  }
  HResult activate(QWidget* parent, const QRect& rect) noexcept override {
    if (!this->onOwnerThread()) return fail(hresult::wrongThread, "The object was called from a thread other than its own");
    if (!parent) return hresult::invalidArgument;
    try {
      if (!widget_) widget_ = static_cast<Derived*>(this)->makeWidget(parent);
      else if (widget_->parentWidget() != parent) widget_->setParent(parent);
      widget_->setGeometry(rect);
      widget_->show();
    } catch (const std::exception& e) {
      return fail(hresult::unexpected, e.what());
    }
    return hresult::ok;
  }
  HResult setRect(const QRect& rect) noexcept override {
    if (!widget_) return hresult::unexpected;
    widget_->setGeometry(rect);
    return hresult::ok;
  }
  HResult deactivate() noexcept override {
    if (widget_) widget_->hide();
    return hresult::ok;
  }
  HResult close() noexcept override {
    delete widget_.data();
    site_.reset();
    return hresult::ok;
  }
  HResult propertyPages(std::vector<Guid>* pages) noexcept override {
    if (!pages) return hresult::badPointer;
    *pages = static_cast<Derived*>(this)->pageIds();
    return hresult::ok;
  }
  QWidget* widget() noexcept override { return widget_.data(); }

  // True when the site says the host runs (not designs); true without a site.
  bool userMode() const {
    if (!site_) return true;
    Variant v;
    if (failed(site_->ambientProperty(kAmbientUserMode, &v))) return true;
    Variant b;
    return failed(convert(v, VarType::Bool, b)) || b.boolean();
  }
  ConnectionPoint& events() { return events_; }
  ConnectionPoint& propertyNotify() { return propertyNotify_; }
  // Fires one event into the connected sink, synchronously.
  void fire(DispId id, std::vector<Variant> args = {}) { events_.fire(id, std::move(args)); }

 protected:
  void* findInterface(const Guid& iid) override {
    return DispatchObject<Derived, OleControl, ConnectionPointContainer>::findInterface(iid);
  }

 private:
  ConnectionPoint events_;
  ConnectionPoint propertyNotify_;
  ComPtr<ClientSite> site_;
  QPointer<QWidget> widget_;
};

// The host side of one embedded control: creates it by class id or program id, gives it a site
// with ambient properties, connects an event sink, activates it into a host widget and follows
// the host's size.
class COMLITE_API ControlContainer {
 public:
  explicit ControlContainer(QWidget* host);
  ~ControlContainer();
  ControlContainer(const ControlContainer&) = delete;
  ControlContainer& operator=(const ControlContainer&) = delete;

  HResult create(std::string_view classIdOrProgId);
  void setAmbient(DispId id, Variant value);  // user mode is true unless set
  HResult connectEvents(Unknown* sink, const Guid& eventIid);
  HResult activate(const QRect& rect);
  HResult resize(const QRect& rect);
  HResult deactivate();
  HResult close();  // disconnects the sink, closes and releases the control

  Dispatch* dispatch() const { return dispatch_.get(); }
  OleControl* control() const { return control_.get(); }
  QWidget* host() const { return host_; }

 private:
  class Site;
  QWidget* host_;
  ComPtr<Site> site_;
  ComPtr<Dispatch> dispatch_;
  ComPtr<OleControl> control_;
  ConnectionPoint* eventPoint_ = nullptr;
  uint32_t cookie_ = 0;
};

}  // namespace comlite
