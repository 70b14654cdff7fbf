#pragma once
// The host side: finding a class's server library in the settings store, loading it once by its
// absolute path, and creating objects through its class factory.
#include <string>
#include <string_view>
#include <vector>

#include "platform/comlite/server.h"
#include "platform/comlite/typeinfo.h"
#include "platform/comlite/unknown.h"
#include "platform/core/result.h"

namespace comlite {

struct ClassRegistration {
  Guid clsid;
  std::string libraryPath;  // as registered, quotes removed
};

// A "{...}" class id or a program id ("Geodrel40.Vexel") to the class id and its server library,
// from the current user's class keys, else the machine's. classNotRegistered when unknown.
COMLITE_API HResult lookUpClass(std::string_view classIdOrProgId, ClassRegistration& out);

// Loads a server library by absolute path, once per process; it is never unloaded. Relative
// paths, missing files and libraries without the server entry points fail with error
// information, and nothing is loaded.
COMLITE_API HResult loadServerLibrary(const std::string& absolutePath, void** handle);
COMLITE_API void* serverEntry(void* handle, const char* name);
// Absolute paths of the server libraries loaded so far.
COMLITE_API std::vector<std::string> loadedServerLibraries();

// Creates an object of the class and asks it for `iid`.
COMLITE_API HResult createInstance(std::string_view classIdOrProgId, const Guid& iid, void** out);

template <typename T>
ComPtr<T> createInstance(std::string_view classIdOrProgId, HResult* code = nullptr) {
  ComPtr<T> out;
  const HResult h = createInstance(classIdOrProgId, T::iid(), out.putVoid());
  if (code) *code = h;
  return out;
}

// The type information a server library exports.
COMLITE_API HResult serverTypeLibrary(const std::string& absolutePath, const TypeLibraryDesc** out);
// A picture the library holds by resource number ("path,401" of a registered toolbox bitmap), as
// 0x00RRGGBB pixels row by row; failures say why.
COMLITE_API HResult serverBitmapResource(const std::string& absolutePath, int32_t id, std::vector<uint32_t>& pixels,
                                         int32_t& width, int32_t& height);
// Calls a library's registration (or unregistration) entry.
COMLITE_API HResult registerServerLibrary(const std::string& absolutePath, bool unregister);

}  // namespace comlite
