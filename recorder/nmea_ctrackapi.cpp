// The track store's sentence operations and record log: thin members over recorder/nmea.h and
// RecordLog.
#include <cstring>
#include <string_view>

#include "recorder/ctrackapi.h"
#include "recorder/nmea.h"

namespace recorder {
namespace {

std::string_view sentenceText(const char* text, int length) {
  if (!text || length <= 0) return {};
  return std::string_view(text, strnlen(text, static_cast<size_t>(length)));
}

}  // namespace

int CTrackApi::ParseGga(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseGga(sentenceText(text, length), *record, lastSentenceTime_);
}

int CTrackApi::ParseVtg(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseVtg(sentenceText(text, length), *record);
}

int CTrackApi::ParseZda(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseZda(sentenceText(text, length), *record, lastSentenceTime_);
}

int CTrackApi::CheckSentenceFields(const char* text, int length) {
  return nmea::checkSentenceFields(sentenceText(text, length));
}

int CTrackApi::ParseRmcDate(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseRmcDate(sentenceText(text, length), *record);
}

int CTrackApi::ParseAda2d(const char* text, int length, TrackPointRecord* record) {
  if (!record) return 0;
  return nmea::parseAda2d(sentenceText(text, length), *record);
}

int CTrackApi::HexToInt(const char* text) const { return text ? nmea::hexToInt(text) : 0; }

int CTrackApi::HexDigitValue(char c) const { return nmea::hexDigitValue(c); }

int CTrackApi::NextField(std::string& sentence, std::string& field, char delimiter) const {
  return static_cast<int>(nmea::nextField(sentence, field, delimiter));
}

int CTrackApi::CreateRecordFile(const std::string& path) { return recordLog_.create(path).ok() ? 1 : 0; }

int CTrackApi::OpenRecordFile(const std::string& path) { return recordLog_.open(path).ok() ? 1 : 0; }

int CTrackApi::AppendRecord(const TrackPointRecord& record) { return recordLog_.append(record).ok() ? 1 : 0; }

void CTrackApi::CloseRecordFile() { recordLog_.close(); }

}  // namespace recorder
