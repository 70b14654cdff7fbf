#pragma once
// Where classes, program ids, type libraries and interfaces are recorded in the settings store,
// keyed like the system registry's class root.
#include <string>

#include "platform/comlite/guid.h"

namespace comlite::keys {

inline const std::string classesRoot = "Software\\Classes";
inline std::string classKey(const Guid& clsid) { return classesRoot + "\\CLSID\\" + clsid.toString(); }
inline std::string serverKey(const Guid& clsid) { return classKey(clsid) + "\\InprocServer32"; }
inline std::string progIdKey(const std::string& progId) { return classesRoot + "\\" + progId; }
inline std::string typeLibKey(const Guid& libid) { return classesRoot + "\\TypeLib\\" + libid.toString(); }
inline std::string interfaceKey(const Guid& iid) { return classesRoot + "\\Interface\\" + iid.toString(); }
// The platform sub-key of a registered type library's path ("<version>\0\<platform>").
inline const std::string typeLibPlatform = "linux64";

}  // namespace comlite::keys
