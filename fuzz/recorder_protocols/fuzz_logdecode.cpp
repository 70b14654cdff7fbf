// Both log decoders on arbitrary log bytes; the first byte picks the format.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "recorder/logdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static recorder::CTrackApi api;
  static const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("fuzz_logdecode_" + std::to_string(::getpid()) + ".tmp");
  const std::span<const uint8_t> log(data + 1, size - 1);
  recorder::LogDecodeOptions options;
  options.referenceDays = 20000 + (data[0] >> 1) * 97;
  auto result = (data[0] & 1) ? recorder::ConvertUbxLog(api, log, out, options)
                              : recorder::ConvertSirfLog(api, log, out, options);
  if (result.ok()) {
    std::error_code ec;
    if (std::filesystem::file_size(out, ec) != result->points * 64) __builtin_trap();
  }
  return 0;
}
