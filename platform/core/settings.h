#pragma once
// Settings keyed like the registry. A key path such as
// "Software\Tervalume Systems, Inc.\Quorix\Settings" names a key of a hive; key and value names
// are matched without regard to case, as the registry does. The current user's hive lives under
// $XDG_CONFIG_HOME, the machine hive (read-only) under the first of $XDG_CONFIG_DIRS (/etc/xdg).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace platform {

class Settings {
 public:
  enum class Hive { CurrentUser, LocalMachine };

  Settings(Hive hive, std::string keyPath);
  static Settings currentUser(std::string keyPath) { return Settings(Hive::CurrentUser, std::move(keyPath)); }
  static Settings localMachine(std::string keyPath) { return Settings(Hive::LocalMachine, std::move(keyPath)); }

  const std::string& keyPath() const { return keyPath_; }
  Hive hive() const { return hive_; }
  bool exists() const;
  Settings subKey(std::string_view name) const;

  // A value of another type than the one asked for reads as missing.
  std::optional<std::string> readString(std::string_view name) const;
  std::optional<uint32_t> readDword(std::string_view name) const;
  std::optional<std::vector<uint8_t>> readBinary(std::string_view name) const;

  // Writes create the key; they fail on the machine hive.
  Status writeString(std::string_view name, std::string_view value);
  Status writeDword(std::string_view name, uint32_t value);
  Status writeBinary(std::string_view name, const std::vector<uint8_t>& value);
  Status deleteValue(std::string_view name);
  Status deleteKey();  // with its sub-keys

  std::vector<std::string> valueNames() const;
  std::vector<std::string> subKeyNames() const;

  // Folder that holds this key's values (for tests and diagnostics).
  std::filesystem::path folder() const;

 private:
  Hive hive_;
  std::string keyPath_;
};

// The framework profile: section values under "Software\<maker>\<program>\<section>", integers as
// 32-bit numbers and texts as strings. Reading takes a default and an adjustment ("values above -30
// become -30"); the rows marked for it are written back at exit. Floats are stored as text "%f".
class ProfileBindings {
 public:
  explicit ProfileBindings(Settings section);

  void bindInt(std::string name, int* field, int defaultValue, std::function<int(int)> adjust = {},
               bool writeBack = true);
  void bindText(std::string name, std::string* field, std::string defaultValue,
                std::function<std::string(std::string)> adjust = {}, bool writeBack = true);
  void bindFloat(std::string name, double* field, std::string defaultText,
                 std::function<double(double)> adjust = {}, bool writeBack = true);

  void load();           // every bound row, in the order bound
  Status save() const;   // the rows marked for writing back; the first failure is returned
  const Settings& section() const { return section_; }

  // Plain profile calls for values read or written outside a binding.
  int readInt(std::string_view name, int defaultValue) const;
  std::string readText(std::string_view name, std::string_view defaultValue) const;
  Status writeInt(std::string_view name, int value);
  Status writeText(std::string_view name, std::string_view value);

 private:
  struct Row {
    std::string name;
    bool writeBack;
    std::function<void()> load;
    std::function<Status()> save;
  };
  Settings section_;
  std::vector<Row> rows_;
};

inline int clampInt(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace platform
