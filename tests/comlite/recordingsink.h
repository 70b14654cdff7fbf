#pragma once
// An event sink for tests: records every call it receives.
#include <vector>

#include "platform/comlite/dispatch.h"

class RecordingSink final : public comlite::ComObject<comlite::Dispatch> {
 public:
  explicit RecordingSink(comlite::Guid eventIid) : iid_(eventIid) {}
  struct Call {
    comlite::DispId id;
    std::vector<comlite::Variant> args;
  };
  std::vector<Call> calls;
  comlite::HResult answer = comlite::hresult::ok;

  comlite::HResult getTypeInfo(const comlite::InterfaceDesc**) noexcept override {
    return comlite::hresult::notImplemented;
  }
  comlite::HResult getIdsOfNames(const std::vector<std::string>&, std::vector<comlite::DispId>&) noexcept override {
    return comlite::hresult::unknownName;
  }
  comlite::HResult invoke(comlite::DispId id, uint16_t, std::vector<comlite::Variant>& args, comlite::Variant*,
                          uint32_t*) noexcept override {
    calls.push_back({id, args});
    return answer;
  }

 protected:
  void* findInterface(const comlite::Guid& iid) override {
    if (iid == iid_) return static_cast<comlite::Dispatch*>(this);
    return ComObject::findInterface(iid);
  }

 private:
  comlite::Guid iid_;
};
