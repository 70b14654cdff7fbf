#pragma once
// Live positions out of a receiver's NMEA lines: one point per epoch, whatever order the receiver
// sends its sentences in (GGA-RMC-VTG, RMC-GGA-VTG, RMC-VTG-GGA, ...).
//
// An epoch is the sentences of one UTC time. GGA and RMC carry the time, and one whose time
// differs from the current epoch's starts a new epoch; a VTG has no time and joins the epoch it
// arrives in. Once an epoch holds a GGA with three or more satellites, an RMC date and a VTG, its
// fields become one point: coordinates in degrees, time and date shifted by the store's zone, and
// only when time and position are in range. An epoch gives at most one point, so a position is
// never paired with the date or speed of another time (which would put it on the wrong day at
// midnight).
//
// In: whole lines, as the line reader hands them over ("$" to line feed). Lines over 4,096 bytes,
// lines whose checksum does not match, sentences other than GPGGA, GPRMC and GPVTG, and junk are
// ignored. Out: per line, the satellite count of a GGA (for the "waiting for satellites" notice)
// and the point of an epoch that the line completed. The sentences are read by the track store's own parsers.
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

  struct Outcome {
    // The line was a GGA: its satellite count (0 also for a GGA without a fix or a time).
    std::optional<int> satellites;
    // The line completed its epoch: the point, ready for CTrackApi::AddLivePoint.
    std::optional<TrackPointRecord> point;
  };

  explicit LiveEpochAssembler(CTrackApi& store) : store_(store) {}

  Outcome feed(std::string_view line);
  // Forgets the epoch being assembled (a new run of live tracking).
  void reset();

  // The current epoch's serial number: it grows by one with every new epoch (0 before the first).
  uint64_t epochSerial() const { return serial_; }

 private:
  void startEpoch(double time);
  std::optional<TrackPointRecord> completed();

  CTrackApi& store_;
  uint64_t serial_ = 0;
  bool inEpoch_ = false;
  double epochTime_ = 0;
  TrackPointRecord fields_;
  bool haveGga_ = false;
  bool haveDate_ = false;
  bool haveVtg_ = false;
  bool added_ = false;
};

}  // namespace recorder
