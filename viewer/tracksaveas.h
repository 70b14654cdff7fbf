#pragma once
// Save As of a track document: the records of the document's point file copied to a new point
// file, without the records no map can place (a position at 0, 0 or off the globe), without a
// record that repeats the time of the one kept before it, and, when the recording covers two or
// more days, without the records of the days that are hidden.
//
// The file is read whole first and written under a temporary name that replaces the target only
// when every byte is out, so saving onto the document's own file, a full disk or a target that
// may not be written leave whatever was there as it was.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "recorder/ctrackapi.h"

namespace viewer {

inline constexpr const char* kSaveAsTitle = "Save Current Data As";
inline constexpr const char* kSaveAsFilter =
    "QRV Files (*.qrv)|*.qrv|FLT Files (*.flt)|*.flt|DAT Files (*.dat)|*.dat|All File (*.*)|*.*||";
inline constexpr const char* kSaveAsFailed = "Cannot write to output file!  Please double check your disk.";
// A window without stored points (a real-time window, whose live points are not in its document's
// file, or a map area): nothing is asked and nothing written.
inline constexpr const char* kSaveAsNothing = "There are no stored points to save.";

// The filter the save dialog starts on for a document of this path: ".qrv" 1, ".flt" 2, ".dat" 3
// (any letter case), anything else 4.
int SaveAsFilterIndex(const std::string& path);

// Which records are kept.
class SaveAsRule {
 public:
  // The days and the zone of `store` (its local dates); days matter only when there are two or more.
  explicit SaveAsRule(recorder::CTrackApi& store);
  // Every record passes the day test (a recording of fewer than two days).
  SaveAsRule() = default;

  // The records of a point file's bytes that are kept, as bytes (a partial last record is left).
  std::vector<uint8_t> Keep(std::span<const uint8_t> file) const;
  // A record with a place: coordinates (ddmm.mmmm, as the file holds them) on the globe, not both
  // next to zero.
  static bool Placeable(const recorder::TrackPointRecord& r);

 private:
  struct Date {
    int8_t year, month, day;
    bool operator==(const Date&) const = default;
  };
  bool onShownDay(const recorder::TrackPointRecord& r) const;

  const recorder::CTrackApi* store_ = nullptr;  // its zone gives each record's local date
  bool byDay_ = false;
  std::vector<Date> shown_;
};

// Copies `source` to `target` by the rule. Fails, leaving the target as it was, when the source
// cannot be read or the target cannot be written.
platform::Status SaveTrackFileAs(const std::filesystem::path& source, const std::filesystem::path& target,
                                 const SaveAsRule& rule);

}  // namespace viewer
