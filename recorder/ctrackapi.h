#pragma once
// The track store: the points of a loaded point file (the stored array) and of live tracking (the
// live array), their extents and plot coordinates, the day list and stop list, conversions and
// text formats. Both programs use it only through its virtual operations. The companion program
// carries the same class with a few differences; `TrackApiVariant::Companion` selects them.
//
// Per-point operations take a live flag (0 stored array, otherwise the live array) and an index
// (-1 on the live array is the newest live point) and answer a fixed "none" value instead of
// failing: -1000 for coordinates, -5000 for altitudes, -1 for most others.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/nmealivereader.h"
#include "recorder/pointfile.h"
#include "recorder/recorderservices.h"
#include "recorder/recordlog.h"
#include "recorder/seriallink.h"
#include "recorder/storesettings.h"
#include "recorder/trackpointrecord.h"

namespace recorder {

enum class TrackApiVariant { Viewer, Companion };

// One calendar day of the stored points.
struct DayEntry {
  char dateText[16] = {};  // "mm-dd-yyyy", NUL-terminated
  int32_t firstIndex = 0;
  int32_t visible = 1;
};

// One stop (a slow run or a gap in the recording) of at least the stop duration.
struct StopEntry {
  int32_t firstIndex = 0;
  int32_t lastIndex = 0;
  int16_t stopDuration = 0;  // minimum stop length in force when the entry was made
  int16_t seconds = 0;
  int16_t minutes = 0;
  int16_t hours = 0;
  int16_t days = 0;
  float distance = 0;  // km since the previous entry
  float maxSpeed = 0;  // km/h since the previous entry
};

// A map area in degrees with its sides named. The store's SetArea and SetAreaAndReplot take the
// sides in the order east, south, west, north, while their callers think of an area as west,
// north, east, south (an area file's order): callers pass this instead of four loose numbers.
struct GeoArea {
  double west = 0;
  double north = 0;
  double east = 0;
  double south = 0;
};

struct PlotPoint {
  double x = 0;
  double y = 0;
};

// The none values of the per-point operations.
inline constexpr double kNoCoordinate = -1000.0;
inline constexpr int kNoAltitude = -5000;
inline constexpr double kNoStoredPlot = -0.1;
inline constexpr double kNoLivePlot = -1.0;
inline constexpr int kLiveChunk = 4096;

// The degree sign of the coordinate texts: one Latin-1 byte, as the stored and exported texts have
// always had it.
inline constexpr unsigned char kDegreeSign = 0xB0;
// A coordinate text (Latin-1) as UTF-8, for every place that shows or saves it as UTF-8 (a Qt
// label, a terminal, a UTF-8 report): the degree sign becomes its two UTF-8 bytes.
std::string coordinateTextUtf8(std::string_view text);

class CTrackApi {
 public:
  explicit CTrackApi(TrackApiVariant variant = TrackApiVariant::Viewer, RecorderServices* services = nullptr);
  virtual ~CTrackApi();
  CTrackApi(const CTrackApi&) = delete;
  CTrackApi& operator=(const CTrackApi&) = delete;

  TrackApiVariant variant() const { return variant_; }
  RecorderServices& services() const { return *services_; }

  // ---- Operations in slot order ----
  virtual const char* GetRuntimeClass() const { return "CTrackApi"; }
  virtual void Serialize() {}
  // Loads a point file; the stored count, or -1 (the store is then empty). The path and title name
  // the file read last, also when nothing of it was kept; a file that cannot be opened leaves
  // them as they were. The filter arguments default to the viewer's default settings; the
  // companion variant ignores them.
  virtual int LoadFile(const std::string& path, int noFilter = 0, int maxSpeed = 250, int minAltitude = -400,
                       int maxAltitude = 5000, int altitudeJump = 50, float distanceJump = 0.08f,
                       const int64_t* startTime = nullptr, const int64_t* endTime = nullptr);
  virtual int LoadFromFile(const OpenPointFile& file, int noFilter = 0, int maxSpeed = 250, int minAltitude = -400,
                           int maxAltitude = 5000, int altitudeJump = 50, float distanceJump = 0.08f,
                           const int64_t* startTime = nullptr, const int64_t* endTime = nullptr);
  virtual void FreeAll();
  virtual int GetAltitude(int live, int index, int unit) const;
  virtual int16_t GetAnalogValue(int live, int index, int channel) const;
  virtual int GetStatusByte(int live, int index) const;
  virtual int GetLiveTag(int index) const;
  virtual int GetDay(int live, int index, int utc) const;
  virtual float GetCourse(int live, int index, int selector) const;
  virtual int GetHour(int live, int index, int utc) const;
  virtual int GetMinute(int live, int index) const;
  virtual int GetMonth(int live, int index, int utc) const;
  virtual int GetSecond(int live, int index) const;
  virtual int GetExtraByte(int live, int index, int n) const;
  virtual int GetPointCount(int live) const;
  virtual double GetSpeed(int live, int index, int unit) const;
  virtual int GetFlagBit(int live, int index, int bit) const;
  virtual int GetYear(int live, int index, int utc) const;
  virtual int IsValid() const { return 1; }
  virtual int HasStoredPoints() const { return storedCount_ > 0; }
  virtual int GetMaxAltitude(int* index) const;
  virtual int GetMinAltitude(int* index) const;
  virtual double GetEastBound(int* index) const;
  virtual double GetSouthBound(int* index) const;
  virtual double GetWestBound(int* index) const;
  virtual double GetNorthBound(int* index) const;
  virtual double GetEastEdge() const { return east_.edge; }
  virtual double GetSouthEdge() const { return south_.edge; }
  virtual double GetWestEdge() const { return west_.edge; }
  virtual double GetNorthEdge() const { return north_.edge; }
  virtual int GetPointTime(int live, int index, int64_t* time, int utc) const;
  virtual int GetFileStartTime(const std::string& path, int64_t* time, int utc);
  virtual int GetFileEndTime(const std::string& path, int64_t* time, int utc);
  virtual int FormatDate(int live, int index, std::string& text, int utc) const;
  virtual int FormatLongDate(int live, int index, std::string& text, int utc) const;
  virtual int MakeFileName(std::string& text, int utc) const;
  virtual int FormatTime(int live, int index, std::string& text, int twelveHour, int utc) const;
  virtual int SetTimeZone(int fromComputer, int16_t hours);
  virtual int16_t GetTimeZone() const { return static_cast<int16_t>(zoneOffset_); }
  virtual void SetLowSpeedFilter(int16_t show, float limit, int16_t unit);
  virtual double GetLatitude(int live, int index) const;
  virtual double GetLongitude(int live, int index) const;
  // Ends the live GPS reader and closes its port; 0 when it was not open.
  virtual int StopLiveGps();
  virtual void GetDistanceAndBearing(double lat1, double lon1, double lat2, double lon2, double* distance,
                                     int unit, double* bearing) const;
  virtual double KmToMiles(double x) const { return x * 0.621371192237334; }
  virtual double KmToNauticalMiles(double x) const { return x * 0.5399568034557235; }
  virtual double MilesToKm(double x) const { return x * 1.609344; }
  virtual double MilesToNauticalMiles(double x) const { return MilesToKm(x) * 0.5399568034557235; }
  virtual double NauticalMilesToKm(double x) const { return x * 1.852; }
  virtual double NauticalMilesToMiles(double x) const { return NauticalMilesToKm(x) * 0.621371192237334; }
  // Opens COM<port> (1..4), switches the receiver to NMEA and starts the live GPS reader, which
  // appends each accepted group to the live array (and, with a path, to the record log) and then
  // calls `onLivePoint` from its thread. 1, or 0 when the port cannot be used.
  virtual int StartLiveGps(int port, std::function<void()> onLivePoint, const std::string& recordLogPath);
  virtual double GetPlotX(int live, int index) const;
  virtual double GetPlotY(int live, int index) const;
  virtual int IsLiveGpsOpen() const;
  virtual int FormatLongitude(int live, int index, std::string& text, int style) const;
  virtual int FormatLatitude(int live, int index, std::string& text, int style) const;
  virtual int SetAltitudeOffset(int value, int unit);
  virtual int CalibrateAltitude(int index, int altitude, int unit);
  virtual TrackPointRecord* GetRecords(int live);
  virtual int CopyRecord(TrackPointRecord* destination, int live, int index) const;
  virtual std::vector<DayEntry>& GetDayList() { return dayList_; }
  virtual const std::vector<StopEntry>& GetStopList() const { return stopList_; }
  virtual const std::string& GetFilePath() const { return filePath_; }
  virtual const std::string& GetFileTitle() const { return fileTitle_; }
  virtual double NmeaToDegrees(double v) const { return ddmmToDegrees(v); }
  virtual void ApplyTimeZone(TrackPointRecord* record) const;
  virtual void SetStopDuration(int16_t seconds) { stopDuration_ = seconds; }
  virtual int GetStopCount() const { return static_cast<int>(stopList_.size()); }
  virtual double GetMaxSpeed(int unit) const;
  virtual int GetMaxSpeedIndex() const { return maxSpeedIndex_; }
  virtual int GetElapsedSeconds(int64_t* seconds, int first, int second) const;
  virtual int ComputeExtents(int first, int last);
  virtual int CreateRecordFile(const std::string& path);
  virtual int OpenRecordFile(const std::string& path);
  virtual int AppendRecord(const TrackPointRecord& record);
  virtual void CloseRecordFile();
  virtual int AddLivePoint(const TrackPointRecord& record, int tag, int keepOrdered);
  virtual void SetArea(int fixed, double east, double south, double west, double north);
  virtual int HasLivePoints() const { return liveCount_ > 0; }
  virtual int GetLiveStartDay() const;
  virtual int GetLiveStartHour() const;
  virtual int GetLiveStartMinute() const;
  virtual int GetLiveStartSecond() const;
  virtual void SetAreaAndReplot(double east, double south, double west, double north);
  virtual int GetLivePointStatus(int index) const;
  virtual void ResetLivePoints();
  // Sentence parsers (see recorder/nmea.h): each fills what it finds of `record`.
  virtual int ParseGga(const char* text, int length, TrackPointRecord* record);
  virtual int ParseVtg(const char* text, int length, TrackPointRecord* record);
  virtual int ParseZda(const char* text, int length, TrackPointRecord* record);
  virtual int CheckSentenceFields(const char* text, int length);
  virtual int ParseRmcDate(const char* text, int length, TrackPointRecord* record);
  virtual int ParseAda2d(const char* text, int length, TrackPointRecord* record);
  // The serial link (see recorder/seriallink.h); handle -1 is the store's own port. The companion
  // variant never uses flow control and does not wait after a speed change.
  virtual int OpenPort(const std::string& device, int baud, int startReader, int flowControl = 0);
  virtual void SetBaudRate(int baud, int handle, int flowControl = 0);
  virtual int WriteBytes(const uint8_t* bytes, int length, int handle);
  virtual void ClosePort(int handle, int stopReader);
  virtual double GetTotalDistance() const { return totalDistance_; }
  virtual double GetDistanceBetween(int i, int j, int unit) const;
  // XML samples. The text of `child` inside the n-th (from 0) `parent` element, cut to fit `size`.
  virtual int GetXmlElementText(const std::string& text, const std::string& parent, int n, const std::string& child,
                                char* out, int size) const;
  virtual int FindXmlTag(const std::string& text, const std::string& tag) const;
  virtual int ImportSampleXml(const std::string& text, TrackPointRecord* record) const;
  virtual int CleanupPoints(uint64_t fileLength, int noFilter, int maxSpeed, int minAltitude, int maxAltitude,
                            int altitudeJump, float distanceJump, const int64_t* startTime, const int64_t* endTime);
  virtual int GetGpsAltitude(int live, int index, int unit) const;
  virtual void FindStops();
  virtual int WriteLiveGps(const uint8_t* bytes, int count);
  virtual int ReadLiveGps(uint8_t* buffer, int count, int* read);
  virtual int ReadSentenceGroup(int count);
  virtual int ReadSentence(std::string& text);
  virtual int HexToInt(const char* text) const;
  virtual int HexDigitValue(char c) const;
  virtual int NextField(std::string& sentence, std::string& field, char delimiter) const;
  virtual int CompareWithLastLivePoint(int i) const;
  virtual int RecordToTime(TrackPointRecord record, int64_t* time, int utc) const;

  // ---- Helpers of our own ----
  // Loads with the filter arguments as one value.
  int LoadFile(const std::string& path, const LoadFilterArgs& args);
  // The stored point `index` back in file encoding, as the device wrote it: the zone shift
  // undone, coordinates in ddmm, and the coordinates of a point that the load's correction box
  // moved restored exactly. Writers of cut files use this so files keep device coordinates.
  int GetFileRecord(int index, TrackPointRecord* out) const;
  // SetArea and SetAreaAndReplot with the sides named.
  void SetArea(int fixed, const GeoArea& area) { SetArea(fixed, area.east, area.south, area.west, area.north); }
  void SetAreaAndReplot(const GeoArea& area) { SetAreaAndReplot(area.east, area.south, area.west, area.north); }
  // The inverse of ApplyTimeZone (used when records go back to a file).
  void RemoveTimeZone(TrackPointRecord* record) const;
  int GetLiveCapacity() const { return liveChunks_ * kLiveChunk; }
  // The low-speed filter as the load applies it (the live reader drops slow groups the same way).
  int ShowsLowSpeedPoints() const { return showLowSpeed_; }
  double LowSpeedLimitKmh() const;
  int HasPressureData() const { return hasPressure_; }
  // The serial link with its receive ring and stop flag, which the consumer thread reads.
  SerialLink& Link();
  ReceiveRing& Ring() { return Link().ring(); }
  std::atomic<int>& StopFlag() { return Link().stopFlag(); }
  // Raises the stop flag and wakes the ring reader and the consumer.
  void RequestStop() { Link().requestStop(); }
  // The time of the last accepted GGA or ZDA sentence.
  double LastSentenceTime() const { return lastSentenceTime_; }
  // The live GPS reader's work on one group of sentences (ZDA, GGA, VTG, ADA2D in any order):
  // parse, check, log, convert and append. 1 when a live point was added.
  int ProcessLiveGpsGroup(const std::vector<std::string>& sentences);
  const std::vector<std::string>& LiveGpsSentences() const;

 private:
  // Time of the first or last record of a point file, for the two file-time operations.
  int fileEdgeTime(const std::string& path, bool last, int64_t* time, int utc);
  struct Bound {
    double value = 0;
    double edge = 0;
    int32_t index = 0;
  };
  struct DevicePosition {
    int32_t index;
    double latitude;   // ddmm as read
    double longitude;  // dddmm as read
  };
  struct FreeDeleter {
    void operator()(TrackPointRecord* p) const;
  };
  struct StopSearch;  // the stop search, one point at a time (stopsearch.h)
  struct LoadPass;    // one cleaning pass of a load (load_ctrackapi.cpp)

  const TrackPointRecord* point(int live, int index, bool anyNegativeIsNewest = false) const;
  // The plot point of a point, or null where GetPlotX/GetPlotY answer with their no-plot value.
  const PlotPoint* plotPoint(int live, int index) const;
  void resetExtents();
  void finishExtents();  // widening, edges
  bool computeStoredPlot();
  void noteExtents(const TrackPointRecord& r, int index);
  void noteAltitude(int index);
  // noteAltitude for the stored point `r` at `index`, without looking the point up.
  void noteStoredAltitude(const TrackPointRecord& r, int index);
  // GetAltitude of one point, which must exist.
  int altitudeOf(const TrackPointRecord& p, int unit) const;
  void noteDay(int index);
  double plotX(double longitude) const;
  double plotY(double latitude) const;
  bool growLive();
  int elapsedBetween(int first, int second, int64_t* seconds) const;
  // The zone shift by `hours`, in each program's calendar: an invalid year byte first becomes this
  // year's; a record whose time of day is none stays as it is.
  void calendarShift(TrackPointRecord* record, int hours) const;
  // The companion's shift of a record whose time of day `t` is valid: the hour moves and the date
  // is stepped through its own calendar (a month 0 keeps its month and only counts its day on).
  void companionShift(TrackPointRecord* record, int hours, const TimeOfDay& t) const;

  TrackApiVariant variant_;
  RecorderServices* services_;

  std::unique_ptr<TrackPointRecord[], FreeDeleter> stored_;
  int32_t storedCount_ = 0;
  std::vector<PlotPoint> storedPlot_;
  std::vector<TrackPointRecord> live_;
  std::vector<PlotPoint> livePlot_;
  std::vector<int32_t> liveTags_;
  int32_t liveCount_ = 0;
  int32_t liveChunks_ = 1;
  std::string filePath_;
  std::string fileTitle_;
  std::vector<DayEntry> dayList_;
  std::vector<StopEntry> stopList_;
  std::vector<DevicePosition> corrected_;  // points the correction box moved, by index

  Bound north_, east_, south_, west_;
  int32_t maxAltitude_ = 0, maxAltitudeIndex_ = 0, minAltitude_ = 0, minAltitudeIndex_ = 0;
  int32_t zoneOffset_ = 0;
  int16_t lowSpeedUnit_ = 0;
  float lowSpeedLimit_ = 0;
  int32_t showLowSpeed_ = 1;
  int32_t hasPressure_ = 0;
  double totalDistance_ = 0;
  float maxSpeed_ = 0;
  int32_t maxSpeedIndex_ = 0;
  int32_t baroOffset_ = 0;
  int32_t areaFixed_ = 0;
  int16_t stopDuration_ = 900;

  std::unique_ptr<SerialLink> link_;
  RecordLog recordLog_;
  double lastSentenceTime_ = 0;
  std::unique_ptr<NmeaLiveReader> liveGps_;
  std::string liveLogPath_;
  std::function<void()> liveNotify_;
};

}  // namespace recorder
