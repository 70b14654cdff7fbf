// nmeadump: reads NMEA sentences from a file ("-" for standard input) or a serial port and prints
// one CSV row per position fix, for tests and for checking a receiver by hand.
//
//   nmeadump [--baud N] [--seconds S] [--all] <file | - | COMn | /dev/...>
//
// Sentences that share a time (GGA, RMC, ZDA, with the VTG that follows them) form one fix; a fix
// is printed when its GGA was accepted (with --all also fixes without one). Rejected sentences
// (bad checksum, missing fields, a repeated time) are counted on standard error at the end.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/numbers.h"
#include "platform/core/serialport.h"
#include "recorder/nmea.h"
#include "recorder/seriallink.h"

namespace {

std::atomic<int> interrupted{0};

struct Group {
  std::optional<double> time;  // the time field the group's sentences share
  recorder::TrackPointRecord fix;
  int satellites = 0;
  bool hasPosition = false;
  bool hasDate = false;
  bool hasMotion = false;
  bool hasCourse = false;
};

class Dumper {
 public:
  explicit Dumper(bool all) : all_(all) {
    std::fputs("time,date,latitude,longitude,speed_kmh,speed_knots,course,altitude,satellites\n", stdout);
  }

  void line(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    const size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) return;
    text.remove_prefix(dollar);
    ++sentences_;
    const std::string_view name = recorder::nmea::sentenceName(text);
    if (name.size() < 3) return;
    const std::string_view kind = name.substr(name.size() - 3);
    const bool timed = kind == "GGA" || kind == "RMC" || kind == "ZDA";
    if (timed) {
      // "081522" and "081522.00" are the same second: sentences are grouped by the time's value.
      const std::string timeText = fieldAfterName(text);
      const std::optional<double> time =
          timeText.empty() ? std::nullopt : std::optional<double>(platform::leadingDouble(timeText));
      if (time != group_.time) {
        flush();
        group_.time = time;
      }
    }
    int ok = 0;
    if (kind == "GGA") {
      ok = recorder::nmea::parseGga(text, group_.fix, lastGgaTime_);
      if (ok > 0) {
        group_.satellites = ok;
        group_.hasPosition = true;
      }
    } else if (kind == "RMC") {
      ok = recorder::nmea::parseRmcDate(text, group_.fix);
      if (ok) group_.hasDate = true;
    } else if (kind == "ZDA") {
      ok = recorder::nmea::parseZda(text, group_.fix, lastZdaTime_);
      if (ok) group_.hasDate = true;
    } else if (kind == "VTG") {
      ok = recorder::nmea::parseVtg(text, group_.fix);
      if (ok) {
        group_.hasMotion = true;
        group_.hasCourse = ok != recorder::nmea::kVtgNoCourse;
      }
    } else if (name == "ADA2D") {
      ok = recorder::nmea::parseAda2d(text, group_.fix);
    } else {
      return;
    }
    if (!ok) ++rejected_;
  }

  void flush() {
    if (group_.hasPosition || (all_ && (group_.hasDate || group_.hasMotion))) print();
    group_ = Group{};
  }

  void report() const {
    std::fflush(stdout);
    std::fprintf(stderr, "nmeadump: %llu sentences, %llu rejected, %llu fixes\n",
                 static_cast<unsigned long long>(sentences_), static_cast<unsigned long long>(rejected_),
                 static_cast<unsigned long long>(fixes_));
  }

 private:
  static std::string fieldAfterName(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
    return std::string(text.substr(0, text.find_first_of(",*")));
  }

  void print() {
    const recorder::TrackPointRecord& f = group_.fix;
    std::string row = group_.time ? platform::cformat("%010.3f,", *group_.time) : std::string(",");
    if (group_.hasDate) {
      const int year = f.year < 98 ? 2000 + f.year : 1900 + f.year;
      row += platform::cformat("%04d-%02d-%02d", year, int(f.month), int(f.day));
    }
    row += ',';
    if (group_.hasPosition) {
      row += platform::cformat("%.9f,%.9f", recorder::ddmmToDegrees(f.latitude),
                               recorder::ddmmToDegrees(f.longitude));
    } else {
      row += ',';
    }
    row += ',';
    if (group_.hasMotion) {
      row += platform::cformat("%.3f,%.3f,", double(f.speedKmh), double(f.speedKnots));
      if (group_.hasCourse) row += platform::cformat("%.3f", double(f.trueCourse));
    } else {
      row += ",,";
    }
    row += ',';
    if (const auto metres = recorder::altitudeMetres(f)) row += platform::cformat("%d", *metres);
    row += ',';
    if (group_.hasPosition) row += platform::cformat("%d", group_.satellites);
    row += '\n';
    std::fputs(row.c_str(), stdout);
    ++fixes_;
  }

  bool all_;
  Group group_;
  // Each kind keeps its own last time: a receiver stamps its GGA and its ZDA of one second alike.
  // -1: no sentence seen yet, so a first fix at midnight is not a repeat.
  double lastGgaTime_ = -1;
  double lastZdaTime_ = -1;
  unsigned long long sentences_ = 0;
  unsigned long long rejected_ = 0;
  unsigned long long fixes_ = 0;
};

// Joins bytes into lines (LF ends one; a line is kept to its first 4096 bytes) for the dumper.
struct LineJoiner {
  explicit LineJoiner(Dumper& d) : dumper(d) {}
  void feed(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\n') {
        dumper.line(line);
        line.clear();
      } else if (line.size() < 4096) {
        line += bytes[i];
      }
    }
  }
  Dumper& dumper;
  std::string line;
};

int dumpFile(std::FILE* in, Dumper& dumper) {
  LineJoiner joiner(dumper);
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) joiner.feed(buffer, n);
  if (!joiner.line.empty()) dumper.line(joiner.line);
  dumper.flush();
  return 0;
}

int dumpPort(const std::string& name, int baud, double seconds, Dumper& dumper) {
  recorder::SerialLink link;
  link.setSettleMs(0);
  if (link.openPort(name, baud, true, false) < 0) {
    std::fprintf(stderr, "nmeadump: cannot open %s: %s\n", name.c_str(), link.lastError().message.c_str());
    return 1;
  }
  const int64_t end = seconds > 0 ? platform::Clock::nowMs() + int64_t(seconds * 1000) : -1;
  LineJoiner joiner(dumper);
  uint8_t chunk[4096];
  uint64_t overruns = 0;
  while (!interrupted.load() && (end < 0 || platform::Clock::nowMs() < end)) {
    link.ring().waitForData(link.stopFlag(), 200);
    if (link.ring().overrunCount() != overruns) {
      overruns = link.ring().overrunCount();
      joiner.line.clear();  // the line in hand has a gap
    }
    size_t n;
    while ((n = link.ring().read(chunk, sizeof chunk)) > 0) joiner.feed(reinterpret_cast<const char*>(chunk), n);
    std::fflush(stdout);
  }
  link.requestStop();
  link.closePort(-1, true);
  dumper.flush();
  return 0;
}

constexpr const char* kUsage =
    "usage: nmeadump [--baud N] [--seconds S] [--all] <file | - | COMn | /dev/...>\n"
    "Prints one CSV row per NMEA position fix of a file, standard input (-) or a serial port.\n"
    "  --baud N      line speed of a serial port (default 4800)\n"
    "  --seconds S   stop reading a serial port after S seconds (default: until interrupted)\n"
    "  --all         also print fixes without a GGA position (date or motion only)\n";

bool isPortName(const std::string& source) {
  if (platform::ComPortMap::portNumber(source) > 0) return true;
  struct stat st {};
  return ::stat(source.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  int baud = 4800;
  double seconds = 0;
  bool all = false;
  std::string source;
  auto refuse = [](const char* option, const char* text) {
    std::fprintf(stderr, "nmeadump: %s: not a valid value: %s\n", option, text);
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--baud" || arg == "--seconds") && i + 1 >= argc) {
      std::fprintf(stderr, "nmeadump: %s needs a value\n", argv[i]);
      return 2;
    }
    if (arg == "--baud") {
      const auto v = platform::parseInt(argv[++i]);
      if (!v || *v < platform::SerialPort::kMinBaud || *v > platform::SerialPort::kMaxBaud)
        return refuse("--baud", argv[i]);
      baud = int(*v);
    } else if (arg == "--seconds") {
      const auto v = platform::parseDouble(argv[++i]);
      if (!v || !(*v >= 0)) return refuse("--seconds", argv[i]);
      seconds = *v;
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (source.empty() && (arg == "-" || arg.empty() || arg[0] != '-')) {
      source = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (source.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::signal(SIGINT, [](int) { interrupted = 1; });
  std::signal(SIGTERM, [](int) { interrupted = 1; });

  int status;
  if (source == "-") {
    Dumper dumper(all);
    status = dumpFile(stdin, dumper);
    dumper.report();
  } else if (isPortName(source)) {
    Dumper dumper(all);
    status = dumpPort(source, baud, seconds, dumper);
    dumper.report();
  } else {
    // A file: anything it cannot be read as (missing, a folder, no access) is said with its reason.
    struct stat st {};
    int error = ::stat(source.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    std::FILE* in = error == 0 ? std::fopen(source.c_str(), "rb") : nullptr;
    if (!in) {
      if (error == 0) error = errno;
      std::fprintf(stderr, "nmeadump: cannot read %s: %s\n", source.c_str(), std::strerror(error));
      return 1;
    }
    Dumper dumper(all);
    status = dumpFile(in, dumper);
    if (std::ferror(in)) {
      std::fprintf(stderr, "nmeadump: cannot read %s: %s\n", source.c_str(), std::strerror(errno));
      status = 1;
    }
    std::fclose(in);
    dumper.report();
  }
  return status;
}
