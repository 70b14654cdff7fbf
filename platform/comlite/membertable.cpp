#include "platform/comlite/membertable.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/numbers.h"

namespace comlite {

MemberTableBase::MemberTableBase(std::string name, Guid iid, InterfaceDesc::Kind kind) {
  desc_.name = std::move(name);
  desc_.iid = iid;
  desc_.kind = kind;
}

MemberDesc& MemberTableBase::add(MemberDesc m) {
  // Two members under one DISPID would make one of them unreachable: a table is wrong from the
  // start, so say so at once rather than dispatch to the wrong member.
  if (desc_.find(m.id) || desc_.findName(m.name)) {
    std::fprintf(stderr, "comlite: %s declares DISPID %d or the name %s twice\n", desc_.name.c_str(), m.id,
                 m.name.c_str());
    std::abort();
  }
  desc_.members.push_back(std::move(m));
  return desc_.members.back();
}

HResult MemberTableBase::failWith(HResult code, const std::string& text) { return fail(code, text); }

HResult MemberTableBase::getIdsOfNames(const std::vector<std::string>& names, std::vector<DispId>& ids) const {
  ids.assign(names.size(), kDispIdUnknown);
  if (names.empty()) return hresult::invalidArgument;
  const MemberDesc* m = desc_.findName(names[0]);
  if (!m) return fail(hresult::unknownName, "Unknown name \"" + names[0] + "\" in " + desc_.name);
  ids[0] = m->id;
  HResult h = hresult::ok;
  for (size_t i = 1; i < names.size(); ++i) {
    bool found = false;
    for (size_t p = 0; p < m->params.size(); ++p) {
      if (equalsIgnoringCase(m->params[p].name, names[i])) {
        ids[i] = static_cast<DispId>(p);
        found = true;
      }
    }
    if (!found) h = hresult::unknownName;
  }
  return h;
}

HResult MemberTableBase::prepare(DispId id, uint16_t kind, std::vector<Variant>& args, size_t& index, Op& op,
                                 Args& out, uint32_t* argError) const {
  const MemberDesc* m = desc_.find(id);
  if (!m) return fail(hresult::memberNotFound, platform::cformat("Member not found: DISPID %d", id));
  index = static_cast<size_t>(m - desc_.members.data());
  if (kind & kInvokePropPut) {
    if (m->kind != MemberKind::Property)
      return fail(hresult::memberNotFound, m->name + (m->kind == MemberKind::ReadOnlyProperty
                                                          ? " is a read-only property"
                                                          : " is not a property"));
    op = Op::Put;
  } else if (m->kind == MemberKind::Method && (kind & kInvokeMethod)) {
    op = Op::Method;
  } else if (m->kind != MemberKind::Method && (kind & (kInvokePropGet | kInvokeMethod))) {
    op = Op::Get;
  } else {
    return fail(hresult::memberNotFound, m->name + " cannot be called that way");
  }
  auto argFailure = [&](HResult h, size_t i) {
    if (argError) *argError = static_cast<uint32_t>(i);
    return fail(h, platform::cformat("%s in argument %zu of %s", describe(h).c_str(), i + 1, m->name.c_str()));
  };
  if (op == Op::Get) {
    if (!args.empty()) return fail(hresult::badParamCount, "Invalid number of parameters for " + m->name);
    return hresult::ok;
  }
  if (op == Op::Put) {
    if (args.size() != 1) return fail(hresult::badParamCount, "Invalid number of parameters for " + m->name);
    Variant v;
    if (HResult h = convert(args[0], m->type, v); failed(h)) return argFailure(h, 0);
    out.values_.push_back(std::move(v));
    out.missing_.push_back(false);
    out.refs_.push_back(nullptr);
    return hresult::ok;
  }
  size_t required = 0;
  for (size_t i = 0; i < m->params.size(); ++i)
    if (!m->params[i].optional) required = i + 1;
  if (args.size() < required || args.size() > m->params.size())
    return fail(hresult::badParamCount,
                platform::cformat("Invalid number of parameters for %s: %zu given, %zu to %zu expected",
                                  m->name.c_str(), args.size(), required, m->params.size()));
  out.localDoubles_.reserve(m->params.size());
  for (size_t i = 0; i < m->params.size(); ++i) {
    const ParamDesc& p = m->params[i];
    const bool omitted = i >= args.size() || (args[i].type() == VarType::Error && !args[i].isByRef() &&
                                              args[i].errorCode() == hresult::paramNotFound);
    if (omitted) {
      if (!p.optional) return argFailure(hresult::paramNotOptional, i);
      out.values_.push_back(Variant::error(hresult::paramNotFound));
      out.missing_.push_back(true);
      out.refs_.push_back(nullptr);
      continue;
    }
    if (p.byRef) {
      // Only doubles are passed by reference on the interface.
      double* target = args[i].refR8();
      if (!target) {
        if (args[i].isByRef() && args[i].type() != VarType::Variant) return argFailure(hresult::typeMismatch, i);
        Variant v;
        if (HResult h = convert(args[i], VarType::R8, v); failed(h)) return argFailure(h, i);
        out.localDoubles_.push_back(v.real());
        target = &out.localDoubles_.back();
      }
      out.values_.push_back(Variant::r8(*target));
      out.missing_.push_back(false);
      out.refs_.push_back(target);
      continue;
    }
    Variant v;
    if (HResult h = convert(args[i], p.type, v); failed(h)) return argFailure(h, i);
    out.values_.push_back(std::move(v));
    out.missing_.push_back(false);
    out.refs_.push_back(nullptr);
  }
  return hresult::ok;
}

HResult MemberTableBase::finish(const MemberDesc& m, Variant& raw, Variant* result) const {
  if (!result) return hresult::ok;
  if (m.type == VarType::Empty || m.type == VarType::Variant) {
    *result = std::move(raw);
    return hresult::ok;
  }
  if (HResult h = convert(raw, m.type, *result); failed(h))
    return fail(h, describe(h) + " in the result of " + m.name);
  return hresult::ok;
}

}  // namespace comlite
