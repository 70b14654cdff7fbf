#include "viewer/trackoverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "recorder/dialogs/cutility.h"
#include "viewer/common/reportunits.h"
#include "viewer/playback.h"
#include "viewer/viewersettings.h"

namespace viewer {

namespace {

constexpr int64_t kNoMinute = std::numeric_limits<int64_t>::min();
// Far-off points are pulled in to this distance around the rectangle before they are drawn, so
// that the rasteriser never sees coordinates it cannot hold; the part of a line that shows is
// unchanged to well under a pixel.
constexpr int kGuard = 1 << 14;
constexpr double kFar = 1e9;

int64_t wholeMinute(const recorder::CTrackApi& store, int live, int index) {
  int64_t t = 0;
  if (!store.GetPointTime(live, index, &t, 0)) return kNoMinute;
  return platform::floorDiv(t, 60);
}

platform::ColorRef colour(uint32_t v) { return platform::ColorRef(v); }

// The segment as it is handed to the rasteriser: pulled into the guard box around the rectangle.
bool guardSegment(const QRect& r, platform::Point& a, platform::Point& b) {
  const double x0 = double(r.left()) - kGuard, x1 = double(r.left()) + r.width() + kGuard;
  const double y0 = double(r.top()) - kGuard, y1 = double(r.top()) + r.height() + kGuard;
  auto inside = [&](const platform::Point& p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
  if (inside(a) && inside(b)) return true;
  // Liang-Barsky on the guard box.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!clip(-dx, a.x - x0) || !clip(dx, x1 - a.x) || !clip(-dy, a.y - y0) || !clip(dy, y1 - a.y)) return false;
  const platform::Point na{static_cast<int>(std::lround(a.x + t0 * dx)), static_cast<int>(std::lround(a.y + t0 * dy))};
  const platform::Point nb{static_cast<int>(std::lround(a.x + t1 * dx)), static_cast<int>(std::lround(a.y + t1 * dy))};
  a = na;
  b = nb;
  return true;
}

bool farOff(const QRect& r, const platform::Point& p) {
  return p.x < r.left() - kGuard || p.x > r.left() + r.width() + kGuard || p.y < r.top() - kGuard ||
         p.y > r.top() + r.height() + kGuard;
}

// Both ends on one side of the rectangle: nothing of the segment can show.
bool culled(const QRect& r, const platform::Point& a, const platform::Point& b) {
  const int right = r.left() + r.width(), bottom = r.top() + r.height();
  return (a.x < r.left() && b.x < r.left()) || (a.x >= right && b.x >= right) || (a.y < r.top() && b.y < r.top()) ||
         (a.y >= bottom && b.y >= bottom);
}

}  // namespace

// ---------------------------------------------------------------------------------------------- transform

OverlayTransform OverlayTransform::make(const recorder::CTrackApi& store, const recorder::GeoArea& map,
                                        const QRect& rect) {
  int at = 0;
  const double west = store.GetWestBound(&at), east = store.GetEastBound(&at);
  const double north = store.GetNorthBound(&at), south = store.GetSouthBound(&at);
  const double wd = rect.width(), hd = rect.height();
  const double lonSpan = map.east - map.west, latSpan = map.north - map.south;
  return fromFactors(wd * (west - map.west) / lonSpan, (north - south) * hd / latSpan, (east - west) * wd / lonSpan,
                   hd * (map.north - north) / latSpan, rect);
}

OverlayTransform OverlayTransform::fromFactors(double ox, double sy, double sx, double oy, const QRect& rect) {
  OverlayTransform t;
  t.sx = sx, t.ox = ox, t.sy = sy, t.oy = oy, t.rect = rect;
  t.valid = std::isfinite(sx) && std::isfinite(ox) && std::isfinite(sy) && std::isfinite(oy);
  return t;
}

platform::Point OverlayTransform::project(double plotX, double plotY) const {
  double x = plotX * sx + ox, y = (1 - plotY) * sy + oy;
  if (!std::isfinite(x)) x = kFar;
  if (!std::isfinite(y)) y = kFar;
  x = std::clamp(x, -kFar, kFar);
  y = std::clamp(y, -kFar, kFar);
  return {rect.left() + static_cast<int>(std::trunc(x)), rect.top() + static_cast<int>(std::trunc(y))};
}

OverlayOptions OverlayOptions::from(const ViewerSettings& s) {
  OverlayOptions o;
  o.normalColour = recorder::CUtility::ColorFromIndex(s.trackColor);
  o.lowColour = recorder::CUtility::ColorFromIndex(s.lowTrackColor);
  o.highColour = recorder::CUtility::ColorFromIndex(s.hiTrackColor);
  o.speedColours = s.enableSpeedColor != 0;
  o.lowSpeedLimit = s.lowSpeedColorLimit;
  o.highSpeedLimit = s.hiSpeedColorLimit;
  o.viewZeroSpeed = s.ifViewZeroSpeed != 0;
  o.displayLowSpeed = s.ifDisplayLowSpeed != 0;
  o.timeBubbles = s.isTimeBubble != 0;
  o.stopBubbles = s.ifStopBubble != 0;
  o.elapsedTimer = s.ifDisplayElapseTime != 0;
  o.twelveHour = s.ifUse12HFormat != 0;
  o.displayUnit = s.displayUnit >= 0 && s.displayUnit <= 2 ? s.displayUnit : 0;
  o.viewByDate = s.viewByDate != 0;
  return o;
}

// ---------------------------------------------------------------------------------------------- caches

// What the fast path keeps of the stored points between drawings: their times and speeds while the
// store holds the same points, their pixels while the extent and the rectangle stay the same too.
struct TrackOverlay::PointCache {
  struct Identity {
    const void* records = nullptr;
    int count = 0;
    int zone = 0;
    uint64_t fingerprint = 0;
    bool operator==(const Identity&) const = default;
  };
  Identity identity;
  std::vector<int64_t> minute;     // whole minutes of each point's time, kNoMinute without one
  std::vector<double> kmh;         // GetSpeed in km/h
  std::vector<double> shown;       // GetSpeed in the display unit `shownUnit`
  int shownUnit = -1;
  std::vector<int> minuteField, secondField;  // for the time bubbles, made when first needed

  // The pixels.
  double bounds[4] = {0, 0, 0, 0};
  OverlayTransform projected;
  bool hasProjection = false;
  std::vector<platform::Point> pixels;

  std::vector<platform::Point> run;  // the polyline being gathered
  std::vector<uint8_t> buffer;       // the raster sink's pen numbers

  // Distance of the two picked points, kept while they stay the same.
  int distanceA = -1, distanceB = -1, distanceUnit = -1;
  double distance = 0;

  static Identity identify(recorder::CTrackApi& store) {
    Identity id;
    id.count = store.GetPointCount(0);
    id.records = store.GetRecords(0);
    id.zone = store.GetTimeZone();
    // A different file loaded at the same address with the same count still differs here.
    if (id.records && id.count > 0) {
      const auto* r = static_cast<const recorder::TrackPointRecord*>(id.records);
      uint64_t h = 1469598103934665603ull;
      for (int k : {0, id.count / 2, id.count - 1}) {
        unsigned char bytes[sizeof(recorder::TrackPointRecord)];
        std::memcpy(bytes, &r[k], sizeof bytes);
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
      }
      id.fingerprint = h;
    }
    return id;
  }

  void refresh(recorder::CTrackApi& store, int unit) { refresh(store, unit, identify(store)); }
  // The same, with the store's identity already taken.
  void refresh(recorder::CTrackApi& store, int unit, const Identity& id) {
    if (!(id == identity)) {
      identity = id;
      const int n = id.count;
      minute.resize(static_cast<size_t>(n));
      kmh.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        minute[i] = wholeMinute(store, 0, i);
        kmh[i] = store.GetSpeed(0, i, 0);
      }
      shownUnit = -1;
      minuteField.clear();
      secondField.clear();
      hasProjection = false;
      distanceA = distanceB = distanceUnit = -1;
    }
    if (shownUnit != unit) {
      shown.resize(static_cast<size_t>(id.count));
      for (int i = 0; i < id.count; ++i) shown[i] = unit == 0 ? kmh[i] : store.GetSpeed(0, i, unit);
      shownUnit = unit;
    }
  }

  void needClockFields(recorder::CTrackApi& store) {
    if (!minuteField.empty() || identity.count == 0) return;
    minuteField.resize(static_cast<size_t>(identity.count));
    secondField.resize(static_cast<size_t>(identity.count));
    for (int i = 0; i < identity.count; ++i) {
      minuteField[i] = store.GetMinute(0, i);
      secondField[i] = store.GetSecond(0, i);
    }
  }

  void project(recorder::CTrackApi& store, const OverlayTransform& t) {
    int at = 0;
    const double b[4] = {store.GetWestBound(&at), store.GetEastBound(&at), store.GetNorthBound(&at),
                         store.GetSouthBound(&at)};
    const bool same = hasProjection && std::memcmp(b, bounds, sizeof b) == 0 && projected.sx == t.sx &&
                      projected.ox == t.ox && projected.sy == t.sy && projected.oy == t.oy && projected.rect == t.rect;
    if (same) return;
    std::memcpy(bounds, b, sizeof b);
    projected = t;
    hasProjection = true;
    const int n = identity.count;
    pixels.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pixels[i] = t.project(store.GetPlotX(0, i), store.GetPlotY(0, i));
  }
};

TrackOverlay::TrackOverlay()
    : cache_(std::make_unique<PointCache>()), footprints_(std::make_unique<FootprintCache>()) {}
TrackOverlay::~TrackOverlay() = default;

// ---------------------------------------------------------------------------------------------- rules

int TrackOverlay::BubblePeriod(int magnitude) {
  if (magnitude <= 4) return 30;
  if (magnitude <= 6) return 15;
  if (magnitude <= 8) return 10;
  if (magnitude == 9) return 5;
  return 1;
}

bool TrackOverlay::IsGap(int64_t minuteBefore, int64_t minuteAfter) {
  // A point without a time cannot be judged: it stays joined.
  if (minuteBefore == kNoMinute || minuteAfter == kNoMinute) return false;
  const int64_t d = minuteAfter - minuteBefore;
  return d > 5 || d < 0;
}

TrackPens TrackOverlay::MakePens(const platform::Dc& dc, const OverlayOptions& options, int mode, bool monochrome) {
  const bool paper = mode == kOverlayPrint || mode == kOverlayPreview;
  const int width = paper ? std::max(1, dc.logPixelsX() / 36) : 3;
  uint32_t n = options.normalColour, l = options.lowColour, h = options.highColour;
  // Paper of one colour prints the track in black, never white on white.
  if (paper && monochrome) n = l = h = 0x000000;
  return {platform::Pen(platform::PenStyle::Solid, width, colour(n)),
          platform::Pen(platform::PenStyle::Solid, width, colour(l)),
          platform::Pen(platform::PenStyle::Solid, width, colour(h))};
}

double TrackOverlay::TrackDistance(const recorder::CTrackApi& store, int a, int b, int unit) {
  if (a > b) std::swap(a, b);
  const int n = store.GetPointCount(0);
  a = std::max(a, 0);
  b = std::min(b, n - 1);
  double sum = 0;
  double lat = store.GetLatitude(0, a), lon = store.GetLongitude(0, a);
  for (int j = a; j < b; ++j) {
    const double lat2 = store.GetLatitude(0, j + 1), lon2 = store.GetLongitude(0, j + 1);
    double d = 0;
    store.GetDistanceAndBearing(lat, lon, lat2, lon2, &d, unit, nullptr);
    if (!std::isnan(d)) sum += d;
    lat = lat2, lon = lon2;
  }
  return sum;
}

std::string TrackOverlay::DurationText(int64_t seconds) {
  if (seconds < 0) seconds = -seconds;
  return platform::cformat("Duration: %lld:%02d:%02d  ", static_cast<long long>(seconds / 3600),
                           static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
}

std::string TrackOverlay::DistanceLines(int64_t seconds, double distance, int unit) {
  if (seconds < 0) seconds = -seconds;
  const double hours = static_cast<double>(seconds) / 3600.0;
  const double average = distance == 0 || hours == 0 ? 0 : distance / hours;
  // Nautical miles are "nm"; knots measure speed.
  const ReportUnit& u = reportUnit(unit);
  return DurationText(seconds) + platform::cformat("Average Speed: %5.1f%s\r\n", average, u.speed) +
         platform::cformat("Distance Covered: %7.1f%s\r\n", distance, u.distance);
}

int64_t TrackOverlay::SecondsBetween(const recorder::CTrackApi& store, int a, int b) {
  int64_t t0 = 0, t1 = 0;
  if (!store.GetPointTime(0, a, &t0, 0) || !store.GetPointTime(0, b, &t1, 0)) return 0;
  return t1 > t0 ? t1 - t0 : t0 - t1;
}

std::string TrackOverlay::DistanceText(const recorder::CTrackApi& store, int first, int second, int unit) {
  return DistanceLines(SecondsBetween(store, first, second), TrackDistance(store, first, second, unit), unit);
}

// ---------------------------------------------------------------------------------------------- texts

std::string TrackOverlay::timeText(int live, int index) const {
  std::string t;
  if (store_) store_->FormatTime(live, index, t, options_.twelveHour ? 1 : 0, 0);
  return t;
}

std::string TrackOverlay::dateText(int live, int index) const {
  std::string t;
  if (store_) store_->FormatLongDate(live, index, t, 0);
  return t;
}

bool TrackOverlay::inRect(platform::Point p) const {
  return p.x >= rect_.left() && p.x < rect_.left() + rect_.width() && p.y >= rect_.top() &&
         p.y < rect_.top() + rect_.height();
}

void TrackOverlay::bubble(const std::string& text, platform::Point at, int mode) {
  bubbles_.Draw(text, at.x, at.y, mode == kOverlayPrint ? 1 : 0);
  ++stats_.bubbles;
}

// The first point shown: the first point of the first visible day when days can be hidden.
int TrackOverlay::firstShownIndex() const {
  const std::vector<recorder::DayEntry>& days = store_->GetDayList();
  return days.size() < 2 ? 0 : playback::FirstShownIndex(days);
}

int TrackOverlay::lastShownIndex() const {
  const int n = store_->GetPointCount(0);
  std::vector<recorder::DayEntry>& days = store_->GetDayList();
  if (days.size() < 2 || days.back().visible) return n - 1;
  for (size_t k = days.size(); k-- > 0;) {
    if (!days[k].visible) continue;
    return (k + 1 < days.size() ? days[k + 1].firstIndex : n) - 1;
  }
  return n - 1;
}

// ---------------------------------------------------------------------------------------------- one segment

OverlayTransform TrackOverlay::Begin(platform::Dc& dc, recorder::CTrackApi& store, const OverlayOptions& options,
                                     const OverlayRequest& request, TrackPens* pens) {
  store_ = &store;
  options_ = options;
  rect_ = request.rect;
  period_ = BubblePeriod(request.magnitude);
  elapsedStart_ = request.elapsedStart;
  bubbles_.Attach(request.window, &dc, &rect_);
  if (pens) *pens = MakePens(dc, options, request.mode, request.monochrome);
  return OverlayTransform::make(store, request.map, request.rect);
}

int TrackOverlay::DrawSegment(int live, int visible, int state, int b, int mode, double ox, double sy, double sx,
                              double oy, platform::Dc& dc, const platform::Pen& normal, const platform::Pen& low,
                              const platform::Pen& high) {
  if (!store_ || b < 1) return state;
  recorder::CTrackApi& store = *store_;
  const int count = store.GetPointCount(live);
  if (b >= count) return state;
  const OverlayTransform t = OverlayTransform::fromFactors(ox, sy, sx, oy, rect_);
  if (!t.valid) return state;
  // 1. Both ends.
  const platform::Point p0 = t.project(store.GetPlotX(live, b - 1), store.GetPlotY(live, b - 1));
  const platform::Point p1 = t.project(store.GetPlotX(live, b), store.GetPlotY(live, b));
  // 2. Left out: off one side of the rectangle, or standing still unless that is to be shown.
  if (culled(rect_, p0, p1)) visible = 0;
  if (!options_.viewZeroSpeed && store.GetSpeed(live, b, 0) == 0) visible = 0;
  // 3. A recording gap is not joined.
  if (!options_.displayLowSpeed && IsGap(wholeMinute(store, live, b - 1), wholeMinute(store, live, b))) return state;
  if (!visible) return state;
  // 4. Bubbles (none in the preview) and the line.
  const bool bubblesHere = mode != kOverlayPreview;
  if (bubblesHere && b == elapsedStart_ && options_.elapsedTimer && mode == kOverlayScreen) {
    bubble("Timer Start: " + timeText(live, b), p0, mode);
  } else if (bubblesHere && options_.timeBubbles && b == count - 2) {
    bubble(timeText(live, count - 1), p1, mode);
  }
  const platform::Pen* pen = &normal;
  if (options_.speedColours) {
    const double speed = store.GetSpeed(live, b, options_.displayUnit);
    if (speed <= options_.lowSpeedLimit) pen = &low;
    if (speed >= options_.highSpeedLimit) pen = &high;
  }
  platform::Point a = p0, z = p1;
  if (guardSegment(rect_, a, z)) {
    dc.selectPen(*pen);
    dc.moveTo(a.x, a.y);
    dc.lineTo(z.x, z.y);
    dc.selectPen(normal);
    ++stats_.segmentsDrawn;
    ++stats_.polylines;
  }
  if (bubblesHere && options_.timeBubbles && b > 50 && b < count - 50) {
    if (period_ > 1) {
      if (store.GetMinute(live, b) % period_ != 0) {
        state = 0;
      } else if (state == 0) {
        bubble(timeText(live, b), p0, mode);
        state = 1;
      }
    } else {
      const int second = store.GetSecond(live, b);
      if (second == 0 || (second == 1 && store.GetSecond(live, b - 1) != 0)) bubble(timeText(live, b), p0, mode);
    }
  }
  return state;
}

// ---------------------------------------------------------------------------------------------- where lines go

// The stored track's lines go to one of three sinks, all fed by the same rules (drawStored):
//  - SegmentSink draws each segment as DrawSegment does, on any context;
//  - PolylineSink joins each run of one pen into one polyline (paper: one path per run);
//  - RasterSink, on a context that draws on an image, puts each segment's pixels (exactly those
//    the context's own line would paint, learnt once per length and direction) into a buffer of
//    pen numbers, and copies what the buffer holds onto the context before each bubble and at the
//    end. Later lines overwrite earlier ones there as they would on the image, so the picture is
//    the segment-by-segment picture, at a fraction of the cost.
struct TrackOverlay::SegmentSink {
  platform::Dc& dc;
  const TrackPens& pens;
  Stats& stats;
  void line(platform::Point a, platform::Point b, const platform::Pen& pen) {
    dc.selectPen(pen);
    dc.moveTo(a.x, a.y);
    dc.lineTo(b.x, b.y);
    dc.selectPen(pens.normal);
    ++stats.polylines;
  }
  void gap() {}
  void flush() {}
};

struct TrackOverlay::PolylineSink {
  platform::Dc& dc;
  const TrackPens& pens;
  Stats& stats;
  std::vector<platform::Point>& run;
  const platform::Pen* runPen = nullptr;
  bool degenerate = false;

  void line(platform::Point a, platform::Point b, const platform::Pen& pen) {
    if (run.empty() || runPen != &pen || !(run.back() == a)) {
      flush();
      run.push_back(a);
      runPen = &pen;
    }
    if (run.back() == b) {
      degenerate = true;  // the run's round ends cover it unless it is all there is
    } else {
      run.push_back(b);
    }
  }
  void gap() { flush(); }
  void flush() {
    if (run.size() >= 2) {
      dc.selectPen(*runPen);
      dc.polyline(run.data(), static_cast<int>(run.size()));
      ++stats.polylines;
    } else if (run.size() == 1 && degenerate) {
      dc.selectPen(*runPen);
      dc.moveTo(run.front().x, run.front().y);
      dc.lineTo(run.front().x, run.front().y);
      ++stats.polylines;
    }
    dc.selectPen(pens.normal);
    run.clear();
    degenerate = false;
  }
};

// The pixels one line of a pen paints, relative to its start, for a given length and direction.
struct Footprint {
  std::vector<platform::Point> pixels;
  QRect box;              // relative to the start
  bool coversEnd = false;  // holds every pixel a line of no length at its end would paint
};

struct TrackOverlay::FootprintCache {
  static constexpr int kReach = 48;  // longer lines are drawn by the context itself
  int penWidth = -1;
  std::vector<std::unique_ptr<Footprint>> table;  // (dy + kReach) * (2 kReach + 1) + dx + kReach

  const Footprint& get(int dx, int dy, int width) {
    constexpr int side = 2 * kReach + 1;
    if (width != penWidth) {
      table.clear();
      table.resize(side * side);
      penWidth = width;
    }
    std::unique_ptr<Footprint>& slot = table[(dy + kReach) * side + dx + kReach];
    if (!slot) {
      slot = learn(dx, dy, width);
      const Footprint& dot = (dx == 0 && dy == 0) ? *slot : get(0, 0, width);
      slot->coversEnd = std::all_of(dot.pixels.begin(), dot.pixels.end(), [&](const platform::Point& p) {
        const platform::Point q{p.x + dx, p.y + dy};
        return std::find(slot->pixels.begin(), slot->pixels.end(), q) != slot->pixels.end();
      });
    }
    return *slot;
  }

  // Draws the line once on a scratch image with the context's own line routine.
  static std::unique_ptr<Footprint> learn(int dx, int dy, int width) {
    const int margin = width + 2;
    const int w = std::abs(dx) + 2 * margin + 1, h = std::abs(dy) + 2 * margin + 1;
    const platform::Point o{margin + std::max(0, -dx), margin + std::max(0, -dy)};
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
      platform::PainterDc sdc(img);
      sdc.selectPen(platform::Pen(platform::PenStyle::Solid, width, platform::colors::white));
      sdc.moveTo(o.x, o.y);
      sdc.lineTo(o.x + dx, o.y + dy);
    }
    auto f = std::make_unique<Footprint>();
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        if ((row[x] & 0xFFFFFF) == 0) continue;
        const platform::Point p{x - o.x, y - o.y};
        f->pixels.push_back(p);
        f->box = f->box.united(QRect(p.x, p.y, 1, 1));
      }
    }
    return f;
  }
};

struct TrackOverlay::RasterSink {
  platform::Dc& dc;
  const TrackPens& pens;
  Stats& stats;
  FootprintCache& cache;
  std::vector<uint8_t>& buffer;  // pen number + 1 of each pixel, 0 for none
  const QImage& target;          // the image the context draws on
  int width, height;
  int left, top, right, bottom;  // what the buffer holds (right and bottom inclusive); empty: left > right
  // The line drawn last, while nothing else has been drawn since.
  const Footprint* last = nullptr;
  platform::Point lastEnd;
  const platform::Pen* lastPen = nullptr;

  RasterSink(platform::Dc& d, const TrackPens& p, Stats& s, FootprintCache& c, std::vector<uint8_t>& b, const QImage& t)
      : dc(d), pens(p), stats(s), cache(c), buffer(b), target(t), width(t.width()), height(t.height()) {
    buffer.assign(static_cast<size_t>(width) * height, 0);
    empty();
  }
  void empty() {
    left = top = std::numeric_limits<int>::max();
    right = bottom = std::numeric_limits<int>::min();
  }

  uint8_t numberOf(const platform::Pen& pen) const { return &pen == &pens.low ? 2 : &pen == &pens.high ? 3 : 1; }

  void line(platform::Point a, platform::Point b, const platform::Pen& pen) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    // A point on the pixel of the one before paints nothing the line that ended there did not.
    if (dx == 0 && dy == 0 && last && last->coversEnd && lastEnd == a && lastPen == &pen) return;
    if (std::abs(dx) > FootprintCache::kReach || std::abs(dy) > FootprintCache::kReach) {
      flush();
      SegmentSink{dc, pens, stats}.line(a, b, pen);
      return;
    }
    const Footprint& f = cache.get(dx, dy, pen.width());
    last = &f;
    lastEnd = b;
    lastPen = &pen;
    const uint8_t n = numberOf(pen);
    int x0 = a.x + f.box.left(), y0 = a.y + f.box.top(), x1 = a.x + f.box.right(), y1 = a.y + f.box.bottom();
    if (x0 >= 0 && y0 >= 0 && x1 < width && y1 < height) {
      uint8_t* at = buffer.data() + static_cast<size_t>(a.y) * width + a.x;
      for (const platform::Point& p : f.pixels) at[static_cast<ptrdiff_t>(p.y) * width + p.x] = n;
    } else {
      for (const platform::Point& p : f.pixels) {
        const int x = a.x + p.x, y = a.y + p.y;
        if (x >= 0 && y >= 0 && x < width && y < height) buffer[static_cast<size_t>(y) * width + x] = n;
      }
      x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
      if (x0 > x1 || y0 > y1) return;
    }
    left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
  }
  void gap() { last = nullptr; }
  void flush() {
    last = nullptr;
    if (left > right || top > bottom) return;
    // What the buffer holds over what the image shows, written back as one block of rows (the
    // context keeps to its clip).
    uint32_t argb[4] = {0, pens.normal.colour().toArgb(), pens.low.colour().toArgb(), pens.high.colour().toArgb()};
    const int w = right - left + 1, h = bottom - top + 1;
    block.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      uint8_t* src = buffer.data() + static_cast<size_t>(top + y) * width + left;
      const auto* under = reinterpret_cast<const uint32_t*>(target.constScanLine(top + y)) + left;
      uint32_t* dst = block.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        argb[0] = under[x];
        dst[x] = argb[src[x]];
        src[x] = 0;
      }
    }
    dc.drawPixelRows(left, top, w, h, block.data(), w);
    ++stats.polylines;
    empty();
  }
  std::vector<uint32_t> block;
};

// A context whose lines can be learnt: it draws on a 32-bit image, device pixels are its units
// and its pen copies.
bool TrackOverlay::drawsOnImage(const platform::Dc& dc) {
  const QImage* img = dc.surfaceImage();
  if (!img || dc.isPrinter()) return false;
  const QImage::Format f = img->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return false;
  const platform::Point o = dc.toDevice({0, 0}), one = dc.toDevice({1, 1});
  return o.x == 0 && o.y == 0 && one.x == 1 && one.y == 1 && dc.rop2() == platform::Rop2::CopyPen;
}

// ---------------------------------------------------------------------------------------------- the stored track

template <typename Sink>
int TrackOverlay::drawStored(Sink& sink, const TrackPens& pens, const OverlayRequest& request) {
  recorder::CTrackApi& store = *store_;
  PointCache& c = *cache_;
  const std::vector<platform::Point>& P = c.pixels;
  const int n = c.identity.count;
  std::vector<recorder::DayEntry>& days = store.GetDayList();
  const bool twoDays = days.size() >= 2;
  const bool bubblesHere = request.mode != kOverlayPreview;
  int state = 0;
  size_t day = 0;
  for (int i = 1; i < n; ++i) {
    while (day + 1 < days.size() && i >= days[day + 1].firstIndex) ++day;
    platform::Point p0 = P[i - 1], p1 = P[i];
    bool visible = !twoDays || days[day].visible;
    if (culled(rect_, p0, p1)) visible = false;
    if (!options_.viewZeroSpeed && c.kmh[i] == 0) visible = false;
    if ((!options_.displayLowSpeed && IsGap(c.minute[i - 1], c.minute[i])) || !visible) {
      sink.gap();
      continue;
    }
    if (bubblesHere && i == elapsedStart_ && options_.elapsedTimer && request.mode == kOverlayScreen) {
      sink.flush();
      bubble("Timer Start: " + timeText(0, i), p0, request.mode);
    } else if (bubblesHere && options_.timeBubbles && i == n - 2) {
      sink.flush();
      bubble(timeText(0, n - 1), p1, request.mode);
    }
    const platform::Pen* pen = &pens.normal;
    if (options_.speedColours) {
      const double speed = c.shown[i];
      if (speed <= options_.lowSpeedLimit) pen = &pens.low;
      if (speed >= options_.highSpeedLimit) pen = &pens.high;
    }
    const platform::Point b0 = p0;
    if (farOff(rect_, p0) || farOff(rect_, p1)) {
      // A line reaching far off the map is pulled in as DrawSegment pulls it in.
      if (guardSegment(rect_, p0, p1)) {
        sink.line(p0, p1, *pen);
        ++stats_.segmentsDrawn;
      }
      sink.gap();
    } else {
      sink.line(p0, p1, *pen);
      ++stats_.segmentsDrawn;
    }
    if (bubblesHere && options_.timeBubbles && i > 50 && i < n - 50) {
      if (period_ > 1) {
        if (c.minuteField[i] % period_ != 0) {
          state = 0;
        } else if (state == 0) {
          sink.flush();
          bubble(timeText(0, i), b0, request.mode);
          state = 1;
        }
      } else {
        const int second = c.secondField[i];
        if (second == 0 || (second == 1 && c.secondField[i - 1] != 0)) {
          sink.flush();
          bubble(timeText(0, i), b0, request.mode);
        }
      }
    }
  }
  sink.flush();
  return state;
}

// ---------------------------------------------------------------------------------------------- the whole track

void TrackOverlay::Draw(platform::Dc& dc, recorder::CTrackApi& store, const OverlayOptions& options,
                        const OverlayRequest& request) {
  stats_ = {};
  const bool stored = store.HasStoredPoints() != 0, live = store.HasLivePoints() != 0;
  if (!stored && !live) return;
  TrackPens pens;
  const OverlayTransform t = Begin(dc, store, options, request, &pens);
  if (!t.valid) return;
  const int level = dc.save();
  const bool paper = request.mode == kOverlayPrint || request.mode == kOverlayPreview;
  if (paper && stored) drawPaperHead(dc, request, pens.normal.width());
  dc.selectPen(pens.normal);

  int state = 0;
  if (stored) {
    const int n = store.GetPointCount(0);
    if (perSegment_) {
      std::vector<recorder::DayEntry>& days = store.GetDayList();
      size_t day = 0;
      for (int i = 1; i < n; ++i) {
        while (day + 1 < days.size() && i >= days[day + 1].firstIndex) ++day;
        const int visible = days.size() < 2 || days[day].visible ? 1 : 0;
        state = DrawSegment(0, visible, state, i, request.mode, t.ox, t.sy, t.sx, t.oy, dc, pens.normal, pens.low,
                            pens.high);
      }
    } else {
      PointCache& c = *cache_;
      c.refresh(store, options_.displayUnit);
      c.project(store, t);
      if (options_.timeBubbles) c.needClockFields(store);
      if (paper) {
        PolylineSink sink{dc, pens, stats_, c.run};
        state = drawStored(sink, pens, request);
      } else if (drawsOnImage(dc)) {
        RasterSink sink(dc, pens, stats_, *footprints_, c.buffer, *dc.surfaceImage());
        state = drawStored(sink, pens, request);
      } else {
        SegmentSink sink{dc, pens, stats_};
        state = drawStored(sink, pens, request);
      }
    }
    dc.selectPen(pens.normal);
    if (options_.stopBubbles) drawStopBubbles(t);
  }
  if (store.GetPointCount(1) > 1) {
    const int liveCount = store.GetPointCount(1);
    for (int i = 1; i < liveCount; ++i)
      state = DrawSegment(1, 1, state, i, request.mode, t.ox, t.sy, t.sx, t.oy, dc, pens.normal, pens.low, pens.high);
  }
  dc.restore(level);
  if (request.distanceMode && stored) drawDistanceBubbles(request, t);
  if (paper && stored) drawPaperFrame(dc, request, pens.normal.width());
}

// ---------------------------------------------------------------------------------------------- bubbles

void TrackOverlay::drawStopBubbles(const OverlayTransform& t) {
  recorder::CTrackApi& store = *store_;
  auto at = [&](int i) { return t.project(store.GetPlotX(0, i), store.GetPlotY(0, i)); };
  std::vector<recorder::DayEntry>& days = store.GetDayList();
  const bool byDate = options_.viewByDate && days.size() >= 2;
  // Start and end of what is shown: the visible days when days can be hidden.
  const int first = byDate ? firstShownIndex() : 0;
  const int last = byDate ? lastShownIndex() : store.GetPointCount(0) - 1;
  // Stop bubbles are thin in every mode.
  auto thin = [this](const std::string& text, platform::Point p) {
    bubbles_.Draw(text, p.x, p.y, 0);
    ++stats_.bubbles;
  };
  if (inRect(at(first))) thin("Start\r\n" + dateText(0, first) + " " + timeText(0, first) + "\r\n", at(first));
  for (const recorder::StopEntry& stop : store.GetStopList()) {
    const int i = stop.firstIndex;
    if (!inRect(at(i))) continue;
    if (byDate) {
      const int d = store.GetDay(0, i, 0), m = store.GetMonth(0, i, 0), y = store.GetYear(0, i, 0);
      bool hidden = false;
      for (const recorder::DayEntry& day : days) {
        const int f = day.firstIndex;
        if (store.GetDay(0, f, 0) == d && store.GetMonth(0, f, 0) == m && store.GetYear(0, f, 0) == y) {
          hidden = !day.visible;
          break;
        }
      }
      if (hidden) continue;
    }
    // A stop of a day or more counts its days in the hours.
    const int hours = stop.hours + 24 * stop.days;
    thin(platform::cformat("Stopped %s %s\r\nfor %d hour, %d minutes and %d seconds\r\n", dateText(0, i).c_str(),
                           timeText(0, i).c_str(), hours, static_cast<int>(stop.minutes),
                           static_cast<int>(stop.seconds)),
         at(i));
  }
  if (inRect(at(last))) thin("End\r\n" + dateText(0, last) + " " + timeText(0, last) + "\r\n", at(last));
}

void TrackOverlay::drawDistanceBubbles(const OverlayRequest& request, const OverlayTransform& t) {
  recorder::CTrackApi& store = *store_;
  const int n = store.GetPointCount(0);
  const int a = request.distanceFirst, b = request.distanceSecond;
  if (a < 0 || b < 0 || a >= n || b >= n) return;
  auto at = [&](int i) { return t.project(store.GetPlotX(0, i), store.GetPlotY(0, i)); };
  // Distance bubbles show 24-hour local times, like the rest of the view.
  auto when = [&](int i) {
    std::string time;
    store.FormatTime(0, i, time, 0, 0);
    return dateText(0, i) + "  " + time + "\r\n";
  };
  PointCache& c = *cache_;
  const int unit = options_.displayUnit;
  std::string text = "End\r\n" + when(b);
  // The sum over every segment between them is kept while the two points stay.
  const PointCache::Identity id = PointCache::identify(store);
  if (!(id == c.identity) || c.distanceA != a || c.distanceB != b || c.distanceUnit != unit) {
    c.refresh(store, unit, id);
    c.distance = TrackDistance(store, a, b, unit);
    c.distanceA = a, c.distanceB = b, c.distanceUnit = unit;
  }
  text += DistanceLines(SecondsBetween(store, a, b), c.distance, unit);
  bubbles_.Draw("Start\r\n" + when(a), at(a).x, at(a).y, 0);
  bubbles_.Draw(text, at(b).x, at(b).y, 0);
  stats_.bubbles += 2;
}

// ---------------------------------------------------------------------------------------------- paper

void TrackOverlay::drawPaperHead(platform::Dc& dc, const OverlayRequest& request, int penWidth) {
  const QRect& r = request.rect;
  const int dpi = std::max(1, dc.logPixelsY());
  const double u = dpi / 72.0;
  const bool chosen = request.titleFont.height != 0 || request.titleFont.width != 0;
  platform::Font title;
  if (chosen) {
    // The chosen height is in pixels of a 96-dpi screen: the same size on every device.
    title = request.titleFont;
    title.height = static_cast<int>(std::lround(request.titleFont.height * double(dpi) / 96.0));
    title.width = static_cast<int>(std::lround(request.titleFont.width * double(dpi) / 96.0));
  } else {
    title.face = "Arial";
    title.height = platform::pointFontHeight(dc, 200);
  }
  const int level = dc.save();
  dc.setTextColour(platform::colors::black);
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.selectFont(title);
  dc.setTextAlign(platform::textalign::Centre | platform::textalign::Bottom);
  // A third of an inch above the map.
  dc.textOut(r.left() + r.width() / 2, r.top() - dpi / 3, request.title);

  platform::Font small;
  small.face = chosen && !request.titleFont.face.empty() ? request.titleFont.face : std::string("Arial");
  small.height = platform::pointFontHeight(dc, 80);
  dc.selectFont(small);
  const int first = firstShownIndex();
  const int last = lastShownIndex();
  auto line = [this](const char* head, int i) {
    const std::string date = dateText(0, i), time = timeText(0, i);
    return date.size() < 2 ? head + time : head + date + "  " + time;
  };
  const int y = r.top() + r.height() + 2 * penWidth + static_cast<int>(std::trunc(4 * u));
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(r.left() - 2 * penWidth, y, line("Start: ", first));
  dc.setTextAlign(platform::textalign::Right | platform::textalign::Top);
  dc.textOut(r.left() + r.width() + 2 * penWidth, y, line("End: ", last));
  dc.restore(level);
}

void TrackOverlay::drawPaperFrame(platform::Dc& dc, const OverlayRequest& request, int penWidth) {
  const QRect& q = request.rect;
  const platform::Rect r{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
  const platform::Brush black = platform::Brush::solid(platform::colors::black);
  auto grown = [](platform::Rect x, int by) { return platform::Rect{x.left - by, x.top - by, x.right + by, x.bottom + by}; };
  if (request.mode == kOverlayPrint) {
    dc.frameRect(grown(r, 2 * penWidth), black);
    dc.frameRect(grown(r, 2 * penWidth - 1), black);
    dc.frameRect(r, black);
    dc.frameRect(grown(r, 1), black);
  } else {
    for (int k = 0; k <= 2 * penWidth; ++k) dc.frameRect(grown(r, -k), black);
  }
}

}  // namespace viewer
