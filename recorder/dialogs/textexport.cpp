#include "recorder/dialogs/textexport.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"
#include "recorder/ctrackapi.h"

namespace recorder {

namespace {

constexpr size_t kLineBuffer = 512;  // the line is built in a buffer of this size, with its NUL
// The degree sign in the file's encoding (UTF-8); the store's coordinate texts carry it as the
// single Latin-1 byte kDegreeSign.
constexpr std::string_view kDegreeUtf8 = "\xC2\xB0";

// The store's Latin-1 texts as UTF-8.
void latin1ToUtf8(std::string& text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  text = std::move(out);
}

// A line put together in place at the end of the export's buffer: the writer's own formatting of
// the fields of a point whose date and time are valid, the same texts as the store's formats give
// (a whole export of a long recording is mostly this).
class Line {
 public:
  Line(char* at, size_t room) : start_(at), p_(at), end_(at + room) {}
  void put(char c) { *p_++ = c; }
  void put(std::string_view s) {
    for (char c : s) *p_++ = c;
  }
  void two(int v) {
    *p_++ = static_cast<char>('0' + v / 10 % 10);
    *p_++ = static_cast<char>('0' + v % 10);
  }
  void number(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
      put('-');
      u = 0 - u;
    }
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    while (n > 0) *p_++ = digits[--n];
  }
  // printf's "%.<precision>f" (precision 1 to 4). Away from a tie the scaled value rounds to the
  // same digits as the exact decimal value does; at a tie (or for huge or odd values) to_chars,
  // which rounds the exact value as printf does, decides.
  void fixed(double v, int precision) {
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    static constexpr int64_t kWhole[] = {1, 10, 100, 1000, 10000};
    const double scaled = v * kScale[precision];
    if (!(scaled > -1e12 && scaled < 1e12)) return slow(v, precision);
    int64_t whole = static_cast<int64_t>(scaled);  // toward zero; made the floor below
    if (static_cast<double>(whole) > scaled) --whole;
    const double frac = scaled - static_cast<double>(whole);
    if (frac > 0.5 - 1e-6 && frac < 0.5 + 1e-6) return slow(v, precision);
    int64_t units = whole + (frac > 0.5 ? 1 : 0);
    if (units < 0) {
      put('-');
      units = -units;
    } else if (std::signbit(v)) {
      put('-');  // a negative value that rounds to zero keeps its sign, as printf writes it
    }
    const int64_t p = kWhole[precision];
    number(units / p);
    put('.');
    int64_t rest = units % p;
    for (int i = precision - 1; i >= 0; --i) {
      p_[i] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    p_ += precision;
  }
  // The degrees, minutes and seconds text of a coordinate, as the store's style 0 writes it.
  void coordinate(double v, bool latitude) {
    put(v > 0 ? (latitude ? 'N' : 'E') : (latitude ? 'S' : 'W'));
    put(' ');
    const double a = v < 0 ? -v : v;
    int d = static_cast<int>(a);
    const double minutes = (a - d) * 60.0;
    int m = static_cast<int>(minutes);
    char sec[40];
    Line s(sec, sizeof sec);
    s.fixed((minutes - m) * 60.0, 4);
    std::string_view seconds = s.text();
    if (seconds.size() >= 2 && seconds[0] == '6' && seconds[1] == '0') {  // rounded up to a whole minute
      seconds = "00.0000";
      if (++m == 60) m = 0, ++d;
    }
    number(d);
    put(kDegreeUtf8);
    two(m);
    put('\'');
    for (size_t pad = seconds.size(); pad < 7; ++pad) put('0');  // "%07.4f"
    put(seconds);
    put('"');
  }
  std::string_view text() const { return {start_, static_cast<size_t>(p_ - start_)}; }
  size_t size() const { return static_cast<size_t>(p_ - start_); }

 private:
  void slow(double v, int precision) {
    const auto r = std::to_chars(p_, end_, v, std::chars_format::fixed, precision);
    if (r.ec == std::errc()) p_ = r.ptr;
  }
  char* start_;
  char* p_;
  char* end_;
};

// The line of a stored point with a valid date and time; false for any other point, which the
// store's own formats write.
bool quickLine(const CTrackApi& store, int index, const TextExportOptions& o, Line& line) {
  TrackPointRecord r;
  if (!store.CopyRecord(&r, 0, index)) return false;
  TimeOfDay t;
  if (!isValidYearByte(r.year) || !splitValidTimeOfDay(r.time, &t)) return false;
  platform::CivilTime c{{yearFromByte(r.year), r.month, r.day}, t.hour, t.minute, t.second};
  if (!platform::isValidDate(c.date.year, c.date.month, c.date.day)) return false;
  if (!o.localTime) c = platform::civilFromSeconds(platform::secondsFromCivil(c) - int64_t{store.GetTimeZone()} * 3600);
  line.two(c.date.month);
  line.put('-');
  line.two(c.date.day);
  line.put('-');
  line.number(c.date.year);
  line.put(',');
  line.two(c.hour);
  line.put(':');
  line.two(c.minute);
  line.put(':');
  line.two(c.second);
  line.put(',');
  const std::string_view quote = o.quoteCoordinates == 1 ? "\"" : "";
  const double lat = r.latitude, lon = r.longitude;  // degrees, as GetLatitude and GetLongitude give them
  line.put(quote);
  if (lat >= -90 && lat <= 90) line.coordinate(lat, true);
  line.put(quote);
  line.put(',');
  line.put(quote);
  if (lon >= -180 && lon <= 180) line.coordinate(lon, false);
  line.put(quote);
  line.put(',');
  // GetSpeed's units: km/h, mph from km/h, knots as recorded.
  const double speed = o.displayUnit == 0   ? static_cast<double>(r.speedKmh)
                       : o.displayUnit == 1 ? r.speedKmh * 0.6213712
                                            : static_cast<double>(r.speedKnots);
  line.fixed(speed, 1);
  line.put(o.displayUnit == 0 ? "kmh," : o.displayUnit == 1 ? "mph," : "knots,");
  line.fixed(static_cast<double>(r.trueCourse), 1);
  line.put(kDegreeUtf8);
  line.put(',');
  line.number(store.GetAltitude(0, index, o.displayUnit));
  line.put(o.displayUnit == 1 ? "ft\r\n" : "m\r\n");
  return true;
}

}  // namespace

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
  int whole = 1;
  if (line.size() > kLineBuffer - 1) {
    line.resize(kLineBuffer - 1);
    whole = 0;
  }
  latin1ToUtf8(line);
  return whole;
}

namespace {

// The lines of points first..last-1 appended to `out`; the number of lines.
int64_t formatBlock(const CTrackApi& store, const TextExportOptions& o, int first, int last, std::vector<char>& out) {
  std::string line;
  int64_t lines = 0;
  size_t used = out.size();
  for (int i = first; i < last; ++i) {
    if (!o.exportAll && !(store.GetSpeed(0, i, 0) >= o.speedLimitKmh)) continue;
    if (out.size() < used + 4 * kLineBuffer) out.resize(std::max(out.size() * 2, used + 4 * kLineBuffer));
    Line quick(out.data() + used, out.size() - used);
    if (quickLine(store, i, o, quick) && quick.size() <= kLineBuffer - 1) {
      used += quick.size();
    } else {
      formatExportLine(store, i, o, line);
      std::copy(line.begin(), line.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += line.size();
    }
    ++lines;
  }
  out.resize(used);
  return lines;
}

}  // namespace

platform::Result<int64_t> writeTextExport(const CTrackApi& store, const TextExportOptions& o,
                                          const std::filesystem::path& path) {
  platform::AtomicFile file;
  if (platform::Status s = file.open(path); !s) return s.error();
  const int count = store.GetPointCount(0);
  // Blocks of points are formatted side by side (a point's line depends on that point alone, and
  // the store is only read), then written in their order.
  constexpr int kBlock = 32768;
  const int workers = count < 2 * kBlock ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::vector<char>> blocks(static_cast<size_t>(workers));
  for (auto& b : blocks) b.reserve(static_cast<size_t>(kBlock) * 96);
  std::vector<int64_t> lines(static_cast<size_t>(workers));
  int64_t written = 0;
  for (int first = 0; first < count; first += kBlock * workers) {
    std::vector<std::thread> helpers;
    for (int w = 0; w < workers; ++w) {
      const int from = std::min(count, first + w * kBlock), to = std::min(count, from + kBlock);
      blocks[static_cast<size_t>(w)].clear();
      auto work = [&, w, from, to] { lines[static_cast<size_t>(w)] = formatBlock(store, o, from, to, blocks[static_cast<size_t>(w)]); };
      if (w + 1 < workers) {
        helpers.emplace_back(work);
      } else {
        work();
      }
    }
    for (std::thread& t : helpers) t.join();
    for (int w = 0; w < workers; ++w) {
      const std::vector<char>& b = blocks[static_cast<size_t>(w)];
      if (platform::Status s = file.write(std::string_view(b.data(), b.size())); !s) return s.error();
      written += lines[static_cast<size_t>(w)];
    }
  }
  if (platform::Status s = file.commit(); !s) return s.error();
  return written;
}

}  // namespace recorder
