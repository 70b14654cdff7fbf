#include "recorder/computerzone.h"

namespace recorder {

int computerZoneHours(std::time_t at) {
  std::tm local{};
  if (!localtime_r(&at, &local)) return 0;
  // C++ division truncates toward zero: -12600 s (-3:30) gives -3.
  return static_cast<int>(local.tm_gmtoff / 3600);
}

int computerZoneHours() { return computerZoneHours(std::time(nullptr)); }

}  // namespace recorder
