#include "testdata.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/wait.h>

namespace testdata {

std::vector<uint8_t> textBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"MAIN", "ST", "OAK", "AVE", "I-95", "US-1", "ROUTE", "COUNTY", "RD",
                                "NORTH", "RIVER", "LAKE", "PARK", "HWY", "SPRING", "MILL", "CREEK"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(n);
  while (out.size() < n) {
    const char* w = words[rng() % (sizeof words / sizeof *words)];
    for (const char* c = w; *c && out.size() < n; ++c) out.push_back(uint8_t(*c));
    if (out.size() < n) out.push_back(rng() % 7 == 0 ? '\n' : ' ');
    if (rng() % 5 == 0) {
      const uint32_t v = rng() % 100000;
      for (char c : std::to_string(v)) {
        if (out.size() < n) out.push_back(uint8_t(c));
      }
    }
  }
  return out;
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

std::vector<Sample> samples() {
  std::vector<Sample> s;
  s.push_back({"empty", {}});
  s.push_back({"one byte", {0x42}});
  s.push_back({"text", textBytes(150000, 1)});
  s.push_back({"random", randomBytes(70000, 2)});
  s.push_back({"long runs", std::vector<uint8_t>(100000, 0x20)});
  // A block repeated 8000 bytes later: only the 8 KB dictionary can reach it.
  auto far = randomBytes(8000, 3);
  auto again = far;
  far.insert(far.end(), again.begin(), again.end());
  far.insert(far.end(), again.begin(), again.end());
  s.push_back({"far repeats", far});
  return s;
}

std::filesystem::path scratchDir(const std::string& name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path dir = std::filesystem::path(cache ? cache : "/tmp") / "archives" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int run(const std::string& command, std::vector<uint8_t>* output) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
    if (output) output->insert(output->end(), buf, buf + n);
  }
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testdata
