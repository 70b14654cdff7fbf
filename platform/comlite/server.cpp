#include "platform/comlite/server.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/registrykeys.h"
#include "platform/core/numbers.h"
#include "platform/core/settings.h"

namespace comlite {

class ServerModule::Factory final : public ComObject<ClassFactory> {
 public:
  Factory(const ServerModule& module, const ClassEntry& entry) : module_(module), entry_(entry) {}

  HResult createInstance(Unknown* outer, const Guid& iid, void** out) noexcept override {
    if (!out) return hresult::badPointer;
    *out = nullptr;
    if (outer) return hresult::noAggregation;
    try {
      ComPtr<Unknown> object = entry_.create(&module_.live_);
      if (!object) return fail(hresult::unexpected, "Creating " + entry_.name + " failed");
      return object->queryInterface(iid, out);
    } catch (const std::exception& e) {
      return fail(hresult::unexpected, "Creating " + entry_.name + " failed: " + e.what());
    } catch (...) {
      return fail(hresult::unexpected, "Creating " + entry_.name + " failed");
    }
  }
  HResult lockServer(bool lock) noexcept override {
    if (lock) ++module_.locks_;
    else --module_.locks_;
    return hresult::ok;
  }

 private:
  const ServerModule& module_;
  const ClassEntry& entry_;
};

ServerModule::ServerModule(TypeLibraryDesc library, std::vector<ClassEntry> classes)
    : library_(std::move(library)), classes_(std::move(classes)) {}

HResult ServerModule::getClassObject(const Guid& clsid, const Guid& iid, void** out) {
  if (!out) return hresult::badPointer;
  *out = nullptr;
  for (const auto& c : classes_) {
    if (c.clsid != clsid) continue;
    ComPtr<Factory> f = makeObject<Factory>(*this, c);
    return f->queryInterface(iid, out);
  }
  return fail(hresult::classNotAvailable, "The library has no class " + clsid.toString());
}

HResult ServerModule::canUnloadNow() const {
  return live_.load() == 0 && locks_.load() == 0 ? hresult::ok : hresult::falseOk;
}

std::string ServerModule::libraryPathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname, ec), ec);
  return ec ? std::string(info.dli_fname) : p.string();
}

namespace {

struct Writer {
  platform::Status status;
  void put(const std::string& key, const std::string& name, const std::string& value) {
    if (!status) return;
    auto s = platform::Settings::currentUser(key);
    status = s.writeString(name, value);
  }
};

}  // namespace

HResult ServerModule::registerServer(const std::string& libraryPath) const {
  if (libraryPath.empty() || libraryPath.front() != '/')
    return fail(hresult::registrationFailed, "The server library path \"" + libraryPath + "\" is not absolute");
  const std::string quoted =
      libraryPath.find(' ') != std::string::npos ? "\"" + libraryPath + "\"" : libraryPath;
  const std::string libid = library_.libid.toString();
  const std::string version = library_.versionText();
  Writer w;
  for (const auto& c : classes_) {
    const std::string key = keys::classKey(c.clsid);
    w.put(key, "", c.description);
    w.put(keys::serverKey(c.clsid), "", quoted);
    if (c.propertyPage) continue;
    if (!c.progId.empty()) {
      w.put(key + "\\ProgID", "", c.progId);
      w.put(keys::progIdKey(c.progId), "", c.description);
      w.put(keys::progIdKey(c.progId) + "\\Clsid", "", c.clsid.toString());
    }
    w.put(key + "\\Version", "", version);
    if (!library_.libid.isNull()) w.put(key + "\\TypeLib", "", libid);
    if (c.control) {
      w.put(key + "\\MiscStatus", "", "0");
      w.put(key + "\\MiscStatus\\1", "", std::to_string(c.miscStatus));
      if (c.toolboxBitmap) w.put(key + "\\ToolboxBitmap32", "", libraryPath + "," + std::to_string(c.toolboxBitmap));
      w.put(key + "\\Control", "", "");
      for (size_t i = 0; i < c.verbs.size(); ++i) w.put(key + "\\Verb\\" + std::to_string(i), "", c.verbs[i]);
    }
  }
  if (!library_.libid.isNull()) {
    const std::string lib = keys::typeLibKey(library_.libid) + "\\" + version;
    w.put(lib, "", library_.help.empty() ? library_.name : library_.help);
    w.put(lib + "\\0\\" + keys::typeLibPlatform, "", libraryPath);
    w.put(lib + "\\FLAGS", "", library_.describesControls ? "2" : "0");
    w.put(lib + "\\HELPDIR", "", std::filesystem::path(libraryPath).parent_path().string());
    for (const auto& i : library_.interfaces) {
      const std::string key = keys::interfaceKey(i.iid);
      w.put(key, "", i.name);
      w.put(key + "\\TypeLib", "", libid);
      w.put(key + "\\TypeLib", "Version", version);
    }
  }
  if (!w.status) return fail(hresult::registrationFailed, "Registration failed: " + w.status.message());
  return hresult::ok;
}

HResult ServerModule::unregisterServer() const {
  platform::Status status;
  auto remove = [&](const std::string& key) {
    auto s = platform::Settings::currentUser(key);
    if (!s.exists()) return;
    platform::Status r = s.deleteKey();
    if (status && !r) status = r;
  };
  for (const auto& c : classes_) {
    remove(keys::classKey(c.clsid));
    if (!c.progId.empty()) {
      // Only the program id that still names this class: another server may have taken it over.
      auto clsidKey = platform::Settings::currentUser(keys::progIdKey(c.progId) + "\\Clsid");
      auto named = clsidKey.readString("");
      if (!named || Guid::parse(*named) == c.clsid) remove(keys::progIdKey(c.progId));
    }
  }
  if (!library_.libid.isNull()) {
    remove(keys::typeLibKey(library_.libid));
    for (const auto& i : library_.interfaces) remove(keys::interfaceKey(i.iid));
  }
  if (!status) return fail(hresult::registrationFailed, "Unregistration failed: " + status.message());
  return hresult::ok;
}

}  // namespace comlite
