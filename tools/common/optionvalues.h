#pragma once
// Checks the values of a command-line tool's options; a bad value ends the program with status 2
// and a line "<program>: <option>: <what is wrong>: <value>" on standard error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/numbers.h"

namespace tooloptions {

class OptionValues {
 public:
  explicit constexpr OptionValues(const char* program) : program_(program) {}

  [[noreturn]] void refuse(const std::string& option, const std::string& text, const char* what) const {
    std::fprintf(stderr, "%s: %s: %s: %s\n", program_, option.c_str(), what, text.c_str());
    std::exit(2);
  }

  // A whole number within [lo, hi].
  int64_t whole(const std::string& option, const std::string& text, int64_t lo, int64_t hi) const {
    const auto v = platform::parseInt(text);
    if (!v) refuse(option, text, "not a whole number");
    if (*v < lo || *v > hi) refuse(option, text, "out of range");
    return *v;
  }

  // A finite number within [lo, hi].
  double number(const std::string& option, const std::string& text, double lo, double hi) const {
    const double v = finite(option, text);
    if (v < lo || v > hi) refuse(option, text, "out of range");
    return v;
  }

  // A finite number above 0.
  double positive(const std::string& option, const std::string& text) const {
    const double v = finite(option, text);
    if (!(v > 0)) refuse(option, text, "out of range");
    return v;
  }

  // Any finite number.
  double finite(const std::string& option, const std::string& text) const {
    const auto v = platform::parseDouble(text);
    if (!v || !std::isfinite(*v)) refuse(option, text, "not a number");
    return *v;
  }

 private:
  const char* program_;
};

}  // namespace tooloptions
