#pragma once
// The server side: a library's classes, their class factories, its count of live objects, and
// the registration entries it writes into the settings store. A server library defines one
// ServerModule and exports its entry points with COMLITE_SERVER_ENTRY_POINTS.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/comlite/typeinfo.h"
#include "platform/comlite/unknown.h"

namespace comlite {

class ClassFactory : public Unknown {
 public:
  static const Guid& iid() {
    static const Guid g = Guid::literal("{00000001-0000-0000-C000-000000000046}");
    return g;
  }
  // `outer` must be null: aggregation is not offered.
  virtual HResult createInstance(Unknown* outer, const Guid& iid, void** out) noexcept = 0;
  virtual HResult lockServer(bool lock) noexcept = 0;

 protected:
  ~ClassFactory() = default;
};

struct ClassEntry {
  using Creator = std::function<ComPtr<Unknown>(LiveCount*)>;
  Guid clsid;
  std::string name;         // the class name ("Vexel", "TPropertyPage1")
  std::string description;  // written as the class key's default value
  std::string progId;       // empty for none
  bool control = false;
  bool propertyPage = false;
  uint32_t miscStatus = 0;  // controls only
  int toolboxBitmap = 0;    // controls only; 0 for none
  std::vector<std::string> verbs;  // "Properties,0,2"
  Creator create;
};

// A creator for class T (a ComObject): makes it, counts it as live and hands out its Unknown.
template <typename T, typename... A>
ClassEntry::Creator creatorOf(A... args) {
  return [=](LiveCount* live) {
    ComPtr<T> object = makeObject<T>(args...);
    object->attachLiveCount(live);
    ComPtr<Unknown> u;
    object->queryInterface(Unknown::iid(), u.putVoid());
    return u;
  };
}

class COMLITE_API ServerModule {
 public:
  ServerModule(TypeLibraryDesc library, std::vector<ClassEntry> classes);

  HResult getClassObject(const Guid& clsid, const Guid& iid, void** out);
  // ok when no object of the library is alive and no factory lock is held, falseOk otherwise.
  HResult canUnloadNow() const;
  // Writes the keys of every class, the program ids, the type library and the interfaces into
  // the current user's "Software\Classes", naming `libraryPath` (absolute) as the server.
  HResult registerServer(const std::string& libraryPath) const;
  HResult unregisterServer() const;
  const TypeLibraryDesc& typeLibrary() const { return library_; }
  const std::vector<ClassEntry>& classes() const { return classes_; }
  long liveObjects() const { return live_.load(); }
  long locks() const { return locks_.load(); }

  // The absolute path of the library that holds `address` (a function or object of it).
  static std::string libraryPathOf(const void* address);

 private:
  class Factory;
  TypeLibraryDesc library_;
  std::vector<ClassEntry> classes_;
  mutable LiveCount live_{0};
  mutable std::atomic<long> locks_{0};
};

// The entry points a host and the registration command look for in a server library.
using GetClassObjectEntry = HResult (*)(const Guid* clsid, const Guid* iid, void** out);
using CanUnloadNowEntry = HResult (*)();
using RegisterServerEntry = HResult (*)();
using UnregisterServerEntry = HResult (*)();
using GetTypeLibraryEntry = HResult (*)(const TypeLibraryDesc** out);
// Optional: a picture of the library by resource number (the toolbox bitmap). With `pixels` null
// only the size is given; otherwise width x height values 0x00RRGGBB, row by row.
using GetBitmapResourceEntry = HResult (*)(int32_t id, uint32_t* pixels, int32_t* width, int32_t* height);

}  // namespace comlite

// Defines the exported entry points of a server library over `moduleFunction()`, a function
// returning the library's ServerModule&.
#define COMLITE_SERVER_ENTRY_POINTS(moduleFunction)                                                           \
  COMLITE_ENTRY comlite::HResult DllGetClassObject(const comlite::Guid* clsid, const comlite::Guid* iid,      \
                                                   void** out) {                                             \
    if (!clsid || !iid || !out) return comlite::hresult::badPointer;                                          \
    return moduleFunction().getClassObject(*clsid, *iid, out);                                               \
  }                                                                                                           \
  COMLITE_ENTRY comlite::HResult DllCanUnloadNow() { return moduleFunction().canUnloadNow(); }               \
  COMLITE_ENTRY comlite::HResult DllRegisterServer() {                                                        \
    return moduleFunction().registerServer(                                                                   \
        comlite::ServerModule::libraryPathOf(reinterpret_cast<const void*>(&DllCanUnloadNow)));             \
  }                                                                                                           \
  COMLITE_ENTRY comlite::HResult DllUnregisterServer() { return moduleFunction().unregisterServer(); }       \
  COMLITE_ENTRY comlite::HResult DllGetTypeLibrary(const comlite::TypeLibraryDesc** out) {                    \
    if (!out) return comlite::hresult::badPointer;                                                            \
    *out = &moduleFunction().typeLibrary();                                                                   \
    return comlite::hresult::ok;                                                                              \
  }
