#pragma once
// The track overlay: everything the track view draws over the map on the context the map control
// hands to its PaintAfter event (screen) or that printing gives (paper and preview): the track as
// line segments coloured by speed, the time-stamp, timer, start, end and stop bubbles, the two-point
// distance bubbles and, on paper, the title, the period lines and the frame.
//
// `DrawSegment` draws one segment (point b - 1 to point b) with its bubbles; it is the definition
// of the track's picture, and live tracking draws each new live segment with it. The stored track
// is drawn by a faster path with the very same pixels: the points are projected once per extent
// and drawing rectangle, segments that the rules leave out are culled, points that land on the
// pixel before them are skipped, and each run of segments of one pen becomes one polyline, broken
// wherever a bubble is drawn so that bubbles and lines overlap in the same order.
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "recorder/ctrackapi.h"
#include "recorder/dialogs/cbubbleshape.h"

namespace viewer {

struct ViewerSettings;

// WM_DRAW_OVERLAY's wparam: where the overlay goes.
enum OverlayMode : int { kOverlayArmOnly = -1, kOverlayScreen = 0, kOverlayPrint = 1, kOverlayPreview = 2 };

// Plot coordinates of the store (0..1 between the bounds of its stored points) to device pixels of
// a drawing rectangle under the map's extent: x = left + trunc(px * sx + ox), y = top +
// trunc((1 - py) * sy + oy).
struct OverlayTransform {
  double sx = 0, ox = 0, sy = 0, oy = 0;
  QRect rect;          // the drawing rectangle
  bool valid = false;  // the extent and the bounds give finite numbers

  // `map`: the control's LonLeft (west), LatTop (north), LonRight (east) and LatBottom (south).
  static OverlayTransform make(const recorder::CTrackApi& store, const recorder::GeoArea& map, const QRect& rect);
  // From its four factors, as DrawSegment's callers pass them.
  static OverlayTransform fromFactors(double ox, double sy, double sx, double oy, const QRect& rect);
  // A point far off the map keeps its side; the conversion stays defined.
  platform::Point project(double plotX, double plotY) const;
};

// The settings the overlay reads, taken from the viewer's settings at each drawing.
struct OverlayOptions {
  uint32_t normalColour = 0, lowColour = 0, highColour = 0;  // 0x00BBGGRR
  bool speedColours = true;
  int lowSpeedLimit = 20, highSpeedLimit = 60;  // display unit
  bool viewZeroSpeed = true;    // IfViewZeroSpeed: segments ending at 0 km/h are drawn
  bool displayLowSpeed = false; // IfDisplayLowSpeed: every pair is joined, gaps too
  bool timeBubbles = false;     // IsTimeBubble
  bool stopBubbles = false;     // IfStopBubble
  bool elapsedTimer = false;    // IfDisplayElapseTime
  bool twelveHour = true;       // IfUse12HFormat
  int displayUnit = 0;          // 0 km/h, 1 mph, 2 knots
  bool viewByDate = false;

  static OverlayOptions from(const ViewerSettings& s);
};

// What the view hands to one drawing of the overlay.
struct OverlayRequest {
  int mode = kOverlayScreen;
  QRect rect;                  // drawing rectangle (client area on screen, print rectangle on paper)
  recorder::GeoArea map;       // the control's extent
  int magnitude = 0;           // the control's Magnitude, for the period of the time bubbles
  int elapsedStart = 0;        // the elapsed timer's start point
  bool distanceMode = false;
  int distanceFirst = 0, distanceSecond = 0;
  // Paper.
  std::string title;
  platform::Font titleFont;    // height or width 0: none chosen
  bool monochrome = false;     // a device of fewer than three colours
  QWidget* window = nullptr;   // the window whose width turns bubbles round (none: the context's)
};

// The three pens of the track.
struct TrackPens {
  platform::Pen normal, low, high;
};

class TrackOverlay {
 public:
  TrackOverlay();
  ~TrackOverlay();
  TrackOverlay(const TrackOverlay&) = delete;
  TrackOverlay& operator=(const TrackOverlay&) = delete;

  // The track of the store (step 7 of the overlay): transform, paper parts, the segments, stop
  // bubbles, live segments, distance bubbles and paper frames. Nothing without points.
  void Draw(platform::Dc& dc, recorder::CTrackApi& store, const OverlayOptions& options, const OverlayRequest& request);

  // Sets the context DrawSegment draws in (the store, the settings, the rectangle, the bubble
  // drawer on `dc`, the time-bubble period) and returns the transform and pens for it. Draw does
  // this itself; live tracking calls it before drawing its newest segment.
  OverlayTransform Begin(platform::Dc& dc, recorder::CTrackApi& store, const OverlayOptions& options,
                         const OverlayRequest& request, TrackPens* pens);

  // The segment from point b - 1 to point b of the stored (live 0) or live (1) points, with its
  // bubbles, under the transform (ox, sy, sx, oy) inside the context set by Begin. `visible` 0
  // draws nothing but keeps the gap rule; `state` is the time-bubble state, returned updated.
  int DrawSegment(int live, int visible, int state, int b, int mode, double ox, double sy, double sx, double oy,
                  platform::Dc& dc, const platform::Pen& normal, const platform::Pen& low, const platform::Pen& high);

  // Draws the stored track segment by segment (the reference the fast path is held to).
  void SetPerSegment(bool on) { perSegment_ = on; }
  bool PerSegment() const { return perSegment_; }

  // The pens of a drawing: width 3 on screen, the device's pixels per inch / 36 on paper; black
  // on paper of a device of fewer than three colours.
  static TrackPens MakePens(const platform::Dc& dc, const OverlayOptions& options, int mode, bool monochrome);
  // The time-bubble period in minutes for the control's Magnitude.
  static int BubblePeriod(int magnitude);
  // The gap rule: a pair whose whole minutes (of the 64-bit times) go back, or forward by more
  // than 5, is not joined.
  static bool IsGap(int64_t minuteBefore, int64_t minuteAfter);
  // The second distance bubble's lines after its date and time, from the two picked points.
  static std::string DistanceText(const recorder::CTrackApi& store, int first, int second, int unit);
  // "Duration: h:mm:ss  " of a number of seconds.
  static std::string DurationText(int64_t seconds);
  // The duration, average speed and distance lines of a distance and the seconds it took.
  static std::string DistanceLines(int64_t seconds, double distance, int unit);
  // Seconds between two stored points' times, either order (0 when one has no time).
  static int64_t SecondsBetween(const recorder::CTrackApi& store, int a, int b);
  // The distance from point a to point b (either order) in the unit, segment by segment.
  static double TrackDistance(const recorder::CTrackApi& store, int a, int b, int unit);

  // Counters of the last Draw, for tests and benchmarks.
  struct Stats {
    int segmentsDrawn = 0;  // segments that reached the context
    int polylines = 0;      // polylines (or single segments) drawn
    int bubbles = 0;
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct PointCache;
  struct FootprintCache;
  struct SegmentSink;
  struct PolylineSink;
  struct RasterSink;
  template <typename Sink>
  int drawStored(Sink& sink, const TrackPens& pens, const OverlayRequest& request);
  static bool drawsOnImage(const platform::Dc& dc);
  // The bubbles go where the track went: under the transform the drawing began with.
  void drawStopBubbles(const OverlayTransform& t);
  void drawDistanceBubbles(const OverlayRequest& request, const OverlayTransform& t);
  void drawPaperHead(platform::Dc& dc, const OverlayRequest& request, int penWidth);
  void drawPaperFrame(platform::Dc& dc, const OverlayRequest& request, int penWidth);
  void bubble(const std::string& text, platform::Point at, int mode);
  int firstShownIndex() const;
  int lastShownIndex() const;
  bool inRect(platform::Point p) const;
  std::string timeText(int live, int index) const;
  std::string dateText(int live, int index) const;

  // The context of DrawSegment.
  recorder::CTrackApi* store_ = nullptr;
  OverlayOptions options_;
  QRect rect_;
  int period_ = 1;
  int elapsedStart_ = 0;
  recorder::CBubbleShape bubbles_;
  bool perSegment_ = false;
  Stats stats_;
  std::unique_ptr<PointCache> cache_;
  std::unique_ptr<FootprintCache> footprints_;
};

}  // namespace viewer
