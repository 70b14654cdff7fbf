#pragma once
// One table per dispatch interface: each member's DISPID, name, kind, parameters and the code
// that runs it. The table answers names, checks the argument count, converts every argument to
// its declared type before the member's code sees it, converts the result back, and turns a C++
// exception inside a member into a failure code with error information.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/comlite/dispatch.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/typeinfo.h"
#include "platform/comlite/unknown.h"

namespace comlite {

// Thrown by member code to fail with a code of its own; any other exception becomes
// hresult::unexpected. Neither leaves the member table.
class ComError : public std::runtime_error {
 public:
  ComError(HResult code, const std::string& text) : std::runtime_error(text), code_(code) {}
  HResult code() const { return code_; }

 private:
  HResult code_;
};

// Thrown by member code about one argument (a value out of range, a text that is no number): the
// caller learns the argument's index (0 = the first) as it does for the table's own conversions.
class ArgumentError : public ComError {
 public:
  ArgumentError(HResult code, size_t index, const std::string& text) : ComError(code, text), index_(index) {}
  size_t index() const { return index_; }

 private:
  size_t index_;
};

// The converted arguments of one call.
class COMLITE_API Args {
 public:
  size_t count() const { return values_.size(); }
  // False for an optional argument the caller left out.
  bool present(size_t i) const { return i < values_.size() && !missing_[i]; }
  const Variant& operator[](size_t i) const { return values_.at(i); }
  int32_t i4(size_t i) const { return static_cast<int32_t>(values_.at(i).integer()); }
  int16_t i2(size_t i) const { return static_cast<int16_t>(values_.at(i).integer()); }
  double r8(size_t i) const { return values_.at(i).real(); }
  const std::string& str(size_t i) const { return values_.at(i).str(); }
  bool boolean(size_t i) const { return values_.at(i).boolean(); }
  // The double a by-reference parameter refers to; writes go back to the caller.
  double* refR8(size_t i) const { return refs_.at(i); }

 private:
  friend class MemberTableBase;
  std::vector<Variant> values_;
  std::vector<bool> missing_;
  std::vector<double*> refs_;
  std::vector<double> localDoubles_;  // by-value arguments given for by-reference parameters
};

inline ParamDesc param(std::string name, VarType type, std::string typeName = {}) {
  return ParamDesc{std::move(name), type, std::move(typeName), false, false};
}
inline ParamDesc optionalParam(std::string name, VarType type, std::string typeName = {}) {
  return ParamDesc{std::move(name), type, std::move(typeName), true, false};
}
inline ParamDesc refParam(std::string name, VarType type) { return ParamDesc{std::move(name), type, {}, false, true}; }

class COMLITE_API MemberTableBase {
 public:
  MemberTableBase(std::string name, Guid iid, InterfaceDesc::Kind kind = InterfaceDesc::Kind::Dual);
  const InterfaceDesc& desc() const { return desc_; }
  InterfaceDesc& desc() { return desc_; }

  HResult getIdsOfNames(const std::vector<std::string>& names, std::vector<DispId>& ids) const;

 protected:
  enum class Op { Method, Get, Put };
  // Finds the member and the operation, checks the count and converts the arguments.
  HResult prepare(DispId id, uint16_t kind, std::vector<Variant>& args, size_t& index, Op& op, Args& out,
                  uint32_t* argError) const;
  // Converts a member's raw result to its declared type.
  HResult finish(const MemberDesc& m, Variant& raw, Variant* result) const;
  static HResult failWith(HResult code, const std::string& text);
  MemberDesc& add(MemberDesc m);

  InterfaceDesc desc_;
};

template <typename T>
class DispatchTable : public MemberTableBase {
 public:
  using MethodFn = std::function<HResult(T&, Args&, Variant&)>;
  using GetFn = std::function<HResult(T&, Variant&)>;
  using PutFn = std::function<HResult(T&, const Variant&)>;

  using MemberTableBase::MemberTableBase;

  MemberDesc& method(DispId id, std::string name, std::vector<ParamDesc> params, VarType result, MethodFn fn) {
    handlers_.push_back({std::move(fn), {}, {}});
    return add(MemberDesc{id, std::move(name), MemberKind::Method, std::move(params), result, {}, false, {}});
  }
  MemberDesc& method(DispId id, std::string name, std::vector<ParamDesc> params, MethodFn fn) {
    return method(id, std::move(name), std::move(params), VarType::Empty, std::move(fn));
  }
  MemberDesc& property(DispId id, std::string name, VarType type, GetFn get, PutFn put, std::string typeName = {}) {
    handlers_.push_back({{}, std::move(get), std::move(put)});
    return add(MemberDesc{id, std::move(name), MemberKind::Property, {}, type, std::move(typeName), false, {}});
  }
  MemberDesc& readOnly(DispId id, std::string name, VarType type, GetFn get, std::string typeName = {}) {
    handlers_.push_back({{}, std::move(get), {}});
    return add(MemberDesc{id, std::move(name), MemberKind::ReadOnlyProperty, {}, type, std::move(typeName), false, {}});
  }

  HResult invoke(T& self, DispId id, uint16_t kind, std::vector<Variant>& args, Variant* result,
                 uint32_t* argError) const noexcept {
    clearErrorInfo();
    size_t index = 0;
    Op op = Op::Method;
    Args a;
    HResult h = prepare(id, kind, args, index, op, a, argError);
    if (failed(h)) return h;
    const MemberDesc& m = desc_.members[index];
    const Handlers& fn = handlers_[index];
    Variant raw;
    try {
      switch (op) {
        case Op::Method: h = fn.call ? fn.call(self, a, raw) : hresult::notImplemented; break;
        case Op::Get: h = fn.get ? fn.get(self, raw) : hresult::notImplemented; break;
        case Op::Put: h = fn.put ? fn.put(self, a[0]) : hresult::notImplemented; break;
      }
    } catch (const ArgumentError& e) {
      if (argError) *argError = static_cast<uint32_t>(e.index());
      return failWith(e.code(), e.what());
    } catch (const ComError& e) {
      return failWith(e.code(), e.what());
    } catch (const std::exception& e) {
      return failWith(hresult::unexpected, e.what());
    } catch (...) {
      return failWith(hresult::unexpected, "Unknown error in " + m.name);
    }
    if (failed(h)) {
      if (auto info = takeErrorInfo()) setErrorInfo(std::move(*info));
      else failWith(h, describe(h) + " in " + m.name);
      return h;
    }
    if (op == Op::Put) return h;
    const HResult converted = finish(m, raw, result);
    return failed(converted) ? converted : h;  // a member's own success code (falseOk) stays
  }

 private:
  struct Handlers {
    MethodFn call;
    GetFn get;
    PutFn put;
  };
  std::vector<Handlers> handlers_;
};

// The dispatch side of an object whose members are in Derived::table() (a DispatchTable<Derived>).
// Calls from a thread other than the one that made the object are refused with wrongThread.
template <typename Derived, typename... Extra>
class DispatchObject : public ComObject<Dispatch, Extra...> {
 public:
  HResult getTypeInfo(const InterfaceDesc** out) noexcept override {
    if (!out) return hresult::badPointer;
    *out = &Derived::table().desc();
    return hresult::ok;
  }
  HResult getIdsOfNames(const std::vector<std::string>& names, std::vector<DispId>& ids) noexcept override {
    return Derived::table().getIdsOfNames(names, ids);
  }
  HResult invoke(DispId id, uint16_t kind, std::vector<Variant>& args, Variant* result,
                 uint32_t* argError) noexcept override {
    if (!this->onOwnerThread())
      return fail(hresult::wrongThread, "The object was called from a thread other than its own");
    return Derived::table().invoke(static_cast<Derived&>(*this), id, kind, args, result, argError);
  }

 protected:
  void* findInterface(const Guid& iid) override {
    if (iid == Derived::table().desc().iid) return static_cast<Dispatch*>(this);
    return ComObject<Dispatch, Extra...>::findInterface(iid);
  }
};

}  // namespace comlite
