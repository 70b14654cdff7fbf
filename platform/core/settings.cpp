#include "settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "files.h"
#include "numbers.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kValuesFile = "values.reg";

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

fs::path hiveRoot(Settings::Hive hive) {
  if (hive == Settings::Hive::CurrentUser) {
    const char* v = std::getenv("XDG_CONFIG_HOME");
    fs::path base = v && v[0] == '/' ? fs::path(v) : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") / ".config";
    return base / "registry";
  }
  std::string dirs = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty() || first[0] != '/') first = "/etc/xdg";
  return fs::path(first) / "registry";
}

// Key components become lower-case folder names; "." and ".." and empty parts are dropped.
fs::path keyFolder(Settings::Hive hive, std::string_view keyPath) {
  fs::path p = hiveRoot(hive);
  size_t start = 0;
  while (start <= keyPath.size()) {
    size_t end = keyPath.find('\\', start);
    if (end == std::string_view::npos) end = keyPath.size();
    std::string part = lower(keyPath.substr(start, end - start));
    std::replace(part.begin(), part.end(), '/', '_');
    if (!part.empty() && part != "." && part != "..") p /= part;
    start = end + 1;
  }
  return p;
}

enum class Kind { String, Dword, Binary };
struct Value {
  std::string name;  // as first written
  Kind kind = Kind::String;
  std::string text;
  uint32_t number = 0;
  std::vector<uint8_t> bytes;
};
using Values = std::map<std::string, Value>;  // keyed by lower-case name

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) out += cformat("\\x%02x", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads a quoted text at `pos`; leaves `pos` after the closing quote.
std::optional<std::string> unquote(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    switch (line[pos]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 >= line.size()) return std::nullopt;
        const std::string hex(line.substr(pos + 1, 2));
        char* end = nullptr;
        const long code = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) return std::nullopt;
        out += static_cast<char>(code);
        pos += 2;
        break;
      }
      default: out += line[pos];
    }
  }
  return std::nullopt;
}

Values parseValues(std::string_view text) {
  Values values;
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    size_t pos = 0;
    auto name = unquote(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    Value v;
    v.name = *name;
    std::string_view rest = line.substr(pos);
    if (rest.rfind("dword:", 0) == 0) {
      const std::string hex(rest.substr(6));
      char* end = nullptr;
      const unsigned long n = std::strtoul(hex.c_str(), &end, 16);
      if (hex.empty() || *end != '\0') continue;
      v.kind = Kind::Dword;
      v.number = static_cast<uint32_t>(n);
    } else if (rest.rfind("hex:", 0) == 0) {
      v.kind = Kind::Binary;
      std::string_view hex = rest.substr(4);
      bool bad = false;
      for (size_t i = 0; i < hex.size();) {
        if (i + 2 > hex.size() || !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
          bad = true;
          break;
        }
        v.bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
        if (i < hex.size()) {
          if (hex[i] != ',') {
            bad = true;
            break;
          }
          ++i;
        }
      }
      if (bad) continue;
    } else {
      size_t p = 0;
      auto s = unquote(rest, p);
      if (!s) continue;
      v.kind = Kind::String;
      v.text = *s;
    }
    values[lower(v.name)] = std::move(v);
  }
  return values;
}

std::string formatValues(const Values& values) {
  std::string out = "; settings values\n";
  for (const auto& [key, v] : values) {
    out += quote(v.name) + "=";
    switch (v.kind) {
      case Kind::String: out += quote(v.text); break;
      case Kind::Dword: out += cformat("dword:%08x", v.number); break;
      case Kind::Binary:
        out += "hex:";
        for (size_t i = 0; i < v.bytes.size(); ++i) out += cformat(i ? ",%02x" : "%02x", v.bytes[i]);
        break;
    }
    out += "\n";
  }
  return out;
}

Values loadValues(const fs::path& folder) {
  auto text = readFileText(folder / kValuesFile);
  return text ? parseValues(*text) : Values{};
}

// Serialises read-modify-write between processes sharing a key.
class KeyLock {
 public:
  explicit KeyLock(const fs::path& folder) {
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~KeyLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  KeyLock(const KeyLock&) = delete;
  KeyLock& operator=(const KeyLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

Settings::Settings(Hive hive, std::string keyPath) : hive_(hive), keyPath_(std::move(keyPath)) {}

fs::path Settings::folder() const { return keyFolder(hive_, keyPath_); }

bool Settings::exists() const {
  std::error_code ec;
  return fs::is_directory(folder(), ec);
}

Settings Settings::subKey(std::string_view name) const {
  return Settings(hive_, keyPath_.empty() ? std::string(name) : keyPath_ + "\\" + std::string(name));
}

std::optional<std::string> Settings::readString(std::string_view name) const {
  Values values = loadValues(folder());
  auto it = values.find(lower(name));
  if (it == values.end() || it->second.kind != Kind::String) return std::nullopt;
  return it->second.text;
}

std::optional<uint32_t> Settings::readDword(std::string_view name) const {
  Values values = loadValues(folder());
  auto it = values.find(lower(name));
  if (it == values.end() || it->second.kind != Kind::Dword) return std::nullopt;
  return it->second.number;
}

std::optional<std::vector<uint8_t>> Settings::readBinary(std::string_view name) const {
  Values values = loadValues(folder());
  auto it = values.find(lower(name));
  if (it == values.end() || it->second.kind != Kind::Binary) return std::nullopt;
  return it->second.bytes;
}

namespace {

template <typename Change>
Status changeValues(Settings::Hive hive, const fs::path& folder, const std::string& keyPath, Change change) {
  if (hive == Settings::Hive::LocalMachine) {
    return Status::failure("The machine settings \"" + keyPath + "\" are read-only");
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Status::failure("Cannot create the settings key \"" + keyPath + "\": " + ec.message(), ec.value());
  KeyLock lock(folder);
  Values values = loadValues(folder);
  change(values);
  return writeFileAtomic(folder / kValuesFile, formatValues(values));
}

}  // namespace

Status Settings::writeString(std::string_view name, std::string_view value) {
  return changeValues(hive_, folder(), keyPath_, [&](Values& values) {
    Value& v = values[lower(name)];
    if (v.name.empty()) v.name = std::string(name);
    v.kind = Kind::String;
    v.text = std::string(value);
  });
}

Status Settings::writeDword(std::string_view name, uint32_t value) {
  return changeValues(hive_, folder(), keyPath_, [&](Values& values) {
    Value& v = values[lower(name)];
    if (v.name.empty()) v.name = std::string(name);
    v.kind = Kind::Dword;
    v.number = value;
  });
}

Status Settings::writeBinary(std::string_view name, const std::vector<uint8_t>& value) {
  return changeValues(hive_, folder(), keyPath_, [&](Values& values) {
    Value& v = values[lower(name)];
    if (v.name.empty()) v.name = std::string(name);
    v.kind = Kind::Binary;
    v.bytes = value;
  });
}

Status Settings::deleteValue(std::string_view name) {
  if (!exists()) return {};
  return changeValues(hive_, folder(), keyPath_, [&](Values& values) { values.erase(lower(name)); });
}

Status Settings::deleteKey() {
  if (hive_ == Hive::LocalMachine) return Status::failure("The machine settings \"" + keyPath_ + "\" are read-only");
  std::error_code ec;
  fs::remove_all(folder(), ec);
  if (ec) return Status::failure("Cannot delete the settings key \"" + keyPath_ + "\": " + ec.message(), ec.value());
  return {};
}

std::vector<std::string> Settings::valueNames() const {
  std::vector<std::string> names;
  for (const auto& [key, v] : loadValues(folder())) names.push_back(v.name);
  return names;
}

std::vector<std::string> Settings::subKeyNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder(), ec)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProfileBindings::ProfileBindings(Settings section) : section_(std::move(section)) {}

int ProfileBindings::readInt(std::string_view name, int defaultValue) const {
  auto v = section_.readDword(name);
  return v ? static_cast<int>(*v) : defaultValue;
}

std::string ProfileBindings::readText(std::string_view name, std::string_view defaultValue) const {
  auto v = section_.readString(name);
  return v ? *v : std::string(defaultValue);
}

Status ProfileBindings::writeInt(std::string_view name, int value) {
  return section_.writeDword(name, static_cast<uint32_t>(value));
}

Status ProfileBindings::writeText(std::string_view name, std::string_view value) {
  return section_.writeString(name, value);
}

void ProfileBindings::bindInt(std::string name, int* field, int defaultValue, std::function<int(int)> adjust,
                              bool writeBack) {
  rows_.push_back({name, writeBack,
                   [this, name, field, defaultValue, adjust] {
                     const int v = readInt(name, defaultValue);
                     *field = adjust ? adjust(v) : v;
                   },
                   [this, name, field] { return const_cast<ProfileBindings*>(this)->writeInt(name, *field); }});
}

void ProfileBindings::bindText(std::string name, std::string* field, std::string defaultValue,
                               std::function<std::string(std::string)> adjust, bool writeBack) {
  rows_.push_back({name, writeBack,
                   [this, name, field, defaultValue, adjust] {
                     std::string v = readText(name, defaultValue);
                     *field = adjust ? adjust(std::move(v)) : std::move(v);
                   },
                   [this, name, field] { return const_cast<ProfileBindings*>(this)->writeText(name, *field); }});
}

void ProfileBindings::bindFloat(std::string name, double* field, std::string defaultText,
                                std::function<double(double)> adjust, bool writeBack) {
  rows_.push_back({name, writeBack,
                   [this, name, field, defaultText, adjust] {
                     // The framework reads these with atof: a text that is not a number reads as 0.
                     const double v = leadingDouble(readText(name, defaultText));
                     *field = adjust ? adjust(v) : v;
                   },
                   [this, name, field] {
                     return const_cast<ProfileBindings*>(this)->writeText(name, cformat("%f", *field));
                   }});
}

void ProfileBindings::load() {
  for (const Row& row : rows_) row.load();
}

Status ProfileBindings::save() const {
  Status first;
  for (const Row& row : rows_) {
    if (!row.writeBack) continue;
    Status s = row.save();
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

}  // namespace platform
