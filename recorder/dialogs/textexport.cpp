#include "recorder/dialogs/textexport.h"

#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"

namespace recorder {

namespace {
constexpr size_t kLineBuffer = 512;  // the line is built in a buffer of this size, with its NUL
}

int formatExportLine(const CTrackApi& store, int index, const TextExportOptions& o, std::string& line) {
  const int utc = o.localTime ? 0 : 1;
  line = platform::cformat("%02d-%02d-%d,", store.GetMonth(0, index, utc), store.GetDay(0, index, utc),
                           store.GetYear(0, index, utc));
  std::string part;
  if (store.FormatTime(0, index, part, 0, utc)) line += part;
  line += ',';
  const char* quote = o.quoteCoordinates == 1 ? "\"" : "";
  part.clear();
  store.FormatLatitude(0, index, part, 0);
  line += quote + part + quote + ',';
  part.clear();
  store.FormatLongitude(0, index, part, 0);
  line += quote + part + quote + ',';
  const double speed = store.GetSpeed(0, index, o.displayUnit);
  line += platform::cformat(o.displayUnit == 0 ? "%.1fkmh," : o.displayUnit == 1 ? "%.1fmph," : "%.1fknots,", speed);
  TrackPointRecord r;
  const float course = store.CopyRecord(&r, 0, index) ? r.trueCourse : 0.0f;
  line += platform::cformat("%.1f%c,", static_cast<double>(course), static_cast<char>(kDegreeSign));
  // Feet only in miles; metres for km and for knots (the altitude of a nautical display is metres).
  if (o.displayUnit == 1) {
    line += platform::cformat("%dft\r\n", store.GetAltitude(0, index, 1));
  } else {
    line += platform::cformat("%dm\r\n", store.GetAltitude(0, index, o.displayUnit));
  }
  if (line.size() > kLineBuffer - 1) {
    line.resize(kLineBuffer - 1);
    return 0;
  }
  return 1;
}

platform::Result<int64_t> writeTextExport(const CTrackApi& store, const TextExportOptions& o,
                                          const std::filesystem::path& path) {
  platform::AtomicFile file;
  if (platform::Status s = file.open(path); !s) return s.error();
  const int count = store.GetPointCount(0);
  std::string buffer, line;
  buffer.reserve(1 << 20);
  int64_t written = 0;
  for (int i = 0; i < count; ++i) {
    if (!o.exportAll && !(store.GetSpeed(0, i, 0) >= o.speedLimitKmh)) continue;
    formatExportLine(store, i, o, line);
    buffer += line;
    ++written;
    if (buffer.size() >= (1 << 20) - kLineBuffer) {
      if (platform::Status s = file.write(buffer); !s) return s.error();
      buffer.clear();
    }
  }
  if (platform::Status s = file.write(buffer); !s) return s.error();
  if (platform::Status s = file.commit(); !s) return s.error();
  return written;
}

}  // namespace recorder
