#pragma once
// Late-bound calls: an object answers member names with DISPIDs and is invoked by DISPID with a
// list of arguments. Arguments are passed left to right (the first parameter first); a property
// write passes the new value as its last argument.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/comlite/unknown.h"
#include "platform/comlite/variant.h"

namespace comlite {

using DispId = int32_t;
constexpr DispId kDispIdValue = 0;
constexpr DispId kDispIdUnknown = -1;

// What an invoke asks for; Method and PropGet may be combined, as late-bound callers do for a
// read without arguments.
enum InvokeKind : uint16_t {
  kInvokeMethod = 1,
  kInvokePropGet = 2,
  kInvokePropPut = 4,
};

struct InterfaceDesc;

class Dispatch : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{00020400-0000-0000-C000-000000000046}");
    return g;
  }
  // The description of the interface this object dispatches (owned by the object's table).
  virtual HResult getTypeInfo(const InterfaceDesc** out) noexcept = 0;
  // names[0] is a member name, any further names are parameter names of that member; ids gets
  // the member's DISPID and each parameter's position. Names compare without regard to case.
  virtual HResult getIdsOfNames(const std::vector<std::string>& names, std::vector<DispId>& ids) noexcept = 0;
  // On a failure about one argument (typeMismatch, overflow, paramNotOptional), *argError is the
  // index of that argument (0 = the first). `result` may be null when the caller wants none.
  virtual HResult invoke(DispId id, uint16_t kind, std::vector<Variant>& args, Variant* result,
                         uint32_t* argError) noexcept = 0;

 protected:
  ~Dispatch() = default;
};

// Caller-side helpers: look the name up and invoke. On failure, the error information of the
// thread holds the text; argError (when given) the failing argument.
COMLITE_API HResult invokeByName(Dispatch* target, const std::string& name, uint16_t kind,
                                 std::vector<Variant> args, Variant* result, uint32_t* argError = nullptr);
COMLITE_API HResult getProperty(Dispatch* target, DispId id, Variant& result);
COMLITE_API HResult putProperty(Dispatch* target, DispId id, Variant value);
COMLITE_API HResult callMethod(Dispatch* target, DispId id, std::vector<Variant> args, Variant* result = nullptr);

}  // namespace comlite
