#pragma once
// The simulator's NMEA tracking mode: the unit as a plain GPS receiver that reports one epoch a
// second (GGA, RMC and VTG in a chosen order, or GGA and RMC alone) of a track through the
// synthetic city, under a chosen talker ("GP" a GPS receiver, "GN" one that combines several
// satellite systems, ...), with a satellite schedule (fewer than three: no fix), silences
// (nothing at all for some epochs) and, as some receivers do, VTGs sent empty. The track is the
// ground truth a live reader's points are checked against.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recsim/groundtruth.h"

namespace recsim {

enum class SentenceOrder { GgaRmcVtg, RmcGgaVtg, RmcVtgGga, GgaVtgRmc, VtgGgaRmc, VtgRmcGga, GgaRmc, RmcGga };

// From epoch `fromEpoch` on (0 is the first), `satellites` are in use.
struct SatelliteStep {
  int fromEpoch = 0;
  int satellites = 8;
};

// Epochs fromEpoch .. fromEpoch + epochs - 1 send nothing.
struct Silence {
  int fromEpoch = 0;
  int epochs = 0;
};

struct NmeaTracking {
  SentenceOrder order = SentenceOrder::GgaRmcVtg;
  std::string talker = "GP";
  // Every VTG without values ("$GPVTG,,T,,M,,N,,K,N"), also with a fix.
  bool emptyVtg = false;
  std::vector<SatelliteStep> satellites;  // none: 8 throughout
  std::vector<Silence> silences;

  int satellitesAt(int epoch) const;
  bool silentAt(int epoch) const;
  // The epoch is sent with a fix of three or more satellites: a reader makes a point of it.
  bool givesFix(int epoch) const { return !silentAt(epoch) && satellitesAt(epoch) >= 3; }
};

// The sentences of one epoch: the fix `f`, heading for `next`. With fewer than three satellites
// the receiver has no usable fix: GGA and RMC say so (no fix, or status V) and VTG is empty.
std::string trackingEpoch(const NmeaTracking& tracking, const TruthFix& f, const TruthFix& next, int epoch);

// What the sentences of fix `f` share: its UTC time "hhmmss.00" and date "ddmmyy", the course
// towards `next` in degrees and the speed in knots.
struct FixFields {
  std::string hms;
  std::string dmy;
  double course = 0;
  double knots = 0;
};
FixFields fixFields(const TruthFix& f, const TruthFix& next);

// ddmm.mmmm (latitude) or dddmm.mmmm (longitude) and the hemisphere letter, "4807.0380,N",
// rounded to a ten-thousandth of a minute.
std::string nmeaCoordinate(double degrees, bool latitude);

// A track through the synthetic city (37.6832..37.9560 N, 121.8560..121.5236 W) at plausible
// speeds, starting 2024-06-30 23:59:40 UTC so that it crosses midnight and the month.
TrackShape cityTrackShape(int fixes);

// Command-line forms: an order of "gga", "rmc" and "vtg" joined by "-" ("rmc-vtg-gga"; without
// "vtg" the receiver sends none); a talker of two capital letters; a schedule "N@E,N@E,..." (N
// satellites from epoch E on); a silence "E+N" (N epochs from epoch E).
std::optional<SentenceOrder> parseOrder(std::string_view text);
const char* orderName(SentenceOrder order);
bool validTalker(std::string_view text);
std::optional<std::vector<SatelliteStep>> parseSatelliteSchedule(std::string_view text);
std::optional<Silence> parseSilence(std::string_view text);

}  // namespace recsim
