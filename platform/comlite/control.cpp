#include "platform/comlite/control.h"

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"

namespace comlite {

class ControlContainer::Site final : public ComObject<ClientSite> {
 public:
  HResult ambientProperty(DispId id, Variant* out) noexcept override {
    if (!out) return hresult::badPointer;
    auto it = ambients.find(id);
    if (it == ambients.end()) return hresult::memberNotFound;
    *out = it->second;
    return hresult::ok;
  }
  std::map<DispId, Variant> ambients{{kAmbientUserMode, Variant(true)}};
};

ControlContainer::ControlContainer(QWidget* host) : host_(host), site_(makeObject<Site>()) {}

ControlContainer::~ControlContainer() { close(); }

HResult ControlContainer::create(std::string_view classIdOrProgId) {
  close();
  ComPtr<Dispatch> d;
  if (HResult h = createInstance(classIdOrProgId, Dispatch::iid(), d.putVoid()); failed(h)) return h;
  ComPtr<OleControl> c = d.as<OleControl>();
  if (!c) return fail(hresult::noInterface, std::string(classIdOrProgId) + " is not a control");
  c->setClientSite(site_.get());
  dispatch_ = std::move(d);
  control_ = std::move(c);
  return hresult::ok;
}

void ControlContainer::setAmbient(DispId id, Variant value) { site_->ambients[id] = std::move(value); }

HResult ControlContainer::connectEvents(Unknown* sink, const Guid& eventIid) {
  if (!dispatch_) return hresult::unexpected;
  ComPtr<ConnectionPointContainer> cpc = dispatch_.as<ConnectionPointContainer>();
  if (!cpc) return hresult::noInterface;
  ConnectionPoint* point = nullptr;
  if (HResult h = cpc->findConnectionPoint(eventIid, &point); failed(h)) return h;
  if (eventPoint_ && cookie_) eventPoint_->unadvise(cookie_);
  cookie_ = 0;
  if (HResult h = point->advise(sink, &cookie_); failed(h)) return h;
  eventPoint_ = point;
  return hresult::ok;
}

HResult ControlContainer::activate(const QRect& rect) {
  if (!control_) return hresult::unexpected;
  return control_->activate(host_, rect);
}

HResult ControlContainer::resize(const QRect& rect) {
  if (!control_) return hresult::unexpected;
  return control_->setRect(rect);
}

HResult ControlContainer::deactivate() {
  if (!control_) return hresult::unexpected;
  return control_->deactivate();
}

HResult ControlContainer::close() {
  if (eventPoint_ && cookie_) eventPoint_->unadvise(cookie_);
  eventPoint_ = nullptr;
  cookie_ = 0;
  if (control_) {
    control_->close();
    control_->setClientSite(nullptr);
  }
  control_.reset();
  dispatch_.reset();
  return hresult::ok;
}

}  // namespace comlite
