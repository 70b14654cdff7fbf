#pragma once
// Files and commands in tests: scratch folders, whole-file reads and writes, and shell commands run
// for their exit status and output.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// An empty folder `name` under the cache folder `area` of the test's own user folders (under the
// system's temporary folder where there is none); whatever was there before is removed.
std::filesystem::path scratchDir(const std::string& area, const std::string& name);

std::string readText(const std::filesystem::path& path);
void writeText(const std::filesystem::path& path, const std::string& text);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Runs a command line through sh; its exit status (-1 when it did not run or did not exit), with its
// standard output in `out` when given.
int run(const std::string& command, std::string* out = nullptr);
// `s` as one word of a shell command line.
std::string shellQuote(const std::string& s);

// The full path of an installed program: the search path first, then the system folders that an
// ordinary user's search path often leaves out (daemons such as gpsd and cupsd live in sbin).
// Empty when it is not installed.
std::string systemProgram(const std::string& name);

}  // namespace testsupport
