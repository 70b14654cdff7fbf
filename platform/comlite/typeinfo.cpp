#include "platform/comlite/typeinfo.h"

#include "platform/core/numbers.h"

namespace comlite {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const MemberDesc* InterfaceDesc::find(DispId id) const {
  for (const auto& m : members)
    if (m.id == id) return &m;
  return nullptr;
}

const MemberDesc* InterfaceDesc::findName(std::string_view name) const {
  for (const auto& m : members)
    if (equalsIgnoringCase(m.name, name)) return &m;
  return nullptr;
}

InterfaceDesc::EntryCounts InterfaceDesc::entryCounts() const {
  EntryCounts c;
  for (const auto& m : members) {
    switch (m.kind) {
      case MemberKind::Method: ++c.methods; break;
      case MemberKind::Property: ++c.reads; ++c.writes; break;
      case MemberKind::ReadOnlyProperty: ++c.reads; break;
    }
  }
  return c;
}

const InterfaceDesc* TypeLibraryDesc::findInterface(std::string_view n) const {
  for (const auto& i : interfaces)
    if (equalsIgnoringCase(i.name, n)) return &i;
  return nullptr;
}

const EnumDesc* TypeLibraryDesc::findEnum(std::string_view n) const {
  for (const auto& e : enums)
    if (equalsIgnoringCase(e.name, n)) return &e;
  return nullptr;
}

std::string TypeLibraryDesc::versionText() const { return platform::cformat("%d.%d", versionMajor, versionMinor); }

std::string declaredTypeText(VarType type, const std::string& typeName) {
  if (!typeName.empty()) return typeName;
  switch (type) {
    case VarType::Empty: return "void";
    case VarType::Null: return "null";
    case VarType::I1: return "char";
    case VarType::I2: return "short";
    case VarType::I4: return "long";
    case VarType::I8: return "int64";
    case VarType::UI1: return "unsigned char";
    case VarType::UI2: return "unsigned short";
    case VarType::UI4: return "unsigned long";
    case VarType::UI8: return "uint64";
    case VarType::R4: return "float";
    case VarType::R8: return "double";
    case VarType::Currency: return "CURRENCY";
    case VarType::Date: return "DATE";
    case VarType::String: return "BSTR";
    case VarType::Dispatch: return "IDispatch*";
    case VarType::Error: return "SCODE";
    case VarType::Bool: return "VARIANT_BOOL";
    case VarType::Variant: return "VARIANT";
    case VarType::Unknown: return "IUnknown*";
  }
  return "?";
}

namespace {

std::string paramList(const std::vector<ParamDesc>& params) {
  std::string out = "(";
  for (size_t i = 0; i < params.size(); ++i) {
    const auto& p = params[i];
    if (i) out += ", ";
    if (p.optional) out += "[optional] ";
    out += declaredTypeText(p.type, p.typeName);
    if (p.byRef) out += "*";
    out += " " + p.name;
  }
  return out + ")";
}

void formatInterface(std::string& out, const InterfaceDesc& i) {
  const bool dual = i.kind == InterfaceDesc::Kind::Dual;
  out += platform::cformat("%s %s %s version %d.%d%s%s\n", dual ? "interface" : "dispinterface", i.name.c_str(),
                           i.iid.toString().c_str(), i.versionMajor, i.versionMinor, dual ? " dual" : "",
                           i.hidden ? " hidden" : "");
  if (!i.help.empty()) out += "  help \"" + i.help + "\"\n";
  const auto c = i.entryCounts();
  if (dual)
    out += platform::cformat("  entries %d: %d methods, %d property reads, %d property writes\n", c.total(), c.methods,
                             c.reads, c.writes);
  else
    out += platform::cformat("  events %d\n", c.methods);
  for (const auto& m : i.members) {
    const std::string hidden = m.hidden ? " [hidden]" : "";
    const std::string type = declaredTypeText(m.type, m.typeName);
    switch (m.kind) {
      case MemberKind::Method:
        out += platform::cformat("  %6d method  %s%s%s%s\n", m.id, m.name.c_str(), paramList(m.params).c_str(),
                                 m.type == VarType::Empty ? "" : (" -> " + type).c_str(), hidden.c_str());
        break;
      case MemberKind::Property:
        out += platform::cformat("  %6d propget %s -> %s%s\n", m.id, m.name.c_str(), type.c_str(), hidden.c_str());
        out += platform::cformat("  %6d propput %s(%s)%s\n", m.id, m.name.c_str(), type.c_str(), hidden.c_str());
        break;
      case MemberKind::ReadOnlyProperty:
        out += platform::cformat("  %6d propget %s -> %s [read-only]%s\n", m.id, m.name.c_str(), type.c_str(),
                                 hidden.c_str());
        break;
    }
  }
}

}  // namespace

std::string formatTypeLibrary(const TypeLibraryDesc& lib) {
  std::string out = platform::cformat("library %s %s version %s locale 0x%04X%s\n", lib.name.c_str(),
                                      lib.libid.toString().c_str(), lib.versionText().c_str(), lib.locale,
                                      lib.describesControls ? " control" : "");
  if (!lib.help.empty()) out += "  help \"" + lib.help + "\"\n";
  for (const auto& i : lib.interfaces) formatInterface(out, i);
  for (const auto& c : lib.classes) {
    out += platform::cformat("coclass %s %s%s\n", c.name.c_str(), c.clsid.toString().c_str(),
                             c.control ? " control" : "");
    if (!c.help.empty()) out += "  help \"" + c.help + "\"\n";
    if (!c.defaultInterface.empty()) out += "  default interface " + c.defaultInterface + "\n";
    if (!c.defaultSource.empty()) out += "  default source " + c.defaultSource + "\n";
  }
  for (const auto& e : lib.enums) {
    out += "enum " + e.name + "\n";
    for (const auto& [name, value] : e.values) out += platform::cformat("  %s = %d\n", name.c_str(), value);
  }
  return out;
}

}  // namespace comlite
