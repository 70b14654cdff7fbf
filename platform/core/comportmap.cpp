// The COM port map of serialport.h: names like "COM3" to device paths.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/serialport.h"
#include "platform/core/settings.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPortsKey = "Software\\Tervalume Systems, Inc.\\Ports";

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Entries go in only where no earlier source took the number; device paths must be absolute.
void addEntry(std::map<int, std::string>& map, std::string_view name, std::string_view path) {
  const int n = ComPortMap::portNumber(name);
  if (n == 0 || path.empty() || path.front() != '/') return;
  map.emplace(n, std::string(path));
}

void addEnvironmentEntries(std::map<int, std::string>& map, std::string_view list) {
  while (!list.empty()) {
    const size_t end = list.find(';');
    std::string_view item = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    const size_t eq = item.find('=');
    if (eq != std::string_view::npos) addEntry(map, item.substr(0, eq), item.substr(eq + 1));
  }
}

void addSettingsEntries(std::map<int, std::string>& map, const Settings& key) {
  for (const std::string& name : key.valueNames()) {
    if (auto path = key.readString(name)) addEntry(map, name, *path);
  }
}

std::map<int, std::string> buildMap() {
  std::map<int, std::string> map;
  const char* env = std::getenv("PLATFORM_COM_PORTS");
  if (env) addEnvironmentEntries(map, env);
  addSettingsEntries(map, Settings::currentUser(kPortsKey));
  addSettingsEntries(map, Settings::localMachine(kPortsKey));
  if (env) return map;

  std::set<std::string> mapped;
  for (const auto& [n, path] : map) mapped.insert(path);
  int next = 1;
  for (const std::string& device : ComPortMap::foundDevices()) {
    if (mapped.count(device)) continue;
    while (map.count(next)) ++next;
    if (next > ComPortMap::kLastPort) break;
    map.emplace(next, device);
  }
  return map;
}

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The numbered devices of one family ("ttyUSB" finds ttyUSB0, ttyUSB1, ... ttyUSB10), by number.
std::vector<std::pair<long, std::string>> devicesOf(const fs::path& devDir, std::string_view stem) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(devDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = name.substr(stem.size());
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found.emplace_back(std::stol(digits), name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

int ComPortMap::portNumber(std::string_view name) {
  if (name.size() > 4 && name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
  if (name.size() < 4 || !equalsIgnoreCase(name.substr(0, 3), "COM")) return 0;
  const std::string_view digits = name.substr(3);
  if (digits.size() > 3 || digits.front() == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kLastPort ? n : 0;
}

Result<std::string> ComPortMap::resolve(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  const int n = portNumber(name);
  if (n == 0) {
    std::string message = "\"";
    message.append(name).append("\" is not a port name (COM1 to COM256 or a device path)");
    return Error{std::move(message), EINVAL};
  }
  const std::map<int, std::string> map = buildMap();
  auto it = map.find(n);
  if (it == map.end()) return Error{portName(n) + " is not mapped to a device", ENOENT};
  return it->second;
}

std::vector<std::string> ComPortMap::knownNames() {
  std::vector<std::string> names;
  for (const auto& [n, path] : buildMap()) names.push_back(portName(n));
  return names;
}

std::vector<std::string> ComPortMap::foundDevices(const std::string& devDir, const std::string& sysDir) {
  const fs::path dev(devDir);
  const fs::path sys(sysDir);
  std::set<std::string> consoles;
  {
    std::ifstream in(sys / "console" / "active");
    std::string name;
    while (in >> name) consoles.insert(name);
  }

  std::vector<std::string> devices;
  for (const char* stem : {"ttyUSB", "ttyACM", "ttyS"}) {
    const bool uart = std::string_view(stem) == "ttyS";
    for (const auto& [number, name] : devicesOf(dev, stem)) {
      if (consoles.count(name)) continue;
      // The kernel makes ttyS nodes for every possible UART; only those with a known type
      // (not 0, "unknown") have hardware behind them.
      if (uart) {
        const std::string type = firstLine(sys / name / "type");
        if (type.empty() || type == "0") continue;
      }
      devices.push_back((dev / name).string());
    }
  }
  return devices;
}

}  // namespace platform
