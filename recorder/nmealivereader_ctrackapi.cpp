// The track store's live GPS reader: a port and thread of its own (NmeaLiveReader) whose sentence
// groups become live points.
#include <cmath>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "recorder/nmea.h"

namespace recorder {
namespace {

enum class LiveSentence { Other, Zda, Gga, Vtg, Ada2d };

// "GPGGA", and the same name without its first one or two characters ("PGGA", "GGA").
bool startsWithName(std::string_view text, std::string_view name) {
  for (size_t drop = 0; drop <= 2; ++drop) {
    if (text.substr(0, name.size() - drop) == name.substr(drop)) return true;
  }
  return false;
}

LiveSentence kindOf(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  if (startsWithName(text, "GPZDA")) return LiveSentence::Zda;
  if (startsWithName(text, "GPGGA")) return LiveSentence::Gga;
  if (startsWithName(text, "GPVTG")) return LiveSentence::Vtg;
  if (startsWithName(text, "ADA2D")) return LiveSentence::Ada2d;
  return LiveSentence::Other;
}

}  // namespace

int CTrackApi::StartLiveGps(int port, std::function<void()> onLivePoint, const std::string& recordLogPath) {
  if (!liveGps_) liveGps_ = std::make_unique<NmeaLiveReader>();
  if (liveGps_->isOpen()) return 1;
  if (!liveGps_->open(port).ok()) return 0;
  liveLogPath_ = recordLogPath.size() > 2 ? recordLogPath : std::string();
  liveNotify_ = std::move(onLivePoint);
  liveGps_->start(4, [this](const std::vector<std::string>& group) { ProcessLiveGpsGroup(group); });
  return 1;
}

int CTrackApi::StopLiveGps() { return liveGps_ && liveGps_->stop() ? 1 : 0; }

int CTrackApi::IsLiveGpsOpen() const { return liveGps_ && liveGps_->isOpen() ? 1 : 0; }

int CTrackApi::WriteLiveGps(const uint8_t* bytes, int count) {
  if (!liveGps_ || !bytes || count < 0) return 0;
  return liveGps_->write(bytes, size_t(count)) ? 1 : 0;
}

int CTrackApi::ReadLiveGps(uint8_t* buffer, int count, int* read) {
  if (read) *read = 0;
  if (!liveGps_ || !buffer || count <= 0) return 0;
  const platform::Result<size_t> got = liveGps_->read(buffer, size_t(count));
  if (!got.ok()) return 0;
  if (read) *read = int(*got);
  return 1;
}

int CTrackApi::ReadSentenceGroup(int count) { return liveGps_ && liveGps_->readSentenceGroup(count) ? 1 : 0; }

int CTrackApi::ReadSentence(std::string& text) {
  text.clear();
  return liveGps_ && liveGps_->readSentence(text) ? 1 : 0;
}

const std::vector<std::string>& CTrackApi::LiveGpsSentences() const {
  static const std::vector<std::string> none;
  return liveGps_ ? liveGps_->sentences() : none;
}

int CTrackApi::ProcessLiveGpsGroup(const std::vector<std::string>& sentences) {
  TrackPointRecord record{};
  // A receiver stamps the ZDA and the GGA of one second with the same time: the GGA is checked
  // against the time before this group, so only a group that repeats the last one is dropped.
  const double timeBeforeGroup = lastSentenceTime_;
  for (const std::string& text : sentences) {
    switch (kindOf(text)) {
      case LiveSentence::Zda:
        if (!nmea::parseZda(text, record, lastSentenceTime_)) return 0;
        break;
      case LiveSentence::Gga: {
        double last = timeBeforeGroup;
        if (nmea::parseGga(text, record, last) < 3) return 0;
        lastSentenceTime_ = last;
        break;
      }
      case LiveSentence::Vtg:
        if (!nmea::parseVtg(text, record)) return 0;
        break;
      case LiveSentence::Ada2d:
        if (!nmea::parseAda2d(text, record)) return 0;
        break;
      case LiveSentence::Other:
        break;
    }
  }
  if (record.latitude == 0 && record.longitude == 0) return 0;
  if (record.month == 0 || record.day == 0) return 0;
  const double lat = std::fabs(record.latitude);
  const double lon = std::fabs(record.longitude);
  if (lat > 9000 || lon > 18000 || (lat <= 0.01 && lon <= 0.01)) return 0;
  if (!showLowSpeed_) {
    const double speed = lowSpeedUnit_ == 1   ? double(record.speedKmh) * 0.621371192237334
                         : lowSpeedUnit_ == 2 ? double(record.speedKnots)
                                              : double(record.speedKmh);
    if (speed < double(lowSpeedLimit_)) return 0;
  }
  if (!liveLogPath_.empty()) {
    RecordLog log;
    if (log.open(liveLogPath_).ok()) log.append(record);
  }
  record.latitude = NmeaToDegrees(record.latitude);
  record.longitude = NmeaToDegrees(record.longitude);
  ApplyTimeZone(&record);
  if (AddLivePoint(record, 0, 0) < 0) return 0;
  if (liveNotify_) liveNotify_();
  return 1;
}

}  // namespace recorder
