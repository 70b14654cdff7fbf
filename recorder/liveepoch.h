#pragma once
// Live positions out of a receiver's NMEA lines: one point per epoch, whichever talker names the
// sentences ("$GPGGA", "$GNGGA", "$GLRMC", ...) and whatever order the receiver sends them in.
//
// An epoch is the sentences of one UTC time. GGA and RMC carry the time, and one whose time
// differs from the current epoch's starts a new epoch. A point needs its epoch's GGA with three or
// more satellites and its RMC date. Its speed and course are its epoch's VTG's; where the epoch
// has no usable VTG (the receiver sends none, or sends it empty) they are its RMC's, and an empty
// field is no value (a VTG without a course keeps RMC's course). Coordinates become degrees, time
// and date are shifted by the store's zone, and only a time and position in range make a point.
// An epoch gives at most one point, so a position is never paired with the date or speed of
// another time (which would put it on the wrong day at midnight).
//
// A VTG has no time of its own, so its epoch is found out. Between two sentences of one time it
// is that time's. After an epoch's GGA and RMC it either ends that epoch's cycle or starts the
// next one (a receiver whose cycle begins with VTG): it belongs to the epoch whose RMC reports
// the same motion, so a point never takes another second's speed and course. Where no RMC motion
// can tell (an empty VTG, an RMC without speed), the order the receiver has shown so far decides,
// and the VTG is taken as closing its cycle until the receiver has shown otherwise. What the
// receiver has shown also says when an epoch's VTG can no longer come (it sends none, or sends
// it first), so a point is given as soon as its sentences are in, at the latest when the next
// epoch begins, or when the caller says the receiver has paused (flush).
//
// In: whole lines, as the line reader hands them over ("$" to line feed). Lines over 4,096 bytes,
// lines whose checksum does not match, sentences other than GGA, RMC and VTG, and junk are
// ignored. Out: per line, the satellite count of a GGA (for the "waiting for satellites" notice)
// and the point of an epoch that the line completed. The sentences are read by the track store's
// own parsers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "recorder/trackpointrecord.h"

namespace recorder {

class CTrackApi;

class LiveEpochAssembler {
 public:
  // A GGA with fewer satellites than this adds no point.
  static constexpr int kMinSatellites = 3;
  // The longest line a receiver's port hands over; anything longer is damage, not a sentence.
  static constexpr std::size_t kMaxLine = 4096;
  // A VTG and an RMC report the same motion when their speeds and courses differ by no more than
  // the rounding of the texts (one decimal of a knot or a degree, either way).
  static constexpr double kSameKnots = 0.1;
  static constexpr double kSameDegrees = 1.0;

  // Where the receiver sends its VTG, as far as it has shown: before its epoch's GGA and RMC,
  // between them, after them, or none at all.
  enum class VtgPlace { Unknown, None, Before, Within, After };

  struct Outcome {
    // The line was a GGA: its satellite count (0 also for a GGA without a fix or a time).
    std::optional<int> satellites;
    // The line completed an epoch (its own, or the one before it): the point, ready for
    // CTrackApi::AddLivePoint, and that epoch's serial number.
    std::optional<TrackPointRecord> point;
    uint64_t pointEpoch = 0;
  };

  explicit LiveEpochAssembler(CTrackApi& store) : store_(store) {}

  Outcome feed(std::string_view line);
  // The current epoch has all it needs but the VTG it is still waiting for.
  bool holding() const;
  // The receiver has paused: the epoch held gives its point now, with the RMC's motion.
  Outcome flush();
  // Forgets the epoch being assembled and the receiver's order (a new run of live tracking).
  void reset();

  // The current epoch's serial number: it grows by one with every new epoch (0 before the first).
  uint64_t epochSerial() const { return current_.serial; }
  VtgPlace vtgPlace() const { return place_; }

 private:
  // A VTG's motion; not usable when it carried no speed.
  struct Vtg {
    bool usable = false;
    bool hasCourse = false;
    float knots = 0, kmh = 0, trueCourse = 0, magneticCourse = 0;
  };
  struct Epoch {
    bool open = false;
    double time = 0;
    uint64_t serial = 0;
    bool ggaSeen = false, rmcSeen = false;  // a GGA, an RMC of this time came
    bool fix = false;                       // its GGA had enough satellites
    bool date = false;                      // its RMC had a date
    int rmcMotion = 0;                      // nmea::kRmcSpeed and kRmcCourse of its RMC
    TrackPointRecord fields;                // GGA's time, position, altitude; RMC's date and motion
    std::optional<Vtg> vtg;                 // the VTG placed in this epoch
    bool vtgClosed = false;                 // no VTG can be placed here any more
    bool usableVtgSeen = false;             // a usable VTG came while this was the current epoch
    bool done = false;                      // its point was given
  };
  enum class Match { Same, Different, Unknown };
  // A VTG not placed yet: after the current epoch's first sentence (it joins the epoch when the
  // epoch's second sentence comes), or a candidate for the epoch `epoch` (decided by its RMC).
  struct Pending {
    Vtg vtg;
    bool within = false;
    uint64_t epoch = 0;
    bool matchedPrevious = false;  // the epoch before reports the same motion
  };

  void enterTime(double time, Outcome& out);
  void afterTimed(Outcome& out);
  void onVtg(const Vtg& vtg, Outcome& out);
  void place(const Vtg& vtg, VtgPlace where, bool learn, Outcome& out);
  void closeVtg(Outcome& out);
  void givePoint(Outcome& out);
  Match match(const Vtg& vtg) const;

  CTrackApi& store_;
  uint64_t serial_ = 0;
  Epoch current_;
  std::optional<Pending> pending_;
  VtgPlace place_ = VtgPlace::Unknown;
};

}  // namespace recorder
