// The companion's activity report of arbitrary point files: the first byte picks the zone, the
// stop period, the unit and the clock; the rest is the file, loaded as the companion loads it.
// Records out of time order, dates far apart and points without a calendar time must all give a
// page, never a crash or a write beyond the day list.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "companion/activityreport.h"
#include "companion/recordingload.h"
#include "recorder/drivedays.h"
#include "recorder/recorderservices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const int fd = ::memfd_create("pointfile", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (size_t off = 1; off < size;) {
    const ssize_t w = ::write(fd, data + off, size - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  companion::CompanionSettings settings;
  settings.usePcTime = 0;
  settings.timeZone = (mode & 0x1F) % 25 - 12;
  settings.stopPeriod = (mode & 0x20) ? 10 : 900;
  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi store(recorder::TrackApiVariant::Companion, &services);
  if (companion::loadRecording(store, settings, path) == companion::LoadOutcome::Loaded) {
    const recorder::DriveDays days = recorder::splitDrivesByDay(store);
    for (const auto& d : days.days) {
      for (const auto& p : d.parts) {
        if (p.from < 0 || p.to >= days.points || p.from > p.to) __builtin_trap();
      }
    }
    std::ostringstream out;
    companion::writeActivityReport(out, store, {(mode >> 6) % 3, mode & 1, 0});
    companion::proposedReportName(store);
  }
  ::close(fd);
  return 0;
}
