// Registers or unregisters a server library by calling its own registration entry, or prints
// the type information it exports.
//   regserver <absolute path>       register
//   regserver -u <absolute path>    unregister
//   regserver -t <absolute path>    print the type information
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"
#include "platform/comlite/typeinfo.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: regserver [-u | -t] <absolute path of a server library>\n"
               "  (no switch) register the library's classes\n"
               "  -u          unregister them\n"
               "  -t          print the library's type information\n");
  return 2;
}

int report(comlite::HResult h, const std::string& what) {
  auto info = comlite::takeErrorInfo();
  std::fprintf(stderr, "regserver: %s failed (%s): %s\n", what.c_str(), comlite::hexCode(h).c_str(),
               info ? info->description.c_str() : comlite::describe(h).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { Register, Unregister, TypeInfo } mode = Mode::Register;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-u" || arg == "--unregister") mode = Mode::Unregister;
    else if (arg == "-t" || arg == "--typeinfo") mode = Mode::TypeInfo;
    else if (!arg.empty() && arg[0] == '-') return usage();
    else if (path.empty()) path = arg;
    else return usage();
  }
  if (path.empty()) return usage();
  if (path[0] != '/') {
    std::fprintf(stderr, "regserver: \"%s\" is not an absolute path; give the library's full path\n", path.c_str());
    return 1;
  }
  if (mode == Mode::TypeInfo) {
    const comlite::TypeLibraryDesc* lib = nullptr;
    if (comlite::HResult h = comlite::serverTypeLibrary(path, &lib); comlite::failed(h)) return report(h, "reading the type information");
    std::fputs(comlite::formatTypeLibrary(*lib).c_str(), stdout);
    return 0;
  }
  const bool unregister = mode == Mode::Unregister;
  if (comlite::HResult h = comlite::registerServerLibrary(path, unregister); comlite::failed(h))
    return report(h, unregister ? "unregistering " + path : "registering " + path);
  std::printf("%s %s\n", unregister ? "unregistered" : "registered", path.c_str());
  return 0;
}
