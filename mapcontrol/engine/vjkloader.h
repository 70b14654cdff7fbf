#pragma once
// The VJK stream loader: turns one map data stream (a plain file, an archive member, or the single
// member of a zip archive held as a resource) into display records under the file's page tag,
// registers the file in the table of loaded map files with its extent, and gathers route labels
// for named highways.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapengine {

class Engine;
class MapFiles;

enum MapLoadMode : int {
  MlArchiveMember = 8,  // the member name is a member of the archive named by the file name
  MlReload = 16,        // load even when registered; the registered name gets the first letter "Z"
};

enum MapLoadResult : int16_t {
  MleNone = 0,
  MlePoolFull = 2,  // the page pool had no room for a record
  MleNotOpened = 7, // the file or member did not open, or its data is damaged
};

struct RouteLabel {
  uint8_t code = 0;
  ShortStr name;  // at most 20 characters
  int32_t x = 0, y = 0;
};

class VjkLoader {
 public:
  static constexpr int kRouteLabelsMax = 20000;
  static constexpr int kBufferSize = 32768;

  VjkLoader(Engine& engine, MapFiles& files);
  ~VjkLoader();

  // Back to the state of a new engine: no open source, no cached archive index, no hooks, the
  // switches and the loader state that survives loads at their first values.
  void reset();

  void LoadMapFile(int mode, std::string_view fileName, std::string_view memberName);
  void LoadNamedMapFile(int mode, std::string_view name);

  int16_t MapLoadError = 0;
  // Why the last load failed (MapLoadError 7 or 2), in plain words; empty after a good load.
  std::string LoadFailure;
  bool RouteLabelsOn = true;
  // The version of the last stream's header (131 when it names none).
  int32_t lastVersion() const { return version_; }
  // The one version of the 350..449 range that 'Y' map files may carry (the control's option
  // $FFF2); a 'Y' file of another version of that range is refused.
  int32_t RequiredYVersion = 401;

  // Resources of the control: the bytes of the archive "Zipdata_1" of a type ("VEXEL", "HMAP"),
  // empty when there is none.
  std::function<std::span<const uint8_t>(std::string_view type)> resources;
  // The renderer's class of a feature code (codes above 40); without one such codes have class 0.
  std::function<uint8_t(uint8_t code)> featureClass;

  ArchiveIndexCache& indexCache() { return cache_; }
  ArchiveReader& archiveReader() { return reader_; }

 private:
  struct Point {
    int32_t x = 0, y = 0;
  };
  struct Address {
    int32_t start = 0, end = 0;
    uint8_t flags = 0;
  };

  bool read(void* dst, size_t n);
  bool skip(size_t n);
  bool readI16(int16_t& v);
  bool readU16(uint16_t& v);
  bool readI24(int32_t& v);
  bool readI32(int32_t& v);
  bool readU8(uint8_t& v);
  bool readPstr(ShortStr& s);
  bool readPoint(bool absolute, Point& p);
  bool readUnsignedPoint(Point& p);
  bool readAddress(uint8_t opcode, Address& a);
  size_t fill();

  void runOpcodes();
  bool handle(uint8_t op);
  bool pointRecord(uint8_t op);
  bool segmentRecord(uint8_t op);
  bool shortSegmentRecord(uint8_t op);
  bool polylineRecord(uint8_t op);
  bool labelRecord(const Point& p, const ShortStr& name);
  void applyCode29();
  uint8_t classOf(uint8_t code) const;
  void offerRouteLabels(int32_t x, int32_t y);
  void scanRouteName(int32_t textId);
  void corrupt();
  void closeSource();

  Engine& engine_;
  MapFiles& files_;
  ArchiveIndexCache cache_;
  ArchiveReader reader_;

  // The open source: a plain file or the archive reader.
  std::FILE* file_ = nullptr;
  bool viaReader_ = false;
  uint64_t remaining_ = 0;  // stream bytes not yet delivered
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufPos_ = 0, bufLen_ = 0;

  // Loader state of one load.
  int32_t version_ = 131;
  Point base_;
  int32_t nameBase_ = 0;
  std::array<uint8_t, 4> blockTag_{};
  bool scaled_ = false;
  bool haveExtent_ = false;
  std::array<int32_t, 4> extent_{};  // west, south, east, north
  bool collectLabels_ = false;
  bool pendingRoute_ = false;
  bool code29_ = false;  // survives loads
  uint8_t style_ = 1;    // survives loads
  std::vector<RouteLabel> routeLabels_;
  std::vector<uint8_t> steps_;  // a polyline's point pairs, read whole before its record is made
};

// The loader of the engine of this process.
VjkLoader& vjkLoader();

// Frees every cached archive index (at the archive unit's stop, and for a control that wants
// archives replaced on disk read afresh).
void FreeArchiveIndexes();

// Unit "Grow" (the archive reader): allocates the reader's block buffers and decoder work area and
// empties the archive index cache at start; frees them and every cached index at stop.
void GrowStart(Engine& e);
void GrowStop(Engine& e);

}  // namespace mapengine
