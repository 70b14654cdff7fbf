#pragma once
// Inputs and helpers shared by the archive tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testdata {

// A few kinds of member data: empty, tiny, text, random, long runs, far repeats.
struct Sample {
  std::string label;
  std::vector<uint8_t> bytes;
};
std::vector<Sample> samples();

std::vector<uint8_t> textBytes(size_t n, uint32_t seed);
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);

// A fresh folder under the test's private cache folder.
std::filesystem::path scratchDir(const std::string& name);
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::filesystem::path& path);

// Runs a command; returns its exit status and fills `output` with its standard output.
int run(const std::string& command, std::vector<uint8_t>* output = nullptr);
std::string quote(const std::string& s);

}  // namespace testdata
