#include "platform/comlite/dispatch.h"

#include "platform/comlite/errorinfo.h"

namespace comlite {

HResult invokeByName(Dispatch* target, const std::string& name, uint16_t kind, std::vector<Variant> args,
                     Variant* result, uint32_t* argError) {
  if (!target) return fail(hresult::badPointer, "No object to call " + name + " on");
  std::vector<DispId> ids;
  if (HResult h = target->getIdsOfNames({name}, ids); failed(h)) return h;
  return target->invoke(ids[0], kind, args, result, argError);
}

HResult getProperty(Dispatch* target, DispId id, Variant& result) {
  if (!target) return hresult::badPointer;
  std::vector<Variant> none;
  return target->invoke(id, kInvokePropGet, none, &result, nullptr);
}

HResult putProperty(Dispatch* target, DispId id, Variant value) {
  if (!target) return hresult::badPointer;
  std::vector<Variant> args{std::move(value)};
  return target->invoke(id, kInvokePropPut, args, nullptr, nullptr);
}

HResult callMethod(Dispatch* target, DispId id, std::vector<Variant> args, Variant* result) {
  if (!target) return hresult::badPointer;
  return target->invoke(id, kInvokeMethod, args, result, nullptr);
}

}  // namespace comlite
