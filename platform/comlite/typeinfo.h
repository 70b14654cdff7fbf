#pragma once
// Type information: what a server library tells hosts and tools about its interfaces, event
// interfaces, classes and enumerations. A dispatch table carries its interface's description, so
// the description and the dispatching never disagree.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/comlite/dispatch.h"
#include "platform/comlite/export.h"
#include "platform/comlite/guid.h"
#include "platform/comlite/variant.h"

namespace comlite {

struct ParamDesc {
  std::string name;
  VarType type = VarType::Variant;
  std::string typeName;  // an enumeration or a named type ("TxMagnitude", "OLE_COLOR"); empty for plain types
  bool optional = false;
  bool byRef = false;  // the caller passes a reference the member may write through
};

enum class MemberKind { Method, Property, ReadOnlyProperty };

struct MemberDesc {
  DispId id = 0;
  std::string name;
  MemberKind kind = MemberKind::Method;
  std::vector<ParamDesc> params;
  VarType type = VarType::Empty;  // a method's result (Empty: none) or a property's type
  std::string typeName;
  bool hidden = false;
  std::string help;
};

struct COMLITE_API InterfaceDesc {
  enum class Kind { Dual, DispatchOnly };
  std::string name;
  Guid iid;
  Kind kind = Kind::Dual;
  bool hidden = false;
  int versionMajor = 1;
  int versionMinor = 0;
  std::string help;
  std::vector<MemberDesc> members;

  const MemberDesc* find(DispId id) const;
  const MemberDesc* findName(std::string_view name) const;  // without regard to case
  // Entries after the dispatch interface's own: one per method, one per property read and one
  // per write.
  struct EntryCounts {
    int methods = 0, reads = 0, writes = 0;
    int total() const { return methods + reads + writes; }
  };
  EntryCounts entryCounts() const;
};

struct EnumDesc {
  std::string name;
  std::vector<std::pair<std::string, int32_t>> values;
};

struct CoclassDesc {
  std::string name;
  Guid clsid;
  bool control = false;
  std::string help;
  std::string defaultInterface;
  std::string defaultSource;
};

struct COMLITE_API TypeLibraryDesc {
  std::string name;
  std::string help;
  Guid libid;
  int versionMajor = 1;
  int versionMinor = 0;
  uint32_t locale = 0x0409;
  bool describesControls = false;
  std::vector<InterfaceDesc> interfaces;  // dual interfaces and event interfaces, in library order
  std::vector<CoclassDesc> classes;
  std::vector<EnumDesc> enums;

  const InterfaceDesc* findInterface(std::string_view name) const;
  const EnumDesc* findEnum(std::string_view name) const;
  std::string versionText() const;  // "4.0"
};

// The type as a declaration shows it: "long", "BSTR", "VARIANT_BOOL", an enumeration's name ...
COMLITE_API std::string declaredTypeText(VarType type, const std::string& typeName);
// A readable listing of the whole library: every interface with each entry's DISPID, kind,
// parameter names and types and hidden flag, the classes and the enumerations.
COMLITE_API std::string formatTypeLibrary(const TypeLibraryDesc& lib);

COMLITE_API bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace comlite
