/*
 * Turns the raw bytes of a recorder log into a file of fixed-size point records. Both decoders
 * unpack their input into a FixState and hand it to a PointWriter, which converts the position to
 * degrees and the GPS time to UTC. The writer holds one record back, because its course is only
 * known once the following fix arrives. Its calls must run in the order open, addFix for each fix,
 * finishWithLast, commit; leaving out finishWithLast would lose the last point.
 */
#include "recorder/logdecode.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/files.h"
#include "recorder/ecef.h"
#include "recorder/pointfile.h"

namespace recorder {

int32_t SignExtend32(uint32_t v) { return static_cast<int32_t>(v); }
int32_t SignExtend16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// Bit 9 is the sign, so the range is -512 to 511: 0x1FF stays 511, while 0x3FF becomes 1023 - 1024
// = -1.
int32_t SignExtend10(uint32_t v) {
  v &= 0x3FF;
  return (v & 0x200) ? static_cast<int32_t>(v) - 0x400 : static_cast<int32_t>(v);
}
int32_t SignExtend5(uint32_t v) {
  v &= 0x1F;
  return (v & 0x10) ? static_cast<int32_t>(v) - 0x20 : static_cast<int32_t>(v);
}

GpsDate GpsWeekToDate(uint32_t week, uint32_t timeOfWeek, int64_t referenceDays, WeekField field) {
  const platform::CivilTime t = gpsToUtc(week, timeOfWeek, referenceDays, field);
  return GpsDate{t.date.year - 2000, t.date.month, t.date.day, t.hour, t.minute, t.second};
}

std::filesystem::path downloadTempPath(const std::filesystem::path& folder, const platform::CivilDate& today) {
  return folder / pointfilenames::viewerDownloadTemp(today.month, today.day, today.year % 100);
}

namespace {

constexpr double kToDegrees = 57.29577951308232;

double toDdmm(double degrees) {
  const double d = std::trunc(degrees);
  return d * 100 + (degrees - d) * 60;
}

// Running state of the decoder. In a SiRF log it must survive from group to group, since the
// shorter groups hold only differences from it; a UBX record fills a new one completely.
struct FixState {
  uint32_t week = 0;
  uint32_t timeOfWeek = 0;
  int64_t x = 0, y = 0, z = 0;
  uint32_t speedKmh = 0;
  WeekField weekField = WeekField::TenBit;
};

// Holds the pending record and writes records to the output in chunks.
class PointWriter {
 public:
  PointWriter(const CTrackApi& api, const LogDecodeOptions& options) : api_(api), options_(options) {}

  platform::Status open(const std::filesystem::path& out) {
    out_ = out;
    return file_.open(out);
  }

  platform::Status addFix(const FixState& s) {
    TrackPointRecord r{};
    const Geodetic g = EcefToGeodetic(static_cast<double>(s.x), static_cast<double>(s.y), static_cast<double>(s.z));
    const platform::CivilTime t = gpsToUtc(s.week, s.timeOfWeek, options_.referenceDays, s.weekField);
    r.time = timeOfDayValue(t.hour, t.minute, t.second);
    r.latitude = toDdmm(g.latitude);
    r.longitude = toDdmm(g.longitude);
    r.speedKmh = static_cast<float>(s.speedKmh);
    r.speedKnots = static_cast<float>(s.speedKmh * 0.5399568);
    r.year = yearByteFromYear(t.date.year);
    r.month = static_cast<int8_t>(t.date.month);
    r.day = static_cast<int8_t>(t.date.day);
    r.altitude = altitudeField(g.height);
    // Counts the fix before any write, so fixes can exceed points when a record is dropped below.
    ++summary_.fixes;
    summary_.year = t.date.year;
    summary_.month = t.date.month;
    summary_.day = t.date.day;

    platform::Status st;
    // The bearing runs from the previous fix to this one, so it belongs to the pending record, not
    // to the one just built.
    if (hasPending_) {
      double bearing = 0;
      api_.GetDistanceAndBearing(prevLat_, prevLon_, g.latitude, g.longitude, nullptr, 0, &bearing);
      // Brings the angle into 0 up to 360 with a single turn either way: -90 becomes 270.
      double degrees = bearing * kToDegrees;
      if (degrees >= 360) degrees -= 360;
      if (degrees < 0) degrees += 360;
      lastBearing_ = static_cast<float>(degrees);
      hasBearing_ = true;
      // A pending record with a zero year, month or day is dropped here, yet its position still
      // served as the start of the bearing.
      if (pending_.year != 0 && pending_.month != 0 && pending_.day != 0) st = emit(pending_, lastBearing_);
    }
    pending_ = r;
    hasPending_ = true;
    prevLat_ = g.latitude;
    prevLon_ = g.longitude;
    return st;
  }

  // Writes the last fix with the last bearing (0 when there was only one fix).
  platform::Status finishWithLast() {
    // Without any fix there is nothing to write, and commit then expects a file of zero bytes.
    if (!hasPending_) return {};
    hasPending_ = false;
    return emit(pending_, hasBearing_ ? lastBearing_ : 0.0f);
  }

  platform::Result<DecodedLog> commit() {
    // The last records are usually still in chunk_, below the flush threshold, so they must reach
    // the file before it is committed and measured.
    platform::Status st = flush();
    if (!st.ok()) return st.error();
    st = file_.commit();
    if (!st.ok()) return st.error();
    std::error_code ec;
    const auto size = std::filesystem::file_size(out_, ec);
    if (ec || size != summary_.points * kTrackPointRecordSize) {
      std::filesystem::remove(out_, ec);
      return platform::Error{"The point file " + out_.string() + " does not have the size of the points written"};
    }
    return summary_;
  }

 private:
  // Takes the record by value, so setting the courses leaves the caller's copy unchanged.
  platform::Status emit(TrackPointRecord r, float course) {
    setCourses(r, course);
    uint8_t bytes[kTrackPointRecordSize];
    recordToBytes(r, bytes);
    chunk_.insert(chunk_.end(), bytes, bytes + sizeof bytes);
    ++summary_.points;
    if (chunk_.size() >= 64 * 1024) return flush();
    return {};
  }
  platform::Status flush() {
    if (chunk_.empty()) return {};
    platform::Status st = file_.write(chunk_);
    // The chunk is emptied even when the write failed; the caller gets the error and the bytes are
    // not tried again.
    chunk_.clear();
    return st;
  }

  // Both references must outlive the writer, which keeps no copy.
  const CTrackApi& api_;
  const LogDecodeOptions& options_;
  std::filesystem::path out_;
  platform::AtomicFile file_;
  std::vector<uint8_t> chunk_;
  TrackPointRecord pending_{};
  bool hasPending_ = false;
  double prevLat_ = 0, prevLon_ = 0;
  float lastBearing_ = 0;
  bool hasBearing_ = false;
  DecodedLog summary_;
};

// Words in a group by the top three bits of its first word.
std::size_t groupWords(uint16_t w) {
  // Every result is at least 1, so the decoding loop always advances. A 0x2000 group carries its
  // own length in the low byte: 0x2005 spans 1 + 5 = 6 words.
  switch (w & 0xE000) {
    case 0x0000: return 4;
    case 0x2000: return 1 + (w & 0xFF);
    case 0x4000: return 5;
    case 0x6000: return 2;
    case 0x8000: return 9;
    case 0xA000: return 3;
    case 0xC000: return 3;
    default: return 1;
  }
}

}  // namespace

platform::Result<DecodedLog> ConvertSirfLog(const CTrackApi& api, std::span<const uint8_t> log,
                                            const std::filesystem::path& out, const LogDecodeOptions& options) {
  if (log.size() < 2) return platform::Error{"There is no log data to decode"};
  PointWriter writer(api, options);
  platform::Status st = writer.open(out);
  if (!st.ok()) return st.error();

  // An odd byte at the end is ignored.
  const std::size_t words = log.size() / 2;
  auto word = [&](std::size_t i) { return static_cast<uint16_t>((log[2 * i] << 8) | log[2 * i + 1]); };
  FixState s;
  for (std::size_t i = 0; i < words;) {
    const uint16_t w0 = word(i);
    const std::size_t n = groupWords(w0);
    // A group cut off by the end of the log has no defined content: it is left out.
    if (n > words - i) break;
    const uint16_t type = w0 & 0xE000;
    // The other group types are stepped over by their length and leave the state untouched.
    const bool record = type == 0x0000 || type == 0x4000 || type == 0x8000 || type == 0xC000;
    if (record) {
      s.speedKmh = w0 & 0x3FF;
      const bool fix = (w0 >> 11) & 0x3;
      const uint16_t w1 = word(i + 1);
      if (type == 0x8000) {
        s.week = w1 >> 6;
        // The time has 20 bits, the upper four from w1. With w1 = 0x4009 and a next word of
        // 0x3A7F, the week is 256 and the time 9 * 65536 + 14975 = 604799, the last second of a
        // week.
        s.timeOfWeek = (uint32_t{w1 & 0xFu} << 16) | word(i + 2);
        s.x = SignExtend32((uint32_t{word(i + 3)} << 16) | word(i + 4));
        s.y = SignExtend32((uint32_t{word(i + 5)} << 16) | word(i + 6));
        s.z = SignExtend32((uint32_t{word(i + 7)} << 16) | word(i + 8));
      } else {
        // Differences are added even when the group is not marked as a fix, because later groups
        // build on the sum. The week stays as the last 0x8000 group set it.
        s.timeOfWeek += w1;
        if (type == 0x0000) {
          const uint16_t w2 = word(i + 2), w3 = word(i + 3);
          s.x += SignExtend10(w2 & 0x3FF);
          s.y += SignExtend10(w3 & 0x3FF);
          // The third difference is split: its low six bits sit on top of w2, its high four in
          // bits 10 to 13 of w3. All ten set give 63 + 960 = 1023, which is -1.
          s.z += SignExtend10(((w2 >> 10) & 0x3F) | (((w3 >> 10) & 0xF) << 6));
        } else if (type == 0x4000) {
          s.x += SignExtend16(word(i + 2));
          s.y += SignExtend16(word(i + 3));
          s.z += SignExtend16(word(i + 4));
        } else {
          // One word packs three five-bit differences of -16 to 15 each: 0x7C1F means x -1, y 0, z
          // -1.
          const uint16_t w2 = word(i + 2);
          s.x += SignExtend5(w2 & 0x1F);
          s.y += SignExtend5((w2 >> 5) & 0x1F);
          s.z += SignExtend5((w2 >> 10) & 0x1F);
        }
      }
      // Only record groups make points; a skip group never repeats the last one.
      if (fix) {
        st = writer.addFix(s);
        if (!st.ok()) return st.error();
      }
    }
    i += n;
  }
  st = writer.finishWithLast();
  if (!st.ok()) return st.error();
  return writer.commit();
}

platform::Result<DecodedLog> ConvertSirfLogFile(const CTrackApi& api, const std::filesystem::path& input,
                                                const std::filesystem::path& out, const LogDecodeOptions& options) {
  // Reading comes first, so an unreadable input returns before the output is opened.
  auto bytes = platform::readFileBytes(input);
  if (!bytes.ok()) return bytes.error();
  return ConvertSirfLog(api, *bytes, out, options);
}

platform::Result<DecodedLog> ConvertUbxLog(const CTrackApi& api, std::span<const uint8_t> records,
                                           const std::filesystem::path& out, const LogDecodeOptions& options) {
  PointWriter writer(api, options);
  platform::Status st = writer.open(out);
  if (!st.ok()) return st.error();
  auto le16 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); };
  auto le32 = [](const uint8_t* p) {
    // Each byte is widened to unsigned before shifting; a top byte of 0x80 or more would otherwise
    // be shifted into the sign bit of an int.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  };
  // Fifty bytes give records at 0 and 24; the last two bytes are left.
  for (std::size_t off = 0; off + 24 <= records.size(); off += 24) {
    const uint8_t* r = records.data() + off;
    FixState s;
    s.weekField = WeekField::Full;
    s.speedKmh = le16(r + 4) & 0x7FF;
    s.week = le16(r + 6);
    s.timeOfWeek = le32(r + 8);
    s.x = SignExtend32(le32(r + 12));
    s.y = SignExtend32(le32(r + 16));
    s.z = SignExtend32(le32(r + 20));
    st = writer.addFix(s);
    if (!st.ok()) return st.error();
  }
  // The last fix is written too, with the bearing that led to it.
  st = writer.finishWithLast();
  if (!st.ok()) return st.error();
  return writer.commit();
}

}  // namespace recorder
