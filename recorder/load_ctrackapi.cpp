// The track store's loading and cleaning: a point file read a piece at a time into the stored array
// by a few reader threads (with huge pages for the large arrays), each record checked, shifted into
// the zone and cleaned in one pass that also works out the bounds, days, stops and plot; the same
// pass cleans the stored array in place (CleanupPoints); the low-speed filter.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/calendar.h"
#include "recorder/ctrackapi.h"
#include "recorder/greatcircle.h"
#include "recorder/recordcalendar.h"
#include "recorder/stopsearch.h"

namespace recorder {

using namespace trackstore;

namespace {

constexpr int kHeaderScan = 120;  // records looked at for dates and pressure data

bool finiteFields(const TrackPointRecord& r) {
  return std::isfinite(r.time) && std::isfinite(r.latitude) && std::isfinite(r.longitude) &&
         std::isfinite(r.speedKmh) && std::isfinite(r.speedKnots);
}

// The correction box: positions (ddmm) a receiver reports there are moved by a fixed amount.
constexpr double kCorrectionLatitude = 0.184;
constexpr double kCorrectionLongitude = 0.172;
bool inCorrectionBox(double lat, double lon) { return lat > 1845 && lat <= 2230 && lon >= -16100 && lon < -15430; }

// The vector a load works out for a record in file encoding that it keeps: of its position moved
// by the correction box and in degrees.
GcVector storeVector(const TrackPointRecord& r) {
  double lat = r.latitude, lon = r.longitude;
  if (inCorrectionBox(lat, lon)) {
    lat += kCorrectionLatitude;
    lon -= kCorrectionLongitude;
  }
  return gcVector(ddmmToDegrees(lat), ddmmToDegrees(lon));
}

}  // namespace

int CTrackApi::LoadFile(const std::string& path, const LoadFilterArgs& a) {
  return LoadFile(path, a.noFilter, a.maxSpeed, a.minAltitude, a.maxAltitude, a.altitudeJump, a.distanceJump,
                  &a.startTime, &a.endTime);
}

int CTrackApi::LoadFile(const std::string& path, int noFilter, int maxSpeed, int minAltitude, int maxAltitude,
                        int altitudeJump, float distanceJump, const int64_t* startTime, const int64_t* endTime) {
  auto file = OpenPointFile::open(path);
  if (!file) {
    // The points go (callers take a failed load for an empty store); the path and title of the
    // file loaded last stay, as the store keeps them until another file is read.
    FreeAll();
    services_->showMessage("Having problem open file " + path, "", RecorderServices::MessageKind::Warning);
    return -1;
  }
  return LoadFromFile(*file, noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump, startTime,
                      endTime);
}

namespace {
// Large arrays filled once by a load: with huge pages, touching them the first time costs a few
// dozen page faults instead of one per 4 KiB.
void adviseHugePages(const void* p, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (end > begin + (4u << 20)) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The checks of a load that look at one record alone (its fields, the filter limits), in the
// load's order: whatever fails one of them is dropped before anything else sees it, so the reader
// threads can make them ahead of the cleaner. Each thread keeps its own copy (the date cache).
struct Screen {
  bool viewer = true;
  bool filters = true;
  bool dropSlow = false;
  double lowLimit = 0;
  double nearZero = 0.001;
  int maxSpeed = 0, minAltitude = 0, maxAltitude = 0;

  static int dateKey(const TrackPointRecord& r) {
    return (static_cast<uint8_t>(r.year) << 16) | (static_cast<uint8_t>(r.month) << 8) | static_cast<uint8_t>(r.day);
  }

  // True, with the record's time of day, when the record passes every check of its own.
  bool accept(const TrackPointRecord& r, TimeOfDay* timeOfDay) {
    // Damaged fields would pass every range test below (NaN compares false): drop them.
    if (!finiteFields(r) || !splitValidTimeOfDay(r.time, timeOfDay)) return false;
    if (dropSlow && r.speedKmh < lowLimit) return false;
    if (viewer && !isValidYearByte(r.year)) return false;
    // A date that is no calendar date (month 0, 31 April) is kept: the zone shift deals with it.
    if (std::fabs(r.latitude) <= nearZero && std::fabs(r.longitude) <= nearZero) return false;
    if (r.latitude > 9000 || r.latitude < -9000 || r.longitude > 18000 || r.longitude < -18000) return false;
    if (filters) {
      if (r.speedKmh > maxSpeed) return false;
      if (r.altitude != 0) {
        const int metres = static_cast<int>(r.altitude) - 2000;
        if (metres < minAltitude || metres > maxAltitude) return false;
      }
    }
    return true;
  }
};

constexpr int64_t kNoSeconds = std::numeric_limits<int64_t>::min();

// What a load works out for one record before the cleaner looks at it: the checks of the record
// alone, the zone shift of its date and time, its unit-sphere vector and its distance from the
// record before it in the file. None of it hangs on which records were kept before.
struct Prepared {
  GcVector vector;           // of the position moved by the correction box, in degrees
  double distance = 0;       // km from the record before in the file (0 for the file's first)
  double localTime = 0;      // the time field after the zone shift
  int64_t localSeconds = 0;  // local calendar time in seconds; kNoSeconds without a date
  int32_t localDate = 0;     // year, month and day bytes after the shift (Screen::dateKey layout)
  bool accepted = false;     // passed the checks of the record alone
  bool noDate = false;       // the record's own date bytes are all 0
};

// Makes the Prepared of records in file order. Each thread has its own (the caches).
struct Preparer {
  Screen screen;
  int thisYearByte = 0;
  int zoneHours = 0;
  int64_t zoneSeconds = 0;
  GcVector previous{};  // of the record before, in the file
  // Points of one day follow each other: each date's conversions are worked out once and
  // reused while the date stays the same.
  int calendarKey = -1;
  bool calendarDate = false;
  int shiftDateKey = -1;
  int64_t shiftDays = 0;
  int8_t shiftedYear = 0, shiftedMonth = 0, shiftedDay = 0;
  int localDateKey = -1;
  int64_t localDayNumber = 0;

  void prepare(const TrackPointRecord& raw, bool fileFirst, Prepared* p) {
    const GcVector v = storeVector(raw);
    p->vector = v;
    p->distance = fileFirst ? 0.0 : gcDistanceKm(previous, v);
    previous = v;
    TimeOfDay t;
    p->accepted = screen.accept(raw, &t);
    if (!p->accepted) return;
    p->noDate = dateBytesZero(raw);
    TrackPointRecord r = raw;
    if (!isValidYearByte(r.year)) r.year = static_cast<int8_t>(thisYearByte);
    const TimeOfDay local = screen.viewer ? shift(r, t) : companionShiftRecord(&r, zoneHours, t);
    p->localTime = r.time;
    p->localDate = Screen::dateKey(r);
    if (p->localDate != localDateKey) {
      localDateKey = p->localDate;
      // The day as the store's point time sees it afterwards: the viewer's shift leaves a
      // calendar date (or none); the companion's point time carries a month or day past its end.
      if (screen.viewer) {
        localDayNumber = isValidYearByte(r.year) && isCalendarDate(r)
                             ? platform::daysFromCivil(yearFromByte(r.year), r.month, r.day)
                             : kNoSeconds;
      } else {
        localDayNumber = companionDayNumber(r).value_or(kNoSeconds);
      }
    }
    p->localSeconds = localDayNumber == kNoSeconds
                          ? kNoSeconds
                          : localDayNumber * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
  }

  // The viewer's zone shift of a record whose year byte and time of day `t` are valid; gives the
  // shifted time of day. The same as shiftRecordTime, with the calendar work done once per date.
  TimeOfDay shift(TrackPointRecord& r, const TimeOfDay& t) {
    const int hour = t.hour + zoneHours;
    const int key = Screen::dateKey(r);
    if (key != calendarKey) {
      calendarKey = key;
      calendarDate = key == 0 || isCalendarDate(r);
    }
    if (hour >= 0 && hour <= 23 && calendarDate) {
      r.time = timeOfDayValue(hour, t.minute, t.second);
      return {hour, t.minute, t.second};
    }
    if (dateBytesZero(r)) {  // only the time of day moves
      shiftRecordTime(&r, zoneSeconds, t);
      return splitTimeOfDay(r.time);
    }
    const int64_t total = static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second + zoneSeconds;
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    if (rest < 0) {
      rest += 86400;
      --days;
    }
    if (key != shiftDateKey || days != shiftDays) {
      const platform::CivilDate d = platform::civilFromDays(carriedDayNumber(yearFromByte(r.year), r.month, r.day) + days);
      shiftDateKey = key;
      shiftDays = days;
      shiftedYear = yearByteFromYear(d.year);
      shiftedMonth = static_cast<int8_t>(d.month);
      shiftedDay = static_cast<int8_t>(d.day);
    }
    r.year = shiftedYear;
    r.month = shiftedMonth;
    r.day = shiftedDay;
    const TimeOfDay shifted{static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
    r.time = timeOfDayValue(shifted.hour, shifted.minute, shifted.second);
    return shifted;
  }
};
}  // namespace

// Reads a point file a piece at a time straight into the stored array and prepares each record
// (see Prepared), on a few worker threads that run ahead of the thread that cleans the pieces in
// order: the copy out of the file, the trigonometry and the calendar work are then off the
// cleaning thread. Workers take the next piece in turn; when the cleaner finds its next piece
// not yet taken, it prepares it itself rather than wait for a worker the machine is not running.
// The cleaner writes kept points at or before the record it cleans, never into a piece ahead.
class PieceReader {
 public:
  static constexpr uint64_t kPiece = 4096;  // records (256 KiB)
  static constexpr size_t kSlots = 16;      // pieces prepared ahead at most

  struct Piece {
    const TrackPointRecord* records = nullptr;  // in the stored array
    std::unique_ptr<Prepared[]> prepared;
    uint64_t count = 0;
    uint64_t number = 0;  // the piece this slot holds, or may take next
    bool busy = false;    // being read and prepared
    bool full = false;    // prepared and waiting to be cleaned
    bool failed = false;
  };

  PieceReader(const OpenPointFile& file, TrackPointRecord* destination, const Preparer& preparer)
      : file_(file),
        total_(file.recordCount()),
        pieces_((total_ + kPiece - 1) / kPiece),
        destination_(destination),
        preparer_(preparer),
        own_(preparer) {}
  ~PieceReader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  bool start() {
    const uint64_t size = std::min(total_, kPiece);
    slots_.resize(std::min<uint64_t>(kSlots, std::max<uint64_t>(pieces_, 1)));
    for (size_t k = 0; k < slots_.size(); ++k) {
      slots_[k].number = k;
      slots_[k].prepared.reset(new (std::nothrow) Prepared[size]);
      if (!slots_[k].prepared) return false;
    }
    // Preparing a piece costs about as much as cleaning it: a few workers keep ahead.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto workers = static_cast<unsigned>(std::min<uint64_t>(std::clamp(cores / 4, 1u, 4u), pieces_));
    try {
      for (unsigned w = 0; w < workers; ++w) workers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Piece `n` (0, 1, 2, ... in turn), prepared; null when it could not be read.
  const Piece* take(uint64_t n) {
    Piece& p = slot(n);
    std::unique_lock<std::mutex> lock(mutex_);
    if (claimable(n)) {
      claim(p);
      lock.unlock();
      fill(p, n, own_);
      lock.lock();
      finished(p);
    } else {
      changed_.wait(lock, [&] { return p.full && p.number == n; });
    }
    return p.failed ? nullptr : &p;
  }
  // Piece `n` is cleaned: its slot may take the piece a round later.
  void release(uint64_t n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Piece& p = slot(n);
      p.full = false;
      p.number = n + slots_.size();
    }
    changed_.notify_all();
  }

 private:
  Piece& slot(uint64_t n) { return slots_[n % slots_.size()]; }
  // Under the lock: piece `n` is the next to take and its slot is free.
  bool claimable(uint64_t n) {
    const Piece& p = slot(n);
    return n == next_ && n < pieces_ && p.number == n && !p.full && !p.busy;
  }
  void claim(Piece& p) {
    p.busy = true;
    ++next_;
  }
  void finished(Piece& p) {
    p.busy = false;
    p.full = true;
    changed_.notify_all();
  }

  void fill(Piece& p, uint64_t n, Preparer& preparer) {
    const uint64_t first = n * kPiece;
    p.count = std::min(kPiece, total_ - first);
    p.records = destination_ + first;
    p.failed = !file_.readRecords(first, p.count, destination_ + first);
    // The record before the piece comes from the file, not from the array, which the cleaner
    // may be rewriting there.
    if (!p.failed && first > 0) {
      TrackPointRecord before;
      p.failed = !file_.readRecords(first - 1, 1, &before);
      preparer.previous = storeVector(before);
    }
    if (p.failed) return;
    for (uint64_t i = 0; i < p.count; ++i) preparer.prepare(p.records[i], first + i == 0, &p.prepared[i]);
  }

  void run() {
    Preparer preparer = preparer_;
    for (;;) {
      uint64_t n;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= pieces_ || claimable(next_); });
        if (stop_ || next_ >= pieces_) return;
        n = next_;
        claim(slot(n));
      }
      Piece& p = slot(n);
      fill(p, n, preparer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        finished(p);
      }
    }
  }

  const OpenPointFile& file_;
  const uint64_t total_;
  const uint64_t pieces_;
  TrackPointRecord* const destination_;
  const Preparer preparer_;
  Preparer own_;  // the cleaner's, for the pieces it prepares itself
  std::vector<Piece> slots_;
  uint64_t next_ = 0;  // the next piece to take
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

// One cleaning pass over the records of a point file, fed in pieces in file order. A load reads
// the file a piece at a time into a small buffer and cleans each piece while it is still in the
// cache, writing the kept points straight into the stored array; CleanupPoints feeds the stored
// array to itself in place (a kept point never lands after the record it came from).
//
// Everything else a load works out runs in the same pass, so that nothing walks the 64-byte
// records again and no per-point side arrays are needed: bounds, altitude extremes, days, the
// fastest point, each point's position (turned into plot coordinates once the bounds are known)
// and the stop search, which steps each kept point once the next one is kept. Each point's
// distance from the one kept before it is worked out once: the neighbour filter needs it and
// the stop search sums it.
struct CTrackApi::LoadPass {
  CTrackApi& store;
  TrackPointRecord* out;  // the stored array
  const bool viewer;
  const bool filters;
  const bool window;
  const int maxSpeed, minAltitude, maxAltitude, altitudeJump;
  const float distanceJump;
  const int64_t startTime, endTime;
  const bool dropSlow;
  const double lowLimit;
  const double nearZero;
  const int thisYearByte;
  bool hasDates = false;
  Preparer preparer;  // what the reader threads work out for each record (see Prepared)

  StopSearch stops;
  // The point kept last, still to be stepped by the stop search, and the start of its slow run.
  double pendingSegment = 0;
  float pendingSpeed = 0;
  int64_t pendingSeconds = kNoSeconds;
  int64_t runStartSeconds = kNoSeconds;

  int64_t index = 0;  // of the next record fed, in the file
  int64_t lastValidTime = 0;
  bool havePrevious = false;
  double prevTime = 0, prevLat = 0, prevLon = 0;
  int32_t kept = 0;
  GcVector lastVector{};      // of the point in slot kept - 1
  int64_t lastKeptRecord = -1;  // its index in the file
  float fastest = 0;
  int32_t fastestIndex = 0;
  int lastKeptKey = -1;  // the date of the point kept last, as stored

  LoadPass(CTrackApi& s, TrackPointRecord* destination, int noFilter, int maxSpeedKmh, int minMetres,
           int maxMetres, int jumpMetres, float jumpKm, const int64_t* start, const int64_t* end)
      : store(s),
        out(destination),
        viewer(s.variant_ == TrackApiVariant::Viewer),
        filters(viewer && noFilter == 0),
        window(viewer && start && end && *end > *start),
        maxSpeed(maxSpeedKmh),
        minAltitude(minMetres),
        maxAltitude(maxMetres),
        altitudeJump(jumpMetres),
        distanceJump(jumpKm),
        startTime(start ? *start : 0),
        endTime(end ? *end : 0),
        dropSlow(s.showLowSpeed_ == 0),
        lowLimit(s.LowSpeedLimitKmh()),
        nearZero(viewer ? 0.001 : 0.01),
        thisYearByte(currentYear() - 2000),
        stops(s) {
    Screen& screen = preparer.screen;
    screen.viewer = viewer;
    screen.filters = filters;
    screen.dropSlow = dropSlow;
    screen.lowLimit = lowLimit;
    screen.nearZero = nearZero;
    screen.maxSpeed = maxSpeed;
    screen.minAltitude = minAltitude;
    screen.maxAltitude = maxAltitude;
    preparer.thisYearByte = thisYearByte;
    preparer.zoneHours = s.zoneOffset_;
    preparer.zoneSeconds = static_cast<int64_t>(s.zoneOffset_) * 3600;
  }

  // Resets the store's results and makes room for the plot of up to `n` kept points; the first
  // records of the file (up to the header scan) are looked at for dates and pressure data.
  bool begin(int64_t n, const TrackPointRecord* head, int64_t headCount) {
    store.resetExtents();
    store.maxAltitude_ = -100000;
    store.minAltitude_ = 100000;
    store.maxAltitudeIndex_ = store.minAltitudeIndex_ = 0;
    store.dayList_.clear();
    store.stopList_.clear();
    store.corrected_.clear();
    store.hasPressure_ = 0;
    for (int64_t i = 0; i < std::min<int64_t>(headCount, kHeaderScan); ++i) {
      // A year the store's point time finds (the companion's carries a month or day past its end).
      int64_t t;
      if (viewer ? head[i].year >= 0 && store.RecordToTime(head[i], &t, 0) && yearFromByte(head[i].year) > 1000
                 : companionRecordSeconds(head[i], &t))
        hasDates = true;
      if (head[i].analog[7] != 0 && head[i].analog[7] != -1) store.hasPressure_ = 1;
    }
    const size_t size = static_cast<size_t>(std::max<int64_t>(n, 1));
    try {
      store.storedPlot_.clear();
      store.storedPlot_.reserve(size);
      adviseHugePages(store.storedPlot_.data(), size * sizeof(PlotPoint));
    } catch (const std::bad_alloc&) {
      store.storedPlot_ = {};
      return false;
    }
    return true;
  }

  void restart() {
    // The first pair is bad: the second point replaces the first.
    kept = 0;
    store.resetExtents();
    store.maxAltitude_ = -100000;
    store.minAltitude_ = 100000;
    store.maxAltitudeIndex_ = store.minAltitudeIndex_ = 0;
    store.dayList_.clear();
    store.corrected_.clear();
    store.storedPlot_.clear();
    fastest = 0;
    fastestIndex = 0;
  }

  // `prepared` holds each record's Prepared, made in file order.
  void feed(const TrackPointRecord* records, const Prepared* prepared, int64_t count) {
    for (int64_t k = 0; k < count; ++k) {
      const int64_t i = index++;
      const Prepared& p = prepared[k];
      if (!p.accepted) continue;
      TrackPointRecord r = records[k];
      if (!std::isfinite(r.magneticCourse)) r.magneticCourse = 0;
      if (!std::isfinite(r.trueCourse)) r.trueCourse = 0;
      if (window) {
        int64_t t;
        if (store.RecordToTime(r, &t, 0))
          lastValidTime = t;
        else
          t = lastValidTime;
        if (t < startTime || t > endTime) continue;
      }

      const double deviceLat = r.latitude, deviceLon = r.longitude;
      bool moved = false;
      if (inCorrectionBox(r.latitude, r.longitude)) {
        r.latitude += kCorrectionLatitude;
        r.longitude -= kCorrectionLongitude;
        moved = true;
      }

      // Compared with the last point that got this far, once there is one: a first record that
      // was dropped leaves nothing to compare with.
      if (havePrevious) {
        if (r.time == prevTime) continue;
        const double dt = r.time - prevTime;
        if (dt > 0 && dt <= 3) {
          const double dLat = r.latitude - prevLat;
          const double aLat = std::fabs(dLat);
          if (!((aLat >= 40 && aLat <= 42) || (dLat >= -2 && dLat <= 2))) {
            prevLat = r.latitude;
            continue;
          }
          const double dLon = r.longitude - prevLon;
          const double aLon = std::fabs(dLon);
          if (!((aLon >= 40 && aLon <= 42) || (aLon >= 35908 && aLon <= 36000) || (dLon >= -2 && dLon <= 2))) {
            prevLon = r.longitude;
            continue;
          }
        }
      }

      havePrevious = true;
      prevTime = r.time;
      prevLat = r.latitude;
      prevLon = r.longitude;
      // The degrees of the (corrected) position came with the vector.
      r.latitude = p.vector.lat;
      r.longitude = p.vector.lon;

      if (hasDates && p.noDate) continue;
      // The zone shift (an invalid year byte is this year's first).
      r.time = p.localTime;
      r.year = static_cast<int8_t>(p.localDate >> 16);
      r.month = static_cast<int8_t>(p.localDate >> 8);
      r.day = static_cast<int8_t>(p.localDate);

      const GcVector& vector = p.vector;
      double segment = 0.0;
      if (kept > 0) segment = lastKeptRecord == i - 1 ? p.distance : gcDistanceKm(lastVector, vector);
      // One-second neighbours: compared with the point kept last, both already in degrees, and
      // before the point may touch the extents, altitude extremes or day list.
      if (filters && kept > 0) {
        const TrackPointRecord& last = out[kept - 1];
        if (r.time - last.time == 1.0) {
          const bool altitudeJumped = r.altitude != 0 && std::abs(static_cast<int>(r.altitude) -
                                                                  static_cast<int>(last.altitude)) > altitudeJump;
          if (altitudeJumped || segment > distanceJump) {
            if (kept != 1) continue;
            restart();
            segment = 0;
          }
        }
      }

      out[kept] = r;
      const int64_t localSeconds = p.localSeconds;
      const int localKey = p.localDate;
      if (kept > 0) {
        // The point before this one is not the last any more: step it. The search asks only for
        // the times of its slow run's start, itself and this point.
        const int32_t current = kept;
        auto pointSeconds = [&](int j, int64_t* s) {
          *s = j == current ? localSeconds : j == current - 1 ? pendingSeconds : runStartSeconds;
          return *s != kNoSeconds;
        };
        stops.step(kept - 1, pendingSegment, pendingSpeed, pointSeconds);
        if (stops.runStart == kept - 1) runStartSeconds = pendingSeconds;
      }
      pendingSegment = segment;
      pendingSpeed = r.speedKmh;
      pendingSeconds = localSeconds;
      lastVector = vector;
      lastKeptRecord = i;
      if (r.latitude > store.north_.value) store.north_.value = r.latitude, store.north_.index = kept;
      if (r.latitude < store.south_.value) store.south_.value = r.latitude, store.south_.index = kept;
      if (r.longitude > store.east_.value) store.east_.value = r.longitude, store.east_.index = kept;
      if (r.longitude < store.west_.value) store.west_.value = r.longitude, store.west_.index = kept;
      if (store.hasPressure_) {
        store.noteStoredAltitude(r, kept);
      } else if (r.altitude != 0) {  // GPS altitude: metres + 2000
        const int metres = static_cast<int>(r.altitude) - 2000;
        if (metres > store.maxAltitude_) store.maxAltitude_ = metres, store.maxAltitudeIndex_ = kept;
        if (metres < store.minAltitude_) store.minAltitude_ = metres, store.minAltitudeIndex_ = kept;
      }
      if (kept == 0 || store.dayList_.empty() || localKey != lastKeptKey) store.noteDay(kept);
      lastKeptKey = localKey;
      store.storedPlot_.push_back({r.longitude, r.latitude});  // made plot coordinates at the end
      if (r.speedKmh > fastest) {
        fastest = r.speedKmh;
        fastestIndex = kept;
      }
      if (moved) store.corrected_.push_back({kept, deviceLat, deviceLon});
      ++kept;
    }
  }

  // Bounds, plot coordinates and the fastest point; false when nothing was kept.
  bool finish() {
    store.storedCount_ = kept;
    if (kept == 0) return false;
    {
      const int32_t last = kept - 1;
      auto pointSeconds = [&](int j, int64_t* s) {
        *s = j == last ? pendingSeconds : runStartSeconds;
        return *s != kNoSeconds;
      };
      stops.step(last, pendingSegment, pendingSpeed, pointSeconds, true);
    }
    store.finishExtents();
    for (PlotPoint& p : store.storedPlot_) p = {store.plotX(p.x), store.plotY(p.y)};
    if (viewer) {
      store.maxSpeed_ = fastest;
      store.maxSpeedIndex_ = fastestIndex;
    }
    stops.finish();
    return true;
  }
};

int CTrackApi::LoadFromFile(const OpenPointFile& file, int noFilter, int maxSpeed, int minAltitude,
                            int maxAltitude, int altitudeJump, float distanceJump, const int64_t* startTime,
                            const int64_t* endTime) {
  struct WaitCursor {
    RecorderServices* s;
    explicit WaitCursor(RecorderServices* x) : s(x) { s->beginWaitCursor(); }
    ~WaitCursor() { s->endWaitCursor(); }
  } wait(services_);

  FreeAll();
  filePath_ = file.path().string();
  fileTitle_ = file.path().filename().string();
  const uint64_t count = file.recordCount();
  // A load that keeps nothing still names the file it read: the path and title stay.
  auto fail = [this] {
    FreeAll();
    return -1;
  };
  if (count == 0 || count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return fail();
  // Room for every record; the pages of records that are dropped are never touched.
  auto* raw = static_cast<TrackPointRecord*>(std::malloc(count * sizeof(TrackPointRecord)));
  if (!raw) return fail();
  adviseHugePages(raw, count * sizeof(TrackPointRecord));
  stored_.reset(raw);
  storedCount_ = static_cast<int32_t>(count);

  // The reader threads bring the file into the stored array a piece at a time, and each piece is
  // cleaned in place while it is still in the cache: the records cross memory once.
  static_assert(PieceReader::kPiece >= kHeaderScan);
  LoadPass pass(*this, raw, noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump, startTime,
                endTime);
  bool ok = true, readFailed = false;
  {
    PieceReader reader(file, raw, pass.preparer);
    ok = reader.start();
    for (uint64_t n = 0, first = 0; ok && first < count; ++n, first += PieceReader::kPiece) {
      const PieceReader::Piece* piece = reader.take(n);
      if (!piece) {
        readFailed = true;
        ok = false;
        break;
      }
      const auto records = static_cast<int64_t>(piece->count);
      if (n == 0 && !pass.begin(static_cast<int64_t>(count), piece->records, records)) {
        ok = false;
        break;
      }
      pass.feed(piece->records, piece->prepared.get(), records);
      reader.release(n);
    }
  }  // the reader's threads have ended: only now may a failure free the array they read into
  if (readFailed)
    services_->showMessage("Having problem open file " + filePath_, "", RecorderServices::MessageKind::Warning);
  if (!ok || !pass.finish()) return fail();
  return storedCount_;
}

int CTrackApi::CleanupPoints(uint64_t fileLength, int noFilter, int maxSpeed, int minAltitude, int maxAltitude,
                             int altitudeJump, float distanceJump, const int64_t* startTime,
                             const int64_t* endTime) {
  if (!stored_) return 0;
  const int64_t n = std::min<int64_t>(storedCount_, static_cast<int64_t>(fileLength / kTrackPointRecordSize));
  LoadPass pass(*this, stored_.get(), noFilter, maxSpeed, minAltitude, maxAltitude, altitudeJump, distanceJump,
                startTime, endTime);
  if (!pass.begin(n, stored_.get(), n)) return 0;
  // Cleaned in place: each run of records is prepared before any of it is cleaned, and the
  // cleaner writes only at or before the record it cleans.
  constexpr int64_t kRun = 4096;
  std::unique_ptr<Prepared[]> prepared(new (std::nothrow) Prepared[static_cast<size_t>(std::min(n, kRun))]);
  if (!prepared && n > 0) return 0;
  for (int64_t first = 0; first < n; first += kRun) {
    const int64_t count = std::min(kRun, n - first);
    for (int64_t k = 0; k < count; ++k) pass.preparer.prepare(stored_[first + k], first + k == 0, &prepared[k]);
    pass.feed(stored_.get() + first, prepared.get(), count);
  }
  return pass.finish() ? 1 : 0;
}

double CTrackApi::LowSpeedLimitKmh() const {
  double limit = lowSpeedLimit_;
  if (lowSpeedUnit_ == 1) limit *= 1.609344;
  if (lowSpeedUnit_ == 2) limit *= 1.852;
  return limit;
}

void CTrackApi::SetLowSpeedFilter(int16_t show, float limit, int16_t unit) {
  showLowSpeed_ = show;
  lowSpeedLimit_ = limit;
  lowSpeedUnit_ = unit;
}

}  // namespace recorder
