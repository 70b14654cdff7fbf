#pragma once
// A private scratch folder for a benchmark program's inputs and outputs: made on first use under
// /tmp, removed with everything in it when the program ends. Empty when it could not be made.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

inline std::filesystem::path benchScratch(const std::string& program) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& program) {
      std::string tmpl = "/tmp/" + program + ".XXXXXX";
      if (const char* d = ::mkdtemp(tmpl.data())) path = d;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder(program);
  return folder.path;
}

}  // namespace benchsupport
