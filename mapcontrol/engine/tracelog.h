#pragma once
// The engine's debug trace: one line per call appended to a per-user text file, only while the
// debug option is on. Each line opens and closes the file, so the log is complete after every
// line; every failure is swallowed, so tracing never fails and never touches the error flags.
#include <filesystem>
#include <string_view>

namespace mapengine {

class TraceLog {
 public:
  static constexpr const char* kFileName = "GEODREL40.TXT";

  // The file is created in the per-user data folder of the control unless a path was set.
  void setPath(std::filesystem::path p) { path_ = std::move(p); }
  std::filesystem::path path() const;

  // Appends `line` and CR LF when `on`; opened without following a symbolic link.
  void write(bool on, std::string_view line) const;

 private:
  std::filesystem::path path_;
};

}  // namespace mapengine
