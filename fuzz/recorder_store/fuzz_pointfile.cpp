// The point-file loader on arbitrary bytes: the first byte picks the variant, zone, filters and
// low-speed filter; the rest is the file, loaded through a memory file so the real read path runs.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "recorder/ctrackapi.h"
#include "recorder/recorderservices.h"

namespace {

void touchEverything(recorder::CTrackApi& s) {
  const int n = s.GetPointCount(0);
  std::string text;
  int64_t t = 0;
  int idx = 0;
  for (int i = 0; i < n; ++i) {
    s.GetAltitude(0, i, i % 3);
    s.GetSpeed(0, i, i % 3);
    s.GetPlotX(0, i);
    s.GetPlotY(0, i);
    s.GetPointTime(0, i, &t, i & 1);
    s.GetHour(0, i, 0);
    s.FormatTime(0, i, text, i & 1, 0);
    s.FormatLatitude(0, i, text, i % 4);
    s.FormatLongitude(0, i, text, i % 4);
    recorder::TrackPointRecord r;
    s.GetFileRecord(i, &r);
    if (i > 0) s.GetElapsedSeconds(&t, i - 1, i);
  }
  s.MakeFileName(text, 0);
  s.GetMaxAltitude(&idx);
  s.GetNorthBound(&idx);
  if (n > 1) s.ComputeExtents(0, n - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const int fd = ::memfd_create("pointfile", MFD_CLOEXEC);
  if (fd < 0) return 0;
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  recorder::ConsoleRecorderServices services(true);
  recorder::CTrackApi store((mode & 1) ? recorder::TrackApiVariant::Companion : recorder::TrackApiVariant::Viewer,
                            &services);
  store.SetTimeZone(0, static_cast<int16_t>(static_cast<int>((mode >> 1) & 0x1F) - 12));
  store.SetStopDuration(static_cast<int16_t>((mode & 0x40) ? 10 : 900));
  store.SetLowSpeedFilter((mode & 0x80) ? 0 : 1, 2.0f, 1);
  recorder::LoadFilterArgs args;
  args.noFilter = (mode >> 6) & 1;
  if (store.LoadFile(path, args) > 0) touchEverything(store);
  int64_t t;
  store.GetFileStartTime(path, &t, 1);
  store.GetFileEndTime(path, &t, 0);
  // Live points straight from the bytes, as a careless caller might add them.
  for (size_t off = 1; off + sizeof(recorder::TrackPointRecord) <= size && off < 1 + 64 * 8; off += 64) {
    recorder::TrackPointRecord r;
    __builtin_memcpy(&r, data + off, sizeof r);
    store.ApplyTimeZone(&r);
    store.AddLivePoint(r, 0, 1);
  }
  std::string text;
  store.FormatTime(1, -1, text, 1, 1);
  store.GetLiveStartHour();
  ::close(fd);
  return 0;
}
