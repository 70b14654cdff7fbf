#include "platform/comlite/connectionpoint.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/comlite/errorinfo.h"

namespace comlite {

ConnectionPoint::ConnectionPoint(Guid sinkIid, Kind kind)
    : iid_(sinkIid), kind_(kind), owner_(QThread::currentThread()) {}

HResult ConnectionPoint::advise(Unknown* sink, uint32_t* cookie) {
  if (!sink || !cookie) return hresult::badPointer;
  *cookie = 0;
  if (kind_ == Kind::SingleEventSink && !sinks_.empty())
    return fail(hresult::cannotConnect, "An event sink is already connected");
  ComPtr<Unknown> typed;
  if (failed(sink->queryInterface(iid_, typed.putVoid())) || !typed)
    return fail(hresult::cannotConnect, "The sink does not answer the event interface " + iid_.toString());
  *cookie = nextCookie_++;
  sinks_.emplace(*cookie, std::move(typed));
  return hresult::ok;
}

HResult ConnectionPoint::unadvise(uint32_t cookie) {
  if (sinks_.erase(cookie) == 0) return hresult::noConnection;
  return hresult::ok;
}

void ConnectionPoint::fire(DispId id, std::vector<Variant> args) {
  if (kind_ != Kind::SingleEventSink) return;
  if (QThread::currentThread() != owner_) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != owner_) return;  // no way to reach the sinks' thread
    QMetaObject::invokeMethod(app, [this, id, &args] { fireHere(id, args); }, Qt::BlockingQueuedConnection);
    return;
  }
  fireHere(id, args);
}

void ConnectionPoint::fireHere(DispId id, const std::vector<Variant>& args) {
  // A handler may disconnect while it runs: call a snapshot of the sinks.
  std::vector<ComPtr<Unknown>> sinks;
  for (const auto& [c, s] : sinks_) sinks.push_back(s);
  for (const auto& s : sinks) {
    auto* d = static_cast<Dispatch*>(s.get());
    std::vector<Variant> copy = args;
    d->invoke(id, kInvokeMethod, copy, nullptr, nullptr);
    clearErrorInfo();  // a sink's failure is ignored
  }
}

void ConnectionPoint::notifyChanged(DispId id) {
  if (kind_ != Kind::PropertyNotify) return;
  std::vector<ComPtr<Unknown>> sinks;
  for (const auto& [c, s] : sinks_) sinks.push_back(s);
  for (const auto& s : sinks) static_cast<PropertyNotifySink*>(s.get())->onChanged(id);
}

bool ConnectionPoint::requestEdit(DispId id) {
  if (kind_ != Kind::PropertyNotify) return true;
  std::vector<ComPtr<Unknown>> sinks;
  for (const auto& [c, s] : sinks_) sinks.push_back(s);
  for (const auto& s : sinks)
    if (static_cast<PropertyNotifySink*>(s.get())->onRequestEdit(id) != hresult::ok) return false;
  return true;
}

}  // namespace comlite
