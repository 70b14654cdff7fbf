#pragma once
// Connection points: where a host connects the sink that receives an object's events. The event
// point takes one sink (a second is refused and the first stays); the property-change point
// takes any number. Firing calls each sink synchronously on the object's own thread; what a sink
// returns is ignored.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QThread;

#include "platform/comlite/dispatch.h"
#include "platform/comlite/unknown.h"

namespace comlite {

// The sink interface of property-change notifications.
class PropertyNotifySink : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");
    return g;
  }
  virtual HResult onChanged(DispId id) noexcept = 0;
  // S_OK allows the change, S_FALSE refuses it.
  virtual HResult onRequestEdit(DispId id) noexcept = 0;

 protected:
  ~PropertyNotifySink() = default;
};

class COMLITE_API ConnectionPoint {
 public:
  enum class Kind { SingleEventSink, PropertyNotify };
  // The point belongs to the thread that makes it (the object's thread).
  ConnectionPoint(Guid sinkIid, Kind kind);

  const Guid& sinkInterface() const { return iid_; }
  // The sink must answer the point's interface id; cannotConnect when it does not or when the
  // single-sink point already holds one.
  HResult advise(Unknown* sink, uint32_t* cookie);
  HResult unadvise(uint32_t cookie);
  size_t sinkCount() const { return sinks_.size(); }

  // Event point: Invoke(dispid, method, args) on each sink. Nothing happens without a sink.
  // Called from another thread, the call is carried to the point's thread (when that thread is
  // the application's) and waits there until the sinks have run, as a cross-thread send does.
  void fire(DispId id, std::vector<Variant> args);
  // Property-change point.
  void notifyChanged(DispId id);
  bool requestEdit(DispId id);  // false when a sink refuses

 private:
  void fireHere(DispId id, const std::vector<Variant>& args);
  Guid iid_;
  Kind kind_;
  QThread* owner_;
  uint32_t nextCookie_ = 1;
  std::map<uint32_t, ComPtr<Unknown>> sinks_;  // each held as the point's interface
};

// Found by queryInterface on an object that offers connection points.
class ConnectionPointContainer : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    return g;
  }
  virtual HResult findConnectionPoint(const Guid& sinkIid, ConnectionPoint** out) noexcept = 0;

 protected:
  ~ConnectionPointContainer() = default;
};

}  // namespace comlite
