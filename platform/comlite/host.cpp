#include "platform/comlite/host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/registrykeys.h"
#include "platform/core/settings.h"

namespace comlite {

namespace {

std::mutex g_mutex;
std::map<std::string, void*>& loaded() {
  static std::map<std::string, void*> libraries;
  return libraries;
}

std::optional<std::string> readDefault(const std::string& key) {
  for (auto hive : {platform::Settings::Hive::CurrentUser, platform::Settings::Hive::LocalMachine}) {
    platform::Settings s(hive, key);
    if (auto v = s.readString("")) return v;
  }
  return std::nullopt;
}

std::string unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

HResult lookUpClass(std::string_view text, ClassRegistration& out) {
  std::optional<Guid> clsid = Guid::parse(text);
  if (!clsid) {
    if (text.empty() || text.find('\\') != std::string_view::npos || text.front() == '{') {
      std::string message(1, '"');
      message.append(text).append("\" is neither a class id nor a program id");
      return fail(hresult::invalidProgId, message);
    }
    auto named = readDefault(keys::progIdKey(std::string(text)) + "\\Clsid");
    if (!named) return fail(hresult::classNotRegistered, "Class not registered: " + std::string(text));
    clsid = Guid::parse(*named);
    if (!clsid)
      return fail(hresult::classNotRegistered,
                  "Class not registered: the program id " + std::string(text) + " names no valid class id");
  }
  auto path = readDefault(keys::serverKey(*clsid));
  if (!path || path->empty()) return fail(hresult::classNotRegistered, "Class not registered: " + std::string(text));
  out.clsid = *clsid;
  out.libraryPath = unquoted(*path);
  return hresult::ok;
}

HResult loadServerLibrary(const std::string& path, void** handle) {
  if (!handle) return hresult::badPointer;
  *handle = nullptr;
  if (path.empty() || path.front() != '/')
    return fail(hresult::libraryNotFound,
                "The server library \"" + path + "\" is not given by an absolute path; it is not loaded");
  std::lock_guard lock(g_mutex);
  if (auto it = loaded().find(path); it != loaded().end()) {
    *handle = it->second;
    return hresult::ok;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(hresult::libraryNotFound, "The server library \"" + path + "\" does not exist");
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h) {
    const char* why = ::dlerror();
    return fail(hresult::libraryNotFound,
                "The server library \"" + path + "\" cannot be loaded: " + (why ? why : "unknown reason"));
  }
  if (!::dlsym(h, "DllGetClassObject"))
    return fail(hresult::procedureNotFound, "\"" + path + "\" is not a server library: it has no DllGetClassObject");
  loaded().emplace(path, h);
  *handle = h;
  return hresult::ok;
}

void* serverEntry(void* handle, const char* name) { return handle ? ::dlsym(handle, name) : nullptr; }

std::vector<std::string> loadedServerLibraries() {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> out;
  for (const auto& [p, h] : loaded()) out.push_back(p);
  return out;
}

HResult createInstance(std::string_view classIdOrProgId, const Guid& iid, void** out) {
  if (!out) return hresult::badPointer;
  *out = nullptr;
  ClassRegistration reg;
  if (HResult h = lookUpClass(classIdOrProgId, reg); failed(h)) return h;
  void* lib = nullptr;
  if (HResult h = loadServerLibrary(reg.libraryPath, &lib); failed(h)) return h;
  auto getClassObject = reinterpret_cast<GetClassObjectEntry>(serverEntry(lib, "DllGetClassObject"));
  ComPtr<ClassFactory> factory;
  if (HResult h = getClassObject(&reg.clsid, &ClassFactory::iid(), factory.putVoid()); failed(h) || !factory)
    return failed(h) ? h : hresult::classNotAvailable;
  return factory->createInstance(nullptr, iid, out);
}

HResult serverTypeLibrary(const std::string& path, const TypeLibraryDesc** out) {
  if (!out) return hresult::badPointer;
  *out = nullptr;
  void* lib = nullptr;
  if (HResult h = loadServerLibrary(path, &lib); failed(h)) return h;
  auto entry = reinterpret_cast<GetTypeLibraryEntry>(serverEntry(lib, "DllGetTypeLibrary"));
  if (!entry) return fail(hresult::procedureNotFound, "\"" + path + "\" exports no type information");
  return entry(out);
}

HResult serverBitmapResource(const std::string& path, int32_t id, std::vector<uint32_t>& pixels, int32_t& width,
                             int32_t& height) {
  pixels.clear();
  width = height = 0;
  void* lib = nullptr;
  if (HResult h = loadServerLibrary(path, &lib); failed(h)) return h;
  auto entry = reinterpret_cast<GetBitmapResourceEntry>(serverEntry(lib, "DllGetBitmapResource"));
  if (!entry) return fail(hresult::procedureNotFound, "\"" + path + "\" holds no pictures");
  if (HResult h = entry(id, nullptr, &width, &height); failed(h))
    return fail(h, "\"" + path + "\" has no picture " + std::to_string(id));
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return fail(hresult::fail, "The picture " + std::to_string(id) + " of \"" + path + "\" has no usable size");
  pixels.resize(size_t(width) * size_t(height));
  return entry(id, pixels.data(), &width, &height);
}

HResult registerServerLibrary(const std::string& path, bool unregister) {
  void* lib = nullptr;
  if (HResult h = loadServerLibrary(path, &lib); failed(h)) return h;
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<RegisterServerEntry>(serverEntry(lib, name));
  if (!entry) return fail(hresult::procedureNotFound, "\"" + path + "\" has no " + name);
  return entry();
}

}  // namespace comlite
